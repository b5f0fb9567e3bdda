#pragma once

#include "provision_record.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// Where a campaign's job for one unit stands. The names are what the store, the command line
// and its JSON carry.
enum class Fleet_job_state : uint8_t {
    pending,   // waits for its unit (and its wave, and its backoff)
    running,   // a worker holds its lease
    done,      // the unit has the change, verified
    failed,    // out of retries
    expired,   // the unit was not reached before the campaign expired
    cancelled, // the campaign was cancelled before the job ended
    skipped,   // another unit type, or the unit was already as the campaign wants
    count
};

// How a job's attempt ended, as its history shows it.
enum class Fleet_attempt_outcome : uint8_t {
    running,
    ok,        // the steps all passed
    failed,    // a step failed; the record says which and why
    stopped,   // the worker stopped (Ctrl-C, SIGTERM, a cancelled campaign) before the end
    abandoned, // the worker stopped renewing its lease; another took the job over
    count
};

QString job_state_name(Fleet_job_state state);
std::optional<Fleet_job_state> job_state_named(const QString &name);
bool job_state_is_final(Fleet_job_state state);
QString attempt_outcome_name(Fleet_attempt_outcome outcome);
std::optional<Fleet_attempt_outcome> attempt_outcome_named(const QString &name);

// One unit of one campaign.
struct Fleet_job {
    qint64 id = 0;
    qint64 campaign_id = 0;
    QString campaign;
    int seq = 0;  // its place in the campaign: which wave it belongs to follows from it
    int wave = 0; // 0-based, for the campaign's targets now
    QString target;  // the relay unit id or IMEI the campaign named
    QString unit_id; // the relay unit id; empty while an IMEI target's unit is not known
    QString imei;    // once read
    Fleet_job_state state = Fleet_job_state::pending;
    int attempts = 0;
    int failures = 0; // attempts that failed by the unit's doing (retries count these)
    QDateTime next_start; // invalid: now
    QString worker;       // the worker holding it, or that held it last
    QString token;        // the lease of the running attempt
    QDateTime lease_until; // on the store's clock
    int lease_ms = 0;      // its campaign's lease: how long one lasts from a renewal
    QString step;   // the running attempt's step, or the one the last attempt ended at
    QString reason; // why it is not done (the last failure, the skip), or empty
    QDateTime started;
    QDateTime ended;
};

// One attempt at a job.
struct Fleet_attempt {
    qint64 id = 0;
    int number = 0; // from 1
    QString worker;
    QDateTime started;
    QDateTime ended;
    QString step;
    Fleet_attempt_outcome outcome = Fleet_attempt_outcome::running;
    QString reason;
    std::optional<Provision_record> record; // none while running, or when abandoned
};
