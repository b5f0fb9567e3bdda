// The record store, each case against SQLite and PostgreSQL: records kept whole, the latest run
// per unit, claims that two stations race for, resume, and the stores that cannot be opened.

#include "provision_store.h"
#include "throwaway_database.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <sys/stat.h>

#include <memory>
#include <set>
#include <thread>

namespace
{

const char sqlite[] = "sqlite";
const char postgresql[] = "postgresql";

bool postgresql_required()
{
    return qEnvironmentVariable("CONFIGURATOR_REQUIRE_POSTGRESQL") == QLatin1String("1");
}

// Every byte as %XX: proves that the store decodes the address's parts.
QString percent_encoded(const QString &text)
{
    QString encoded;
    for (const char byte : text.toUtf8())
        encoded += QStringLiteral("%%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0'));
    return encoded;
}

// The store's address of `database` on the server the environment names (libpq's variables).
QString postgresql_address(const QString &database)
{
    QString address = QStringLiteral("postgresql://%1:%2@%3")
                          .arg(percent_encoded(qEnvironmentVariable("PGUSER")),
                               percent_encoded(qEnvironmentVariable("PGPASSWORD")),
                               qEnvironmentVariable("PGHOST"));
    if (qEnvironmentVariableIsSet("PGPORT"))
        address += QLatin1Char(':') + qEnvironmentVariable("PGPORT");
    return address + QLatin1Char('/') + percent_encoded(database);
}

QDateTime at(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}

Provision_record full_record()
{
    Provision_record r;
    r.imei = QStringLiteral("860000000000017");
    r.unit_type = 41;
    r.station = QStringLiteral("line-1");
    r.target = QStringLiteral("serial:/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0");
    r.started = at("2026-12-01T08:00:00.125Z");
    r.finished = at("2026-12-01T08:03:10.500Z");
    r.firmware_before = QStringLiteral("ZV41-3.9.1");
    r.firmware_after = QStringLiteral("ZV41-4.0.0 build 2026-12-01");
    r.settings_sha256 = QString(64, QLatin1Char('a'));
    r.verified = QStringLiteral("yes");
    r.kept = QStringList{QStringLiteral("3005/0"), QStringLiteral("3007/1")};
    r.can_version = QStringLiteral("X05-2-1");
    r.checks = {{1252, QStringLiteral("11.5..14.5"), QStringLiteral("12.6"), true},
                {2, QStringLiteral("ZV41 \"4\", 'x'; DROP TABLE"), QString(), false}};
    r.label = QStringLiteral("labels/860000000000017.png");
    r.ok = false;
    r.failed_step = QStringLiteral("checks");
    r.reason = QStringLiteral("Параметр 2 не прочитан, \"кавычки\"\nи строка");
    r.steps = {{Provision_step::connect, at("2026-12-01T08:00:00.125Z"), 1500, true},
               {Provision_step::checks, at("2026-12-01T08:03:00.000Z"), 10500, false}};
    return r;
}

Provision_record run_of(const QString &imei, const char *started, bool ok)
{
    Provision_record r;
    r.imei = imei;
    r.started = at(started);
    r.finished = r.started.addSecs(60);
    r.ok = ok;
    return r;
}

QStringList imeis_of(const QList<Provision_record> &records)
{
    QStringList imeis;
    for (const Provision_record &r : records)
        imeis << r.imei + (r.ok ? QStringLiteral(" ok") : QStringLiteral(" failed"));
    return imeis;
}

// Claims every key in turn for `station` on its own store; the keys it got.
std::set<int> claim_all(const QString &location, const QString &station, int keys, QString &error)
{
    std::set<int> got;
    std::unique_ptr<Provision_store> store(Provision_store::open(location, &error));
    if (!store)
        return got;
    for (int key = 0; key < keys; ++key)
        if (store->claim(QStringLiteral("unit-%1").arg(key), station, &error))
            got.insert(key);
    return got;
}

} // namespace

class tst_provision_store : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void keeps_every_field_data() { backends(); }
    void keeps_every_field();
    void latest_run_per_unit_data() { backends(); }
    void latest_run_per_unit();
    void racing_stations_claim_each_unit_once_data() { backends(); }
    void racing_stations_claim_each_unit_once();
    void done_units_are_skipped_on_resume_data() { backends(); }
    void done_units_are_skipped_on_resume();
    void a_lease_lasts_while_renewed_data() { backends(); }
    void a_lease_lasts_while_renewed();
    void attempts_of_a_unit_known_by_its_place_data() { backends(); }
    void attempts_of_a_unit_known_by_its_place();
    void tables_of_another_program_are_refused_data() { backends(); }
    void tables_of_another_program_are_refused();
    void claims_of_an_older_store_have_run_out_data() { backends(); }
    void claims_of_an_older_store_have_run_out();
    void a_lost_connection_is_opened_again();
    void a_damaged_file_is_refused();
    void refuses_what_is_not_a_file_data();
    void refuses_what_is_not_a_file();
    void creates_the_folder_of_a_new_file();
    void unreachable_postgresql_fails_without_the_password();
    void other_addresses_are_refused();

private:
    void backends();
    // Runs `statement` on the current case's store with a connection of its own.
    bool execute(const QString &statement);
    // The store of the current case's backend; skips the PostgreSQL case without a server.
    std::unique_ptr<Provision_store> open_store();

