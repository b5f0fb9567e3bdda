// The page-set rebuild (state side) when a unit of type 41, which has every optional page,
// reports its type: the call itself, and with the deferred deletion of the old pages.
#include "device_config.h"
#include "mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

constexpr int runs = 15;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir work_dir;
    QDir::setCurrent(work_dir.path());
    MainWindow window;
    window.show();
    QCoreApplication::processEvents();

    Device_config &record = Device_config::shared();
    const uint8_t unit_type = 41;
    record.copy_in(record.live_storage(1), &unit_type, 1);
    std::vector<double> rebuild_ms, with_cleanup_ms;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        window.if_dev_type_received();
        rebuild_ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        with_cleanup_ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents();
    }
    std::printf("page-set rebuild, state side, unit type 41: median %.1f ms (min %.1f, max %.1f); "
                "with deleting the old pages: median %.1f ms; %d runs\n",
                median(rebuild_ms), *std::min_element(rebuild_ms.begin(), rebuild_ms.end()),
                *std::max_element(rebuild_ms.begin(), rebuild_ms.end()), median(with_cleanup_ms),
                runs);
    window.stop_worker(2000);
    return 0;
}
