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
        : name_(QStringLiteral("tst_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(16)))
    {
        if (!available())
            return;
        QString error;
        made_ = run(QStringLiteral("CREATE DATABASE %1").arg(name_), &error);
        error_ = error;
    }
    ~Throwaway_database()
    {
        if (made_)
            run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_), nullptr);
    }
    Throwaway_database(const Throwaway_database &) = delete;
    Throwaway_database &operator=(const Throwaway_database &) = delete;

    bool made() const { return made_; }
    QString name() const { return name_; }
    QString error() const { return error_; }

    // postgresql://user:password@host:port/name, each part percent-encoded.
    QString address() const
    {
        QString address = QStringLiteral("postgresql://%1:%2@%3")
                              .arg(encoded(qEnvironmentVariable("PGUSER")),
                                   encoded(qEnvironmentVariable("PGPASSWORD")),
                                   qEnvironmentVariable("PGHOST"));
        if (qEnvironmentVariableIsSet("PGPORT"))
            address += QLatin1Char(':') + qEnvironmentVariable("PGPORT");
        return address + QLatin1Char('/') + name_;
    }

    // Runs one statement in this database.
    bool exec(const QString &statement, QString *error = nullptr) const
    {
        return run(statement, error, name_);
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

    QString name_;
    QString error_;
    bool made_ = false;
};
