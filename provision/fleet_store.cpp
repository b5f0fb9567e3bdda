/*
 * Keeps campaigns, their jobs, the attempts and the units read so far in SQLite or PostgreSQL, and
 * lets several workers share one queue. add() stores a campaign with a pending job per target;
 * take_list() notes which units the relay shows and ties targets to them; take_job() leases a job,
 * renew() prolongs the lease and finish() records the end, after which advance() may pause the
 * campaign, open its next wave or end it. advance(), expire() and make_listed_jobs() open a
 * transaction themselves, so they are called while the caller has none open.
 */
#include "fleet_store.h"

#include "recipe_steps_json.h"
#include "record_json.h"
#include "sql_connection.h"
#include "provision_step.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <algorithm>
#include <map>

namespace
{

// job_from() reads these by position, so a column added or moved here has to be added or moved
// there. `j` is the job and `c` its campaign; the last three columns serve to work out the job's
// wave and its lease.
constexpr char job_columns[] =
    "j.id, j.campaign_id, c.name, j.seq, j.target, j.unit_id, j.imei, j.state, j.attempts, "
    "j.failures, j.next_start_ms, j.worker, j.lease_token, j.lease_until_ms, j.step, j.reason, "
    "j.started_ms, j.ended_ms, c.waves, c.jobs, c.lease_ms";

// The statements run at each opening and in this order, since an index needs its table. IF NOT
// EXISTS leaves a table that is already there as it is, so a changed column list does not reach an
// existing store.
QStringList schema(bool postgresql)
{
    const QString id = postgresql ? QStringLiteral("id BIGSERIAL PRIMARY KEY")
                                  : QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT");
    const QString blob = postgresql ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    // Times are milliseconds since 1970 with 0 for none, and texts are empty rather than NULL.
    // fleet_jobs.unit_id is the exception: NULL there means that the target's unit is not known
    // yet, and several queries below select on it.
    return {
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS fleet_campaigns (%1, name TEXT NOT NULL UNIQUE, "
            "state TEXT NOT NULL, state_reason TEXT NOT NULL, created_ms BIGINT NOT NULL, "
            "expires_ms BIGINT NOT NULL, unit_type INTEGER NOT NULL, all_units INTEGER NOT NULL, "
            "jobs INTEGER NOT NULL, waves TEXT NOT NULL, open_wave INTEGER NOT NULL, "
            "counting_since_ms BIGINT NOT NULL, stop_failures INTEGER NOT NULL, "
            "stop_percent DOUBLE PRECISION NOT NULL, stop_after INTEGER NOT NULL, "
            "parallel INTEGER NOT NULL, retries INTEGER NOT NULL, "
            "backoff_first_ms BIGINT NOT NULL, backoff_longest_ms BIGINT NOT NULL, "
            "lease_ms BIGINT NOT NULL, steps TEXT NOT NULL, firmware %2, "
            "firmware_sha256 TEXT NOT NULL, source TEXT NOT NULL, source_path TEXT NOT NULL)")
            .arg(id, blob),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS fleet_jobs (%1, campaign_id BIGINT NOT NULL, "
            "seq INTEGER NOT NULL, target TEXT NOT NULL, unit_id TEXT, imei TEXT NOT NULL, "
            "state TEXT NOT NULL, attempts INTEGER NOT NULL, failures INTEGER NOT NULL, "
            "next_start_ms BIGINT NOT NULL, worker TEXT NOT NULL, lease_token TEXT NOT NULL, "
            "lease_until_ms BIGINT NOT NULL, step TEXT NOT NULL, reason TEXT NOT NULL, "
            "started_ms BIGINT NOT NULL, ended_ms BIGINT NOT NULL, UNIQUE (campaign_id, target))")
            .arg(id),
        QStringLiteral("CREATE INDEX IF NOT EXISTS fleet_jobs_queue "
                       "ON fleet_jobs (campaign_id, state, seq)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS fleet_jobs_unit ON fleet_jobs (unit_id)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS fleet_jobs_lease ON fleet_jobs (lease_token)"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS fleet_attempts (%1, job_id BIGINT NOT NULL, "
            "number INTEGER NOT NULL, worker TEXT NOT NULL, token TEXT NOT NULL, "
            "started_ms BIGINT NOT NULL, ended_ms BIGINT NOT NULL, step TEXT NOT NULL, "
            "outcome TEXT NOT NULL, reason TEXT NOT NULL, wrote INTEGER NOT NULL, "
            "record TEXT NOT NULL)")
            .arg(id),
        QStringLiteral("CREATE INDEX IF NOT EXISTS fleet_attempts_job "
                       "ON fleet_attempts (job_id, number)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS fleet_attempts_token ON fleet_attempts (token)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS fleet_units (unit_id TEXT NOT NULL UNIQUE, "
                       "imei TEXT NOT NULL, unit_type INTEGER NOT NULL, seen_ms BIGINT NOT NULL)"),
    };
}

QString object_text(const QJsonObject &object)
{
    return Recipe_steps_json::text(object);
}

QJsonObject text_object(const QString &text)
{
    return Recipe_steps_json::object(text);
}

// A stored 0 means no time and becomes an invalid QDateTime.
QDateTime time_of(qint64 ms)
{
    return ms > 0 ? QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC) : QDateTime();
}

QString waves_text(const QList<Fleet_campaign::Wave> &waves)
{
    // Just the wording of each wave is stored, and waves_from() derives its kind and value again.
    // The ends are not stored, as they move with the number of jobs.
    QJsonArray array;
    for (const Fleet_campaign::Wave &w : waves)
        array.append(w.text);
    return Recipe_steps_json::text(QJsonObject{{QStringLiteral("waves"), array}});
}

QList<Fleet_campaign::Wave> waves_from(const QString &text)
{
    QList<Fleet_campaign::Wave> waves;
    for (const QJsonValue &value :
         Recipe_steps_json::object(text).value(QStringLiteral("waves")).toArray()) {
        Fleet_campaign::Wave w;
        w.text = value.toString();
        w.percent = w.text.endsWith(QLatin1Char('%'));
        w.value = QString(w.text).remove(QLatin1Char('%')).trimmed().toDouble();
        waves << w;
    }
    // A text that cannot be read becomes one wave of everything. The list returned is therefore
    // never empty, which wave_of() and last_wave() need for a valid index.
    if (waves.isEmpty())
        waves << Fleet_campaign::Wave{true, 100, QStringLiteral("100%")};
    return waves;
}

// `seq` counts from 0 and wave ends are exclusive. With waves 1, 5%, 100% of 100 targets the ends
// are 1, 5 and 100: seq 0 is in wave 0, seq 4 in wave 1, seq 5 in wave 2.
int wave_of(const QList<Fleet_campaign::Wave> &waves, int seq, int total)
{
    for (int wave = 0; wave < waves.size(); ++wave)
        if (seq < Fleet_campaign::wave_end(waves, wave, total))
            return wave;
    return int(waves.size()) - 1;
}

// Whether an attempt wrote (or may have written) to its unit: a firmware or CAN step ran, or
// settings were written rather than found held.
bool wrote_to_unit(const Provision_record &record)
{
    for (const Provision_step_time &step : record.steps)
        if (step.step == Provision_step::firmware || step.step == Provision_step::can ||
            (step.step == Provision_step::settings && !record.settings_held))
            return true;
    // The step that failed is asked about by name as well, so it counts even when `steps` has no
    // entry for it: a firmware step that broke off may have changed the unit.
    return record.failed_step == step_name(Provision_step::firmware) ||
           record.failed_step == step_name(Provision_step::can) ||
           (record.failed_step == step_name(Provision_step::settings) && !record.settings_held);
}

// "firmware ZV41-4.0.0; settings: patch apn.txt; CAN latest; 2 checks"
QString steps_text(const Provision_recipe &r)
{
    QStringList parts;
    if (!r.firmware_version.isEmpty())
        parts << QStringLiteral("firmware %1").arg(r.firmware_version);
    QStringList settings;
    if (!r.template_stream.isEmpty())
        settings << QStringLiteral("template %1").arg(QFileInfo(r.template_file).fileName());
    if (!r.patch_stream.isEmpty())
        settings << QStringLiteral("patch %1").arg(QFileInfo(r.patch_file).fileName());
    if (!settings.isEmpty())
        parts << QStringLiteral("settings: %1").arg(settings.join(QStringLiteral(", ")));
    if (r.can_update == Provision_recipe::Can_update::latest)
        parts << QStringLiteral("CAN latest");
    else if (r.can_update == Provision_recipe::Can_update::version)
        parts << QStringLiteral("CAN %1").arg(r.can_version);
    if (!r.checks.isEmpty())
        parts << QStringLiteral("%1 checks").arg(r.checks.size());
    return parts.isEmpty() ? QStringLiteral("identify only") : parts.join(QStringLiteral("; "));
}

// Relies on the exact order of job_columns: each value moves `i` on by one, so a line left out
// shifts all that follow.
Fleet_job job_from(const QSqlQuery &q)
{
    Fleet_job job;
    int i = 0;
    job.id = q.value(i++).toLongLong();
    job.campaign_id = q.value(i++).toLongLong();
    job.campaign = q.value(i++).toString();
    job.seq = q.value(i++).toInt();
    job.target = q.value(i++).toString();
    job.unit_id = q.value(i++).toString();
    job.imei = q.value(i++).toString();
    job.state = job_state_named(q.value(i++).toString()).value_or(Fleet_job_state::pending);
    job.attempts = q.value(i++).toInt();
    job.failures = q.value(i++).toInt();
    job.next_start = time_of(q.value(i++).toLongLong());
    job.worker = q.value(i++).toString();
    job.token = q.value(i++).toString();
    job.lease_until = time_of(q.value(i++).toLongLong());
    job.step = q.value(i++).toString();
    job.reason = q.value(i++).toString();
    job.started = time_of(q.value(i++).toLongLong());
    job.ended = time_of(q.value(i++).toLongLong());
    const QList<Fleet_campaign::Wave> waves = waves_from(q.value(i++).toString());
    // The wave is worked out at each reading from the campaign's present number of jobs, so the
    // same job can show another wave once an `all` campaign has grown.
    job.wave = wave_of(waves, job.seq, q.value(i++).toInt());
    job.lease_ms = int(q.value(i++).toLongLong());
    return job;
}

// By position, so that a query prepared once can be bound again for each use. A text left
// empty is stored empty, never NULL, so that comparisons stay plain.
void bind(QSqlQuery &query, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i) {
        // A null QString would be sent as SQL NULL; the NOT NULL columns would refuse it, and a
        // test such as ? = '' would not be true. Where NULL is wanted, as for unit_id in add(),
        // the value has to go round bind().
        const QVariant &value = values[i];
        query.bindValue(i, value.type() == QVariant::String && value.isNull()
                               ? QVariant(QStringLiteral(""))
                               : value);
    }
}

} // namespace