    // A PostgreSQL case's own database: no case sees another's rows, and ending the
    // connections to it (a restart) touches no other test running at the same time.
    void use_a_database_of_its_own();

    QTemporaryDir dir;
    QString location;
    std::unique_ptr<Throwaway_database> own_database;
};

void tst_provision_store::backends()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow(sqlite) << QString::fromLatin1(sqlite);
    QTest::newRow(postgresql) << QString::fromLatin1(postgresql);
}

void tst_provision_store::init()
{
    location.clear();
    own_database.reset();
    if (!QTest::currentDataTag() || QTest::currentDataTag() != QByteArray(postgresql))
        return;
    use_a_database_of_its_own();
}

void tst_provision_store::use_a_database_of_its_own()
{
    if (!Throwaway_database::available()) {
        if (postgresql_required())
            QFAIL("CONFIGURATOR_REQUIRE_POSTGRESQL=1 but PGHOST names no PostgreSQL server");
        QSKIP("no PostgreSQL server: set PGHOST, PGPORT, PGUSER, PGPASSWORD and PGDATABASE "
              "(pg_virtualenv does) to run the PostgreSQL cases");
    }
    own_database = std::make_unique<Throwaway_database>();
    QVERIFY2(own_database->made(), qPrintable(own_database->error()));
    location = postgresql_address(own_database->name());
}

std::unique_ptr<Provision_store> tst_provision_store::open_store()
{
    QFETCH(QString, backend);
    if (backend == QLatin1String(sqlite))
        location = dir.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentTestFunction()));
    QString error;
    std::unique_ptr<Provision_store> store(Provision_store::open(location, &error));
    if (!store)
        qWarning("%s", qPrintable(error));
    return store;
}

