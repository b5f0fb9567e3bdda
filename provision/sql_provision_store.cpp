/*
 * Keeps provision records and the stations' claims on units in two tables of an SQLite or
 * PostgreSQL database. open() connects, checks the file, prepares the tables and checks their
 * columns before it hands out a store. Later reads and writes go through run(), which repeats the
 * work once on a reopened connection when the old one proves dead. A claim is one row per unit
 * with an expiry, which stations take, renew and release; records are inserted, one row per run,
 * and can be moved to another unit key. Times are UTC texts, and the SQL compares them as text.
 */
#include "sql_provision_store.h"

#include "sql_connection.h"

#include "record_json.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QVariant>

using record_json::time_from;
using record_json::time_text;

namespace
{

// The columns of a record after its unit key, in the order of insert and select.
const QStringList record_columns = {
    QStringLiteral("imei"),
    QStringLiteral("unit_type"),
    QStringLiteral("station"),
    QStringLiteral("target"),
    QStringLiteral("started"),
    QStringLiteral("finished"),
    QStringLiteral("firmware_before"),
    QStringLiteral("firmware_after"),
    QStringLiteral("settings_sha256"),
    QStringLiteral("verified"),
    QStringLiteral("kept"),
    QStringLiteral("can_version"),
    QStringLiteral("checks"),
    QStringLiteral("label"),
    QStringLiteral("ok"),
    QStringLiteral("failed_step"),
    QStringLiteral("reason"),
    QStringLiteral("steps"),
};
// The SQL statements below spell both table names out as well, so a table is renamed here and in
// each of them together.
const QString records_table = QStringLiteral("provision_records");
const QString claims_table = QStringLiteral("provision_claims");
const QStringList claim_columns = {QStringLiteral("unit_key"), QStringLiteral("station"),
                                   QStringLiteral("claimed"), QStringLiteral("renewed"),
                                   QStringLiteral("expires")};

// Binds the record's values in the order of `record_columns`, after whatever is bound already.
void bind_record(QSqlQuery &query, const Provision_record &r)
{
    // Values are matched to columns by position alone, so a new column needs its value at the same
    // place here, in `record_columns` and in record_from(). `ok` is bound as 1 or 0 because its
    // column is an INTEGER, which PostgreSQL does not fill from a boolean.
    const QVariantList values = {r.imei,
                                 r.unit_type,
                                 r.station,
                                 r.target,
                                 time_text(r.started),
                                 time_text(r.finished),
                                 r.firmware_before,
                                 r.firmware_after,
                                 r.settings_sha256,
                                 r.verified,
                                 record_json::kept_text(r.kept),
                                 r.can_version,
                                 record_json::checks_text(r.checks),
                                 r.label,
                                 r.ok ? 1 : 0,
                                 r.failed_step,
                                 r.reason,
                                 record_json::steps_text(r.steps)};
    for (const QVariant &value : values)
        query.addBindValue(value);
}

// Reads the row the query stands on, so next() must have returned true before. The select must
// give the columns in the order of `record_columns`, followed by the number of runs, which becomes
// `attempts`.
Provision_record record_from(const QSqlQuery &query)
{
    int i = 0;
    // The counter is captured by reference, so that text reads and the integer reads between them
    // move through the same row; a skipped or doubled read would shift all later fields.
    auto text = [&query, &i] { return query.value(i++).toString(); };
    Provision_record r;
    r.imei = text();
    r.unit_type = query.value(i++).toInt();
    r.station = text();
    r.target = text();
    r.started = time_from(text());
    r.finished = time_from(text());
    r.firmware_before = text();
    r.firmware_after = text();
    r.settings_sha256 = text();
    r.verified = text();
    r.kept = record_json::kept_from(text());
    r.can_version = text();
    r.checks = record_json::checks_from(text());
    r.label = text();
    r.ok = query.value(i++).toInt() != 0;
    r.failed_step = text();
    r.reason = text();
    r.steps = record_json::steps_from(text());
    r.attempts = query.value(i++).toInt();
    return r;
}

// The statements that make a missing table. Only the id column differs between the two: each
// has its own way to number rows.
QString create_statement(const QString &table, Store_location::Kind kind)
{
    // The UNIQUE on unit_key is what allows one claim per unit, and the ON CONFLICT (unit_key) in
    // take_claim() needs it.
    if (table == claims_table)
        return QStringLiteral("CREATE TABLE IF NOT EXISTS provision_claims ("
                              "unit_key TEXT NOT NULL UNIQUE, station TEXT NOT NULL, "
                              "claimed TEXT, renewed TEXT, expires TEXT)");
    // The growing id also settles which of two runs with the same start was saved last; is_done()
    // and latest_records() order by it.
    const QString id = kind == Store_location::Kind::postgresql
                           ? QStringLiteral("id BIGSERIAL PRIMARY KEY")
                           : QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT");
    return QStringLiteral("CREATE TABLE IF NOT EXISTS provision_records (%1, "
                          "unit_key TEXT NOT NULL, imei TEXT, unit_type INTEGER, station TEXT, "
                          "target TEXT, started TEXT, finished TEXT, firmware_before TEXT, "
                          "firmware_after TEXT, settings_sha256 TEXT, verified TEXT, kept TEXT, "
                          "can_version TEXT, checks TEXT, label TEXT, ok INTEGER NOT NULL, "
                          "failed_step TEXT, reason TEXT, steps TEXT)")
        .arg(id);
}

// The driver's reason on one line: server messages come in several.
QString reason_of(const QSqlError &error)
{
    return error.text().simplified();
}

// Runs a statement that is already prepared and bound. `reason` is written on failure and
// otherwise left alone.
bool exec(QSqlQuery &query, QString &reason)
{
    if (query.exec())
        return true;
    reason = reason_of(query.lastError());
    return false;
}

// The same for a statement without bound values, which is prepared and run in one go.
bool exec(QSqlQuery &query, const QString &statement, QString &reason)
{
    if (query.exec(statement))
        return true;
    reason = reason_of(query.lastError());
    return false;
}

} // namespace

