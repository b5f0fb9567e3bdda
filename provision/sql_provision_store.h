#pragma once

#include "provision_store.h"
#include "store_location.h"

#include <QSqlDatabase>

// The record store over Qt's SQL module: SQLite (QSQLITE) for one station, PostgreSQL (QPSQL)
// for several. One schema serves both: every value is bound as a parameter, times are UTC
// ISO 8601 texts (so that they sort as text), and the lists of a record (kept settings, checks,
// step times) are JSON texts.
class Sql_provision_store : public Provision_store
{
public:
    // Opens the store and creates its tables when missing; nullptr with `error` set otherwise.
    static std::unique_ptr<Sql_provision_store> open(const Store_location &location,
                                                     QString *error);
    ~Sql_provision_store() override;

    QString description() const override;
    bool claim(const QString &unit_key, const QString &station, QString *error) override;
    void release(const QString &unit_key, const QString &station) override;
    bool is_done(const QString &unit_key) override;
    bool save(const QString &unit_key, const Provision_record &record, QString *error) override;
    QList<Provision_record> latest_records(const QDateTime &since, QString *error) override;

private:
    Sql_provision_store(const QString &description, Store_location::Kind store_kind);

    bool connect(const Store_location &location, QString *error);
    bool create_tables(QString *error);
    QSqlDatabase database() const;
    // "the store SQLite /x: REASON", for every failure this store reports.
    QString failure(const QString &reason) const;

    QString name;       // shown to the user
    QString connection; // this object's own Qt connection name
    Store_location::Kind kind;
};
