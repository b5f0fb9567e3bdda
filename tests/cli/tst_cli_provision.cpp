// configurator-cli provision against the relay stand-in: one plain line per step when the
// output is not a terminal, a summary, and exit 0 only when every target succeeded.
#include "canlog_process.h"
#include "cli_runner.h"
#include "simulator_process.h"

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

constexpr int cli_timeout_ms = 60000;

} // namespace

class tst_cli_provision : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void run_data();
    void run();
    void usage_errors_data();
    void usage_errors();
    void can_update();
    void stopped_runs_data();
    void stopped_runs();

private:
    Cli_runner::Text_result provision(const QStringList &args) const;

    Simulator_process relay;
    QTemporaryDir dir;
    QString recipe;
};

Cli_runner::Text_result tst_cli_provision::provision(const QStringList &args) const
{
    // The recipe path always comes right after the command name, so callers pass just the options
    // that follow it.
    return Cli_runner(cli_timeout_ms)
        .run_text(QStringList{QStringLiteral("provision"), recipe} + args,
                  Cli_runner::Err_encoding::utf8);
}

// "7: " of a unit's line "7: connect"; empty for the run's own lines.
static QString unit_prefix(const QString &line)
{
    // "7: connect" gives "7: ". The summary line "provision: 1 of 1 ..." fits the pattern too, so
    // it is excluded by name below and counts as one of the run's own lines.
    static const QRegularExpression unit(QStringLiteral("^[0-9A-Za-z_-]+: "));
    const QRegularExpressionMatch match = unit.match(line);
    return match.hasMatch() && !line.startsWith(QLatin1String("provision: ")) ? match.captured()
                                                                              : QString();
}

// The recipe's template is the type 41 unit's own settings, as read-settings saves them.
void tst_cli_provision::initTestCase()
{
    QVERIFY2(relay.start_relay({QStringLiteral("7:Truck:41"), QStringLiteral("8:Van:40")}),
             qPrintable(relay.error_string()));
    const QString server = QStringLiteral("127.0.0.1:%1").arg(relay.relay_port());
    QCOMPARE(Cli_runner(cli_timeout_ms)
                 .run({"--relay", server, "--unit", "7", "read-settings",
                       dir.filePath(QStringLiteral("t41.zsf"))})
                 .exit_code,
             0);
    // The recipe names the template, the label folder and the store without a path; the template
    // and this folder are placed beside the recipe itself.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("labels")));
    recipe = dir.filePath(QStringLiteral("line.ini"));
    QFile file(recipe);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Type 41 fits unit 7 and not unit 8, which gives the rows of run() one success and one
    // failure. The store keeps its records between runs.
    file.write("[unit]\ntype = 41\n"
               "[settings]\ntemplate = t41.zsf\nkeep = 3002\n"
               "[checks]\n1252 = 11.5..14.5\n"
               "[label]\nmodel = 8\nfolder = labels\n"
               "[run]\nparallel = 2\nstore = records.sqlite\n");
}

void tst_cli_provision::run_data()
{
    QTest::addColumn<QString>("units");
    QTest::addColumn<int>("exit_code");
    // In this order among the output's lines; a line "N: ..." among unit N's own lines only
    // (units run at once, so two units' lines interleave in any order).
    QTest::addColumn<QStringList>("lines");
    // Entries are beginnings of lines, not whole lines: "7: IMEI " and "7: ok in " stop before the
    // part that varies.
    QTest::newRow("the unit of the recipe's type")
        << "7" << 0 << QStringList{"7: connect", "7: identify",
                                   "7: IMEI ",   "7: settings",
                                   "7: checks",  "7: label",
                                   "7: ok in ",  "provision: 1 of 1 units provisioned"};
    QTest::newRow("another type fails, and with it the run")
        << "8" << 1
        << QStringList{"8: connect", "8: identify",
                       "8: failed at identify: ", "provision: 0 of 1 units provisioned, 1 failed"};
    // Relies on the first row having provisioned unit 7 into the same store, so run alone it would
    // not see "skipped". A skipped unit is not counted as failed, but unit 8 still makes the exit
    // status 1.
    QTest::newRow("all, the type 41 unit done before")
        << "all" << 1
        << QStringList{"7: skipped: ", "8: failed at identify: ",
                       "provision: 1 of 2 units provisioned, 1 failed"};
}

