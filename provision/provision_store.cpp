#include "provision_store.h"

#include "sql_provision_store.h"
#include "store_location.h"

#include <QStandardPaths>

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

// The window's own data folder, named the same from every program: the command line and the
// window keep their records in one file.
QString Provision_store::default_location()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/configurator/provision.sqlite");
}