// The campaign columns the rules need.
struct Fleet_store::Campaign_row {
    qint64 id = 0;
    QString name;
    Fleet_campaign_state state = Fleet_campaign_state::active;
    int unit_type = 0;
    bool all_units = false;
    // The number of jobs, which is also the seq that the next job added gets.
    int jobs = 0;
    QList<Fleet_campaign::Wave> waves;
    int open_wave = 0;
    qint64 counting_since = 0;
    qint64 expires = 0;
    Fleet_campaign::Stop_rule stop;
    int retries = 0;
    qint64 backoff_first = 0;
    qint64 backoff_longest = 0;
    qint64 lease = 0;

    int last_wave() const { return int(waves.size()) - 1; }
    // Jobs with a seq below this belong to the open waves, the one at `open_wave` included.
    int open_end() const { return Fleet_campaign::wave_end(waves, open_wave, jobs); }
    qint64 backoff(int failures) const
    {
        // Borrows the campaign's own formula, which works in seconds, by filling just the two
        // fields it reads; the row holds milliseconds.
        Fleet_campaign c;
        c.backoff_first_s = double(backoff_first) / 1000;
        c.backoff_longest_s = double(backoff_longest) / 1000;
        return qint64(c.backoff_s(failures) * 1000);
    }
};

// ---- opening

std::unique_ptr<Fleet_store> Fleet_store::open(const QString &location, QString *error)
{
    Store_location where;
    QString reason;
    if (!Store_location::parse(location, where, reason)) {
        if (error)
            *error = reason;
        return nullptr;
    }
    std::unique_ptr<Fleet_store> store(new Fleet_store(where));
    // When either step fails, the store is destroyed on return and its destructor removes the
    // named connection again.
    if (!store->connect(error) || !store->create_tables(error))
        return nullptr;
    return store;
}

// Qt keeps connections by name for the whole process, so a random name lets several stores be open
// side by side.
Fleet_store::Fleet_store(const Store_location &store_location)
    : location(store_location), name(store_location.describe()),
      connection(QStringLiteral("fleet_store_") + QUuid::createUuid().toString(QUuid::Id128))
{
}

Fleet_store::~Fleet_store()
{
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        db.close();
    } // the last handle goes before the connection is removed
    QSqlDatabase::removeDatabase(connection);
}

QString Fleet_store::description() const
{
    return name;
}

QSqlDatabase Fleet_store::database() const
{
    // With false the handle comes back without an attempt to open it. A lost connection thus shows
    // as a failed query, and reconnect() is what brings it back along with its temporary table.
    return QSqlDatabase::database(connection, false);
}

QString Fleet_store::failure(const QString &reason) const
{
    return QStringLiteral("the fleet store %1: %2").arg(name, reason);
}

// Always returns false, so that a caller can report and leave in one line. Call it before another
// statement runs on the same query, which would replace the error.
bool Fleet_store::fail(const QSqlQuery &query, QString *error) const
{
    if (error)
        *error = failure(query.lastError().text().simplified());
    return false;
}

bool Fleet_store::connect(QString *error)
{
    if (const QString problem = Sql_connection::open(location, connection); !problem.isEmpty()) {
        if (error)
            *error = failure(problem);
        return false;
    }
    QSqlDatabase db = database();
    QSqlQuery query(db);
    // Each connection has its own list of the units the relay shows it.
    if (!query.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS fleet_listed "
                                   "(unit_id TEXT PRIMARY KEY)")))
        return fail(query, error);
    return true;
}

bool Fleet_store::reconnect(QString *error)
{
    // Closing drops the temporary list of units. The new one is empty, and take_job() finds
    // nothing until take_list() has filled it.
    database().close();
    return connect(error);
}

bool Fleet_store::create_tables(QString *error)
{
    QSqlQuery query(database());
    for (const QString &statement : schema(postgresql()))
        // Two workers starting together may both create: the loser finds the table made.
        if (!query.exec(statement) && !query.exec(statement))
            return fail(query, error);
    return true;
}

bool Fleet_store::begin(QString *error)
{
    // Plain SQL rather than QSqlDatabase::transaction(), which would begin without IMMEDIATE on
    // SQLite. Transactions do not nest: calling this inside an open one fails on SQLite.
    QSqlQuery query(database());
    // SQLite: the write lock at once, so that two processes on one file never both read a
    // job as free; PostgreSQL locks the rows it picks.
    if (!query.exec(postgresql() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")))
        return fail(query, error);
    return true;
}

bool Fleet_store::commit(QString *error)
{
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("COMMIT"))) {
        fail(query, error);
        // A COMMIT that fails can leave the transaction open, and the next begin() would fail on
        // it.
        rollback();
        return false;
    }
    return true;
}

void Fleet_store::rollback()
{
    QSqlQuery query(database());
    query.exec(QStringLiteral("ROLLBACK"));
}

QString Fleet_store::lock_clause() const
{
    return postgresql() ? QStringLiteral(" FOR UPDATE") : QString();
}

