// Comparing two settings images of a type-41 unit (666 records) and building the model of the
// comparison view, as loading a file with a unit connected does: a file that changes one
// setting, and one that changes every byte (the worst case, about 1900 rows). Also the text
// form of an image both ways. Goal: the comparison and its model under 50 ms (median).
#include "device_config.h"
#include "settings_catalogue.h"
#include "settings_compare_dialog.h"
#include "settings_diff.h"
#include "settings_pattern.h"
#include "settings_text.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{

const int runs = qEnvironmentVariableIsSet("RUNS") ? qEnvironmentVariableIntValue("RUNS") : 21;

QByteArray type41_stream(const std::function<void(Device_config &)> &fill)
{
    auto record = std::make_unique<Device_config>();
    record->set_unit_capabilities(41);
    fill(*record);
    return record->build_settings_stream();
}

void report(const char *what, const std::function<void()> &work)
{
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        work();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-58s median %8.2f ms  min %8.2f  max %8.2f  (%d runs)\n", what, ms[ms.size() / 2],
                ms.front(), ms.back(), runs);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const Settings_catalogue &catalogue = Settings_catalogue::embedded();
    const QByteArray unit = type41_stream([](Device_config &) {});
    const QByteArray one_change = type41_stream([](Device_config &r) {
        const uint16_t period = 321;
        std::memcpy(r.find_setting(3101, 0).storage, &period, 2);
    });
    const QByteArray all_changed =
        type41_stream([](Device_config &r) { fill_settings_pattern(r, 7); });

    const auto compare_and_model = [&](const QByteArray &file) {
        const QVector<Settings_difference> rows =
            settings_diff::compare(unit, file, 41, 0, catalogue);
        delete Settings_compare_dialog::new_model(rows, nullptr);
    };
    report("compare + model, one setting changed", [&] { compare_and_model(one_change); });
    std::printf("  rows when every byte differs: %d\n",
                int(settings_diff::compare(unit, all_changed, 41, 0, catalogue).size()));
    report("compare + model, every byte changed", [&] { compare_and_model(all_changed); });
    report("compare only, every byte changed",
           [&] { settings_diff::compare(unit, all_changed, 41, 0, catalogue); });
    const QString text = *settings_text::from_stream(one_change, 0, catalogue);
    report("image -> text (type 41)",
           [&] { settings_text::from_stream(one_change, 0, catalogue); });
    report("text -> stream (type 41)", [&] { settings_text::to_stream(text, catalogue); });
    return 0;
}
