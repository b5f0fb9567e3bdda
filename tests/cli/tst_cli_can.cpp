// configurator-cli can-info and can-update end to end: a relay stand-in hosting a unit with a
// CAN processor (type 36) and one without (type 37), and the CAN-LOG stand-in.
#include "can_round_trip_cases.h"
#include "canlog_process.h"
#include "cli_runner.h"
#include "simulator_process.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Bounds a whole run; in the Ctrl-C test it bounds the wait for the first sign of work and the
// wait for the end separately.
constexpr int cli_timeout_ms = 60000;

struct Cli_result {
    int exit_code = -1;
    QStringList out_lines;
    QStringList err_lines;
    QString last_err() const { return err_lines.isEmpty() ? QString() : err_lines.last(); }
};

} // namespace

class tst_cli_can : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void can_info_prints_the_information_lines();
    void unit_without_can_processor_is_refused_data();
    void unit_without_can_processor_is_refused();
    void update_uploads_the_service_file_and_follows_the_processor();
    void reaching_100_ends_the_update_data();
    void reaching_100_ends_the_update();
    void list_and_version_take_the_service_list();
    void failures_end_with_their_status_text_data();
    void failures_end_with_their_status_text();
    void every_case_of_the_round_trip_data();
    void every_case_of_the_round_trip();
    void ctrl_c_stops_the_update_data();
    void ctrl_c_stops_the_update();

private:
    Cli_result run_cli(const QStringList &args, const QStringList &variables = {});
    QStringList unit(const QString &id) const;

    // Holds the settings copy that the runs read, and removes it when the test object goes.
    QTemporaryDir dir;
    Simulator_process relay;
    Canlog_process canlog;
    QString settings_path;
};

void tst_cli_can::initTestCase()
{
    // Unit 1 has the CAN processor, unit 2 has none; the tests pick one by passing its id to
    // unit().
    QVERIFY2(relay.start_relay({"1:Truck:36", "2:Van:37"}), qPrintable(relay.error_string()));
    QVERIFY2(canlog.start({"--login", "tech", "--password", "secret"}),
             qPrintable(canlog.error_string()));
    // The program settings of the example, with the CAN-LOG service of the stand-in.
    settings_path = dir.filePath(QStringLiteral("configurator.ini"));
    QVERIFY(QFile::copy(qEnvironmentVariable("CONFIGURATOR_SETTINGS"), settings_path));
    // A copy takes over the permissions of its source, so the copy of a read-only example could
    // not be changed below.
    QVERIFY(QFile::setPermissions(settings_path, QFile::ReadOwner | QFile::WriteOwner));
    QSettings ini(settings_path, QSettings::IniFormat);
    ini.setValue(QStringLiteral("canlog/address"), QStringLiteral("127.0.0.1"));
    ini.setValue(QStringLiteral("canlog/port"), canlog.port());
    ini.setValue(QStringLiteral("canlog/login"), QStringLiteral("tech"));
    ini.setValue(QStringLiteral("canlog/password"), QStringLiteral("secret"));
}

// Qt Test calls this before each data row too, so a fault left by a row that failed halfway does
// not reach the next one.
void tst_cli_can::init()
{
    QVERIFY(canlog.send(QStringLiteral("fault clear")));
    QVERIFY(relay.send(QStringLiteral("fault clear")));
}

// `variables`: NAME=VALUE, set for the run.
Cli_result tst_cli_can::run_cli(const QStringList &args, const QStringList &variables)
{
    // A new runner for each call keeps the variables of one run out of the next.
    Cli_runner cli(cli_timeout_ms);
    cli.set_variable(QStringLiteral("CONFIGURATOR_SETTINGS"), settings_path);
    // Splits at the first '=' only: "A=b=c" sets A to "b=c".
    for (const QString &variable : variables)
        cli.set_variable(variable.section('=', 0, 0), variable.section('=', 1));
    const Cli_runner::Result run = cli.run(args);
    Cli_result result;
    result.exit_code = run.exit_code;
    // Both streams are decoded in the local encoding, so the Russian texts match only when the
    // program writes in that encoding.
    result.out_lines = Cli_runner::lines(QString::fromLocal8Bit(run.out));
    result.err_lines = Cli_runner::lines(QString::fromLocal8Bit(run.err));
    return result;
}

QStringList tst_cli_can::unit(const QString &id) const
{
    return {QStringLiteral("--relay"), QStringLiteral("127.0.0.1:%1").arg(relay.relay_port()),
            QStringLiteral("--unit"), id};
}