// Leases and backoffs are judged by the database's time, so that workers of one PostgreSQL store
// agree on them even when their own clocks differ.
std::optional<qint64> Fleet_store::now_ms(QString *error)
{
    QSqlQuery query(database());
    // clock_timestamp() moves on during a transaction, where now() would stay at its start; that
    // matters when a lock was waited for. julianday() counts days, and 2440587.5 is the Unix epoch
    // on that scale, so the difference times 86400000 is milliseconds since 1970.
    const QString clock =
        postgresql() ? QStringLiteral("SELECT CAST(EXTRACT(EPOCH FROM clock_timestamp()) * 1000 "
                                      "AS BIGINT)")
                     : QStringLiteral("SELECT CAST((julianday('now') - 2440587.5) * 86400000.0 "
                                      "AS INTEGER)");
    if (!query.exec(clock) || !query.next()) {
        fail(query, error);
        return std::nullopt;
    }
    return query.value(0).toLongLong();
}

// ---- campaigns

Fleet_store::Add_result Fleet_store::add(const Fleet_campaign &c, QString *error)
{
    if (!begin(error))
        return Add_result::failed;
    const std::optional<qint64> now = now_ms(error);
    if (!now) {
        rollback();
        return Add_result::failed;
    }
    // Asked first so that a taken name gets a result of its own. The UNIQUE on the column still
    // guards against two adds at once, the later of which then ends as failed.
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT 1 FROM fleet_campaigns WHERE name = ?"));
    query.addBindValue(c.name);
    if (!query.exec()) {
        fail(query, error);
        rollback();
        return Add_result::failed;
    }
    if (query.next()) {
        rollback();
        if (error)
            *error = QStringLiteral("a campaign named \"%1\" is in %2 already").arg(c.name, name);
        return Add_result::name_taken;
    }
    // A duration such as 36h is turned into a fixed moment here, counted from the creation time;
    // from then on the store compares expires_ms alone, 0 meaning never.
    const QDateTime expiry = c.expiry(QDateTime::fromMSecsSinceEpoch(*now, Qt::UTC));
    const QByteArray &firmware = c.recipe.firmware;
    query.prepare(QStringLiteral(
        "INSERT INTO fleet_campaigns (name, state, state_reason, created_ms, expires_ms, "
        "unit_type, all_units, jobs, waves, open_wave, counting_since_ms, stop_failures, "
        "stop_percent, stop_after, parallel, retries, backoff_first_ms, backoff_longest_ms, "
        "lease_ms, steps, firmware, firmware_sha256, source, source_path) VALUES "
        "(?, 'active', '', ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "RETURNING id"));
    // The order is that of the question marks: state, reason and open wave are literals in the
    // statement. The second *now starts the stop rule's count. The firmware lies in its own column
    // beside its SHA-256, which definition() checks before it returns the campaign.
    bind(query, {c.name, *now, expiry.isValid() ? expiry.toMSecsSinceEpoch() : qint64(0),
                 c.recipe.unit_type, c.all_units ? 1 : 0, int(c.targets.size()),
                 waves_text(c.waves), *now, c.stop.failures, c.stop.percent, c.stop.after,
                 c.parallel, c.retries, qint64(c.backoff_first_s * 1000),
                 qint64(c.backoff_longest_s * 1000), qint64(c.lease_s) * 1000,
                 Recipe_steps_json::text(Recipe_steps_json::from_steps(c.recipe)), firmware,
                 QString::fromLatin1(
                     QCryptographicHash::hash(firmware, QCryptographicHash::Sha256).toHex()),
                 c.source, c.path});
    if (!query.exec() || !query.next()) {
        fail(query, error);
        rollback();
        return Add_result::failed;
    }
    const qint64 id = query.value(0).toLongLong();
    query.finish(); // SQLite commits only once no statement is in progress
    // A target of fifteen digits may be a relay id or an IMEI: its unit is found when listed.
    QVariantList campaign_ids, seqs, targets, unit_ids;
    // The place in the list becomes seq, and seq decides the wave, so the order written in the
    // campaign file is the order in which units are opened.
    for (int i = 0; i < c.targets.size(); ++i) {
        campaign_ids << id;
        seqs << i;
        targets << c.targets[i];
        // An ambiguous target starts with a NULL unit for take_list() to fill in. These lists are
        // bound with addBindValue() and not through bind(), which would turn that NULL into an
        // empty text.
        unit_ids << (Fleet_campaign::may_be_imei(c.targets[i]) ? QVariant(QVariant::String)
                                                                : QVariant(c.targets[i]));
    }
    // An `all` campaign has no targets yet and skips this; make_listed_jobs() adds its jobs as the
    // relay lists units.
    if (!c.targets.isEmpty()) {
        QSqlQuery jobs(database());
        jobs.prepare(QStringLiteral(
            "INSERT INTO fleet_jobs (campaign_id, seq, target, unit_id, imei, state, attempts, "
            "failures, next_start_ms, worker, lease_token, lease_until_ms, step, reason, "
            "started_ms, ended_ms) VALUES (?, ?, ?, ?, '', 'pending', 0, 0, 0, '', '', 0, '', "
            "'', 0, 0)"));
        jobs.addBindValue(campaign_ids);
        jobs.addBindValue(seqs);
        jobs.addBindValue(targets);
        jobs.addBindValue(unit_ids);
        if (!jobs.execBatch()) {
            fail(jobs, error);
            rollback();
            return Add_result::failed;
        }
    }
    return commit(error) ? Add_result::added : Add_result::failed;
}

// With `lock` the row stays locked on PostgreSQL until the transaction ends, so it is to be asked
// for between begin() and commit(). A campaign that is not there counts as an error.
std::optional<Fleet_store::Campaign_row> Fleet_store::campaign_row(qint64 id, bool lock,
                                                                   QString *error)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT id, name, state, unit_type, all_units, jobs, waves, "
                             "open_wave, counting_since_ms, expires_ms, stop_failures, "
                             "stop_percent, stop_after, retries, backoff_first_ms, "
                             "backoff_longest_ms, lease_ms FROM fleet_campaigns WHERE id = ?") +
              (lock ? lock_clause() : QString()));
    q.addBindValue(id);
    if (!q.exec()) {
        fail(q, error);
        return std::nullopt;
    }
    if (!q.next()) {
        if (error)
            *error = failure(QStringLiteral("campaign %1 is not there").arg(id));
        return std::nullopt;
    }
    Campaign_row r;
    int i = 0;
    r.id = q.value(i++).toLongLong();
    r.name = q.value(i++).toString();
    // A state with an unknown name reads as paused, which makes advance() leave the campaign
    // alone.
    r.state = campaign_state_named(q.value(i++).toString()).value_or(Fleet_campaign_state::paused);
    r.unit_type = q.value(i++).toInt();
    r.all_units = q.value(i++).toInt() != 0;
    r.jobs = q.value(i++).toInt();
    r.waves = waves_from(q.value(i++).toString());
    r.open_wave = q.value(i++).toInt();
    r.counting_since = q.value(i++).toLongLong();
    r.expires = q.value(i++).toLongLong();
    r.stop.failures = q.value(i++).toInt();
    r.stop.percent = q.value(i++).toDouble();
    r.stop.after = q.value(i++).toInt();
    r.retries = q.value(i++).toInt();
    r.backoff_first = q.value(i++).toLongLong();
    r.backoff_longest = q.value(i++).toLongLong();
    r.lease = q.value(i++).toLongLong();
    return r;
}