void tst_cli_provision::run()
{
    QFETCH(QString, units);
    QFETCH(int, exit_code);
    QFETCH(QStringList, lines);
    const Cli_runner::Text_result result =
        provision({"--relay", QStringLiteral("127.0.0.1:%1").arg(relay.relay_port()), "--units",
                   units, "--station", "line-1"});
    QCOMPARE(result.exit_code, exit_code);
    const QStringList out = Cli_runner::lines(result.out);
    // Holds, for each prefix, the index of the first output line not yet searched. Separate
    // positions let units interleave freely while each unit's own lines must keep their order.
    QHash<QString, int> at; // per unit (the prefix "N: "), or "" for the run's own lines
    for (const QString &expected : lines) {
        const QString unit = unit_prefix(expected);
        // A prefix seen for the first time starts at 0, since QHash creates a missing int as zero.
        // The reference lets the search below move the stored position directly.
        int &next = at[unit];
        while (next < out.size() &&
               !(unit_prefix(out[next]) == unit && out[next].startsWith(expected)))
            ++next;
        QVERIFY2(next < out.size(),
                 qPrintable(expected + QLatin1String(" not in:\n") + out.join(QLatin1Char('\n'))));
        // Steps past the matched line, so one output line cannot satisfy two expected entries.
        ++next;
    }
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("records.sqlite"))).isFile());
}

void tst_cli_provision::usage_errors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // The address needs no server behind it: the missing option has to be reported as a usage
    // error, with exit status 2 rather than the 1 of a failed run.
    QTest::newRow("relay without units") << QStringList{"--relay", "127.0.0.1:1"} << "--units";
    QTest::newRow("units without relay") << QStringList{"--units", "all"} << "--relay";
}

void tst_cli_provision::usage_errors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Cli_runner::Text_result result = provision(args);
    QCOMPARE(result.exit_code, 2);
    QVERIFY2(result.err_lines.join('\n').contains(message),
             qPrintable(result.err_lines.join('\n')));
}

// [can] update = latest: the firmware comes from the CAN-LOG stand-in, goes up through the unit,
// and the processor's percentage is followed to 100.
void tst_cli_provision::can_update()
{
    Canlog_process canlog;
    QVERIFY2(canlog.start({"--login", "tech", "--password", "secret"}),
             qPrintable(canlog.error_string()));
    const QString settings = dir.filePath(QStringLiteral("configurator.ini"));
    // Works on a copy so that the settings file shared by the other tests stays unchanged. The
    // variable must name an existing file, or the copy fails and the test stops here.
    QVERIFY(QFile::copy(qEnvironmentVariable("CONFIGURATOR_SETTINGS"), settings));
    {
        // The enclosing block ends the life of this object, and its destructor writes the values
        // to disk. They must be there before the tool starts and reads the file.
        QSettings ini(settings, QSettings::IniFormat);
        ini.setValue(QStringLiteral("canlog/address"), QStringLiteral("127.0.0.1"));
        ini.setValue(QStringLiteral("canlog/port"), canlog.port());
        ini.setValue(QStringLiteral("canlog/login"), QStringLiteral("tech"));
        ini.setValue(QStringLiteral("canlog/password"), QStringLiteral("secret"));
    }
    const QString can_recipe = dir.filePath(QStringLiteral("can.ini"));
    QFile file(can_recipe);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A store of its own keeps the records made by run() for the same unit out of this case.
    file.write("[unit]\ntype = 41\n[can]\nupdate = latest\n[run]\nstore = can.sqlite\n");
    // Closing flushes the buffered text, so the tool finds the complete recipe.
    file.close();
    QVERIFY(relay.send(QStringLiteral("@7 can-step 50")));

    // provision() would pass the shared recipe and has no way to set a variable, so the runner is
    // used directly here.
    Cli_runner cli(cli_timeout_ms);
    cli.set_variable(QStringLiteral("CONFIGURATOR_SETTINGS"), settings);
    const Cli_runner::Text_result result =
        cli.run_text({"provision", can_recipe, "--relay",
                      QStringLiteral("127.0.0.1:%1").arg(relay.relay_port()), "--units", "7"},
                     Cli_runner::Err_encoding::utf8);
    QVERIFY2(result.exit_code == 0, qPrintable(result.out + result.err_lines.join('\n')));
    QVERIFY(Cli_runner::lines(result.out).contains(QStringLiteral("7: can")));
    QVERIFY(!relay.query(QStringLiteral("@7 can-firmware")).startsWith(QLatin1String("0 ")));
}

