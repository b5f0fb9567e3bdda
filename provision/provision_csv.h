#pragma once

#include "provision_record.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The records as CSV (UTF-8, RFC 4180, CRLF lines), one row per record under a fixed header:
// what the command line's report and the window's export both write, so that a line's
// tooling reads either.
class Provision_csv
{
public:
    static const char header[];
    static QByteArray text(const QList<Provision_record> &records);
    static QString row(const Provision_record &record);
    // One field by the same rules (quoted when it holds a comma, a quote or a line break).
    static QString field(const QString &text);
};
