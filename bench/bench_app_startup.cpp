// Process start to main window shown: this program starts itself again as a child that
// builds the window exactly as the configurator's main does and reports its first paint.
// Prints the median of several runs. Run with QT_QPA_PLATFORM=offscreen, or under a display.
#include "mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

constexpr int runs = 9;

QElapsedTimer since_main;

class First_paint : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            std::printf("shown %lld\n", since_main.nsecsElapsed() / 1000);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
        return false;
    }

private:
    bool seen = false;
};

// Prints, in microseconds since main: the application, the window built, the window shown.
int run_child(int argc, char *argv[])
{
    since_main.start();
    MainWindow::prepare_platform(); // as the configurator's main does
    QApplication app(argc, argv);
    const qint64 application_us = since_main.nsecsElapsed() / 1000;
    MainWindow window;
    const qint64 built_us = since_main.nsecsElapsed() / 1000;
    std::printf("phases %lld %lld\n", application_us, built_us);
    First_paint watch;
    window.installEventFilter(&watch);
    window.show();
    const int result = app.exec();
    window.stop_worker(2000);
    return result;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return run_child(argc, argv);

    QCoreApplication app(argc, argv);
    QTemporaryDir work_dir; // the window creates "settings.cfg" where it runs
    std::vector<double> shown_ms, application_ms, built_ms, in_process_ms;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.setWorkingDirectory(work_dir.path());
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        QByteArray output;
        while (!output.contains("shown") && child.waitForReadyRead(30000))
            output += child.readAllStandardOutput();
        if (!output.contains("shown")) {
            std::fprintf(stderr, "the window was not shown\n");
            return 1;
        }
        shown_ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        child.waitForFinished(10000);
        long long application_us = 0, built_us = 0, shown_us = 0;
        std::sscanf(output.constData(), "phases %lld %lld\nshown %lld", &application_us, &built_us,
                    &shown_us);
        application_ms.push_back(double(application_us) / 1e3);
        built_ms.push_back(double(built_us - application_us) / 1e3);
        in_process_ms.push_back(double(shown_us) / 1e3);
    }
    std::printf("process start to window shown (%s): median %.1f ms, min %.1f ms, max %.1f ms "
                "over %d runs\n",
                qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
                    ? "default platform"
                    : qPrintable(qgetenv("QT_QPA_PLATFORM")),
                median(shown_ms), *std::min_element(shown_ms.begin(), shown_ms.end()),
                *std::max_element(shown_ms.begin(), shown_ms.end()), runs);
    std::printf("  of which, from main: application object %.1f ms, window built %.1f ms, "
                "main to first paint %.1f ms (medians)\n",
                median(application_ms), median(built_ms), median(in_process_ms));
    return 0;
}
