#include "provision_store.h"

#include "sql_provision_store.h"
#include "store_location.h"

#include <QStandardPaths>

#include <atomic>

std::unique_ptr<Provision_store> Provision_store::open(const QString &location, QString *error)
{
    Store_location where;
    QString reason;
    if (!Store_location::parse(location, where, reason)) {
        if (error)
            *error = reason;
        return nullptr;
    }
    return Sql_provision_store::open(where, error);
}

namespace
{
std::atomic<int> busy_timeout_ms{10000};
}

void Provision_store::set_sqlite_busy_timeout_ms(int ms)
{
    busy_timeout_ms.store(ms);
}

int Provision_store::sqlite_busy_timeout_ms()
{
    return busy_timeout_ms.load();
}

QString Provision_store::data_folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/configurator");
}

QString Provision_store::default_location()
{
    return data_folder() + QStringLiteral("/provision.sqlite");
}

bool Provision_store::claim(const QString &unit_key, const QString &station, QString *error)
{
    const Claim claimed =
        take_claim(unit_key, station, QDateTime::currentDateTimeUtc(), Lease::default_term_s);
    if (error)
        *error = claimed.error;
    return claimed.ok();
}