// A store is returned when every step has passed. On a failure the unique_ptr destroys the
// unfinished store, and its destructor closes and removes the connection.
std::unique_ptr<Sql_provision_store> Sql_provision_store::open(const Store_location &location,
                                                               QString *error)
{
    std::unique_ptr<Sql_provision_store> store(new Sql_provision_store(location));
    // Nothing is written to a store that is not whole, nor to tables of another program.
    if (const QString problem = store->open_connection(); !problem.isEmpty()) {
        if (error)
            *error = store->failure(problem);
        return nullptr;
    }
    // The order matters, and the first failure ends the chain. The integrity check comes before
    // any change to the file, the lease columns are added before check_columns() asks for them,
    // and the index comes last because it needs unit_key and started to be there.
    if (!store->check_integrity(error) || !store->create_tables(error) ||
        !store->add_missing_columns(error) || !store->check_columns(error) ||
        !store->create_index(error))
        return nullptr;
    return store;
}

// Qt keeps connections in one list by name for the whole program, so a fresh UUID gives each store
// a connection of its own, even when two are open on the same location.
Sql_provision_store::Sql_provision_store(const Store_location &location)
    : store_location(location), name(location.describe()),
      connection(QStringLiteral("provision_store_") + QUuid::createUuid().toString(QUuid::Id128))
{
}

Sql_provision_store::~Sql_provision_store()
{
    {
        // The `false` asks for the handle without opening it; otherwise destroying a store whose
        // connection failed would try to connect once more.
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        db.close();
    } // the last handle goes before the connection is removed
    QSqlDatabase::removeDatabase(connection);
}

QString Sql_provision_store::description() const
{
    return name;
}

// The handle is looked up by name at each use instead of being kept in a member, which would still
// be alive when the destructor removes the connection. It is not opened here, so a closed
// connection stays visible as closed to connection_lost().
QSqlDatabase Sql_provision_store::database() const
{
    return QSqlDatabase::database(connection, false);
}

