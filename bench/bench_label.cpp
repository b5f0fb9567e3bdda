// Composing one product label, as the label button and `configurator-cli label` do: the 29 x 19
// mm label (model 8) and the 48 x 29 mm one (model 4) at 600 dpi, with the first composition
// (template decoded and scaled, fonts looked up) apart from the steady state of a production
// line. Also the label going into a one-page PDF through the printer's path. The 48 x 29 mm
// label's IMEI (59 points, about 79 pixels) is beyond the size Qt keeps glyphs in its cache for,
// so its outlines are filled at every label.
#include "labelprinter.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{

constexpr int runs = 201;
const QString imei = QStringLiteral("860000000000001");

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double process_cpu_ms()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Wall time of each run, and the process's CPU time (Qt's own worker threads included) of each:
// on a busy machine the CPU time shows the work, the wall time also the waiting.
struct timings {
    std::vector<double> wall_ms, cpu_ms;
};

template <typename Work> timings time_runs(int count, Work work)
{
    timings t;
    QElapsedTimer timer;
    for (int i = 0; i < count; ++i) {
        const double cpu_start = process_cpu_ms();
        timer.start();
        work();
        t.wall_ms.push_back(timer.nsecsElapsed() / 1e6);
        t.cpu_ms.push_back(process_cpu_ms() - cpu_start);
    }
    return t;
}

void compose(int model)
{
    LabelPrinter printer(label_page{});
    QElapsedTimer timer;
    timer.start();
    const QImage first = printer.compose_front_label(imei, imei, 600, model);
    const double first_ms = timer.nsecsElapsed() / 1e6;
    const timings t = time_runs(runs, [&] {
        const QImage label = printer.compose_front_label(imei, imei, 600, model);
        if (label.isNull())
            std::abort();
    });
    std::printf("compose model %d at 600 dpi (%dx%d): first %.2f ms; median %.3f ms wall, "
                "%.3f ms CPU; min %.3f ms wall over %d runs (goal: median <= 5 ms)\n",
                model, first.width(), first.height(), first_ms, median(t.wall_ms), median(t.cpu_ms),
                *std::min_element(t.wall_ms.begin(), t.wall_ms.end()), runs);
}

void print_to_pdf()
{
    QTemporaryDir dir;
    label_page page;
    page.label_width_mm = 29;
    page.label_height_mm = 19;
    page.pdf_file = dir.filePath(QStringLiteral("label.pdf"));
    LabelPrinter printer(page);
    const QImage label = printer.compose_front_label(imei, imei, 600, 8);
    const timings t = time_runs(31, [&] {
        if (!printer.print_image(page, label))
            std::abort();
    });
    std::printf("print_image into a PDF page: median %.2f ms wall, %.2f ms CPU over 31 runs\n",
                median(t.wall_ms), median(t.cpu_ms));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("configurator.labels.debug=false"));
    compose(8);
    compose(4);
    print_to_pdf();
    return 0;
}
