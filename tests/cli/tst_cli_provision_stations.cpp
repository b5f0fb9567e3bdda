// Stations sharing one record store, each a configurator-cli provision process of its own,
// against the relay stand-in, on SQLite and on the test command's throwaway PostgreSQL: a
// station killed mid-run, a live station's units, one IMEI on two units, two stations naming
// the relay differently, --again from another station, the store lost mid-run and back, and
// the report's one row per unit.
#include "cli_runner.h"
#include "provision_store.h"
#include "simulator_process.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <csignal>
#include <set>

namespace
{

constexpr int run_bound_ms = 60000;
const char sqlite[] = "sqlite";
const char postgresql[] = "postgresql";
const QString marker = QStringLiteral("A1A2A3A4A5A6A7A8A9"); // 3201/0 before a unit is written
const QString admin_connection = QStringLiteral("tst_stations_admin");
const QString lock_connection = QStringLiteral("tst_stations_lock");

QString percent_encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The server the environment names (libpq's variables, as pg_virtualenv sets them).
bool postgresql_named()
{
    const QString host = qEnvironmentVariable("PGHOST");
    return !host.isEmpty() && !host.startsWith(QLatin1Char('/'));
}

QString postgresql_address(const QString &database)
{
    QString address = QStringLiteral("postgresql://%1:%2@%3")
                          .arg(percent_encoded(qEnvironmentVariable("PGUSER")),
                               percent_encoded(qEnvironmentVariable("PGPASSWORD")),
                               qEnvironmentVariable("PGHOST"));
    if (qEnvironmentVariableIsSet("PGPORT"))
        address += QLatin1Char(':') + qEnvironmentVariable("PGPORT");
    return address + QLatin1Char('/') + database;
}

QSqlDatabase postgresql_connection(const QString &name, const QString &database)
{
    QSqlDatabase db = QSqlDatabase::contains(name)
                          ? QSqlDatabase::database(name, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(qEnvironmentVariable("PGHOST"));
    if (qEnvironmentVariableIsSet("PGPORT"))
        db.setPort(qEnvironmentVariableIntValue("PGPORT"));
    db.setUserName(qEnvironmentVariable("PGUSER"));
    db.setPassword(qEnvironmentVariable("PGPASSWORD"));
    db.setDatabaseName(database);
    return db;
}

bool execute(QSqlDatabase db, const QString &statement)
{
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
    return false;
}

// Reads a running station's output until a line holds `text`, within `bound_ms`.
bool wait_for_line(QProcess &station, QByteArray &out, const QByteArray &text, int bound_ms)
{
    QDeadlineTimer deadline(bound_ms);
    while (!out.contains(text)) {
        if (deadline.hasExpired() || station.state() == QProcess::NotRunning)
            return false;
        station.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 200)));
        out += station.readAllStandardOutput();
    }
    return true;
}

} // namespace

class tst_cli_provision_stations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void a_killed_station_s_units_are_taken_over_data() { backends(); }
    void a_killed_station_s_units_are_taken_over();
    void a_live_station_s_unit_is_not_done_here_data() { backends(); }
    void a_live_station_s_unit_is_not_done_here();
    void an_imei_is_one_unit_data() { backends(); }
    void an_imei_is_one_unit();
    void stations_naming_the_relay_differently_data() { backends(); }
    void stations_naming_the_relay_differently();
    void again_from_another_station_data() { backends(); }
    void again_from_another_station();
    void the_store_lost_and_back_data() { backends(); }
    void the_store_lost_and_back();
    void a_unit_that_failed_then_passed_is_one_row_data() { backends(); }
    void a_unit_that_failed_then_passed_is_one_row();

private:
    void backends();
    QString write_recipe(int parallel, int retries, int lease_s);
    Cli_runner station() const;
    QStringList provision(const QString &recipe, const QString &units, const QStringList &more = {},
                          const QString &server = {}) const;
    Cli_runner::Text_result run_station(const QStringList &args) const;
    std::unique_ptr<Provision_store> store() const;
    QString imei_of(int unit);
    bool written(int unit);
    bool store_down();
    bool store_up();

    QTemporaryDir dir;
    QString template_file;
    Simulator_process relay;
    QString backend;
    QString location;
    QString database; // PostgreSQL: this case's own
    int case_number = 0;
};

void tst_cli_provision_stations::backends()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow(sqlite) << QString::fromLatin1(sqlite);
    QTest::newRow(postgresql) << QString::fromLatin1(postgresql);
}

