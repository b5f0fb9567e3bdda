// The page-set rebuild when a unit of type 41, which has every optional page, reports its type:
// the state side alone (as it was before the settings editor), the full rebuild (state and
// every settings page), a language switch, the first showing of the transmission table, and
// the resident memory after 1 and after 50 rebuilds.
#include "connection_controller.h"
#include "device_config.h"
#include "mainwindow.h"
#include "state_pages.h"
#include "translationsettingswidget.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int runs = 15;

struct Figures {
    double median_ms;
    double min_ms;
    double max_ms;
    double median_cpu_ms; // the GUI thread's own processor time: steadier on a busy machine
};

double thread_cpu_ms()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// `run_once` returns the milliseconds to count, or a negative value: all of its own time.
Figures measure(const std::function<double()> &run_once)
{
    std::vector<double> times, cpu_times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        const double cpu_start = thread_cpu_ms();
        const double own = run_once();
        times.push_back(own >= 0 ? own : double(clock.nsecsElapsed()) / 1e6);
        // A run that times a part of itself reports that part's wall time in both columns.
        cpu_times.push_back(own >= 0 ? own : thread_cpu_ms() - cpu_start);
        // The old pages go before the next run, as they do between two events of the program.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu_times.begin(), cpu_times.end());
    return {times[times.size() / 2], times.front(), times.back(), cpu_times[runs / 2]};
}

void print(const char *what, const Figures &f)
{
    std::printf("%-56s median %6.1f ms (min %6.1f, max %6.1f; %d runs), CPU %6.1f ms\n", what,
                f.median_ms, f.min_ms, f.max_ms, runs, f.median_cpu_ms);
}

double resident_mib()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1048576.0
                             : -1;
}

void set_unit_type(uint8_t unit_type)
{
    Device_config &record = Device_config::shared();
    record.copy_in(record.live_storage(1), &unit_type, 1);
    record.set_unit_capabilities(unit_type); // as the unit session does on connecting
}

// The state pages alone, built the way the window built them before the settings pages came.
void build_state_side_only(MainWindow &window, QStyle *style)
{
    static const uint8_t disconnected = 0;
    static QTabWidget tabs;
    static QTreeView system, navigation, inputs, network;
    auto *holder = new QObject;
    auto *container = new QWidget;
    state_pages pages({&tabs, &system, &navigation, &inputs, &network}, {holder, container},
                      window.connection()->session(), Device_config::shared(), &disconnected, style,
                      0);
    pages.build_system_page();
    pages.build_navigation_page();
    pages.build_inputs_page();
    pages.build_network_page();
    if (pages.build_can_page(state_pages::can_numeric)) {
        pages.build_can_page(state_pages::can_instruments);
        pages.build_can_page(state_pages::can_security);
        pages.build_can_page(state_pages::can_special);
    }
    pages.build_extension_page();
    pages.build_radio_tag_state_page();
    while (tabs.count() > 0) {
        QWidget *page = tabs.widget(0);
        tabs.removeTab(0);
        page->deleteLater();
    }
    holder->deleteLater();
    container->deleteLater();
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
    set_unit_type(41);
    window.if_dev_type_received();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const double rss_after_one = resident_mib();
    const int widgets_after_one = QApplication::allWidgets().size();

    QStyle *style = QStyleFactory::create(QStringLiteral("fusion"));
    Device_config::shared().set_unit_capabilities(41);
    print("state side only, unit type 41:", measure([&] {
              build_state_side_only(window, style);
              return -1.0;
          }));
    print("full page-set rebuild (state + settings), unit type 41:", measure([&] {
              window.if_dev_type_received();
              return -1.0;
          }));

    auto *language = window.findChild<QComboBox *>(QStringLiteral("LanguageCombo"));
    int next_language = 1;
    print("language switch, unit type 41:", measure([&] {
              language->setCurrentIndex(next_language);
              next_language = 1 - next_language;
              return -1.0;
          }));

    print("transmission table rows, built when first shown:", measure([&] {
              window.if_dev_type_received();
              QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
              QElapsedTimer clock;
              clock.start();
              for (auto *table : window.findChildren<TranslationSettingsWidget *>())
                  if (!table->rows_built())
                      table->build_rows();
              return double(clock.nsecsElapsed()) / 1e6;
          }));

    // 50 rebuilds in all since the first: type changes and language switches.
    for (int i = 0; i < 50 - 1 - 3 * runs; ++i) {
        set_unit_type(i % 2 ? 36 : 41);
        window.if_dev_type_received();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    std::printf("resident memory: %.1f MiB after 1 rebuild, %.1f MiB after 50; widgets alive: %d "
                "after 1, %d after 50\n",
                rss_after_one, resident_mib(), widgets_after_one,
                QApplication::allWidgets().size());
    window.stop_worker(2000);
    delete style;
    return 0;
}