QString Sql_provision_store::failure(const QString &reason) const
{
    return QStringLiteral("the record store %1: %2").arg(name, reason);
}

// Opens the connection; the driver's or the path's problem when it cannot be opened.
QString Sql_provision_store::open_connection()
{
    return Sql_connection::open(store_location, connection);
}

// A damaged SQLite file still opens, and fails only at the first record: it is refused here,
// before any unit is touched.
bool Sql_provision_store::check_integrity(QString *error)
{
    if (store_location.kind != Store_location::Kind::sqlite)
        return true;
    QSqlQuery query(database());
    QString reason;
    if (!exec(query, QStringLiteral("PRAGMA quick_check"), reason)) {
        if (error)
            *error = failure(QStringLiteral("the file is not a whole SQLite database (%1); it is "
                                            "left as it is")
                                 .arg(reason));
        return false;
    }
    // A whole file answers with the single row "ok", a damaged one with a row for each problem.
    // Reading stops at three, which keeps the message short: of five problems the first three are
    // named.
    QStringList problems;
    while (query.next() && problems.size() < 3) {
        const QString line = query.value(0).toString().simplified();
        if (line != QLatin1String("ok"))
            problems << line;
    }
    if (problems.isEmpty())
        return true;
    if (error)
        *error = failure(QStringLiteral("the file is damaged (quick_check: %1); it is left as it "
                                        "is")
                             .arg(problems.join(QStringLiteral("; "))));
    return false;
}

bool Sql_provision_store::create_tables(QString *error)
{
    QSqlDatabase db = database();
    // Read once, before the loop. A table that another station makes after this moment is met by
    // the IF NOT EXISTS or by the second try.
    const QStringList present = db.tables();
    QSqlQuery query(db);
    QString reason;
    for (const QString &table : {records_table, claims_table}) {
        if (present.contains(table))
            continue;
        const QString statement = create_statement(table, store_location.kind);
        // Two stations starting together may both create: the loser finds the table made.
        if (!exec(query, statement, reason) && !exec(query, statement, reason)) {
            if (error)
                *error = failure(reason);
            return false;
        }
    }
    return true;
}

// The index serves the search for a unit's latest run by key and start, in is_done() and
// latest_records(). The statement is tried twice for the same reason as in create_tables():
// another station may be making the index at the same moment.
bool Sql_provision_store::create_index(QString *error)
{
    const QString statement = QStringLiteral("CREATE INDEX IF NOT EXISTS provision_records_unit "
                                             "ON provision_records (unit_key, started)");
    QSqlQuery query(database());
    QString reason;
    if (exec(query, statement, reason) || exec(query, statement, reason))
        return true;
    if (error)
        *error = failure(reason);
    return false;
}

// A store made before claims were leases has claims without their times: the columns are
// added, and its old claims count as run out.
bool Sql_provision_store::add_missing_columns(QString *error)
{
    QSqlDatabase db = database();
    QSqlQuery query(db);
    // Rows that exist already get NULL in a new column, and take_claim() treats a NULL `expires`
    // as run out, so an old claim can be taken over at once.
    for (const QString &column : {QStringLiteral("renewed"), QStringLiteral("expires")}) {
        if (db.record(claims_table).contains(column))
            continue;
        QString reason;
        const bool added = exec(
            query, QStringLiteral("ALTER TABLE provision_claims ADD COLUMN %1 TEXT").arg(column),
            reason);
        // The column is looked up again after a failed ALTER: if it is there by now, the goal is
        // reached and the failure does not count.
        if (!added && !database().record(claims_table).contains(column)) { // another station's
            if (error)
                *error = failure(reason);
            return false;
        }
    }
    return true;
}