// The template is a type 41 unit's own settings; the cases' units hold the marker in 3201/0,
// so that a unit the template was written to is told from one left alone.
void tst_cli_provision_stations::initTestCase()
{
    QVERIFY(dir.isValid());
    Simulator_process unit;
    QVERIFY2(unit.start_relay({QStringLiteral("1:A:41")}), qPrintable(unit.error_string()));
    template_file = dir.filePath(QStringLiteral("t41.zsf"));
    QCOMPARE(Cli_runner(run_bound_ms)
                 .run({"--relay", QStringLiteral("127.0.0.1:%1").arg(unit.relay_port()), "--unit",
                       "1", "read-settings", template_file})
                 .exit_code,
             0);
}

void tst_cli_provision_stations::init()
{
    backend = QString::fromLatin1(QTest::currentDataTag());
    ++case_number;
    QVERIFY2(relay.start_relay({"1:A:41", "2:B:41", "3:C:41", "4:D:41"}),
             qPrintable(relay.error_string()));
    for (int unit = 1; unit <= 4; ++unit)
        QVERIFY(relay.send(QStringLiteral("@%1 set 3201 0 %2").arg(unit).arg(marker)));
    if (backend == QLatin1String(sqlite)) {
        location = dir.filePath(QStringLiteral("case-%1.sqlite").arg(case_number));
        return;
    }
    if (!postgresql_named()) {
        if (qEnvironmentVariable("CONFIGURATOR_REQUIRE_POSTGRESQL") == QLatin1String("1"))
            QFAIL("CONFIGURATOR_REQUIRE_POSTGRESQL=1 but PGHOST names no PostgreSQL server");
        QSKIP("no PostgreSQL server: set PGHOST and the other libpq variables (pg_virtualenv "
              "does) to run the PostgreSQL cases");
    }
    // A database of the case's own: the other tests' tables stay out of it.
    database =
        QStringLiteral("stations_%1_%2").arg(QCoreApplication::applicationPid()).arg(case_number);
    QSqlDatabase admin =
        postgresql_connection(admin_connection, qEnvironmentVariable("PGDATABASE"));
    QVERIFY(admin.open());
    QVERIFY(execute(admin, QStringLiteral("CREATE DATABASE %1").arg(database)));
    location = postgresql_address(database);
}

void tst_cli_provision_stations::cleanup()
{
    relay.stop();
    if (QSqlDatabase::contains(lock_connection)) {
        QSqlDatabase::database(lock_connection, false).close();
        QSqlDatabase::removeDatabase(lock_connection);
    }
    if (database.isEmpty())
        return;
    QSqlDatabase admin = QSqlDatabase::database(admin_connection, false);
    execute(admin, QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(database));
    execute(admin, QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                                  "datname = '%1'")
                       .arg(database));
    execute(admin, QStringLiteral("DROP DATABASE %1").arg(database));
    database.clear();
}

QString tst_cli_provision_stations::write_recipe(int parallel, int retries, int lease_s)
{
    const QString path = dir.filePath(QStringLiteral("recipe-%1.ini").arg(case_number));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(QStringLiteral("[unit]\ntype = 41\n[settings]\ntemplate = %1\n"
                              "[run]\nparallel = %2\nretries = %3\nlease = %4\n")
                   .arg(template_file)
                   .arg(parallel)
                   .arg(retries)
                   .arg(lease_s)
                   .toUtf8());
    return path;
}

// Every station of a case keeps its name and journal in the case's data folder, and tries a
// lost store again every fifth of a second.
Cli_runner tst_cli_provision_stations::station() const
{
    Cli_runner runner(run_bound_ms);
    runner.set_variable(QStringLiteral("XDG_DATA_HOME"),
                        dir.filePath(QStringLiteral("data-%1").arg(case_number)));
    runner.set_variable(QStringLiteral("CONFIGURATOR_LINK_TIMEOUT_MS"), QStringLiteral("1000"));
    runner.set_variable(QStringLiteral("CONFIGURATOR_STORE_RETRY_MS"), QStringLiteral("200"));
    return runner;
}

QStringList tst_cli_provision_stations::provision(const QString &recipe, const QString &units,
                                                  const QStringList &more,
                                                  const QString &server) const
{
    return QStringList{"--lang",
                       "en",
                       "provision",
                       recipe,
                       "--relay",
                       (server.isEmpty() ? QStringLiteral("127.0.0.1") : server) +
                           QStringLiteral(":%1").arg(relay.relay_port()),
                       "--units",
                       units,
                       "--store",
                       location} +
           more;
}

