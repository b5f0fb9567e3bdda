#pragma once

#include "provision_record.h"

#include <QDateTime>
#include <QString>

#include <memory>

// Where the records go: a SQLite file (one station) or a PostgreSQL database that several
// stations share. Claims make sure that two stations never provision the same unit: a unit
// (by its key, the IMEI or the relay unit's target) is claimed by exactly one station at a
// time. Not thread-safe: one store per thread.
class Provision_store
{
public:
    virtual ~Provision_store() = default;

    // `location`: "postgresql://user:password@host:port/database" (Qt's PostgreSQL driver) or a
    // SQLite file path (created with its tables when new; a device node, FIFO or directory is
    // refused); empty: the default file in the user's data folder. nullptr with `error` set
    // when the store cannot be opened.
    static std::unique_ptr<Provision_store> open(const QString &location, QString *error);
    static QString default_location();

    // How the store is named to a user ("SQLite /path/provision.sqlite", "PostgreSQL
    // host:port/database"); never the password.
    virtual QString description() const = 0;

    // Claims `unit_key` for `station`. True when the claim is this station's (new, or this
    // station's own from an earlier run); false when another station holds it.
    virtual bool claim(const QString &unit_key, const QString &station, QString *error) = 0;
    // Lets a claim go (the unit was not started, or failed and will not be retried here).
    virtual void release(const QString &unit_key, const QString &station) = 0;
    // Whether the unit's latest record says it was provisioned successfully.
    virtual bool is_done(const QString &unit_key) = 0;

    // Stores one run's record; `unit_key` ties it to its claim.
    virtual bool save(const QString &unit_key, const Provision_record &record, QString *error) = 0;
    // The latest record of every unit whose run started at or after `since` (invalid: all),
    // oldest first.
    virtual QList<Provision_record> latest_records(const QDateTime &since, QString *error) = 0;
};
