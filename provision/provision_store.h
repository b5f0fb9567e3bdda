#pragma once

#include "lease.h"
#include "provision_record.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

// Where the records go: a SQLite file (one station) or a PostgreSQL database that several
// stations share. Claims make sure that two stations never provision the same unit at once: a
// unit (by its key: the relay unit's id, then its IMEI) is claimed by one station at a time,
// as a lease that station renews while it works; a lease left unrenewed past its term is taken
// over. Not thread-safe: one store per thread.
class Provision_store
{
public:
    // What a claim found.
    struct Claim {
        enum class Result : uint8_t {
            ours,  // this station holds the unit now (new, its own, or taken over)
            held,  // another station's live lease holds it
            failed // the store did not answer: nothing is known
        };
        Result result = Result::failed;
        Lease lease;        // the holder's lease (ours or the other station's)
        QString taken_from; // ours: the station whose lapsed lease was taken over
        QString error;      // failed: why
        bool ok() const { return result == Result::ours; }
    };

    virtual ~Provision_store() = default;

    // `location`: "postgresql://user:password@host:port/database" (Qt's PostgreSQL driver) or a
    // SQLite file path (created with its tables when new; a device node, FIFO or directory is
    // refused); empty: the default file in the user's data folder. The store is checked before
    // it is handed out (SQLite: the file's integrity; both: the tables' columns). nullptr with
    // `error` set when the store cannot be opened or is refused.
    static std::unique_ptr<Provision_store> open(const QString &location, QString *error);
    static QString default_location();
    // The user's data folder of the program ("~/.local/share/configurator"), the same for the
    // window and the command line: the default store, the local journal, the station's name.
    static QString data_folder();
    // How long a SQLite write waits for another program's lock on the file (10 s; tests of a
    // store that is lost for a while shorten it).
    static void set_sqlite_busy_timeout_ms(int ms);
    static int sqlite_busy_timeout_ms();

    // How the store is named to a user ("SQLite /path/provision.sqlite", "PostgreSQL
    // host:port/database"); never the password.
    virtual QString description() const = 0;

    // Claims `unit_key` for `station` at `now` for `term_s` seconds: a new claim, a renewal of
    // the station's own, or a take-over of a lease that ran out.
    virtual Claim take_claim(const QString &unit_key, const QString &station, const QDateTime &now,
                             int term_s) = 0;
    // Renews every lease `station` holds, to `now` plus `term_s`.
    virtual bool renew(const QString &station, const QDateTime &now, int term_s,
                       QString *error) = 0;
    // Lets a claim go (the unit is finished here, was not started, or will not be retried).
    virtual void release(const QString &unit_key, const QString &station) = 0;
    // The lease on `unit_key`, if any station holds one (live or not).
    virtual std::optional<Lease> lease_of(const QString &unit_key, QString *error) = 0;
    // Whether the unit's latest record says it was provisioned successfully; false with
    // `error` set when the store did not answer.
    virtual bool is_done(const QString &unit_key, QString *error) = 0;

    // Stores one run's record; `unit_key` ties it to its claim and to the unit's other runs.
    virtual bool save(const QString &unit_key, const Provision_record &record, QString *error) = 0;
    // The records of `station` stored under `old_key` since `since` belong to `new_key` (a
    // unit known by its place until its IMEI was read).
    virtual bool rekey(const QString &old_key, const QString &new_key, const QString &station,
                       const QDateTime &since, QString *error) = 0;
    // The latest record of every unit whose run started at or after `since` (invalid: all),
    // oldest first; each carries how many runs its unit had.
    virtual QList<Provision_record> latest_records(const QDateTime &since, QString *error) = 0;

    // Whether the store answers now; a connection that was lost is opened again first.
    virtual bool reachable(QString *error) = 0;

    // A claim at the current time with the default term, for callers without a lease of their
    // own to renew. True when the claim is this station's; false when another station holds it
    // (`error` empty) or the store failed (`error` set).
    bool claim(const QString &unit_key, const QString &station, QString *error);
};