// A station's whole run; the server's notices never reach its output.
Cli_runner::Text_result tst_cli_provision_stations::run_station(const QStringList &args) const
{
    const Cli_runner::Text_result result = station().run_text(args, Cli_runner::Err_encoding::utf8);
    const QString all = result.out + result.err_lines.join(QLatin1Char('\n'));
    QTest::qVerify(!all.contains(QLatin1String("NOTICE")), "no NOTICE line", qPrintable(all),
                   __FILE__, __LINE__);
    return result;
}

std::unique_ptr<Provision_store> tst_cli_provision_stations::store() const
{
    QString error;
    std::unique_ptr<Provision_store> opened = Provision_store::open(location, &error);
    if (!opened)
        qWarning("%s", qPrintable(error));
    return opened;
}

QString tst_cli_provision_stations::imei_of(int unit)
{
    const QByteArray bytes =
        QByteArray::fromHex(relay.query(QStringLiteral("@%1 get 5 0").arg(unit)).toLatin1());
    return QString::fromLatin1(bytes.left(int(qstrnlen(bytes.constData(), uint(bytes.size())))));
}

bool tst_cli_provision_stations::written(int unit)
{
    return relay.query(QStringLiteral("@%1 get 3201 0").arg(unit))
               .compare(marker, Qt::CaseInsensitive) != 0;
}

// The store stops answering: SQLite by another program's lock on the file, PostgreSQL by a
// database that takes no connection (its open ones ended, as a restart ends them).
bool tst_cli_provision_stations::store_down()
{
    if (backend == QLatin1String(sqlite)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), lock_connection);
        db.setDatabaseName(location);
        return db.open() && execute(db, QStringLiteral("BEGIN EXCLUSIVE"));
    }
    QSqlDatabase admin = QSqlDatabase::database(admin_connection, false);
    return execute(admin,
                   QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(database)) &&
           execute(admin, QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                         "WHERE datname = '%1'")
                              .arg(database));
}

bool tst_cli_provision_stations::store_up()
{
    if (backend == QLatin1String(sqlite))
        return execute(QSqlDatabase::database(lock_connection, false), QStringLiteral("ROLLBACK"));
    return execute(QSqlDatabase::database(admin_connection, false),
                   QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(database));
}

// Station K is killed (SIGKILL) while it writes; its leases run out (a second here), and
// station L takes its units over and provisions every one: "all done" only then.
void tst_cli_provision_stations::a_killed_station_s_units_are_taken_over()
{
    const QString recipe = write_recipe(2, 0, 1);
    QVERIFY(relay.send(QStringLiteral("fault delay 40 always"))); // K is still at work when killed
    Cli_runner runner = station();
    std::unique_ptr<QProcess> k = runner.start(provision(recipe, "all", {"--station", "line-k"}));
    QByteArray k_out;
    QVERIFY2(wait_for_line(*k, k_out, ": settings", run_bound_ms), k_out.constData());
    ::kill(pid_t(k->processId()), SIGKILL);
    QVERIFY(k->waitForFinished(5000));
    QVERIFY(relay.send(QStringLiteral("fault clear")));

    auto inspected = store();
    QVERIFY(inspected);
    QStringList keys;
    for (int unit = 1; unit <= 4; ++unit)
        keys << QStringLiteral("relay-unit:%1").arg(unit) << imei_of(unit);
    auto live_claims_of_k = [&] {
        int live = 0;
        for (const QString &key : qAsConst(keys)) {
            QString error;
            const std::optional<Lease> lease = inspected->lease_of(key, &error);
            live += lease && lease->holder() == QLatin1String("line-k") &&
                    lease->is_live(QDateTime::currentDateTimeUtc());
        }
        return live;
    };
    QVERIFY(live_claims_of_k() > 0); // the killed station let nothing go
    QTRY_COMPARE_WITH_TIMEOUT(live_claims_of_k(), 0, 5000);

    const Cli_runner::Text_result l =
        run_station(provision(recipe, "all", {"--station", "line-l"}));
    QVERIFY2(l.exit_code == 0, qPrintable(l.out + l.err_lines.join('\n')));
    QVERIFY2(l.out.contains(QLatin1String("the claim of station line-k had run out and is taken "
                                          "over")),
             qPrintable(l.out));
    QVERIFY2(l.out.contains(QLatin1String("provision: 4 of 4 units provisioned, 0 failed, 0 left "
                                          "to another station, 0 not started; all done")),
             qPrintable(l.out));
    for (int unit = 1; unit <= 4; ++unit)
        QVERIFY(written(unit));
}

