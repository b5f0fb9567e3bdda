// The scenario page of a type-41 unit (25 rows, two sensor lists of about 300 parameters each):
// rebuilding it as the page-set rebuild does while another tab shows and while it shows, making
// its rows when it is first shown, and building the 25 condition widgets with one shared sensor
// list against one list per widget.
#include "device_config.h"
#include "scenario_page.h"
#include "scenario_widget.h"
#include "settings_page_context.h"
#include "settings_views.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace
{

// RUNS must be at least 1, because the medians and extremes are taken from the collected samples;
// a value that is not a number reads as 0.
const int runs = qEnvironmentVariableIsSet("RUNS") ? qEnvironmentVariableIntValue("RUNS") : 21;
constexpr int scenario_count = 25;

struct Figures {
    double median;
    double min;
    double max;
    double cpu_median; // time this thread ran: what the wall time is on an idle machine
};

// Counts the calling thread alone, so work that a build hands to another thread would show in the
// wall time but not here.
double thread_cpu_ms()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Takes a copy, so sorting leaves the caller's samples in order. With 21 values it returns index
// 10, the true middle; with an even count, the upper of the two middle ones.
double median_of(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Times build alone. Cleanup runs after both clocks are read, and after every run, so each build
// starts from the same state.
Figures measure(const std::function<void()> &build, const std::function<void()> &cleanup)
{
    std::vector<double> ms, cpu_ms;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        // Started after the wall clock and read before it, so the processor interval lies within
        // the wall interval.
        const double cpu_start = thread_cpu_ms();
        build();
        cpu_ms.push_back(thread_cpu_ms() - cpu_start);
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        cleanup();
    }
    return {median_of(ms), *std::min_element(ms.begin(), ms.end()),
            *std::max_element(ms.begin(), ms.end()), median_of(cpu_ms)};
}

void print(const char *what, const Figures &f)
{
    std::printf("%-56s median %6.1f ms (min %.1f, max %.1f; %d runs), CPU %6.1f ms\n", what,
                f.median, f.min, f.max, runs, f.cpu_median);
}

// Scenarios using both conditions, so that every list has a current entry to show.
void fill_scenarios(Device_config &record)
{
    for (int n = 0; n < scenario_count; ++n) {
        // The bytes not set below stay zero. Ids are stored low byte first: d9 04 is 0x04d9 =
        // 1241, and e4 04 is 0x04e4 = 1252. The second condition's id sits eight bytes after the
        // first's.
        QByteArray element(49, '\0');
        element[0] = char(0xd9); // ignition (1241)
        element[1] = char(0x04);
        element[6] = 1;
        element[7] = 1;
        element[8] = char(0xe4); // external voltage (1252)
        element[9] = char(0x04);
        element[14] = 3;
        element[16] = 1;
        element[17] = 30;
        element[20] = 2;
        record.write_setting_value(4001, uint16_t(n), element);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Device_config record;
    record.set_unit_capabilities(41);
    fill_scenarios(record);
    Settings_views views;
    QTreeView view;
    view.setHeaderHidden(true);
    view.resize(1366, 700);

    // Shared by the builders and drop_page: each build overwrites both pointers and drop_page
    // deletes what they point to, so the two must alternate, as measure() does.
    QWidget *container = nullptr;
    QObject *holder = nullptr;
    // Hiding the view here is what makes the next run start hidden, so the show() in a timed build
    // is a real one each time.
    const auto drop_page = [&] {
        view.hide();
        container->deleteLater();
        holder->deleteLater();
        // No event loop runs in this program, so the deletions are forced here; otherwise the
        // pages of earlier runs would pile up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const auto build_page = [&] {
        container = new QWidget;
        holder = new QObject;
        build_scenario_page({&record, container, holder, &views, 0}, &view);
    };
    // The view has not been shown yet, and nothing in this case shows it.
    print("scenario page, type 41, rebuilt while another tab shows",
          measure(build_page, drop_page));
    // Shown first, so the page is built into a visible view; the cost of show() is part of the
    // figure.
    print("scenario page, type 41, rebuilt while it shows", measure(
                                                                [&] {
                                                                    view.show();
                                                                    build_page();
                                                                },
                                                                drop_page));
    // The same two calls the other way round: the page goes into a hidden view, and showing it
    // then falls within the timed part.
    print("scenario page, type 41, its rows made on first show", measure(
                                                                     [&] {
                                                                         build_page();
                                                                         view.show();
                                                                     },
                                                                     drop_page));

    QStandardItemModel *shared = nullptr;
    const auto build_widgets = [&](bool share) {
        container = new QWidget;
        holder = new QObject;
        // Made inside the timed part, so the shared case pays for its one list. It is handed the
        // holder, which is renewed for every run, so the list must not be kept from one run to the
        // next.
        shared = share ? scenario_widget::new_sensor_list(record, 0, holder) : nullptr;
        // The widgets' pointers are not kept: each is given the container, which drop_page
        // deletes.
        for (int n = 0; n < scenario_count; ++n)
            new scenario_widget(0, n, record, container, shared);
    };
    print("25 condition widgets, one shared sensor list",
          measure([&] { build_widgets(true); }, drop_page));
    print("25 condition widgets, a sensor list per widget",
          measure([&] { build_widgets(false); }, drop_page));
    return 0;
}