// SIGTERM ends a run as one Ctrl-C does, and the recipe's deadline does the same: the step
// under way ends at once unless it writes (the settings step finishes first), each unit's
// record says where it stopped, and the summary follows, with exit status 1.
void tst_cli_provision::stopped_runs_data()
{
    QTest::addColumn<QString>("recipe_text");
    QTest::addColumn<QString>("fault");  // how the unit slows the run down
    QTest::addColumn<bool>("terminate"); // SIGTERM once the step shows, else the deadline
    QTest::addColumn<QString>("step");   // the step it happens in
    QTest::addColumn<QString>("unit_line");
    QTest::newRow("SIGTERM while the settings are written: the write ends first")
        << "[settings]\ntemplate = t41.zsf\n[checks]\n1252 = 11.5..14.5\n"
        << "fault delay 30 always" << true << "7: settings"
        << "7: failed at checks: stopped before the step";
    // (identify reads two values, the checks' group the rest: the delay falls in the checks)
    QTest::newRow("SIGTERM while live values are read: at once")
        << "[checks]\n1252 = 11.5..14.5\n"
        << "fault delay 1000 on read after 43 always" << true << "7: checks"
        << "7: failed at checks: stopped during the step; nothing was written to the unit in it";
    QTest::newRow("the deadline while live values are read: at once")
        << "[checks]\n1252 = 11.5..14.5\n[run]\ndeadline = 2\n"
        << "fault delay 1000 on read after 43 always" << false << "7: checks"
        << "7: failed at checks: stopped during the step; nothing was written to the unit in it";
}

void tst_cli_provision::stopped_runs()
{
    QFETCH(QString, recipe_text);
    QFETCH(QString, fault);
    QFETCH(bool, terminate);
    QFETCH(QString, step);
    QFETCH(QString, unit_line);
    const QString stopped = dir.filePath(QStringLiteral("stopped.ini"));
    QFile file(stopped);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[unit]\ntype = 41\n" + recipe_text.toUtf8());
    file.close();
    QVERIFY(relay.send(fault));
    Cli_runner runner(cli_timeout_ms);
    std::unique_ptr<QProcess> run =
        runner.start({"--lang", "en", "provision", stopped, "--relay",
                      QStringLiteral("127.0.0.1:%1").arg(relay.relay_port()), "--units", "7",
                      "--again", "--store", dir.filePath(QStringLiteral("stopped.sqlite"))});
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    while (!out.contains(step.toUtf8()) && run->state() != QProcess::NotRunning &&
           clock.elapsed() < cli_timeout_ms) {
        run->waitForReadyRead(200);
        out += run->readAllStandardOutput();
    }
    QVERIFY2(out.contains(step.toUtf8()), out.constData());
    if (terminate)
        run->terminate(); // SIGTERM
    QVERIFY(run->waitForFinished(10000));
    QVERIFY(relay.send(QStringLiteral("fault clear")));
    out += run->readAllStandardOutput();
    QVERIFY2(run->exitStatus() == QProcess::NormalExit, run->readAllStandardError().constData());
    QCOMPARE(run->exitCode(), 1);
    const QStringList lines = Cli_runner::lines(QString::fromUtf8(out));
    QVERIFY2(std::any_of(lines.begin(), lines.end(),
                         [&](const QString &l) { return l.startsWith(unit_line); }),
             out.constData());
    QVERIFY2(
        lines.last().startsWith(QLatin1String("provision: 0 of 1 units provisioned, 1 failed")),
        out.constData());
}

QTEST_MAIN(tst_cli_provision)
#include "tst_cli_provision.moc"
