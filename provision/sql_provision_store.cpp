#include "sql_provision_store.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace
{

// The columns of a record after its unit key, in the order of insert and select.
constexpr char record_columns[] =
    "imei, unit_type, station, target, started, finished, firmware_before, firmware_after, "
    "settings_sha256, verified, kept, can_version, checks, label, ok, failed_step, reason, steps";

// An empty text (never NULL) for no time, so that comparisons and ordering stay plain.
QString time_text(const QDateTime &time)
{
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QStringLiteral("");
}

QDateTime time_from(const QString &text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    return time.isValid() ? time.toUTC() : QDateTime();
}

QString json_text(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QJsonArray json_array(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).array();
}

QString checks_text(const QList<Provision_check> &checks)
{
    QJsonArray array;
    for (const Provision_check &check : checks)
        array.append(QJsonObject{{QStringLiteral("id"), int(check.id)},
                                 {QStringLiteral("expected"), check.expected},
                                 {QStringLiteral("value"), check.value},
                                 {QStringLiteral("passed"), check.passed}});
    return json_text(array);
}

QList<Provision_check> checks_from(const QString &text)
{
    QList<Provision_check> checks;
    for (const QJsonValue &value : json_array(text)) {
        const QJsonObject object = value.toObject();
        Provision_check check;
        check.id = uint16_t(object.value(QStringLiteral("id")).toInt());
        check.expected = object.value(QStringLiteral("expected")).toString();
        check.value = object.value(QStringLiteral("value")).toString();
        check.passed = object.value(QStringLiteral("passed")).toBool();
        checks << check;
    }
    return checks;
}

QString steps_text(const QList<Provision_step_time> &steps)
{
    QJsonArray array;
    for (const Provision_step_time &step : steps)
        array.append(QJsonObject{{QStringLiteral("step"), step_name(step.step)},
                                 {QStringLiteral("started"), time_text(step.started)},
                                 {QStringLiteral("duration_ms"), double(step.duration_ms)},
                                 {QStringLiteral("ok"), step.ok}});
    return json_text(array);
}

Provision_step step_named(const QString &name)
{
    for (int i = 0; i < int(Provision_step::count); ++i)
        if (step_name(Provision_step(i)) == name)
            return Provision_step(i);
    return Provision_step::count;
}

QList<Provision_step_time> steps_from(const QString &text)
{
    QList<Provision_step_time> steps;
    for (const QJsonValue &value : json_array(text)) {
        const QJsonObject object = value.toObject();
        Provision_step_time step;
        step.step = step_named(object.value(QStringLiteral("step")).toString());
        step.started = time_from(object.value(QStringLiteral("started")).toString());
        step.duration_ms = qint64(object.value(QStringLiteral("duration_ms")).toDouble());
        step.ok = object.value(QStringLiteral("ok")).toBool();
        steps << step;
    }
    return steps;
}

QString kept_text(const QStringList &kept)
{
    return json_text(QJsonArray::fromStringList(kept));
}

QStringList kept_from(const QString &text)
{
    QStringList kept;
    for (const QJsonValue &value : json_array(text))
        kept << value.toString();
    return kept;
}

// Binds the record's values in the order of `record_columns`, after whatever is bound already.
void bind_record(QSqlQuery &query, const Provision_record &r)
{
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
                                 kept_text(r.kept),
                                 r.can_version,
                                 checks_text(r.checks),
                                 r.label,
                                 r.ok ? 1 : 0,
                                 r.failed_step,
                                 r.reason,
                                 steps_text(r.steps)};
    for (const QVariant &value : values)
        query.addBindValue(value);
}

Provision_record record_from(const QSqlQuery &query)
{
    int i = 0;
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
    r.kept = kept_from(text());
    r.can_version = text();
    r.checks = checks_from(text());
    r.label = text();
    r.ok = query.value(i++).toInt() != 0;
    r.failed_step = text();
    r.reason = text();
    r.steps = steps_from(text());
    return r;
}

// Only the id column differs between the two: each has its own way to number rows.
QStringList schema(Store_location::Kind kind)
{
    const QString id = kind == Store_location::Kind::postgresql
                           ? QStringLiteral("id BIGSERIAL PRIMARY KEY")
                           : QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT");
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS provision_records (%1, "
                       "unit_key TEXT NOT NULL, imei TEXT, unit_type INTEGER, station TEXT, "
                       "target TEXT, started TEXT, finished TEXT, firmware_before TEXT, "
                       "firmware_after TEXT, settings_sha256 TEXT, verified TEXT, kept TEXT, "
                       "can_version TEXT, checks TEXT, label TEXT, ok INTEGER NOT NULL, "
                       "failed_step TEXT, reason TEXT, steps TEXT)")
            .arg(id),
        QStringLiteral("CREATE INDEX IF NOT EXISTS provision_records_unit "
                       "ON provision_records (unit_key, started)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS provision_claims ("
                       "unit_key TEXT NOT NULL UNIQUE, station TEXT NOT NULL, claimed TEXT)"),
    };
}

// The driver's reason on one line: server messages come in several.
QString reason_of(const QSqlError &error)
{
    return error.text().simplified();
}

QString sqlite_path_problem(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return QStringLiteral("%1 is not a regular file (a folder, device or FIFO); it is "
                              "left as it is")
            .arg(path);
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("cannot create the folder %1").arg(info.absolutePath());
    return QString();
}

} // namespace

