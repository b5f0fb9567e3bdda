// The settings search on every page of unit type 41 (each page opened first, so that the pages
// made on first showing are in the index too): the time from one keystroke to the list of
// matches shown, typed a character at a time as a technician types, median over every
// keystroke of several words, in wall-clock and in the GUI thread's processor time.
#include "bench_output.h"
#include "device_config.h"
#include "mainwindow.h"
#include "page_set_controller.h"
#include "settings_search_controller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{

constexpr int rounds = 5;

double thread_cpu_ms()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    print_figures_only_unless_verbose();
    MainWindow::prepare_platform();
    QApplication application(argc, argv);
    MainWindow window;
    Device_config::shared().set_unit_capabilities(41);
    window.if_dev_type_received();
    window.show();
    window.page_set()->show_settings();
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("sysSettingsTabs"));
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        QCoreApplication::processEvents();
    }
    Settings_search_controller *search = window.settings_search();
    QLineEdit *field = search->field();

    const QStringList words{QStringLiteral("датчик уровня топлива"), QStringLiteral("период"),
                            QStringLiteral("адрес сервера"), QStringLiteral("1"),
                            QStringLiteral("выкл")};
    std::vector<double> wall, cpu;
    int matches = 0;
    for (int round = 0; round < rounds; ++round)
        for (const QString &word : words) {
            field->clear();
            for (int length = 1; length <= word.size(); ++length) {
                QElapsedTimer clock;
                clock.start();
                const double cpu_start = thread_cpu_ms();
                field->setText(word.left(length)); // the search runs on the change
                QCoreApplication::processEvents(); // the list is laid out and painted
                cpu.push_back(thread_cpu_ms() - cpu_start);
                wall.push_back(double(clock.nsecsElapsed()) / 1e6);
                matches = std::max(matches, search->matches()->topLevelItemCount());
            }
        }
    std::printf("settings indexed: %d, most matches listed: %d, keystrokes: %zu\n",
                search->indexed(), matches, wall.size());
    std::printf("per keystroke: median %.2f ms (processor %.2f ms), slowest %.2f ms\n",
                median(wall), median(cpu), *std::max_element(wall.begin(), wall.end()));
    return 0;
}