// Tables of the same names made by something else are not written to.
bool Sql_provision_store::check_columns(QString *error)
{
    QSqlDatabase db = database();
    const struct {
        // Refers to one of the table name constants above, which outlive this array.
        const QString &table;
        QStringList columns;
    } expected[] = {
        {records_table,
         QStringList{QStringLiteral("id"), QStringLiteral("unit_key")} + record_columns},
        {claims_table, claim_columns},
    };
    for (const auto &table : expected) {
        const QSqlRecord present = db.record(table.table);
        // Only the names are compared, not the types, and extra columns are accepted. The first
        // missing name ends the check.
        for (const QString &column : table.columns) {
            if (present.contains(column))
                continue;
            if (error)
                *error = failure(QStringLiteral("its table %1 has no column \"%2\": it is not a "
                                                "record store of this program; nothing was "
                                                "written to it")
                                     .arg(table.table, column));
            return false;
        }
    }
    return true;
}

// isOpen() tells what Qt remembers, not whether the server still answers, so a small statement is
// sent as well. run() uses the answer to tell a dead connection from a statement that a live
// database refused.
bool Sql_provision_store::connection_lost()
{
    QSqlQuery probe(database());
    return !database().isOpen() || !probe.exec(QStringLiteral("SELECT 1"));
}

// `work` may be called twice, so it must set its results afresh each time and not add to those of
// the first try. No transaction is opened around it: each of its statements takes effect by
// itself.
bool Sql_provision_store::run(const Work &work, QString *error)
{
    QString reason;
    {
        // The inner block ends this query before the connection is closed and reopened below,
        // since a query belongs to the connection it was made on.
        QSqlQuery query(database());
        if (work(query, reason))
            return true;
    }
    if (connection_lost()) {
        // A dead connection can still count as open, so it is closed first. open_connection() then
        // finds the same name and opens it again with the settings of the location.
        database().close();
        if (const QString problem = open_connection(); !problem.isEmpty()) {
            reason = problem;
        } else {
            QSqlQuery query(database());
            if (work(query, reason))
                return true;
        }
    }
    if (error)
        *error = failure(reason);
    return false;
}

// A read of a table of ours: a file another program has locked answers no such read.
bool Sql_provision_store::reachable(QString *error)
{
    return run(
        [](QSqlQuery &query, QString &reason) {
            // Unlike the SELECT 1 in connection_lost(), this has to read a table, so it also fails
            // when that table is missing.
            return exec(query, QStringLiteral("SELECT COUNT(*) FROM provision_claims"), reason);
        },
        error);
}

