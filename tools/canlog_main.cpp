// canlog-simulator: the CAN-LOG web service on loopback for the tests and the demo. Prints
// where it can be reached, then answers control lines from standard input (tools/README.md).
#include "canlog_stand_in.h"
#include "line_reader.h"
#include "signal_watch.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSettings>

#include <cstdio>

namespace
{

// Flushes after each line because standard output is block-buffered when it is a pipe; without
// that, a test waiting for the answer would run into its deadline. False means the line could not
// be written, and both callers then end the program.
bool print_line(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    return std::fputs(bytes.constData(), stdout) >= 0 && std::fflush(stdout) == 0;
}

// Returns exit code 2 for a bad option or a failed start, which keeps it apart from the 1 that
// main() returns when the ready line cannot be written.
int fail(const QString &why)
{
    std::fprintf(stderr, "canlog-simulator: %s\n", why.toLocal8Bit().constData());
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("canlog-simulator"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The CAN-LOG web service on loopback, for tests and the demo."));
    parser.addHelpOption();
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Loopback address and port (default "
                                                   "127.0.0.1:0, an ephemeral port)."),
                                    QStringLiteral("HOST:PORT"), QStringLiteral("127.0.0.1:0"));
    const QCommandLineOption login(QStringLiteral("login"),
                                   QStringLiteral("The account's login (default: canlog/login "
                                                  "of CONFIGURATOR_SETTINGS)."),
                                   QStringLiteral("LOGIN"));
    const QCommandLineOption password(QStringLiteral("password"),
                                      QStringLiteral("The account's password (default: "
                                                     "canlog/password of CONFIGURATOR_SETTINGS)."),
                                      QStringLiteral("PASSWORD"));
    const QCommandLineOption size(QStringLiteral("firmware-size"),
                                  QStringLiteral("Bytes of the firmware file (default 40000)."),
                                  QStringLiteral("N"), QStringLiteral("40000"));
    const QCommandLineOption list(QStringLiteral("list"),
                                  QStringLiteral("Firmware offered, H;M;V[,H;M;V...] (default "
                                                 "3;10;32)."),
                                  QStringLiteral("LIST"), QStringLiteral("3;10;32"));
    const QCommandLineOption until_signal(
        QStringLiteral("until-signal"),
        QStringLiteral("Keep running when standard input ends (stop with SIGTERM or SIGINT)."));
    parser.addOptions({listen, login, password, size, list, until_signal});
    // process() ends the program itself on --help and on an unknown option, so the code below sees
    // only options that parsed.
    parser.process(app);

    QSettings ini(qEnvironmentVariable("CONFIGURATOR_SETTINGS"), QSettings::IniFormat);
    Canlog_account account;
    // isSet() decides, not emptiness: an explicit empty --login is not replaced by the settings
    // file and is refused by the check below.
    account.login = (parser.isSet(login) ? parser.value(login)
                                         : ini.value(QStringLiteral("canlog/login")).toString())
                        .toLocal8Bit();
    account.password =
        (parser.isSet(password) ? parser.value(password)
                                : ini.value(QStringLiteral("canlog/password")).toString())
            .toLocal8Bit();
    if (account.login.isEmpty())
        return fail(QStringLiteral("no account: give --login and --password, or canlog/login "
                                   "and canlog/password in the file CONFIGURATOR_SETTINGS names"));
    bool good = false;
    account.firmware_size = parser.value(size).toInt(&good);
    if (!good || account.firmware_size < 0)
        return fail(QStringLiteral("--firmware-size takes a byte count"));
    // Turns the commas into line ends and closes the last entry too: "3;10;32,3;11;1" becomes
    // "3;10;32\n3;11;1\n".
    account.firmware_list = parser.value(list).toLatin1().replace(',', '\n') + '\n';
    const QString where = parser.value(listen);
    // The last colon separates the port, so a host with colons of its own works: "::1:8080" gives
    // "::1" and 8080. A missing colon (-1) or an empty host (0) is refused below, and so is an
    // empty port, which toUInt() does not accept.
    const int colon = where.lastIndexOf(QLatin1Char(':'));
    const uint port = where.mid(colon + 1).toUInt(&good);
    if (colon <= 0 || !good || port > 65535)
        return fail(QStringLiteral("--listen takes HOST:PORT"));

    Signal_watch stop_signals;
    // The service keeps its own copy of the account, so control lines that change sizes or the
    // list do not touch this one.
    Canlog_stand_in service(account);
    QString ready;
    QString why;
    if (!service.start(where.left(colon), uint16_t(port), &ready, &why))
        return fail(why);
    Line_reader control;
    // The answer is printed before quitting, so the sender of "quit" still receives its "ok".
    QObject::connect(&control, &Line_reader::line_read, &app, [&](const QString &line) {
        if (!print_line(service.execute(line)) || line == QLatin1String("quit"))
            app.quit();
    });
    // The end of input is the normal way to stop: Control_channel::stop() closes the write side
    // and waits for the exit. With --until-signal the program outlives its input.
    QObject::connect(&control, &Line_reader::finished, &app, [&] {
        if (!parser.isSet(until_signal))
            app.quit();
    });
    QObject::connect(&stop_signals, &Signal_watch::stop_requested, &app, &QCoreApplication::quit);
    // Printed only once the port is listening and the handlers are connected, so whoever reads
    // this line can connect at once.
    if (!print_line(ready))
        return 1;
    return app.exec();
}