void tst_cli_can::can_info_prints_the_information_lines()
{
    // The half shows that the fraction is cut off: 37.5 must print as 37, where rounding would
    // give 38.
    QVERIFY(relay.send(QStringLiteral("@1 set-param 2999 37.5")));
    const Cli_result result = run_cli(unit("1") << QStringLiteral("can-info"));
    QCOMPARE(result.exit_code, 0);
    QCOMPARE(result.out_lines,
             QStringList({"Информация о CAN-процессоре:", "Версия процессора: X03-0a-1f",
                          "Дата прошивки: 14.03.24", "Процент обновления ПО CAN процессора: 37"}));
    const Cli_result english =
        run_cli(unit("1") << QStringLiteral("--lang") << QStringLiteral("en") << "can-info");
    // value(1) gives an empty string when there are fewer lines, so a run without output fails the
    // comparison instead of reading past the list.
    QCOMPARE(english.out_lines.value(1), QStringLiteral("Mcu version: X03-0a-1f"));
}

void tst_cli_can::unit_without_can_processor_is_refused_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("can-info") << QStringLiteral("can-info");
    QTest::newRow("can-update") << QStringLiteral("can-update");
}

void tst_cli_can::unit_without_can_processor_is_refused()
{
    QFETCH(QString, command);
    // The count must be the same after the run: the unit is refused before the service is asked
    // for anything.
    const int before = canlog.query(QStringLiteral("count requests")).toInt();
    const Cli_result result = run_cli(unit("2") << command);
    QCOMPARE(result.exit_code, 1);
    QCOMPARE(result.last_err(),
             QStringLiteral("configurator-cli %1: this unit has no CAN processor").arg(command));
    QCOMPARE(canlog.query(QStringLiteral("count requests")).toInt(), before);
}

void tst_cli_can::update_uploads_the_service_file_and_follows_the_processor()
{
    // Steps of 40 give 40 and 80, and the third ends at 100 instead of 120, hence the three lines
    // expected.
    QVERIFY(relay.send(QStringLiteral("@1 can-step 40")));
    const int before = canlog.query(QStringLiteral("count requests")).toInt();
    const Cli_result result = run_cli(unit("1") << QStringLiteral("can-update"));
    QCOMPARE(result.exit_code, 0);
    QCOMPARE(result.out_lines, QStringList({"40%", "80%", "100%"}));
    QVERIFY(result.err_lines.contains(QStringLiteral("Обновление ПО CAN-процессора загружено")));
    // The unit took the service's file, signed, as CANPRO (it refuses a bad signature).
    QCOMPARE(relay.query(QStringLiteral("@1 can-firmware")),
             canlog.query(QStringLiteral("firmware")));
    const QByteArray file_request =
        QByteArray::fromHex(canlog.query(QStringLiteral("request %1").arg(before + 5)).toLatin1());
    QVERIFY2(file_request.startsWith("GET /getupgradefile.php?") &&
                 file_request.contains("&soft=1F&mode=8&"),
             file_request.constData());
}

// 100 is the end however the processor got there, even when it was 100 before the update too.
void tst_cli_can::reaching_100_ends_the_update_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("0 to 100") << "0"
                              << "100" << QStringList{"100%"};
    QTest::newRow("0, 50, 100") << "0"
                                << "50" << QStringList{"50%", "100%"};
    // The 100 from before the update is neither printed nor taken for its end: the output is the
    // same as in the row that starts at 0.
    QTest::newRow("from an earlier 100, by steps") << "100"
                                                   << "50" << QStringList{"50%", "100%"};
}

void tst_cli_can::reaching_100_ends_the_update()
{
    QFETCH(QString, before);
    QFETCH(QString, step);
    QFETCH(QStringList, shown);
    // Sent for every row, because the percentage the previous update left would otherwise be the
    // starting point.
    QVERIFY(relay.send(QStringLiteral("@1 set-param 2999 ") + before));
    QVERIFY(relay.send(QStringLiteral("@1 can-step ") + step));
    const Cli_result result = run_cli(unit("1") << QStringLiteral("can-update"));
    // Shows the command's standard error when the run fails, which a plain comparison of exit
    // codes would not.
    QVERIFY2(result.exit_code == 0, qPrintable(result.err_lines.join('\n')));
    QCOMPARE(result.out_lines, shown);
    QVERIFY(!result.err_lines.join('\n').contains(QLatin1String("no progress")));
}

