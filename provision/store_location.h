#pragma once

#include <QCoreApplication>
#include <QString>

// Where a record store lives, read from what the user gave: a SQLite file path or a
// "postgresql://user:password@host:port/database" address (parts percent-decoded). The password
// is kept for the connection only: describe() and every error text leave it out.
class Store_location
{
    Q_DECLARE_TR_FUNCTIONS(Store_location)

public:
    enum class Kind { sqlite, postgresql };

    // `text` empty: the default SQLite file. False with `error` set when the text cannot name a
    // store; the error never repeats the text, which may hold a password.
    static bool parse(const QString &text, Store_location &location, QString &error);
    // Whether `text` is an address ("scheme://…") rather than a file path.
    static bool is_address(const QString &text);

    Kind kind = Kind::sqlite;
    QString path; // SQLite: the file
    // PostgreSQL; empty parts are left to the client library's defaults (PGHOST, PGUSER, …).
    QString host;
    int port = -1;
    QString database;
    QString user;
    QString password;
    QString options; // client options from the address's query ("sslmode=require")

    // "SQLite /path/provision.sqlite" or "PostgreSQL user@host:port/database".
    QString describe() const;
};
