#include "sql_connection.h"

#include "provision_store.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace
{

// A folder, FIFO or device is never opened as a store; the folder of a new file is made.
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

QString Sql_connection::open(const Store_location &location, const QString &name)
{
    const bool postgresql = location.kind == Store_location::Kind::postgresql;
    QSqlDatabase db = QSqlDatabase::contains(name)
                          ? QSqlDatabase::database(name, false)
                          : QSqlDatabase::addDatabase(postgresql ? QStringLiteral("QPSQL")
                                                                 : QStringLiteral("QSQLITE"),
                                                      name);
    if (!db.isValid())
        return QStringLiteral("Qt's %1 driver is not installed")
            .arg(postgresql ? QStringLiteral("PostgreSQL (libqt5sql5-psql)")
                            : QStringLiteral("SQLite (libqt5sql5-sqlite)"));
    if (postgresql) {
        db.setHostName(location.host);
        db.setPort(location.port);
        db.setDatabaseName(location.database);
        db.setUserName(location.user);
        db.setPassword(location.password);
        db.setConnectOptions(location.options);
    } else {
        if (const QString problem = sqlite_path_problem(location.path); !problem.isEmpty())
            return problem;
        db.setDatabaseName(location.path);
        // Two programs on one file wait for each other's writes instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1")
                                 .arg(Provision_store::sqlite_busy_timeout_ms()));
    }
    if (!db.open())
        return db.lastError().text().simplified();
    if (postgresql) {
        // The server's notices ("relation … already exists, skipping") are no news to a user.
        QSqlQuery query(db);
        query.exec(QStringLiteral("SET client_min_messages TO WARNING"));
    }
    return QString();
}