std::optional<QList<Fleet_summary>> Fleet_store::summaries(const QString &campaign, QString *error)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT id, name, state, state_reason, unit_type, created_ms, "
                             "expires_ms, all_units, jobs, waves, open_wave, stop_failures, "
                             "stop_percent, stop_after, parallel, retries, steps "
                             "FROM fleet_campaigns WHERE ? = '' OR name = ? ORDER BY id"));
    // Both marks get the name asked for; an empty one makes the first test true for every row, and
    // so lists every campaign.
    bind(q, {campaign, campaign});
    if (!q.exec()) {
        fail(q, error);
        return std::nullopt;
    }
    QList<Fleet_summary> list;
    while (q.next()) {
        Fleet_summary s;
        int i = 0;
        s.id = q.value(i++).toLongLong();
        s.name = q.value(i++).toString();
        s.state = campaign_state_named(q.value(i++).toString()).value_or(Fleet_campaign_state::paused);
        s.state_reason = q.value(i++).toString();
        s.unit_type = q.value(i++).toInt();
        s.created = time_of(q.value(i++).toLongLong());
        s.expires = time_of(q.value(i++).toLongLong());
        s.all_units = q.value(i++).toInt() != 0;
        s.targets = q.value(i++).toInt();
        const QList<Fleet_campaign::Wave> waves = waves_from(q.value(i++).toString());
        s.open_wave = q.value(i++).toInt();
        s.stop.failures = q.value(i++).toInt();
        s.stop.percent = q.value(i++).toDouble();
        s.stop.after = q.value(i++).toInt();
        s.parallel = q.value(i++).toInt();
        s.retries = q.value(i++).toInt();
        const std::optional<Provision_recipe> steps =
            Recipe_steps_json::to_steps(Recipe_steps_json::object(q.value(i++).toString()));
        s.steps = steps ? steps_text(*steps) : QStringLiteral("(not readable)");
        s.recipe = steps;
        for (int w = 0; w < waves.size(); ++w) {
            Fleet_summary::Wave wave;
            wave.size = waves[w].text;
            wave.end = Fleet_campaign::wave_end(waves, w, s.targets);
            // Ends are cumulative, so a wave's own size is the difference from the wave before:
            // ends 1, 5 and 100 give 1, 4 and 95. wave_end() answers 0 for the index -1.
            wave.jobs = wave.end - Fleet_campaign::wave_end(waves, w - 1, s.targets);
            wave.open = w <= s.open_wave;
            s.waves << wave;
        }
        list << s;
    }
    for (Fleet_summary &s : list) {
        QSqlQuery jobs(database());
        jobs.prepare(QStringLiteral("SELECT seq, state FROM fleet_jobs WHERE campaign_id = ?"));
        jobs.addBindValue(s.id);
        if (!jobs.exec()) {
            fail(jobs, error);
            return std::nullopt;
        }
        QList<Fleet_campaign::Wave> waves;
        for (const Fleet_summary::Wave &w : qAsConst(s.waves))
            waves << Fleet_campaign::Wave{w.size.endsWith(QLatin1Char('%')),
                                          QString(w.size).remove(QLatin1Char('%')).toDouble(),
                                          w.size};
        while (jobs.next()) {
            const Fleet_job_state state =
                job_state_named(jobs.value(1).toString()).value_or(Fleet_job_state::pending);
            ++s.counts[size_t(state)];
            Fleet_summary::Wave &wave = s.waves[wave_of(waves, jobs.value(0).toInt(), s.targets)];
            wave.ended += job_state_is_final(state) ? 1 : 0;
            // A skipped unit needs nothing more, so it counts as done for the wave, while `counts`
            // above keeps the two apart.
            wave.done += state == Fleet_job_state::done || state == Fleet_job_state::skipped;
            wave.failed += state == Fleet_job_state::failed;
        }
        QSqlQuery reasons(database());
        reasons.prepare(QStringLiteral("SELECT reason, COUNT(*) FROM fleet_jobs WHERE "
                                       "campaign_id = ? AND state = 'failed' GROUP BY reason "
                                       "ORDER BY 2 DESC, 1"));
        reasons.addBindValue(s.id);
        if (!reasons.exec()) {
            fail(reasons, error);
            return std::nullopt;
        }
        while (reasons.next())
            s.failures << qMakePair(reasons.value(0).toString(), reasons.value(1).toInt());
    }
    return list;
}

std::optional<QList<Fleet_job>> Fleet_store::jobs(qint64 campaign_id, QString *error)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT %1 FROM fleet_jobs j JOIN fleet_campaigns c ON "
                             "c.id = j.campaign_id WHERE j.campaign_id = ? ORDER BY j.seq")
                  .arg(QLatin1String(job_columns)));
    q.addBindValue(campaign_id);
    if (!q.exec()) {
        fail(q, error);
        return std::nullopt;
    }
    QList<Fleet_job> list;
    while (q.next())
        list << job_from(q);
    return list;
}

std::optional<Fleet_job> Fleet_store::job_by_id(qint64 id, QString *error)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT %1 FROM fleet_jobs j JOIN fleet_campaigns c ON "
                             "c.id = j.campaign_id WHERE j.id = ?")
                  .arg(QLatin1String(job_columns)));
    q.addBindValue(id);
    if (!q.exec() || !q.next()) {
        fail(q, error);
        return std::nullopt;
    }
    return job_from(q);
}

std::optional<QList<Fleet_attempt>> Fleet_store::attempts(qint64 job_id, QString *error)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT id, number, worker, started_ms, ended_ms, step, outcome, "
                             "reason, record FROM fleet_attempts WHERE job_id = ? ORDER BY number"));
    q.addBindValue(job_id);
    if (!q.exec()) {
        fail(q, error);
        return std::nullopt;
    }
    QList<Fleet_attempt> list;
    while (q.next()) {
        Fleet_attempt a;
        a.id = q.value(0).toLongLong();
        a.number = q.value(1).toInt();
        a.worker = q.value(2).toString();
        a.started = time_of(q.value(3).toLongLong());
        a.ended = time_of(q.value(4).toLongLong());
        a.step = q.value(5).toString();
        a.outcome = attempt_outcome_named(q.value(6).toString())
                        .value_or(Fleet_attempt_outcome::abandoned);
        a.reason = q.value(7).toString();
        // The record is empty until finish() writes one, so an attempt still running, or taken
        // over and not reported since, has none.
        if (const QString record = q.value(8).toString(); !record.isEmpty())
            a.record = record_json::from_object(text_object(record));
        list << a;
    }
    return list;
}

std::optional<QHash<qint64, Provision_record>> Fleet_store::latest_records(qint64 campaign_id,
                                                                            QString *error)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT a.job_id, a.record FROM fleet_attempts a JOIN fleet_jobs j "
                             "ON j.id = a.job_id WHERE j.campaign_id = ? AND a.record <> '' "
                             "ORDER BY a.job_id, a.number"));
    q.addBindValue(campaign_id);
    if (!q.exec()) {
        fail(q, error);
        return std::nullopt;
    }
    QHash<qint64, Provision_record> records;
    // Rows come by rising attempt number, and insert() replaces the value of a key it has, so the
    // last record of each job is what stays. Jobs without a record are missing from the result.
    while (q.next())
        records.insert(q.value(0).toLongLong(),
                       record_json::from_object(text_object(q.value(1).toString())));
    return records;
}

std::optional<Fleet_campaign> Fleet_store::definition(qint64 campaign_id, QString *error)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT name, steps, firmware, firmware_sha256, parallel, retries, "
                             "backoff_first_ms, backoff_longest_ms, lease_ms, waves, "
                             "stop_failures, stop_percent, stop_after, source, source_path, "
                             "all_units FROM fleet_campaigns WHERE id = ?"));
    q.addBindValue(campaign_id);
    if (!q.exec() || !q.next()) {
        fail(q, error);
        return std::nullopt;
    }
    const std::optional<Provision_recipe> steps =
        Recipe_steps_json::to_steps(Recipe_steps_json::object(q.value(1).toString()));
    const QByteArray firmware = q.value(2).toByteArray();
    // The hash is taken from the bytes just read and compared with the one stored by add(). A
    // mismatch, or steps that do not parse, yields no campaign at all, so nothing can be run from
    // damaged contents. A campaign without firmware passes, as both sides hash empty bytes.
    const QString sha256 = QString::fromLatin1(
        QCryptographicHash::hash(firmware, QCryptographicHash::Sha256).toHex());
    if (!steps || sha256 != q.value(3).toString()) {
        if (error)
            *error = failure(QStringLiteral("campaign \"%1\" is damaged in the store (its steps "
                                            "or its firmware's SHA-256): it is not run")
                                 .arg(q.value(0).toString()));
        return std::nullopt;
    }
    // Targets and expiry are not filled in: the jobs and the campaign's row hold those.
    Fleet_campaign c;
    c.name = q.value(0).toString();
    c.recipe = *steps;
    // The firmware comes from its own column and is put in after the steps, whose assignment
    // replaces the whole recipe.
    c.recipe.firmware = firmware;
    c.parallel = q.value(4).toInt();
    c.retries = q.value(5).toInt();
    c.backoff_first_s = q.value(6).toDouble() / 1000;
    c.backoff_longest_s = q.value(7).toDouble() / 1000;
    c.lease_s = int(q.value(8).toLongLong() / 1000);
    c.waves = waves_from(q.value(9).toString());
    c.stop.failures = q.value(10).toInt();
    c.stop.percent = q.value(11).toDouble();
    c.stop.after = q.value(12).toInt();
    c.source = q.value(13).toString();
    c.path = q.value(14).toString();
    c.all_units = q.value(15).toInt() != 0;
    c.recipe.parallel = c.parallel;
    c.recipe.retries = c.retries;
    return c;
}

