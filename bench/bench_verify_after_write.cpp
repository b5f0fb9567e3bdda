// What the read-back after a settings write costs beside the write itself: configurator-cli
// writes a type 41 unit's whole settings (the largest image) several times, through the relay
// stand-in and over a pseudo-terminal, and reports the medians of the worker's own write and
// read-back times. Prints the figures; never fails on a time.
#include "simulator_process.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

const int runs =
    qEnvironmentVariableIsSet("BENCH_PASSES") ? qEnvironmentVariableIntValue("BENCH_PASSES") : 15;

QString run_cli(const QStringList &args)
{
    QProcess cli;
    cli.start(QStringLiteral(CLI_PROGRAM), args);
    cli.waitForFinished(60000);
    return QString::fromLocal8Bit(cli.readAllStandardError());
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Reads the unit's settings into a file, then writes them back `runs` times.
bool measure(const char *link, const QStringList &unit, const QString &file)
{
    run_cli(unit + QStringList{QStringLiteral("read-settings"), file});
    static const QRegularExpression figures(
        QStringLiteral("written in ([0-9.]+) ms, verified in ([0-9.]+) ms"));
    std::vector<double> write_ms, verify_ms;
    for (int i = 0; i < runs; ++i) {
        const QRegularExpressionMatch match =
            figures.match(run_cli(unit + QStringList{QStringLiteral("write-settings"), file}));
        if (!match.hasMatch()) {
            std::fprintf(stderr, "%s: write-settings did not verify\n", link);
            return false;
        }
        write_ms.push_back(match.captured(1).toDouble());
        verify_ms.push_back(match.captured(2).toDouble());
    }
    std::printf("%-16s image %lld bytes, %d runs: write median %7.1f ms, verify median %7.1f ms\n",
                link, static_cast<long long>(QFile(file).size()), runs, median(write_ms),
                median(verify_ms));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Simulator_process relay(10000);
    Simulator_process pty(10000);
    if (!relay.start_relay({QStringLiteral("7:Truck:41")}) || !pty.start_pty(41)) {
        std::fprintf(stderr, "%s%s\n", qPrintable(relay.error_string()),
                     qPrintable(pty.error_string()));
        return 1;
    }
    std::printf("unit type 41, settings write (SETTINGS upload) and its read-back (BASE download "
                "and comparison)\n");
    const bool done =
        measure("relay stand-in",
                {QStringLiteral("--relay"), QStringLiteral("127.0.0.1:%1").arg(relay.relay_port()),
                 QStringLiteral("--unit"), QStringLiteral("7")},
                dir.filePath(QStringLiteral("relay.zsf"))) &&
        measure("pseudo-terminal", {QStringLiteral("--serial"), pty.pty_path()},
                dir.filePath(QStringLiteral("pty.zsf")));
    return done ? 0 : 1;
}