// Notes the present holder, inserts a claim if the unit has none, updates it if it is the
// station's own or has run out, and reads the row back; the station named there holds the unit. If
// A's lease runs until 10:00 and B asks at 09:50, the update matches nothing and B gets `held`
// with A's lease. At 10:01 it matches, B gets `ours`, and `taken_from` names A.
Provision_store::Claim Sql_provision_store::take_claim(const QString &unit_key,
                                                       const QString &station, const QDateTime &now,
                                                       int term_s)
{
    // The times come from the caller's `now`, not from the database, so the stations' clocks must
    // roughly agree for leases to run out when they should.
    const Lease wanted = Lease::renewed_at(station, now, term_s);
    Claim claimed;
    QString before; // the holder before this claim, to name one whose lease is taken over
    const bool answered = run(
        [&](QSqlQuery &query, QString &reason) {
            // This read has to come before the update, which overwrites the old holder's name.
            query.prepare(
                QStringLiteral("SELECT station FROM provision_claims WHERE unit_key = ?"));
            query.addBindValue(unit_key);
            if (!exec(query, reason))
                return false;
            before = query.next() ? query.value(0).toString() : QString();
            // Without DO NOTHING, a unit that is already claimed would fail on the UNIQUE key and
            // end the work here, before the update could renew or take over its row.
            query.prepare(QStringLiteral("INSERT INTO provision_claims (unit_key, station, "
                                         "claimed, renewed, expires) VALUES (?, ?, ?, ?, ?) "
                                         "ON CONFLICT (unit_key) DO NOTHING"));
            for (const QVariant &value :
                 {QVariant(unit_key), QVariant(station), QVariant(time_text(now)),
                  QVariant(time_text(wanted.renewed())), QVariant(time_text(wanted.expires()))})
                query.addBindValue(value);
            if (!exec(query, reason))
                return false;
            // The station's own lease is renewed; one that ran out changes hands. Each row
            // changes at once, so of two stations taking over one lease only the first does.
            query.prepare(QStringLiteral(
                "UPDATE provision_claims SET claimed = CASE WHEN station = ? THEN claimed "
                "ELSE ? END, station = ?, renewed = ?, expires = ? WHERE unit_key = ? AND "
                "(station = ? OR expires IS NULL OR expires < ?)"));
            // Placeholders are filled by position, so `station` is bound three times and `now`
            // twice. The CASE sees the row as it was before the update, so a renewal keeps its
            // `claimed` time and a takeover sets a new one. The comparison is strict: a lease that
            // expires exactly at `now` still holds.
            for (const QVariant &value :
                 {QVariant(station), QVariant(time_text(now)), QVariant(station),
                  QVariant(time_text(wanted.renewed())), QVariant(time_text(wanted.expires())),
                  QVariant(unit_key), QVariant(station), QVariant(time_text(now))})
                query.addBindValue(value);
            if (!exec(query, reason))
                return false;
            query.prepare(QStringLiteral(
                "SELECT station, renewed, expires FROM provision_claims WHERE unit_key = ?"));
            query.addBindValue(unit_key);
            if (!exec(query, reason))
                return false;
            // The row can be gone if its holder released it after the insert above had found it.
            // That is reported as a failure, and the caller may ask again.
            if (!query.next()) {
                reason = QStringLiteral("the claim on %1 was not kept").arg(unit_key);
                return false;
            }
            claimed.lease = Lease(query.value(0).toString(), time_from(query.value(1).toString()),
                                  time_from(query.value(2).toString()));
            return true;
        },
        &claimed.error);
    // `failed` means the database gave no answer, which is different from `held`, where another
    // station has the unit.
    if (!answered) {
        claimed.result = Claim::Result::failed;
        return claimed;
    }
    claimed.result = claimed.lease.holder() == station ? Claim::Result::ours : Claim::Result::held;
    // A first claim has no earlier holder, and a renewal finds the station itself, so neither sets
    // `taken_from`.
    if (claimed.ok() && !before.isEmpty() && before != station)
        claimed.taken_from = before;
    return claimed;
}

// Extends all claims of the station in one statement. A claim that ran out but was not taken over
// is revived, while one taken over carries another station's name and stays untouched. Having no
// claims at all is a success too.
bool Sql_provision_store::renew(const QString &station, const QDateTime &now, int term_s,
                                QString *error)
{
    const Lease renewed = Lease::renewed_at(station, now, term_s);
    return run(
        [&](QSqlQuery &query, QString &reason) {
            query.prepare(QStringLiteral(
                "UPDATE provision_claims SET renewed = ?, expires = ? WHERE station = ?"));
            query.addBindValue(time_text(renewed.renewed()));
            query.addBindValue(time_text(renewed.expires()));
            query.addBindValue(station);
            return exec(query, reason);
        },
        error);
}

// The station is part of the condition, so a late release cannot delete a claim that another
// station has taken over in the meantime.
void Sql_provision_store::release(const QString &unit_key, const QString &station)
{
    run(
        [&](QSqlQuery &query, QString &reason) {
            query.prepare(
                QStringLiteral("DELETE FROM provision_claims WHERE unit_key = ? AND station = ?"));
            query.addBindValue(unit_key);
            query.addBindValue(station);
            return exec(query, reason);
        },
        nullptr); // a claim not let go runs out with its lease
}

// An empty result means either that nobody claims the unit or that the read failed. run() writes
// `error` in the second case and does not clear it on success, so it should be empty when passed
// in. A lease that has run out is returned like any other.
std::optional<Lease> Sql_provision_store::lease_of(const QString &unit_key, QString *error)
{
    std::optional<Lease> lease;
    run(
        [&](QSqlQuery &query, QString &reason) {
            query.prepare(QStringLiteral(
                "SELECT station, renewed, expires FROM provision_claims WHERE unit_key = ?"));
            query.addBindValue(unit_key);
            if (!exec(query, reason))
                return false;
            if (query.next())
                lease = Lease(query.value(0).toString(), time_from(query.value(1).toString()),
                              time_from(query.value(2).toString()));
            return true;
        },
        error);
    return lease;
}

