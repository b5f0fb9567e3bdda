#pragma once

#include "fleet_campaign.h"
#include "fleet_job.h"
#include "fleet_summary.h"
#include "provision_record.h"
#include "store_location.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSqlQuery;

// Fleet campaigns and their jobs, one a target unit, in a SQLite file (one worker) or a
// PostgreSQL database that several workers share. A worker takes a job with a lease in one
// transaction (on PostgreSQL `SELECT ... FOR UPDATE SKIP LOCKED`, so that two workers never
// take the same job and none waits for another), renews it while the job runs, and ends it
// with the attempt's record; a job whose lease ran out is taken over from its first step.
// Times are the store's own clock (milliseconds since the epoch): workers on machines whose
// clocks disagree still agree on leases. Every value is bound as a parameter. Not thread-safe:
// one store per thread.
class Fleet_store
{
public:
    // `location` as for the record store: a SQLite file path (created with its tables when
    // new), or a postgresql:// address; empty: the default file.
    static std::unique_ptr<Fleet_store> open(const QString &location, QString *error);
    ~Fleet_store();
    Fleet_store(const Fleet_store &) = delete;
    Fleet_store &operator=(const Fleet_store &) = delete;

    // "SQLite /path/fleet.sqlite", "PostgreSQL user@host:port/database": never the password.
    QString description() const;
    // Connects again, after the server went away or restarted.
    bool reconnect(QString *error);
    // The store's clock.
    std::optional<qint64> now_ms(QString *error);

    // ---- campaigns

    enum class Add_result : uint8_t { added, name_taken, failed };
    // The campaign and one job per target, in one transaction: all or nothing.
    Add_result add(const Fleet_campaign &campaign, QString *error);
    // Every campaign, oldest first, or the one named; nothing when the store failed.
    std::optional<QList<Fleet_summary>> summaries(const QString &name, QString *error);
    std::optional<QList<Fleet_job>> jobs(qint64 campaign_id, QString *error);
    std::optional<QList<Fleet_attempt>> attempts(qint64 job_id, QString *error);
    // The record of each job's latest attempt that has one, by job id.
    std::optional<QHash<qint64, Provision_record>> latest_records(qint64 campaign_id,
                                                                   QString *error);
    // The campaign as its workers run it: its steps (with the firmware's bytes, checked against
    // the SHA-256 taken when it was added) and its [run] and [stop] values.
    std::optional<Fleet_campaign> definition(qint64 campaign_id, QString *error);

    enum class Control : uint8_t { pause, resume, cancel };
    enum class Control_result : uint8_t {
        done,
        unchanged,        // it was so already
        no_such_campaign,
        not_now,          // cancelled, expired or finished: nothing to pause or resume
        failed,
    };
    // `why` says what the store answered, or why it cannot be done.
    Control_result control(const QString &name, Control what, QString *why);

    // ---- a worker's side

    // The units the relay lists now: jobs of campaigns for `all` units are made for new ones,
    // and targets given by IMEI are matched to units whose IMEI is known.
    bool take_list(const QStringList &unit_ids, QString *error);
    // Whether a job of an active campaign is pending or running.
    std::optional<bool> has_work(QString *error);
    // Listed units whose IMEI must be read before a target given by IMEI can be found.
    std::optional<QStringList> units_to_identify(QString *error);
    bool learn_unit(const QString &unit_id, const QString &imei, int unit_type, QString *error);
    // Expires what its campaign's expiry left unreached, opens waves, pauses campaigns whose
    // stop rule holds, and finishes campaigns whose every job ended.
    bool sweep(QString *error);

    // The next job this worker may start on a listed unit: of an active campaign, in an open
    // wave, its backoff passed, no other job running on its unit; the lowest first. `full`:
    // campaigns where the worker runs its `parallel` already. Nothing, with `error` empty,
    // when there is none.
    std::optional<Fleet_job> take_job(const QString &worker, const QSet<qint64> &full,
                                      QString *error);

    struct Renewal {
        bool ours = false; // false: another worker took the job over; stop it
        Fleet_campaign_state campaign = Fleet_campaign_state::active;
    };
    // Renews the running attempt's lease (of its campaign's length) and notes its step.
    std::optional<Renewal> renew(const QString &token, const QString &step, QString *error);

    enum class Ending : uint8_t {
        finished,   // the steps ran to their end, passed or failed
        stopped,    // the worker stopped it (Ctrl-C, SIGTERM, a cancelled campaign)
        wrong_unit, // the unit reported another IMEI than the target's
    };
    struct Finished {
        bool ours = false; // false: the lease had gone to another worker; the job is theirs
        Fleet_job_state state = Fleet_job_state::pending;
        QString reason; // why the job is not done, as the store keeps it
        QDateTime next_start; // pending again: not before this (the store's clock)
    };
    // Ends the attempt with its record; the job's new state follows from the record and its
    // campaign's rules (retries, backoff, expiry), and the campaign's waves and stop rule are
    // looked at again.
    std::optional<Finished> finish(const QString &token, const Provision_record &record,
                                   Ending how, QString *error);

private:
    struct Campaign_row;

    Fleet_store(const Store_location &location);
    bool connect(QString *error);
    bool create_tables(QString *error);
    QSqlDatabase database() const;
    QString failure(const QString &reason) const;
    bool fail(const QSqlQuery &query, QString *error) const;
    bool begin(QString *error);
    bool commit(QString *error);
    void rollback();
    bool postgresql() const { return location.kind == Store_location::Kind::postgresql; }
    QString lock_clause() const; // " FOR UPDATE" on PostgreSQL

    std::optional<Campaign_row> campaign_row(qint64 id, bool lock, QString *error);
    bool advance(qint64 campaign_id, qint64 now, QString *error);
    bool needs_advance(const Campaign_row &campaign, Fleet_job_state ended);
    bool make_listed_jobs(qint64 campaign_id, QString *error);
    bool expire(qint64 now, QString *error);
    std::optional<Fleet_job> job_by_id(qint64 id, QString *error);

    Store_location location;
    QString name;
    QString connection;
};