// A unit another station holds with a live lease is not done here: the run says who holds it
// and how long ago it was seen, and exits 1.
void tst_cli_provision_stations::a_live_station_s_unit_is_not_done_here()
{
    const QString recipe = write_recipe(2, 0, 120);
    auto other = store();
    QVERIFY(other);
    QVERIFY(other
                ->take_claim(QStringLiteral("relay-unit:2"), QStringLiteral("line-k"),
                             QDateTime::currentDateTimeUtc(), 120)
                .ok());
    const Cli_runner::Text_result l =
        run_station(provision(recipe, "1,2", {"--station", "line-l"}));
    QCOMPARE(l.exit_code, 1);
    QVERIFY2(l.out.contains(QLatin1String("2: skipped: relay-unit:2 is held by station line-k "
                                          "(seen ")),
             qPrintable(l.out));
    QVERIFY2(l.out.contains(QRegularExpression(
                 "provision: 1 of 2 units provisioned, 0 failed, 1 left to another station "
                 "\\(line-k, seen [0-9]+ s ago\\), 0 not started; NOT all done")),
             qPrintable(l.out));
    QVERIFY(written(1));
    QVERIFY(!written(2));
}

// Two units reporting one IMEI: the second gets nothing written; a unit whose IMEI another
// station holds gets nothing either.
void tst_cli_provision_stations::an_imei_is_one_unit()
{
    const QString recipe = write_recipe(1, 0, 120);
    const QString imei = imei_of(1);
    QVERIFY(relay.send(QStringLiteral("@2 set 5 0 ") +
                       QString::fromLatin1((imei.toLatin1() + '\0').toHex())));
    auto other = store();
    QVERIFY(other);
    QVERIFY(
        other
            ->take_claim(imei_of(3), QStringLiteral("line-k"), QDateTime::currentDateTimeUtc(), 120)
            .ok());
    const Cli_runner::Text_result run =
        run_station(provision(recipe, "1,2,3", {"--station", "line-l"}));
    QCOMPARE(run.exit_code, 1);
    QVERIFY2(run.out.contains(QStringLiteral("2: failed at identify: IMEI %1 is already in this "
                                             "run on 1")
                                  .arg(imei)),
             qPrintable(run.out));
    QVERIFY2(run.out.contains(
                 QStringLiteral("3: skipped: IMEI %1 is held by station line-k").arg(imei_of(3))),
             qPrintable(run.out));
    QVERIFY(written(1));
    QVERIFY(!written(2));
    QVERIFY(!written(3));
}

// Two stations with the default name on one machine, one naming the relay 127.0.0.1 and the
// other localhost, handed the same units at once: every unit is provisioned once, by one of
// them; no unit is "busy" for the other; the report has one row per unit.
void tst_cli_provision_stations::stations_naming_the_relay_differently()
{
    const QString recipe = write_recipe(2, 0, 120);
    Cli_runner runner = station();
    std::unique_ptr<QProcess> a = runner.start(provision(recipe, "all"));
    std::unique_ptr<QProcess> b = runner.start(provision(recipe, "all", {}, "localhost"));
    QVERIFY(a->waitForFinished(run_bound_ms));
    QVERIFY(b->waitForFinished(run_bound_ms));
    for (QProcess *s : {a.get(), b.get()}) {
        const QString out = QString::fromUtf8(s->readAllStandardOutput());
        QVERIFY2(s->exitCode() == 0 || out.contains(QLatin1String("left to another station (")),
                 qPrintable(out + QString::fromUtf8(s->readAllStandardError())));
        QVERIFY2(!out.contains(QLatin1String("failed at")), qPrintable(out));
    }
    auto inspected = store();
    QVERIFY(inspected);
    QString error;
    const QList<Provision_record> records = inspected->latest_records(QDateTime(), &error);
    QCOMPARE(records.size(), 4);
    std::set<QString> stations;
    for (const Provision_record &record : records) {
        QVERIFY2(record.ok, qPrintable(record.reason));
        QCOMPARE(record.attempts, 1);
        stations.insert(record.station);
    }
    for (const QString &name : stations)
        QVERIFY2(name.startsWith(QSysInfo::machineHostName() + QLatin1Char('-')), qPrintable(name));
    for (int unit = 1; unit <= 4; ++unit)
        QVERIFY(written(unit));
}