Fleet_store::Control_result Fleet_store::control(const QString &campaign, Control what, QString *why)
{
    if (!begin(why))
        return Control_result::failed;
    const std::optional<qint64> now = now_ms(why);
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT id, state FROM fleet_campaigns WHERE name = ?") + lock_clause());
    q.addBindValue(campaign);
    if (!now || !q.exec()) {
        if (now)
            fail(q, why);
        rollback();
        return Control_result::failed;
    }
    if (!q.next()) {
        rollback();
        if (why)
            *why = QStringLiteral("no campaign named \"%1\" in %2").arg(campaign, name);
        return Control_result::no_such_campaign;
    }
    const qint64 id = q.value(0).toLongLong();
    const Fleet_campaign_state state =
        campaign_state_named(q.value(1).toString()).value_or(Fleet_campaign_state::paused);
    q.finish();
    // A campaign that is finished, expired or cancelled cannot be moved again and answers not_now.
    // A live one already in the state asked for answers unchanged.
    const bool live = state == Fleet_campaign_state::active || state == Fleet_campaign_state::paused;
    const Fleet_campaign_state wanted = what == Control::pause  ? Fleet_campaign_state::paused
                                        : what == Control::resume ? Fleet_campaign_state::active
                                                                  : Fleet_campaign_state::cancelled;
    if (!live || state == wanted) {
        rollback();
        if (why)
            *why = QStringLiteral("campaign \"%1\" is %2").arg(campaign, campaign_state_name(state));
        return live ? Control_result::unchanged : Control_result::not_now;
    }
    QSqlQuery u(database());
    // The CASE moves the start of the stop rule's count on a resume and leaves it on a pause or a
    // cancel. Without that, the failures that paused the campaign would pause it again at once.
    u.prepare(QStringLiteral("UPDATE fleet_campaigns SET state = ?, state_reason = ?, "
                             "counting_since_ms = CASE WHEN ? = 1 THEN ? ELSE counting_since_ms "
                             "END WHERE id = ?"));
    const QString reason = what == Control::pause    ? QStringLiteral("paused by the operator")
                           : what == Control::cancel ? QStringLiteral("cancelled by the operator")
                                                     : QString();
    // A resumed campaign counts its failures for the stop rule afresh.
    bind(u, {campaign_state_name(wanted), reason, what == Control::resume ? 1 : 0, *now, id});
    if (!u.exec()) {
        fail(u, why);
        rollback();
        return Control_result::failed;
    }
    if (what == Control::cancel) {
        QSqlQuery jobs(database());
        // Just the pending jobs end here. A running one belongs to its worker, which can see the
        // cancelled state through renew(), and finish() then sets the job's last state.
        jobs.prepare(QStringLiteral("UPDATE fleet_jobs SET state = 'cancelled', reason = ?, "
                                    "ended_ms = ? WHERE campaign_id = ? AND state = 'pending'"));
        bind(jobs, {QStringLiteral("the campaign was cancelled before the unit was reached"), *now,
                    id});
        if (!jobs.exec()) {
            fail(jobs, why);
            rollback();
            return Control_result::failed;
        }
    }
    if (!commit(why))
        return Control_result::failed;
    // Jobs may have ended during the pause, when advance() does nothing, so the waves are looked
    // at again now. It opens its own transaction and so has to wait for the commit.
    if (what == Control::resume && !advance(id, *now, why))
        return Control_result::failed;
    return Control_result::done;
}

// ---- the worker's side

bool Fleet_store::take_list(const QStringList &unit_ids, QString *error)
{
    if (!begin(error))
        return false;
    QSqlQuery q(database());
    // The new list replaces the old one whole; if a statement fails, the rollback brings the old
    // list back.
    if (!q.exec(QStringLiteral("DELETE FROM fleet_listed"))) {
        fail(q, error);
        rollback();
        return false;
    }
    // Many rows a statement: a relay lists thousands of units, and one round trip each would
    // cost seconds every pass.
    constexpr int rows_per_statement = 500;
    for (int first = 0; first < unit_ids.size(); first += rows_per_statement) {
        const QStringList part = unit_ids.mid(first, rows_per_statement);
        QStringList rows;
        for (int i = 0; i < part.size(); ++i)
            rows << QStringLiteral("(?)");
        q.prepare(QStringLiteral("INSERT INTO fleet_listed (unit_id) VALUES %1 "
                                 "ON CONFLICT (unit_id) DO NOTHING")
                      .arg(rows.join(QLatin1Char(','))));
        bind(q, QVariantList(part.cbegin(), part.cend()));
        if (!q.exec()) {
            fail(q, error);
            rollback();
            return false;
        }
    }
    // Targets named by an id the relay lists, or by the IMEI of a unit read before.
    const QStringList mapping = {
        QStringLiteral("UPDATE fleet_jobs SET unit_id = target WHERE unit_id IS NULL AND "
                       "state = 'pending' AND target IN (SELECT unit_id FROM fleet_listed)"),
        QStringLiteral("UPDATE fleet_jobs SET unit_id = (SELECT MIN(u.unit_id) FROM fleet_units "
                       "u WHERE u.imei = fleet_jobs.target) WHERE unit_id IS NULL AND state = "
                       "'pending' AND target IN (SELECT imei FROM fleet_units)"),
    };
    // The order matters for a target of fifteen digits: a unit listed under that id wins, and the
    // IMEI is tried for jobs still without a unit. MIN picks one unit when several are stored with
    // the same IMEI.
    for (const QString &statement : mapping)
        if (!q.exec(statement)) {
            fail(q, error);
            rollback();
            return false;
        }
    // Paused campaigns are included, so units that appear during a pause have their jobs ready
    // when it is resumed.
    QList<qint64> all_campaigns;
    if (!q.exec(QStringLiteral("SELECT id FROM fleet_campaigns WHERE all_units = 1 AND state IN "
                               "('active', 'paused') ORDER BY id"))) {
        fail(q, error);
        rollback();
        return false;
    }
    while (q.next())
        all_campaigns << q.value(0).toLongLong();
    q.finish();
    // The ids were collected first since each campaign below gets a transaction of its own, which
    // cannot start inside this one.
    if (!commit(error))
        return false;
    for (const qint64 id : all_campaigns)
        if (!make_listed_jobs(id, error))
            return false;
    return true;
}

// A campaign for every unit takes each unit the relay lists, once, in the order first seen.
bool Fleet_store::make_listed_jobs(qint64 campaign_id, QString *error)
{
    if (!begin(error))
        return false;
    // Locking the campaign keeps two workers from numbering new jobs from the same count.
    const std::optional<Campaign_row> c = campaign_row(campaign_id, true, error);
    QSqlQuery q(database());
    // ROW_NUMBER() starts at 1, so with 10 jobs present and two new units the new seqs are 10 and
    // 11. NOT EXISTS leaves out units that have a job already, whatever became of it, so a unit
    // gets one job per campaign.
    q.prepare(QStringLiteral(
        "INSERT INTO fleet_jobs (campaign_id, seq, target, unit_id, imei, state, attempts, "
        "failures, next_start_ms, worker, lease_token, lease_until_ms, step, reason, started_ms, "
        "ended_ms) SELECT ?, ? + ROW_NUMBER() OVER (ORDER BY l.unit_id) - 1, l.unit_id, "
        "l.unit_id, '', 'pending', 0, 0, 0, '', '', 0, '', '', 0, 0 FROM fleet_listed l WHERE "
        "NOT EXISTS (SELECT 1 FROM fleet_jobs j WHERE j.campaign_id = ? AND j.target = "
        "l.unit_id)"));
    if (c)
        bind(q, {campaign_id, c->jobs, campaign_id});
    if (!c || !q.exec()) {
        if (c)
            fail(q, error);
        rollback();
        return false;
    }
    if (q.numRowsAffected() > 0) {
        QSqlQuery u(database());
        u.prepare(QStringLiteral("UPDATE fleet_campaigns SET jobs = ? WHERE id = ?"));
        // `jobs` stays equal to the next free seq. It is also the total for the wave ends: a first
        // wave of 5% covers 1 job of 10 but 5 of 100, so growth can bring later jobs into an open
        // wave.
        bind(u, {c->jobs + q.numRowsAffected(), campaign_id});
        if (!u.exec()) {
            fail(u, error);
            rollback();
            return false;
        }
    }
    return commit(error);
}

