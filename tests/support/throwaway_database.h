#pragma once

// A PostgreSQL database of a test's own on the server the environment names (libpq's PGHOST,
// PGPORT, PGUSER, PGPASSWORD, PGDATABASE, as pg_virtualenv sets them): made when the test
// starts, dropped when it ends, so that tests running at once never see each other's rows.

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QUrl>
#include <QUuid>

class Throwaway_database
{
public:
    static bool required()
    {
        return qEnvironmentVariable("CONFIGURATOR_REQUIRE_POSTGRESQL") == QLatin1String("1");
    }

    // Whether the environment names a server over TCP (the store takes host names only).
    static bool available()
    {
        const QString host = qEnvironmentVariable("PGHOST");
        return !host.isEmpty() && !host.startsWith(QLatin1Char('/'));
    }

    Throwaway_database()
        : database_name(QStringLiteral("tst_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(16)))
    {
        if (!available())
            return;
        QString error;
        created = run(QStringLiteral("CREATE DATABASE %1").arg(database_name), &error);
        make_error = error;
    }
    ~Throwaway_database()
    {
        if (created)
            run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database_name), nullptr);
    }
    Throwaway_database(const Throwaway_database &) = delete;
    Throwaway_database &operator=(const Throwaway_database &) = delete;

    bool made() const { return created; }
    QString name() const { return database_name; }
    QString error() const { return make_error; }

    // postgresql://user:password@host:port/name, each part percent-encoded.
    QString address() const
    {
        QString address = QStringLiteral("postgresql://%1:%2@%3")
                              .arg(encoded(qEnvironmentVariable("PGUSER")),
                                   encoded(qEnvironmentVariable("PGPASSWORD")),
                                   qEnvironmentVariable("PGHOST"));
        if (qEnvironmentVariableIsSet("PGPORT"))
            address += QLatin1Char(':') + qEnvironmentVariable("PGPORT");
        return address + QLatin1Char('/') + database_name;
    }

    // Runs one statement in this database.
    bool exec(const QString &statement, QString *error = nullptr) const
    {
        return run(statement, error, database_name);
    }

private:
    static QString encoded(const QString &text)
    {
        return QString::fromLatin1(QUrl::toPercentEncoding(text));
    }

    // One statement on a connection of its own, to the environment's database or to `database`.
    static bool run(const QString &statement, QString *error, const QString &database = QString())
    {
        const QString connection = QUuid::createUuid().toString();
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
            db.setHostName(qEnvironmentVariable("PGHOST"));
            if (qEnvironmentVariableIsSet("PGPORT"))
                db.setPort(qEnvironmentVariableIntValue("PGPORT"));
            db.setUserName(qEnvironmentVariable("PGUSER"));
            db.setPassword(qEnvironmentVariable("PGPASSWORD"));
            db.setDatabaseName(database.isEmpty() ? qEnvironmentVariable("PGDATABASE") : database);
            if (db.open()) {
                QSqlQuery query(db);
                ok = query.exec(statement);
                if (!ok && error)
                    *error = query.lastError().text();
            } else if (error) {
                *error = db.lastError().text();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
        return ok;
    }

    QString database_name;
    QString make_error;
    bool created = false;
};