std::unique_ptr<Sql_provision_store> Sql_provision_store::open(const Store_location &location,
                                                               QString *error)
{
    std::unique_ptr<Sql_provision_store> store(
        new Sql_provision_store(location.describe(), location.kind));
    if (!store->connect(location, error) || !store->create_tables(error))
        return nullptr;
    return store;
}

Sql_provision_store::Sql_provision_store(const QString &description,
                                         Store_location::Kind store_kind)
    : name(description),
      connection(QStringLiteral("provision_store_") + QUuid::createUuid().toString(QUuid::Id128)),
      kind(store_kind)
{
}

Sql_provision_store::~Sql_provision_store()
{
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        db.close();
    } // the last handle goes before the connection is removed
    QSqlDatabase::removeDatabase(connection);
}

QString Sql_provision_store::description() const
{
    return name;
}

QSqlDatabase Sql_provision_store::database() const
{
    return QSqlDatabase::database(connection, false);
}

QString Sql_provision_store::failure(const QString &reason) const
{
    return QStringLiteral("the record store %1: %2").arg(name, reason);
}

bool Sql_provision_store::connect(const Store_location &location, QString *error)
{
    const bool postgresql = kind == Store_location::Kind::postgresql;
    QSqlDatabase db = QSqlDatabase::addDatabase(
        postgresql ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), connection);
    if (!db.isValid()) {
        if (error)
            *error = failure(QStringLiteral("Qt's %1 driver is not installed")
                                 .arg(postgresql ? QStringLiteral("PostgreSQL (libqt5sql5-psql)")
                                                 : QStringLiteral("SQLite (libqt5sql5-sqlite)")));
        return false;
    }
    if (postgresql) {
        db.setHostName(location.host);
        db.setPort(location.port);
        db.setDatabaseName(location.database);
        db.setUserName(location.user);
        db.setPassword(location.password);
        db.setConnectOptions(location.options);
    } else {
        if (const QString problem = sqlite_path_problem(location.path); !problem.isEmpty()) {
            if (error)
                *error = failure(problem);
            return false;
        }
        db.setDatabaseName(location.path);
        // Two programs on one file wait for each other's writes instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    }
    if (!db.open()) {
        if (error)
            *error = failure(reason_of(db.lastError()));
        return false;
    }
    return true;
}

bool Sql_provision_store::create_tables(QString *error)
{
    QSqlQuery query(database());
    for (const QString &statement : schema(kind)) {
        // Two stations starting together may both create: the loser finds the table made.
        if (!query.exec(statement) && !query.exec(statement)) {
            if (error)
                *error = failure(reason_of(query.lastError()));
            return false;
        }
    }
    return true;
}

bool Sql_provision_store::claim(const QString &unit_key, const QString &station, QString *error)
{
    // The unique key decides a race: whoever inserts first holds the unit, and both read the
    // same holder back.
    QSqlQuery query(database());
    query.prepare(QStringLiteral("INSERT INTO provision_claims (unit_key, station, claimed) "
                                 "VALUES (?, ?, ?) ON CONFLICT (unit_key) DO NOTHING"));
    query.addBindValue(unit_key);
    query.addBindValue(station);
    query.addBindValue(time_text(QDateTime::currentDateTimeUtc()));
    if (!query.exec()) {
        if (error)
            *error = failure(reason_of(query.lastError()));
        return false;
    }
    query.prepare(QStringLiteral("SELECT station FROM provision_claims WHERE unit_key = ?"));
    query.addBindValue(unit_key);
    if (!query.exec() || !query.next()) {
        if (error)
            *error = failure(reason_of(query.lastError()));
        return false;
    }
    if (error)
        error->clear();
    return query.value(0).toString() == station;
}

void Sql_provision_store::release(const QString &unit_key, const QString &station)
{
    QSqlQuery query(database());
    query.prepare(
        QStringLiteral("DELETE FROM provision_claims WHERE unit_key = ? AND station = ?"));
    query.addBindValue(unit_key);
    query.addBindValue(station);
    query.exec();
}

bool Sql_provision_store::is_done(const QString &unit_key)
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT ok FROM provision_records WHERE unit_key = ? "
                                 "ORDER BY started DESC, id DESC LIMIT 1"));
    query.addBindValue(unit_key);
    return query.exec() && query.next() && query.value(0).toInt() != 0;
}

bool Sql_provision_store::save(const QString &unit_key, const Provision_record &record,
                               QString *error)
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("INSERT INTO provision_records (unit_key, %1) VALUES (?%2)")
                      .arg(QLatin1String(record_columns), QStringLiteral(", ?").repeated(18)));
    query.addBindValue(unit_key);
    bind_record(query, record);
    if (!query.exec()) {
        if (error)
            *error = failure(reason_of(query.lastError()));
        return false;
    }
    return true;
}

QList<Provision_record> Sql_provision_store::latest_records(const QDateTime &since, QString *error)
{
    // A unit's latest run: no later start, and of equal starts the last saved.
    QSqlQuery query(database());
    query.prepare(
        QStringLiteral("SELECT %1 FROM provision_records r WHERE r.started >= ? AND NOT EXISTS "
                       "(SELECT 1 FROM provision_records n WHERE n.unit_key = r.unit_key AND "
                       "(n.started > r.started OR (n.started = r.started AND n.id > r.id))) "
                       "ORDER BY r.started, r.id")
            .arg(QLatin1String(record_columns)));
    query.addBindValue(time_text(since));
    QList<Provision_record> records;
    if (!query.exec()) {
        if (error)
            *error = failure(reason_of(query.lastError()));
        return records;
    }
    while (query.next())
        records << record_from(query);
    if (error)
        error->clear();
    return records;
}