// The latest run decides, not the best one: a unit written well at 09:00 that failed at 10:00 is
// not done. A failed read gives false as well, so `error` is cleared first and tells the two
// apart.
bool Sql_provision_store::is_done(const QString &unit_key, QString *error)
{
    bool done = false;
    if (error)
        error->clear();
    run(
        [&](QSqlQuery &query, QString &reason) {
            query.prepare(QStringLiteral("SELECT ok FROM provision_records WHERE unit_key = ? "
                                         "ORDER BY started DESC, id DESC LIMIT 1"));
            query.addBindValue(unit_key);
            if (!exec(query, reason))
                return false;
            // A unit without records has no row, so next() is false and the unit is not done.
            done = query.next() && query.value(0).toInt() != 0;
            return true;
        },
        error);
    return done;
}

// Each call adds a row and leaves the unit's earlier runs in place; latest_records() counts them
// as attempts.
bool Sql_provision_store::save(const QString &unit_key, const Provision_record &record,
                               QString *error)
{
    return run(
        [&](QSqlQuery &query, QString &reason) {
            // One placeholder for the unit key and one for each entry of `record_columns`: 18
            // columns make 19 placeholders. The key is therefore bound before bind_record() adds
            // the rest.
            query.prepare(
                QStringLiteral("INSERT INTO provision_records (unit_key, %1) VALUES (?%2)")
                    .arg(record_columns.join(QStringLiteral(", ")),
                         QStringLiteral(", ?").repeated(record_columns.size())));
            query.addBindValue(unit_key);
            bind_record(query, record);
            return exec(query, reason);
        },
        error);
}

// Moves only the runs this station started at or after `since`, so older runs and those of other
// stations keep the old key. Claims are not moved, and finding nothing to move is a success.
bool Sql_provision_store::rekey(const QString &old_key, const QString &new_key,
                                const QString &station, const QDateTime &since, QString *error)
{
    return run(
        [&](QSqlQuery &query, QString &reason) {
            query.prepare(QStringLiteral("UPDATE provision_records SET unit_key = ? WHERE "
                                         "unit_key = ? AND station = ? AND started >= ?"));
            query.addBindValue(new_key);
            query.addBindValue(old_key);
            query.addBindValue(station);
            query.addBindValue(time_text(since));
            return exec(query, reason);
        },
        error);
}

// Gives one record per unit, in the order of their starts. For runs at 08:00, 09:00 and 10:00 and
// `since` at 08:30, it is the 10:00 run with `attempts` 3, as the count ignores `since`. A unit
// whose latest run is older than `since` is left out.
QList<Provision_record> Sql_provision_store::latest_records(const QDateTime &since, QString *error)
{
    QList<Provision_record> records;
    if (error)
        error->clear();
    QStringList columns;
    for (const QString &column : record_columns)
        columns << QStringLiteral("r.") + column;
    run(
        [&](QSqlQuery &query, QString &reason) {
            // run() may call this a second time, and rows read in the first try would otherwise be
            // listed twice.
            records.clear();
            // A unit's latest run: no later start, and of equal starts the last saved; with
            // the count of all its runs.
            query.prepare(
                QStringLiteral(
                    "SELECT %1, (SELECT COUNT(*) FROM provision_records a WHERE a.unit_key = "
                    "r.unit_key) FROM provision_records r WHERE r.started >= ? AND NOT EXISTS "
                    "(SELECT 1 FROM provision_records n WHERE n.unit_key = r.unit_key AND "
                    "(n.started > r.started OR (n.started = r.started AND n.id > r.id))) "
                    "ORDER BY r.started, r.id")
                    .arg(columns.join(QStringLiteral(", "))));
            query.addBindValue(time_text(since));
            if (!exec(query, reason))
                return false;
            while (query.next())
                records << record_from(query);
            return true;
        },
        error);
    return records;
}