void tst_cli_can::list_and_version_take_the_service_list()
{
    // Two entries let the test tell the chosen version from the other one and check that the
    // refusal names both.
    QVERIFY(canlog.send(QStringLiteral("list 3;10;31,3;10;32")));
    const int before = canlog.query(QStringLiteral("count requests")).toInt();
    const Cli_result list = run_cli(unit("1") << QStringLiteral("can-update") << "--list");
    QCOMPARE(list.exit_code, 0);
    QCOMPARE(list.out_lines, QStringList({"X3-10-31", "X3-10-32"}));
    // Listing takes four requests, one fewer than an update, since no file is fetched.
    QCOMPARE(canlog.query(QStringLiteral("count requests")).toInt(), before + 4);

    QVERIFY(relay.send(QStringLiteral("@1 can-step 100"))); // 100 at once: a stale-looking 100
    const Cli_result missing = run_cli(unit("1") << QStringLiteral("can-update") << "--version"
                                                 << "33");
    QCOMPARE(missing.exit_code, 1);
    QCOMPARE(missing.last_err(), QStringLiteral("configurator-cli can-update: version 33 is not "
                                                "offered (X3-10-31, X3-10-32)"));

    // Replaces the step of 100 set above, so that the chosen update moves by 60 and then to 100.
    QVERIFY(relay.send(QStringLiteral("@1 can-step 60")));
    const Cli_result chosen = run_cli(unit("1") << QStringLiteral("can-update") << "--version"
                                                << "31");
    QCOMPARE(chosen.exit_code, 0);
    // The file is the last request of the run, so the count taken afterwards is its number.
    const int count = canlog.query(QStringLiteral("count requests")).toInt();
    const QByteArray file_request =
        QByteArray::fromHex(canlog.query(QStringLiteral("request %1").arg(count)).toLatin1());
    // The entry 3;10;31 is shown as X3-10-31 and chosen by its last field, so --version 31 has to
    // end in a request with soft=31.
    QVERIFY2(file_request.contains("&soft=31&"), file_request.constData());
    // Leaves a list with one entry for the tests that follow.
    QVERIFY(canlog.send(QStringLiteral("list 3;10;32")));
}

void tst_cli_can::failures_end_with_their_status_text_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("text");
    QTest::newRow("no update") << "fault empty-list"
                               << "Для данного процессора обновления отсутствуют";
    QTest::newRow("no session") << "fault no-session"
                                << "Сервер CAN-LOG не открыл сеанс: неправильный логин или "
                                   "пароль CAN-LOG либо неизвестный серверу ID CAN-процессора";
    // 100 bytes is below the 2048 the message names. "fault clear" is not relied on to undo this,
    // so the test sets the size again itself.
    QTest::newRow("short file") << "firmware-size 100"
                                << "Ошибка авторизации на сервере CAN-LOG или загрузки ПО: сервер "
                                   "не выдал ключ авторизации либо прислал файл ПО меньше 2048 "
                                   "байт";
}

void tst_cli_can::failures_end_with_their_status_text()
{
    QFETCH(QString, fault);
    QFETCH(QString, text);
    QVERIFY(canlog.send(fault));
    const Cli_result result = run_cli(unit("1") << QStringLiteral("can-update"));
    // Put back before the checks, because a failed check leaves the function at once and the next
    // tests would get the 100-byte file.
    QVERIFY(canlog.send(QStringLiteral("firmware-size 40000")));
    QCOMPARE(result.exit_code, 1);
    QCOMPARE(result.last_err(), text);
    // Percentages are the only thing can-update prints here on standard output, so an update that
    // fails before the processor is watched leaves it empty.
    QVERIFY(result.out_lines.isEmpty());
}

void tst_cli_can::every_case_of_the_round_trip_data()
{
    add_can_round_trip_rows();
}

