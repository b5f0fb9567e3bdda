// Building the security, inputs/outputs, CAN and radio-tag settings pages for a unit of type
// 41 (every section, ten keys and sensors, 96 radio tags), each page on its own and all four
// with the deletion of the previous ones, in a shown window as the main window builds them.
#include "can_settings_page.h"
#include "device_config.h"
#include "inputs_outputs_page.h"
#include "radio_tag_settings_page.h"
#include "security_page.h"
#include "settings_views.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace
{

constexpr int runs = 15;

// CPU time of this thread: the figure that other processes on the machine disturb least.
double thread_cpu_ms()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Takes its own copy, so sorting leaves the caller's run order alone. The list must not be empty.
// With 15 values it returns index 7, the eighth smallest; an even count would give the upper of
// the two middle values.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Tabs 0 and 1 hold the two trees for the whole program; addTab makes the tab widget their owner.
// Tabs from index 2 on belong to one run and are replaced by the next.
struct Window {
    QTabWidget tabs;
    QTreeView *security = new QTreeView;
    QTreeView *sensors = new QTreeView;
    Settings_views views;
    QWidget *container = nullptr;
    QObject *holder = nullptr;

    Window()
    {
        tabs.addTab(security, QStringLiteral("Безопасность"));
        tabs.addTab(sensors, QStringLiteral("Входы/выходы"));
        tabs.resize(1366, 700);
        tabs.show();
    }

    // Retires the previous run's objects and returns a context with new ones. deleteLater only
    // queues the deletions, so the caller has to deliver them for their cost to be measured.
    Settings_page_context fresh_page_set()
    {
        if (container)
            container->deleteLater();
        if (holder)
            holder->deleteLater();
        // Removing tab 2 moves the next one into its place, so the index stays fixed until the two
        // permanent tabs remain. removeTab does not delete the page, hence the separate
        // deleteLater.
        while (tabs.count() > 2) {
            QWidget *page = tabs.widget(2);
            tabs.removeTab(2);
            page->deleteLater();
        }
        container = new QWidget(&tabs);
        container->hide();
        holder = new QObject(&tabs);
        return {&Device_config::shared(), container, holder, &views, 0};
    }
};

void report(const char *what, const std::vector<double> &ms, const std::vector<double> &cpu_ms)
{
    std::printf("%-44s median %6.2f ms (min %.2f, max %.2f), CPU median %6.2f ms\n", what,
                median(ms), *std::min_element(ms.begin(), ms.end()),
                *std::max_element(ms.begin(), ms.end()), median(cpu_ms));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Device_config::shared().set_unit_capabilities(41);
    Window window;
    // Handles the events of first showing the window before any clock starts.
    QCoreApplication::processEvents();

    const std::vector<std::pair<const char *, std::function<void(const Settings_page_context &)>>>
        pages = {
            {"security page", [&](auto &ctx) { build_security_page(ctx, window.security); }},
            {"inputs/outputs page",
             [&](auto &ctx) { build_inputs_outputs_page(ctx, window.sensors); }},
            {"CAN page", [&](auto &ctx) { build_can_settings_page(ctx, &window.tabs); }},
            {"radio-tag page",
             [&](auto &ctx) { build_radio_tag_settings_page(ctx, &window.tabs); }},
        };

    std::vector<std::vector<double>> page_ms(pages.size()), page_cpu_ms(pages.size());
    std::vector<double> all_ms, all_cpu_ms;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        const double cpu_start = thread_cpu_ms();
        const Settings_page_context ctx = window.fresh_page_set();
        // No event loop is running to carry out the queued deletions, so they are forced here,
        // inside the total but before the page clocks. The first run has nothing to delete.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (size_t p = 0; p < pages.size(); ++p) {
            QElapsedTimer page_clock;
            page_clock.start();
            const double page_cpu_start = thread_cpu_ms();
            pages[p].second(ctx);
            page_ms[p].push_back(double(page_clock.nsecsElapsed()) / 1e6);
            page_cpu_ms[p].push_back(thread_cpu_ms() - page_cpu_start);
        }
        // Covers the deletions as well as the four builds, so it exceeds the sum of the page
        // times.
        all_ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        all_cpu_ms.push_back(thread_cpu_ms() - cpu_start);
        // Events the new pages have posted are handled after the clocks are read, so they count in
        // no figure and do not spill into the next run.
        QCoreApplication::processEvents();
    }
    std::printf("settings pages of unit type 41, %d runs:\n", runs);
    for (size_t p = 0; p < pages.size(); ++p)
        report(pages[p].first, page_ms[p], page_cpu_ms[p]);
    report("all four, deleting the previous ones first", all_ms, all_cpu_ms);
    return 0;
}