std::optional<bool> Fleet_store::has_work(QString *error)
{
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("SELECT 1 FROM fleet_jobs j JOIN fleet_campaigns c ON c.id = "
                               "j.campaign_id WHERE c.state = 'active' AND j.state IN "
                               "('pending', 'running') LIMIT 1"))) {
        fail(q, error);
        return std::nullopt;
    }
    // A job running at another worker counts as work too, since it can be taken over if that
    // worker's lease runs out. false means nothing is left; no value means the query failed.
    return q.next();
}

std::optional<QStringList> Fleet_store::units_to_identify(QString *error)
{
    // A target given by IMEI could be any listed unit not read before, so all of those are
    // returned while at least one pending job of an active campaign has no unit. Once there is no
    // such job the list is empty.
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral(
            "SELECT l.unit_id FROM fleet_listed l WHERE NOT EXISTS (SELECT 1 FROM fleet_units u "
            "WHERE u.unit_id = l.unit_id) AND EXISTS (SELECT 1 FROM fleet_jobs j JOIN "
            "fleet_campaigns c ON c.id = j.campaign_id WHERE j.unit_id IS NULL AND j.state = "
            "'pending' AND c.state = 'active') ORDER BY l.unit_id"))) {
        fail(q, error);
        return std::nullopt;
    }
    QStringList ids;
    while (q.next())
        ids << q.value(0).toString();
    return ids;
}

bool Fleet_store::learn_unit(const QString &unit_id, const QString &imei, int unit_type,
                             QString *error)
{
    const std::optional<qint64> now = now_ms(error);
    if (!now)
        return false;
    QSqlQuery q(database());
    // A unit read again replaces what was stored for its id. take_list() uses these rows at its
    // next call to tie IMEI targets to units.
    q.prepare(QStringLiteral("INSERT INTO fleet_units (unit_id, imei, unit_type, seen_ms) VALUES "
                             "(?, ?, ?, ?) ON CONFLICT (unit_id) DO UPDATE SET imei = "
                             "excluded.imei, unit_type = excluded.unit_type, seen_ms = "
                             "excluded.seen_ms"));
    bind(q, {unit_id, imei, unit_type, *now});
    return q.exec() || fail(q, error);
}

bool Fleet_store::expire(qint64 now, QString *error)
{
    if (!begin(error))
        return false;
    QSqlQuery q(database());
    // The jobs go first: their update looks for campaigns still active or paused, and would find
    // none once the second statement had marked them expired. Running jobs are left to finish(),
    // which applies the expiry to those that would wait again.
    q.prepare(QStringLiteral(
        "UPDATE fleet_jobs SET state = 'expired', reason = ?, ended_ms = ? WHERE state = "
        "'pending' AND campaign_id IN (SELECT id FROM fleet_campaigns WHERE expires_ms > 0 AND "
        "expires_ms <= ? AND state IN ('active', 'paused'))"));
    bind(q, {QStringLiteral("not reached before the campaign expired"), now, now});
    QSqlQuery c(database());
    c.prepare(QStringLiteral("UPDATE fleet_campaigns SET state = 'expired', state_reason = ? "
                             "WHERE expires_ms > 0 AND expires_ms <= ? AND state IN ('active', "
                             "'paused')"));
    bind(c, {QStringLiteral("expired"), now});
    if (!q.exec() || !c.exec()) {
        fail(q.lastError().isValid() ? q : c, error);
        rollback();
        return false;
    }
    return commit(error);
}

bool Fleet_store::sweep(QString *error)
{
    const std::optional<qint64> now = now_ms(error);
    // Expiry goes first, so that a campaign whose time is up is not advanced into another wave.
    if (!now || !expire(*now, error))
        return false;
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("SELECT id FROM fleet_campaigns WHERE state = 'active' ORDER BY id")))
        return fail(q, error);
    QList<qint64> active;
    while (q.next())
        active << q.value(0).toLongLong();
    for (const qint64 id : active)
        if (!advance(id, *now, error))
            return false;
    return true;
}

// The campaign's rules after a job ended: its stop rule, its next wave once the open ones have
// no job pending or running, and its end once every job has ended.
bool Fleet_store::advance(qint64 campaign_id, qint64 now, QString *error)
{
    if (!begin(error))
        return false;
    // The lock makes decisions one at a time: two workers ending the last jobs of a wave together
    // cannot both open the next one from the same old row.
    std::optional<Campaign_row> c = campaign_row(campaign_id, true, error);
    if (!c) {
        rollback();
        return false;
    }
    if (c->state != Fleet_campaign_state::active) {
        rollback();
        return true;
    }
    // Jobs of the open waves (seq below `end`) that meet `condition`.
    const auto count = [&](const QString &condition, int end, const QVariantList &more, int &n) {
        // `condition` is joined into the SQL text, so it has to be a literal from this method; the
        // values go in `more`, in the order of its question marks.
        QSqlQuery q(database());
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM fleet_jobs WHERE campaign_id = ? AND "
                                 "seq < ? AND ") +
                  condition);
        bind(q, QVariantList{campaign_id, end} + more);
        if (!q.exec() || !q.next())
            return fail(q, error);
        n = q.value(0).toInt();
        return true;
    };
    QString reason;
    Fleet_campaign_state state = c->state;
    // `ended` counts done, failed and skipped jobs; expired and cancelled ones stay out.
    int failed = 0, ended = 0;
    // The stop rule counts what ended since the open wave opened, or the campaign resumed.
    if (c->stop.given() &&
        (!count(QStringLiteral("state = 'failed' AND ended_ms >= ?"), c->open_end(),
                {c->counting_since}, failed) ||
         !count(QStringLiteral("state IN ('done', 'failed', 'skipped') AND ended_ms >= ?"),
                c->open_end(), {c->counting_since}, ended))) {
        rollback();
        return false;
    }
    // A number of failures takes precedence over a share. For 20% after 10, nothing happens at 9
    // ended; at 10 ended with 2 failed, 2 * 100 >= 20 * 10 holds and the campaign pauses.
    // Multiplying avoids a division by `ended`.
    const bool stop = c->stop.failures > 0
                          ? failed >= c->stop.failures
                          : c->stop.percent > 0 && ended >= c->stop.after &&
                                failed * 100.0 >= c->stop.percent * ended;
    if (stop) {
        state = Fleet_campaign_state::paused;
        reason = QStringLiteral("the stop rule (%1) paused it: %2 failed of %3 ended in wave %4")
                     .arg(c->stop.text())
                     .arg(failed)
                     .arg(ended)
                     .arg(c->open_wave + 1);
    }
    // Waves open one after another while the ones open have nothing left to run.
    int open_wave = c->open_wave;
    qint64 counting_since = c->counting_since;
    // One call can pass several waves, as a wave whose jobs are all over, or that holds none, must
    // not hold up the next. A campaign just stopped does not enter the loop.
    while (state == Fleet_campaign_state::active) {
        int left = 0;
        // The end is cumulative, so a job waiting for a retry in an earlier wave holds back the
        // next wave as well.
        if (!count(QStringLiteral("state IN ('pending', 'running')"),
                   Fleet_campaign::wave_end(c->waves, open_wave, c->jobs), {}, left)) {
            rollback();
            return false;
        }
        if (left > 0)
            break;
        if (open_wave >= c->last_wave()) {
            if (!c->all_units) // a campaign for every unit ends by its expiry or a cancel
                state = Fleet_campaign_state::finished;
            break;
        }
        ++open_wave;
        // Failures of the earlier waves no longer count against the new one.
        counting_since = now;
    }
    // Nothing to write; the rollback just gives the lock back.
    if (state == c->state && open_wave == c->open_wave) {
        rollback();
        return true;
    }
    QSqlQuery u(database());
    u.prepare(QStringLiteral("UPDATE fleet_campaigns SET state = ?, state_reason = ?, open_wave = "
                             "?, counting_since_ms = ? WHERE id = ?"));
    bind(u, {campaign_state_name(state),
             state == Fleet_campaign_state::finished ? QStringLiteral("every job ended") : reason,
             open_wave, counting_since, campaign_id});
    if (!u.exec()) {
        fail(u, error);
        rollback();
        return false;
    }
    return commit(error);
}

