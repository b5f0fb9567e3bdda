// unit-simulator: simulated tracking units behind a pseudo-terminal, or a relay server on
// loopback hosting several. Prints where it can be reached, then answers control lines from
// standard input (see tools/README.md).
#include "line_reader.h"
#include "signal_watch.h"
#include "simulator.h"
#include "simulator_options.h"
#include "trace.h"

#include <QCoreApplication>

#include <cstdio>

namespace
{

// Flushes after each line, since output to a pipe would otherwise wait in the buffer; false when
// the write or the flush fails.
bool print_line(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    return std::fputs(bytes.constData(), stdout) >= 0 && std::fflush(stdout) == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("unit-simulator"));
    Simulator_options options;
    QString why;
    if (!Simulator_options::parse(app.arguments(), &options, &why)) {
        // A parse that stops for help also returns false, with the help text in why: that goes to
        // standard output with status 0, an error to standard error with status 2.
        if (options.help) {
            print_line(why);
            return 0;
        }
        std::fprintf(stderr, "unit-simulator: %s\n", why.toLocal8Bit().constData());
        return 2;
    }
    Trace::enable(options.verbose);
    if (!options.signing_key)
        Trace::warning(QStringLiteral("no signature key: signed uploads will be refused"));

    Signal_watch stop_signals;
    Simulator simulator(options);
    QString ready;
    if (!simulator.start(&ready, &why)) {
        std::fprintf(stderr, "unit-simulator: %s\n", why.toLocal8Bit().constData());
        return 1;
    }
    Line_reader control;
    QObject::connect(&control, &Line_reader::line_read, &app, [&](const QString &line) {
        // The line is executed and its answer printed before quit ends the loop; a failed print
        // ends it too.
        if (!print_line(simulator.execute(line)) || line == QLatin1String("quit"))
            app.quit();
    });
    QObject::connect(&control, &Line_reader::finished, &app, [&] {
        // With until_signal set, the end of input leaves the simulator running, so it can be
        // started without a control stream.
        if (!options.until_signal)
            app.quit();
    });
    QObject::connect(&stop_signals, &Signal_watch::stop_requested, &app, &QCoreApplication::quit);
    // Control lines are handled only once the event loop runs, so this line comes out before the
    // first answer.
    if (!print_line(ready))
        return 1;
    return app.exec();
}