// --again provisions units another station did before; without it they are done.
void tst_cli_provision_stations::again_from_another_station()
{
    const QString recipe = write_recipe(2, 0, 120);
    QCOMPARE(run_station(provision(recipe, "1,2", {"--station", "line-a"})).exit_code, 0);
    for (int unit = 1; unit <= 2; ++unit)
        QVERIFY(relay.send(QStringLiteral("@%1 set 3201 0 %2").arg(unit).arg(marker)));
    const Cli_runner::Text_result skipped =
        run_station(provision(recipe, "1,2", {"--station", "line-b"}));
    QVERIFY2(skipped.exit_code == 0, qPrintable(skipped.out + skipped.err_lines.join('\n')));
    QVERIFY(!written(1) && !written(2));
    const Cli_runner::Text_result again =
        run_station(provision(recipe, "1,2", {"--station", "line-b", "--again"}));
    QVERIFY2(again.exit_code == 0, qPrintable(again.out));
    QVERIFY(again.out.contains(QLatin1String("provision: 2 of 2 units provisioned")));
    QVERIFY(written(1) && written(2));
    QString error;
    for (const Provision_record &record : store()->latest_records(QDateTime(), &error))
        QCOMPARE(record.station, QStringLiteral("line-b"));
}

// The store stops answering while a unit is being written: its record waits in the journal,
// no further unit starts, and once the store answers again the record is stored and the run
// goes on to its end; every unit is counted.
void tst_cli_provision_stations::the_store_lost_and_back()
{
    const QString recipe = write_recipe(1, 0, 120);
    QVERIFY(relay.send(QStringLiteral("fault delay 20 always")));
    Cli_runner runner = station();
    // A write waits this long for the test's lock on the SQLite file before it fails.
    runner.set_variable(QStringLiteral("CONFIGURATOR_STORE_BUSY_MS"), QStringLiteral("300"));
    std::unique_ptr<QProcess> s = runner.start(provision(recipe, "1,2,3", {"--station", "line-s"}));
    QByteArray out;
    QVERIFY2(wait_for_line(*s, out, "1: settings", run_bound_ms), out.constData());
    QVERIFY(store_down());
    QByteArray err;
    QDeadlineTimer deadline(run_bound_ms);
    while (!err.contains("does not answer") && !deadline.hasExpired() &&
           s->state() != QProcess::NotRunning) {
        s->waitForReadyRead(200);
        err += s->readAllStandardError();
        out += s->readAllStandardOutput();
    }
    QVERIFY2(err.contains("does not answer"), err.constData());
    QVERIFY(relay.send(QStringLiteral("fault clear"))); // the rest need not be slow
    QVERIFY(store_up());
    QVERIFY(s->waitForFinished(run_bound_ms));
    out += s->readAllStandardOutput();
    err += s->readAllStandardError();
    QVERIFY2(s->exitCode() == 0, (out + err).constData());
    QVERIFY2(out.contains("1: the record is not in the store: it is kept in the journal "),
             out.constData());
    QVERIFY2(err.contains("records from the journal "), err.constData());
    QVERIFY2(out.contains("provision: 3 of 3 units provisioned, 0 failed, 0 left to another "
                          "station, 0 not started; all done"),
             out.constData());
    QString error;
    QCOMPARE(store()->latest_records(QDateTime(), &error).size(), 3);
    QVERIFY(!QFile::exists(dir.filePath(
        QStringLiteral("data-%1/configurator/provision-journal.json").arg(case_number))));
}

// A unit whose first attempt failed before its IMEI was read, and whose retry passed, is one
// unit of two runs in the report.
void tst_cli_provision_stations::a_unit_that_failed_then_passed_is_one_row()
{
    const QString recipe = write_recipe(1, 1, 120);
    QVERIFY(relay.send(QStringLiteral("fault drop on pin times 1")));
    const Cli_runner::Text_result run =
        run_station(provision(recipe, "1", {"--station", "line-1"}));
    QVERIFY2(run.exit_code == 0, qPrintable(run.out));
    const QString csv = dir.filePath(QStringLiteral("report-%1.csv").arg(case_number));
    const Cli_runner::Text_result report = station().run_text(
        {"provision-report", "--store", location, "--csv", csv}, Cli_runner::Err_encoding::utf8);
    QCOMPARE(report.exit_code, 0);
    QVERIFY2(report.out.startsWith(QLatin1String("1 units (1 ok, 0 failed; 2 runs in all)")),
             qPrintable(report.out));
}

QTEST_GUILESS_MAIN(tst_cli_provision_stations)
#include "tst_cli_provision_stations.moc"