// Whether the campaign's rules may have something to do after a job of it ended: a failure for
// the stop rule, or no job left to run in its open waves. Asked without a lock, so that the
// ends of many workers do not queue on the campaign's row while its waves still have work.
bool Fleet_store::needs_advance(const Campaign_row &c, Fleet_job_state ended)
{
    if (c.state != Fleet_campaign_state::active)
        return false;
    // A failure can meet the stop rule while the waves still have work, so it does not wait for
    // the look below. What is passed over here is caught by sweep(), which runs advance() on each
    // active campaign.
    if (ended == Fleet_job_state::failed && c.stop.given())
        return true;
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT 1 FROM fleet_jobs WHERE campaign_id = ? AND seq < ? AND "
                             "state IN ('pending', 'running') LIMIT 1"));
    bind(q, {c.id, c.open_end()});
    return !q.exec() || !q.next(); // a failed look leaves it to the locked one
}

std::optional<Fleet_job> Fleet_store::take_job(const QString &worker, const QSet<qint64> &full,
                                               QString *error)
{
    // An empty result means either no job or a failure. The caller tells them apart by whether
    // `error` was filled, so it is cleared first.
    if (error)
        error->clear();
    if (!begin(error))
        return std::nullopt;
    const std::optional<qint64> now = now_ms(error);
    QSqlQuery campaigns(database());
    if (!now || !campaigns.exec(QStringLiteral("SELECT id, jobs, waves, open_wave, lease_ms FROM "
                                               "fleet_campaigns WHERE state = 'active' ORDER BY id"))) {
        if (now)
            fail(campaigns, error);
        rollback();
        return std::nullopt;
    }
    qint64 taken = 0, lease = 0;
    // The lowest job waiting in an open wave, its backoff passed, else one whose worker let its
    // lease run out; on a listed unit that no other job runs on. Two queries, each one index
    // range, rather than one that reads every job past those done.
    const QString clause = postgresql() ? QStringLiteral(" FOR UPDATE OF j SKIP LOCKED") : QString();
    // The unit is checked over all campaigns, so two of them do not work on one unit at once. A
    // job whose unit is NULL matches no listed unit and waits. Another job's lease that has run
    // out does not block the unit.
    const QString on_a_free_listed_unit = QStringLiteral(
        "AND EXISTS (SELECT 1 FROM fleet_listed l WHERE l.unit_id = j.unit_id) AND NOT EXISTS "
        "(SELECT 1 FROM fleet_jobs o WHERE o.unit_id = j.unit_id AND o.id <> j.id AND "
        "o.state = 'running' AND o.lease_until_ms >= ?) ORDER BY j.seq LIMIT 1");
    QSqlQuery pending(database()), expired(database());
    // On PostgreSQL, SKIP LOCKED makes a worker pass over a row that another is just taking
    // instead of waiting for it.
    pending.prepare(QStringLiteral("SELECT j.id FROM fleet_jobs j WHERE j.campaign_id = ? AND "
                                   "j.state = 'pending' AND j.seq < ? AND j.next_start_ms <= ? ") +
                    on_a_free_listed_unit + clause);
    expired.prepare(QStringLiteral("SELECT j.id FROM fleet_jobs j WHERE j.campaign_id = ? AND "
                                   "j.state = 'running' AND j.seq < ? AND j.lease_until_ms < ? ") +
                    on_a_free_listed_unit + clause);
    while (!taken && campaigns.next()) {
        const qint64 id = campaigns.value(0).toLongLong();
        // Campaigns come by rising id, so an older one is served first; `full` names those to pass
        // over.
        if (full.contains(id))
            continue;
        const int open_end = Fleet_campaign::wave_end(waves_from(campaigns.value(2).toString()),
                                                      campaigns.value(3).toInt(),
                                                      campaigns.value(1).toInt());
        // Fresh jobs and retries go first; a lapsed lease is taken up when no pending job of the
        // campaign fits.
        for (QSqlQuery *pick : {&pending, &expired}) {
            // Both queries take the same four values in the same order: campaign, end of the open
            // waves, and the time twice, once for the job's own start or lease and once for the
            // leases of other jobs.
            bind(*pick, {id, open_end, *now, *now});
            if (!pick->exec()) {
                fail(*pick, error);
                rollback();
                return std::nullopt;
            }
            if (pick->next()) {
                taken = pick->value(0).toLongLong();
                lease = campaigns.value(4).toLongLong();
                break;
            }
        }
    }
    campaigns.finish();
    pending.finish();
    expired.finish();
    if (!taken) {
        rollback();
        return std::nullopt;
    }
    // Each attempt gets a new token. A worker that lost the job still has the old one, so its
    // renew() and finish() no longer match the job.
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString connect_step = step_name(Provision_step::connect);
    QSqlQuery u(database());
    // A job taken over: the attempt whose worker stopped renewing ends as abandoned.
    u.prepare(QStringLiteral("UPDATE fleet_attempts SET outcome = 'abandoned', ended_ms = ?, "
                             "reason = ? WHERE job_id = ? AND outcome = 'running'"));
    bind(u, {*now, QStringLiteral("its worker stopped renewing the lease; taken over"), taken});
    QSqlQuery j(database());
    j.prepare(QStringLiteral("UPDATE fleet_jobs SET state = 'running', worker = ?, lease_token = "
                             "?, lease_until_ms = ?, attempts = attempts + 1, step = ?, "
                             "started_ms = CASE WHEN started_ms = 0 THEN ? ELSE started_ms END "
                             "WHERE id = ?"));
    bind(j, {worker, token, *now + lease, connect_step, *now, taken});
    QSqlQuery a(database());
    a.prepare(QStringLiteral("INSERT INTO fleet_attempts (job_id, number, worker, token, "
                             "started_ms, ended_ms, step, outcome, reason, wrote, record) SELECT "
                             "id, attempts, ?, ?, ?, 0, ?, 'running', '', 0, '' FROM fleet_jobs "
                             "WHERE id = ?"));
    bind(a, {worker, token, *now, connect_step, taken});
    // The order counts. Open attempts are closed before the new one is inserted, or it would be
    // marked abandoned with them, and the job's `attempts` is raised before the insert copies it
    // as the attempt's number.
    for (QSqlQuery *q : {&u, &j, &a})
        if (!q->exec()) {
            fail(*q, error);
            rollback();
            return std::nullopt;
        }
    // Read back inside the transaction, so that the job returned carries the new token, lease and
    // attempt count.
    std::optional<Fleet_job> job = job_by_id(taken, error);
    if (!job || !commit(error))
        return std::nullopt;
    return job;
}

std::optional<Fleet_store::Renewal> Fleet_store::renew(const QString &token, const QString &step,
                                                        QString *error)
{
    const std::optional<qint64> now = now_ms(error);
    if (!now)
        return std::nullopt;
    QSqlQuery q(database());
    // The lease is counted from now, not added to what was left. Just the token and the running
    // state are tested, so a lease that has run out can still be renewed as long as nobody has
    // taken the job.
    q.prepare(QStringLiteral("UPDATE fleet_jobs SET lease_until_ms = ? + (SELECT lease_ms FROM "
                             "fleet_campaigns c WHERE c.id = fleet_jobs.campaign_id), step = ? "
                             "WHERE lease_token = ? AND state = 'running'"));
    bind(q, {*now, step, token});
    QSqlQuery a(database());
    a.prepare(QStringLiteral("UPDATE fleet_attempts SET step = ? WHERE token = ? AND outcome = "
                             "'running'"));
    bind(a, {step, token});
    QSqlQuery c(database());
    c.prepare(QStringLiteral("SELECT c.state FROM fleet_campaigns c JOIN fleet_jobs j ON "
                             "j.campaign_id = c.id WHERE j.lease_token = ?"));
    c.addBindValue(token);
    if (!q.exec()) {
        fail(q, error);
        return std::nullopt;
    }
    Renewal renewal;
    // No row means that the job was taken over or has ended, both of which remove the token from
    // it.
    renewal.ours = q.numRowsAffected() > 0;
    if (!a.exec() || !c.exec()) {
        fail(a.lastError().isValid() ? a : c, error);
        return std::nullopt;
    }
    // Tells the worker whether its campaign was paused or cancelled meanwhile. If the token is
    // gone there is no row and the field keeps its default.
    if (c.next())
        renewal.campaign = campaign_state_named(c.value(0).toString())
                               .value_or(Fleet_campaign_state::paused);
    return renewal;
}

