#pragma once

#include "provision_store.h"
#include "store_location.h"

#include <QSqlDatabase>

#include <functional>

class QSqlQuery;

// The record store over Qt's SQL module: SQLite (QSQLITE) for one station, PostgreSQL (QPSQL)
// for several. One schema serves both: every value is bound as a parameter, times are UTC
// ISO 8601 texts (so that they sort as text), and the lists of a record (kept settings, checks,
// step times) are JSON texts. A connection that breaks (a server restarted) is opened again
// once per operation before the operation is given up.
class Sql_provision_store : public Provision_store
{
public:
    // Opens the store, checks it and creates its tables when missing; nullptr with `error` set
    // otherwise.
    static std::unique_ptr<Sql_provision_store> open(const Store_location &location,
                                                     QString *error);
    ~Sql_provision_store() override;

    QString description() const override;
    Claim take_claim(const QString &unit_key, const QString &station, const QDateTime &now,
                     int term_s) override;
    bool renew(const QString &station, const QDateTime &now, int term_s, QString *error) override;
    void release(const QString &unit_key, const QString &station) override;
    std::optional<Lease> lease_of(const QString &unit_key, QString *error) override;
    bool is_done(const QString &unit_key, QString *error) override;
    bool save(const QString &unit_key, const Provision_record &record, QString *error) override;
    bool rekey(const QString &old_key, const QString &new_key, const QString &station,
               const QDateTime &since, QString *error) override;
    QList<Provision_record> latest_records(const QDateTime &since, QString *error) override;
    bool reachable(QString *error) override;

private:
    Sql_provision_store(const Store_location &location);

    // One attempt at an operation: true when it went through, else `reason` says why.
    using Work = std::function<bool(QSqlQuery &query, QString &reason)>;
    // Runs `work`; when it fails on a connection that is gone, opens it again and runs it once
    // more. False with `error` set ("the record store …: REASON") when it still fails.
    bool run(const Work &work, QString *error);
    bool connection_lost();

    QString open_connection();
    bool check_integrity(QString *error);
    bool create_tables(QString *error);
    bool add_missing_columns(QString *error);
    bool check_columns(QString *error);
    bool create_index(QString *error);
    QSqlDatabase database() const;
    // "the record store SQLite /x: REASON", for every failure this store reports.
    QString failure(const QString &reason) const;

    Store_location store_location;
    QString name;       // shown to the user
    QString connection; // this object's own Qt connection name
};
