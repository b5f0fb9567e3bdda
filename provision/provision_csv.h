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
    // One field as every CSV this program writes has it: quoted when it holds a comma, a quote
    // or a line break, and with a leading ' when a spreadsheet would take it for a formula
    // (it starts with =, +, -, @, a tab or a carriage return and is not a plain number).
    static QString cell(const QString &text);
};