std::optional<Fleet_store::Finished> Fleet_store::finish(const QString &token,
                                                          const Provision_record &record,
                                                          Ending how, QString *error)
{
    if (!begin(error))
        return std::nullopt;
    const std::optional<qint64> now = now_ms(error);
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT id, campaign_id, failures, target, unit_id FROM fleet_jobs "
                             "WHERE lease_token = ? AND state = 'running'") +
              lock_clause());
    q.addBindValue(token);
    if (!now || !q.exec()) {
        if (now)
            fail(q, error);
        rollback();
        return std::nullopt;
    }
    Finished finished;
    // False when the token no longer holds a running job. The job is then left alone, but the
    // attempt below still gets its record.
    finished.ours = q.next();
    const qint64 job_id = finished.ours ? q.value(0).toLongLong() : 0;
    // Read without a lock, so that workers ending jobs at the same time do not wait for one
    // another on the campaign's row.
    const std::optional<Campaign_row> c =
        finished.ours ? campaign_row(q.value(1).toLongLong(), false, error) : std::nullopt;
    if (finished.ours && !c) {
        rollback();
        return std::nullopt;
    }
    int failures = finished.ours ? q.value(2).toInt() : 0;
    const QString target = finished.ours ? q.value(3).toString() : QString();
    q.finish();
    const bool wrote = wrote_to_unit(record);

    // The new state, and why the job is not done.
    Fleet_job_state state = Fleet_job_state::pending;
    QString reason = record.reason;
    // Now by default: a job put back because the worker stopped or met the wrong unit returns to
    // the queue without a wait.
    qint64 next_start = *now;
    bool forget_unit = false;
    if (finished.ours) {
        QSqlQuery earlier(database());
        // Looks whether an earlier attempt changed the unit. An abandoned one may have left no
        // record, so one that was in a writing step counts as having written.
        earlier.prepare(QStringLiteral("SELECT COUNT(*) FROM fleet_attempts WHERE job_id = ? AND "
                                       "token <> ? AND (wrote = 1 OR (outcome = 'abandoned' AND "
                                       "step IN ('firmware', 'settings', 'can')))"));
        bind(earlier, {job_id, token});
        if (!earlier.exec() || !earlier.next()) {
            fail(earlier, error);
            rollback();
            return std::nullopt;
        }
        const bool wrote_before = earlier.value(0).toInt() > 0;
        earlier.finish();
        // 0 means that the type was not read, and that is not a mismatch.
        const bool other_type = record.unit_type != 0 && record.unit_type != c->unit_type;
        if (record.ok) {
            // An attempt that finds everything in place is done, not skipped, when an earlier one
            // did the writing: say the firmware went up, a check failed, and the retry had nothing
            // left to write.
            state = wrote || wrote_before ? Fleet_job_state::done : Fleet_job_state::skipped;
            reason = state == Fleet_job_state::skipped
                         ? QStringLiteral("the unit was already as the campaign wants")
                         : QString();
        } else if (other_type) {
            // Skipped rather than failed: a retry cannot change the type, and the failures counted
            // by the stop rule are not raised.
            state = Fleet_job_state::skipped;
            reason = QStringLiteral("unit type %1, the campaign is for type %2; nothing was "
                                    "written")
                         .arg(record.unit_type)
                         .arg(c->unit_type);
        } else if (how == Ending::wrong_unit) {
            // For a target of fifteen digits the unit is cleared, so that take_list() can look for
            // it again; a plain id keeps its unit.
            forget_unit = Fleet_campaign::may_be_imei(target);
        } else if (how == Ending::stopped) {
            // A stopped attempt leaves `failures` alone, so it uses up no retry.
            state = c->state == Fleet_campaign_state::cancelled ? Fleet_job_state::cancelled
                                                                : Fleet_job_state::pending;
        } else if (c->state == Fleet_campaign_state::cancelled) {
            state = Fleet_job_state::cancelled;
        } else if (record.unit_lost) {
            // `failures` is not raised here either, so a unit that keeps going away does not run
            // out of retries; the wait is the first one each time.
            next_start = *now + c->backoff(1); // the unit went away: again when it is back
        } else {
            ++failures;
            // With retries 1 the first failure gives 1 > 1, false, and the job waits again; the
            // second gives 2 > 1 and it has failed. That makes retries + 1 counted attempts.
            state = failures > c->retries ? Fleet_job_state::failed : Fleet_job_state::pending;
            next_start = *now + c->backoff(failures);
        }
        // What the campaign's expiry left unreached ends here rather than waiting again.
        if (state == Fleet_job_state::pending && c->expires > 0 && *now >= c->expires)
            state = Fleet_job_state::expired;
        // Clearing the token ends the lease, so a late renew() finds nothing. The IMEI is
        // overwritten just when this attempt read one, and a job that goes on waiting keeps
        // ended_ms 0.
        QSqlQuery u(database());
        u.prepare(QStringLiteral("UPDATE fleet_jobs SET state = ?, failures = ?, next_start_ms = "
                                 "?, reason = ?, step = ?, lease_token = '', lease_until_ms = 0, "
                                 "imei = CASE WHEN ? = '' THEN imei ELSE ? END, ended_ms = ?, "
                                 "unit_id = CASE WHEN ? = 1 THEN NULL ELSE unit_id END WHERE "
                                 "id = ?"));
        bind(u, {job_state_name(state), failures, next_start, reason,
                 record.failed_step.isEmpty() ? step_name(Provision_step::record) : record.failed_step,
                 record.imei, record.imei, job_state_is_final(state) ? *now : qint64(0),
                 forget_unit ? 1 : 0, job_id});
        if (!u.exec()) {
            fail(u, error);
            rollback();
            return std::nullopt;
        }
    }
    // When the job was not ours, these are the starting values and say nothing about the job
    // itself.
    finished.state = state;
    finished.reason = reason;
    finished.next_start = state == Fleet_job_state::pending ? time_of(next_start) : QDateTime();
    const Fleet_attempt_outcome outcome = record.ok                 ? Fleet_attempt_outcome::ok
                                          : how == Ending::stopped ? Fleet_attempt_outcome::stopped
                                                                   : Fleet_attempt_outcome::failed;
    QSqlQuery a(database());
    // Found by token alone, whatever the outcome so far: a worker that lost its lease and reports
    // late replaces `abandoned` with how its attempt ended, and its `wrote` then counts for later
    // attempts.
    a.prepare(QStringLiteral("UPDATE fleet_attempts SET outcome = ?, ended_ms = ?, step = ?, "
                             "reason = ?, wrote = ?, record = ? WHERE token = ?"));
    bind(a, {attempt_outcome_name(outcome), *now,
             record.failed_step.isEmpty() ? step_name(Provision_step::record) : record.failed_step,
             record.reason, wrote ? 1 : 0,
             object_text(record_json::to_object(record)), token});
    if (!a.exec()) {
        fail(a, error);
        rollback();
        return std::nullopt;
    }
    if (!commit(error))
        return std::nullopt;
    // The job's end is committed by now and stays even if advance() fails and the result is empty.
    // advance() needs that commit: it begins a transaction of its own and counts this job in its
    // new state.
    if (finished.ours && needs_advance(*c, state) && !advance(c->id, *now, error))
        return std::nullopt;
    return finished;
}
