#pragma once

#include "store_location.h"

#include <QString>

// The Qt SQL connection a store keeps on its location: SQLite (QSQLITE), waiting for another
// program's write rather than failing, or PostgreSQL (QPSQL), with the server's notices kept
// quiet. The record store and the fleet store open theirs the same way.
class Sql_connection
{
public:
    // Opens the connection `name` (made when missing; opened again when it was closed). The
    // driver's, the path's or the server's problem, on one line, or an empty text when open.
    // The password never appears in it.
    static QString open(const Store_location &location, const QString &name);
};