void tst_provision_store::keeps_every_field()
{
    auto store = open_store();
    QVERIFY(store);
    const Provision_record saved = full_record();
    QString error;
    QVERIFY2(store->save(QStringLiteral("imei:860000000000017"), saved, &error), qPrintable(error));

    const QList<Provision_record> read = store->latest_records(QDateTime(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(read.size(), 1);
    const Provision_record &r = read.first();
    QCOMPARE(r.imei, saved.imei);
    QCOMPARE(r.unit_type, saved.unit_type);
    QCOMPARE(r.station, saved.station);
    QCOMPARE(r.target, saved.target);
    QCOMPARE(r.started, saved.started);
    QCOMPARE(r.started.timeSpec(), Qt::UTC);
    QCOMPARE(r.finished, saved.finished);
    QCOMPARE(r.firmware_before, saved.firmware_before);
    QCOMPARE(r.firmware_after, saved.firmware_after);
    QCOMPARE(r.settings_sha256, saved.settings_sha256);
    QCOMPARE(r.verified, saved.verified);
    QCOMPARE(r.kept, saved.kept);
    QCOMPARE(r.can_version, saved.can_version);
    QCOMPARE(r.checks.size(), saved.checks.size());
    for (int i = 0; i < r.checks.size(); ++i) {
        QCOMPARE(r.checks[i].id, saved.checks[i].id);
        QCOMPARE(r.checks[i].expected, saved.checks[i].expected);
        QCOMPARE(r.checks[i].value, saved.checks[i].value);
        QCOMPARE(r.checks[i].passed, saved.checks[i].passed);
    }
    QCOMPARE(r.label, saved.label);
    QCOMPARE(r.ok, saved.ok);
    QCOMPARE(r.failed_step, saved.failed_step);
    QCOMPARE(r.reason, saved.reason);
    QCOMPARE(r.steps.size(), saved.steps.size());
    for (int i = 0; i < r.steps.size(); ++i) {
        QCOMPARE(r.steps[i].step, saved.steps[i].step);
        QCOMPARE(r.steps[i].started, saved.steps[i].started);
        QCOMPARE(r.steps[i].duration_ms, saved.steps[i].duration_ms);
        QCOMPARE(r.steps[i].ok, saved.steps[i].ok);
    }
}

void tst_provision_store::latest_run_per_unit()
{
    auto store = open_store();
    QVERIFY(store);
    // Saved out of order: the latest run is the one that started last, not the last saved.
    const struct {
        const char *key;
        Provision_record record;
    } runs[] = {
        {"a", run_of(QStringLiteral("A"), "2026-12-01T10:00:00.000Z", true)},
        {"a", run_of(QStringLiteral("A"), "2026-12-01T09:00:00.000Z", false)},
        {"b", run_of(QStringLiteral("B"), "2026-11-30T12:00:00.000Z", true)},
        {"c", run_of(QStringLiteral("C"), "2026-12-01T08:00:00.000Z", true)},
        {"c", run_of(QStringLiteral("C"), "2026-12-01T11:00:00.000Z", false)},
    };
    QString error;
    for (const auto &run : runs)
        QVERIFY(store->save(QString::fromLatin1(run.key), run.record, &error));

    QCOMPARE(imeis_of(store->latest_records(QDateTime(), &error)),
             (QStringList{"B ok", "A ok", "C failed"}));
    QCOMPARE(imeis_of(store->latest_records(at("2026-12-01T00:00:00.000Z"), &error)),
             (QStringList{"A ok", "C failed"}));
    // A bound in another zone means the same instant.
    QCOMPARE(imeis_of(store->latest_records(at("2026-12-01T14:00:00.000+03:00"), &error)),
             (QStringList{"C failed"}));
    QVERIFY(store->latest_records(at("2026-12-02T00:00:00.000Z"), &error).isEmpty());
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void tst_provision_store::racing_stations_claim_each_unit_once()
{
    auto store = open_store();
    QVERIFY(store); // creates the tables before the race
    constexpr int keys = 150;
    QString error_1, error_2;
    std::set<int> got_1, got_2;
    std::thread station_1(
        [&] { got_1 = claim_all(location, QStringLiteral("station-1"), keys, error_1); });
    std::thread station_2(
        [&] { got_2 = claim_all(location, QStringLiteral("station-2"), keys, error_2); });
    station_1.join();
    station_2.join();
    QVERIFY2(error_1.isEmpty(), qPrintable(error_1));
    QVERIFY2(error_2.isEmpty(), qPrintable(error_2));
    std::set<int> all = got_1;
    for (int key : got_2)
        QVERIFY2(all.insert(key).second,
                 qPrintable(QStringLiteral("unit-%1 claimed twice").arg(key)));
    QCOMPARE(int(all.size()), keys);

    // A station re-claims its own; the other is refused until it is let go.
    const QString key =
        QStringLiteral("unit-%1").arg(got_1.empty() ? *got_2.begin() : *got_1.begin());
    const QString holder =
        got_1.empty() ? QStringLiteral("station-2") : QStringLiteral("station-1");
    const QString other = got_1.empty() ? QStringLiteral("station-1") : QStringLiteral("station-2");
    QString error;
    QVERIFY(store->claim(key, holder, &error));
    QVERIFY(!store->claim(key, other, &error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    store->release(key, other); // not its claim: nothing changes
    QVERIFY(!store->claim(key, other, &error));
    store->release(key, holder);
    QVERIFY(store->claim(key, other, &error));
    QVERIFY(!store->claim(key, holder, &error));
}

void tst_provision_store::done_units_are_skipped_on_resume()
{
    auto store = open_store();
    QVERIFY(store);
    const QString key = QStringLiteral("relay:127.0.0.1:25501/1003");
    QString error;
    QVERIFY(!store->is_done(key, &error));
    QVERIFY(
        store->save(key, run_of(QStringLiteral("1"), "2026-12-01T08:00:00.000Z", false), &error));
    QVERIFY(!store->is_done(key, &error));
    QVERIFY(
        store->save(key, run_of(QStringLiteral("1"), "2026-12-01T09:00:00.000Z", true), &error));
    QVERIFY(store->is_done(key, &error));
    QVERIFY(!store->is_done(QStringLiteral("relay:127.0.0.1:25501/1004"), &error));

    // A restarted run on a new store object sees the same; a later failed run (--again) undoes it.
    store.reset();
    store = open_store();
    QVERIFY(store);
    QVERIFY(store->is_done(key, &error));
    QVERIFY(
        store->save(key, run_of(QStringLiteral("1"), "2026-12-02T09:00:00.000Z", false), &error));
    QVERIFY(!store->is_done(key, &error));
}

bool tst_provision_store::execute(const QString &statement)
{
    const QString name = QStringLiteral("tst_provision_store_direct");
    bool ok = false;
    {
        const bool postgresql = location.startsWith(QLatin1String("postgresql://"));
        QSqlDatabase db = QSqlDatabase::addDatabase(
            postgresql ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), name);
        if (postgresql) {
            const QUrl url(location);
            db.setHostName(url.host());
            db.setPort(url.port(-1));
            db.setUserName(url.userName(QUrl::FullyDecoded));
            db.setPassword(url.password(QUrl::FullyDecoded));
            db.setDatabaseName(url.path(QUrl::FullyDecoded).mid(1));
        } else {
            db.setDatabaseName(location);
        }
        QSqlQuery query(db);
        ok = db.open() && query.exec(statement);
        if (!ok)
            qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// A claim is a lease: the holder keeps it while it renews it; another station takes it over
// once its term has run out, and the holder then finds it held.
void tst_provision_store::a_lease_lasts_while_renewed()
{
    auto store = open_store();
    QVERIFY(store);
    const QString key = QStringLiteral("relay-unit:1003");
    const QString k = QStringLiteral("station-k"), l = QStringLiteral("station-l");
    const QDateTime t0 = at("2026-12-01T08:00:00.000Z");
    using R = Provision_store::Claim::Result;
    const struct {
        const char *what;
        QString station;
        int at_s;
        R result;
        QString holder;
        QString taken_from;
    } steps[] = {
        {"K claims", k, 0, R::ours, k, QString()},
        {"L finds K's live lease", l, 60, R::held, k, QString()},
        {"K renews its own", k, 100, R::ours, k, QString()},
        {"L: K was seen 130 s ago, within its term from the renewal", l, 200, R::held, k,
         QString()},
        {"L takes the lease K let run out", l, 221, R::ours, l, k},
        {"K finds L's", k, 222, R::held, l, QString()},
    };
    for (const auto &step : steps) {
        const Provision_store::Claim claimed =
            store->take_claim(key, step.station, t0.addSecs(step.at_s), 120);
        QVERIFY2(claimed.error.isEmpty(), qPrintable(claimed.error));
        QVERIFY2(claimed.result == step.result, step.what);
        QCOMPARE(claimed.lease.holder(), step.holder);
        QCOMPARE(claimed.taken_from, step.taken_from);
    }
    // renew() keeps every lease of a station alive; its holder and its age are known.
    QString error;
    QVERIFY(store->renew(l, t0.addSecs(300), 120, &error));
    QVERIFY(!store->take_claim(key, k, t0.addSecs(400), 120).ok());
    const std::optional<Lease> lease = store->lease_of(key, &error);
    QVERIFY(lease);
    QCOMPARE(lease->holder(), l);
    QCOMPARE(lease->seen_ago_s(t0.addSecs(400)), qint64(100));
    QVERIFY(lease->is_live(t0.addSecs(400)));
    QVERIFY(!lease->is_live(t0.addSecs(421)));
}

// A unit that failed before its IMEI was read is known by its place; once an attempt reads the
// IMEI, the earlier attempts join it: one unit, its runs counted.
void tst_provision_store::attempts_of_a_unit_known_by_its_place()
{
    auto store = open_store();
    QVERIFY(store);
    const QString place = QStringLiteral("relay-unit:1003");
    const QString imei = QStringLiteral("860000004100037");
    Provision_record failed = run_of(QString(), "2026-12-01T08:00:00.000Z", false);
    failed.station = QStringLiteral("line-1");
    Provision_record other = failed; // another station's attempt at the same place
    other.station = QStringLiteral("line-2");
    Provision_record done = run_of(imei, "2026-12-01T08:01:00.000Z", true);
    done.station = QStringLiteral("line-1");
    QString error;
    QVERIFY(store->save(place, failed, &error));
    QVERIFY(store->save(place, other, &error));
    QVERIFY(store->save(imei, done, &error));
    QVERIFY2(store->rekey(place, imei, QStringLiteral("line-1"), failed.started, &error),
             qPrintable(error));
    const QList<Provision_record> latest = store->latest_records(QDateTime(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(imeis_of(latest), (QStringList{" failed", imei + " ok"}));
    QCOMPARE(latest[0].attempts, 1); // line-2's attempt stays its own
    QCOMPARE(latest[1].attempts, 2);
}

// Tables of these names that another program made are not written to.
void tst_provision_store::tables_of_another_program_are_refused()
{
    QFETCH(QString, backend);
    if (backend == QLatin1String(sqlite))
        location = dir.filePath(QStringLiteral("foreign.sqlite"));
    QVERIFY(execute(QStringLiteral("CREATE TABLE provision_records (id INTEGER, note TEXT)")));
    QString error;
    QVERIFY(!Provision_store::open(location, &error));
    QVERIFY2(error.endsWith(QStringLiteral(": its table provision_records has no column "
                                           "\"unit_key\": it is not a record store of this "
                                           "program; nothing was written to it")),
             qPrintable(error));
}

// A store made before claims were leases gets the columns; its claims count as run out.
void tst_provision_store::claims_of_an_older_store_have_run_out()
{
    QFETCH(QString, backend);
    if (backend == QLatin1String(sqlite))
        location = dir.filePath(QStringLiteral("older.sqlite"));
    QVERIFY(execute(QStringLiteral("CREATE TABLE provision_claims (unit_key TEXT NOT NULL "
                                   "UNIQUE, station TEXT NOT NULL, claimed TEXT)")));
    QVERIFY(execute(QStringLiteral("INSERT INTO provision_claims VALUES ('relay-unit:7', "
                                   "'crashed', '2026-12-01T08:00:00.000Z')")));
    QString error;
    auto store = Provision_store::open(location, &error);
    QVERIFY2(store, qPrintable(error));
    const Provision_store::Claim claimed =
        store->take_claim(QStringLiteral("relay-unit:7"), QStringLiteral("line-1"),
                          QDateTime::currentDateTimeUtc(), 120);
    QVERIFY(claimed.ok());
    QCOMPARE(claimed.taken_from, QStringLiteral("crashed"));
}

// The server ends the store's connection (a restart): the next operation opens it again.
void tst_provision_store::a_lost_connection_is_opened_again()
{
    use_a_database_of_its_own();
    if (location.isEmpty())
        return;
    QString error;
    auto store = Provision_store::open(location, &error);
    QVERIFY2(store, qPrintable(error));
    QVERIFY(execute(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                   "WHERE datname = current_database() AND pid <> "
                                   "pg_backend_pid()")));
    QVERIFY2(store->save(QStringLiteral("a"),
                         run_of(QStringLiteral("A"), "2026-12-01T08:00:00.000Z", true), &error),
             qPrintable(error));
    QVERIFY(store->is_done(QStringLiteral("a"), &error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// A SQLite file damaged inside opens, and would fail at the first record: it is refused with
// the check's reason, and left as it is.
void tst_provision_store::a_damaged_file_is_refused()
{
    const QString path = dir.filePath(QStringLiteral("damaged.sqlite"));
    {
        QString error;
        auto store = Provision_store::open(path, &error);
        QVERIFY2(store, qPrintable(error));
        for (int i = 0; i < 50; ++i)
            QVERIFY(store->save(QStringLiteral("k%1").arg(i), full_record(), &error));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(4096));
    QCOMPARE(file.write(QByteArray(100, '\xff')), qint64(100));
    file.close();
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QString error;
    QVERIFY(!Provision_store::open(path, &error));
    QVERIFY2(error.startsWith(QStringLiteral("the record store SQLite %1: the file is damaged "
                                             "(quick_check: ")
                                  .arg(path)),
             qPrintable(error));
    QVERIFY2(error.endsWith(QStringLiteral("); it is left as it is")), qPrintable(error));
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
}

void tst_provision_store::refuses_what_is_not_a_file_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QDir().mkpath(folder);
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QTest::newRow("folder") << folder
                            << QStringLiteral(
                                   "the record store SQLite %1: %1 is not a regular "
                                   "file (a folder, device or FIFO); it is left as it is")
                                   .arg(folder);
    QTest::newRow("fifo") << fifo
                          << QStringLiteral("the record store SQLite %1: %1 is not a regular "
                                            "file (a folder, device or FIFO); it is left as it is")
                                 .arg(fifo);
    QTest::newRow("device") << QStringLiteral("/dev/null")
                            << QStringLiteral("the record store SQLite /dev/null: /dev/null is "
                                              "not a regular file (a folder, device or FIFO); "
                                              "it is left as it is");
}

void tst_provision_store::refuses_what_is_not_a_file()
{
    QFETCH(QString, path);
    QFETCH(QString, text);
    QString error;
    QVERIFY(!Provision_store::open(path, &error));
    QCOMPARE(error, text);
    QVERIFY(!QFileInfo(path).isFile()); // left as it was
}

void tst_provision_store::creates_the_folder_of_a_new_file()
{
    const QString path = dir.filePath(QStringLiteral("new/folder/records.sqlite"));
    QString error;
    auto store = Provision_store::open(path, &error);
    QVERIFY2(store, qPrintable(error));
    QCOMPARE(store->description(), QStringLiteral("SQLite ") + path);
    QVERIFY(QFileInfo(path).isFile());

    const QString text_file = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(text_file);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    QVERIFY(!Provision_store::open(text_file, &error));
    QVERIFY2(error.startsWith(QStringLiteral("the record store SQLite ") + text_file + ": "),
             qPrintable(error));
}

void tst_provision_store::unreachable_postgresql_fails_without_the_password()
{
    QTcpServer server; // a port that nobody listens on once it is closed
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    server.close();
    const QString address = QStringLiteral("postgresql://line%20user:s%40cret-pw@127.0.0.1:") +
                            QString::number(port) + QStringLiteral("/records");
    QString error;
    QVERIFY(!Provision_store::open(address, &error));
    const QString prefix =
        QStringLiteral("the record store PostgreSQL line user@127.0.0.1:%1/records: ").arg(port);
    QVERIFY2(error.startsWith(prefix), qPrintable(error));
    QVERIFY2(error.size() > prefix.size(), qPrintable(error)); // the driver's reason follows
    QVERIFY(!error.contains(QStringLiteral("s@cret")));
    QVERIFY(!error.contains(QStringLiteral("cret-pw")));
}

void tst_provision_store::other_addresses_are_refused()
{
    QString error;
    QVERIFY(!Provision_store::open(QStringLiteral("mysql://u:secret@host/db"), &error));
    // In the program's own words (Russian; English with the translation installed).
    QCOMPARE(error, QStringLiteral("хранилище — это путь к файлу SQLite или адрес postgresql://; "
                                   "другие адреса не поддерживаются"));
    QVERIFY(!Provision_store::open(QStringLiteral("postgresql://u:secret@host/db?sslmod=require"),
                                   &error));
    QCOMPARE(error, QStringLiteral("адрес PostgreSQL принимает после «?» только sslmode=РЕЖИМ и "
                                   "connect_timeout=СЕКУНДЫ, а не «sslmod»"));
}

QTEST_GUILESS_MAIN(tst_provision_store)
#include "tst_provision_store.moc"