// Each case through can-update: its percentages on standard output, its exit status, and its
// outcome's words last on standard error (the command's own for the processor's watch).
void tst_cli_can::every_case_of_the_round_trip()
{
    QFETCH(int, index);
    const Can_round_trip_case &row = can_round_trip_cases()[index];
    // The prefix "@1 " directs the shared unit lines to unit 1 of the relay; sent without it they
    // would name no unit.
    for (const QString &line : can_round_trip_unit_lines(row, QStringLiteral("@1 ")))
        QVERIFY2(relay.send(line), qPrintable(relay.error_string()));
    for (const QString &line : row.canlog)
        QVERIFY2(canlog.send(line), qPrintable(canlog.error_string()));
    // The polling and stall times come from the shared table's header through the environment, so
    // the cases that wait for a stall end quickly.
    const Cli_result result =
        run_cli(unit("1") << QStringLiteral("can-update"),
                {QStringLiteral("CONFIGURATOR_CAN_POLL_MS=%1").arg(can_test_poll_ms),
                 QStringLiteral("CONFIGURATOR_CAN_STALL_MS=%1").arg(can_test_stall_ms)});
    QVERIFY(canlog.send(QStringLiteral("firmware-size 40000")));
    QCOMPARE(result.exit_code, row.result == Can_update_result::done ? 0 : 1);
    QCOMPARE(result.out_lines, row.shown);
    // The command has its own words for stale and no_progress, and a finished update must not
    // mention missing progress. Every other result has to end with the text from the shared table.
    switch (row.result) {
    case Can_update_result::done:
        QVERIFY(!result.err_lines.join('\n').contains(QLatin1String("no progress")));
        break;
    case Can_update_result::stale:
        QCOMPARE(result.last_err(),
                 QStringLiteral("configurator-cli can-update: the CAN processor still shows the "
                                "100% it showed before the upload; whether it took the new "
                                "firmware is unknown (can-info shows its version)"));
        break;
    case Can_update_result::no_progress:
        QCOMPARE(result.last_err(),
                 QStringLiteral("configurator-cli can-update: the CAN processor reports no "
                                "progress"));
        break;
    default:
        QCOMPARE(result.last_err(), row.text);
    }
}

void tst_cli_can::ctrl_c_stops_the_update_data()
{
    QTest::addColumn<QStringList>("unit_lines");
    QTest::addColumn<QStringList>("canlog_lines");
    QTest::addColumn<QString>("last_line");
    // Only this row has lines for the service, and the test uses that to decide which sign of work
    // to wait for.
    QTest::newRow("while the service is asked")
        << QStringList() << QStringList{"fault stall-after 0"}
        << "configurator-cli can-update: stopped; nothing was written to the unit";
    // The percentage is set to 0 first, since earlier tests leave another value; the row then
    // waits until 10% is printed.
    QTest::newRow("while the processor updates")
        << QStringList{"@1 set-param 2999 0", "@1 can-progress 0,10"} << QStringList()
        << "configurator-cli can-update: stopped after the upload; the CAN processor's update "
           "was not followed (can-info shows it)";
}

// The first Ctrl-C stops the update where it is (an upload would run to its end first) and
// the command says where it stopped.
void tst_cli_can::ctrl_c_stops_the_update()
{
    QFETCH(QStringList, unit_lines);
    QFETCH(QStringList, canlog_lines);
    QFETCH(QString, last_line);
    for (const QString &line : unit_lines)
        QVERIFY(relay.send(line));
    for (const QString &line : canlog_lines)
        QVERIFY(canlog.send(line));
    Cli_runner cli(cli_timeout_ms);
    cli.set_variable(QStringLiteral("CONFIGURATOR_SETTINGS"), settings_path);
    cli.set_variable(QStringLiteral("CONFIGURATOR_CAN_POLL_MS"), QString::number(can_test_poll_ms));
    // Destroying the QProcess kills a program that still runs, so a check that fails below leaves
    // none behind.
    const std::unique_ptr<QProcess> process = cli.start(unit("1") << QStringLiteral("can-update"));
    // Under way: the first request to the service, or the processor's percentage moving.
    const QString sign =
        canlog_lines.isEmpty() ? QStringLiteral("10%\n") : QStringLiteral("запрос 1 из 5");
    QByteArray out;
    QByteArray err;
    QVERIFY(QTest::qWaitFor(
        [&] {
            // This wakes only for standard output, the current read channel. Text on standard
            // error is picked up after at most 50 ms, when the wait runs out.
            process->waitForReadyRead(50);
            out += process->readAllStandardOutput();
            err += process->readAllStandardError();
            // Everything read so far is decoded anew each time, because one read may end in the
            // middle of a character. Both streams are searched, as the percentage comes on
            // standard output and the request's text does not.
            return QString::fromLocal8Bit(out + err).contains(sign);
        },
        cli_timeout_ms));
    process->terminate(); // SIGTERM: as Ctrl-C
    QVERIFY(process->waitForFinished(cli_timeout_ms));
    // The last line may arrive between the last read and the exit, so the rest is added to what
    // the wait collected.
    err += process->readAllStandardError();
    // A process that SIGTERM itself ended would count as crashed; a normal exit with code 1 shows
    // that the command handled the signal and finished on its own.
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 1);
    QCOMPARE(Cli_runner::lines(QString::fromLocal8Bit(err)).last(), last_line);
}

QTEST_GUILESS_MAIN(tst_cli_can)
#include "tst_cli_can.moc"
