/*
 * Builds the CSV text of provisioning records. text() puts the header before the rows, row() lays
 * out one record's fields in the header's order, and cell() makes each field fit to stand between
 * commas.
 */
#include "provision_csv.h"

#include <QRegularExpression>
#include <QStringList>

namespace
{

// Text from a unit (an IMEI, a firmware version) must not run as a spreadsheet formula.
bool reads_as_formula(const QString &text)
{
    // Signed numbers such as -12.5 or +3e4 stay as they are, so a spreadsheet still reads them as
    // numbers; -1+2 doesn't match and counts as a formula.
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    static const QString starts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && starts.contains(text.front()) && !number.match(text).hasMatch();
}

QString utc_text(const QDateTime &time)
{
    return time.isValid() ? time.toUTC().toString(Qt::ISODate) : QString();
}

// "1252=12.6 (11.5..14.5) ok; 2= (ZV41-4.0.0) failed": each value with what it had to be.
QString checks_text(const QList<Provision_check> &checks)
{
    QStringList parts;
    // The three texts go into one arg() call, which fills them in together, so a "%4" inside a
    // unit's value is not taken for a placeholder.
    for (const Provision_check &check : checks)
        parts << QStringLiteral("%1=%2 (%3) %4")
                     .arg(check.id)
                     .arg(check.value, check.expected,
                          check.passed ? QStringLiteral("ok") : QStringLiteral("failed"));
    return parts.join(QStringLiteral("; "));
}

} // namespace

// These names and the list in row() pair up by position alone; a column added, moved or removed
// here needs the same change there.
const char Provision_csv::header[] =
    "imei,unit_type,station,target,started,finished,firmware_before,firmware_after,"
    "settings_sha256,verified,kept,can_version,checks,label,outcome,failed_step,reason,attempts";

QString Provision_csv::cell(const QString &text)
{
    static const QRegularExpression special(QStringLiteral("[\",\r\n]"));
    // The apostrophe goes on before the quoting so that it ends up inside the quotes: =A1,"x"
    // becomes "'=A1,""x""".
    const QString field = reads_as_formula(text) ? QLatin1Char('\'') + text : text;
    if (!special.match(field).hasMatch())
        return field;
    QString quoted = field;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString Provision_csv::row(const Provision_record &r)
{
    // A unit type or attempt count of 0 gives an empty cell, not a 0.
    const QStringList fields = {
        r.imei,
        r.unit_type ? QString::number(r.unit_type) : QString(),
        r.station,
        r.target,
        utc_text(r.started),
        utc_text(r.finished),
        r.firmware_before,
        r.firmware_after,
        r.settings_sha256,
        r.verified,
        r.kept.join(QLatin1Char(' ')),
        r.can_version,
        checks_text(r.checks),
        r.label,
        r.ok ? QStringLiteral("ok") : QStringLiteral("failed"),
        r.failed_step,
        r.reason,
        r.attempts > 0 ? QString::number(r.attempts) : QString(),
    };
    QStringList quoted;
    for (const QString &field : fields)
        quoted << cell(field);
    return quoted.join(QLatin1Char(','));
}

QByteArray Provision_csv::text(const QList<Provision_record> &records)
{
    QString text = QLatin1String(header) + QStringLiteral("\r\n");
    for (const Provision_record &record : records)
        text += row(record) + QStringLiteral("\r\n");
    return text.toUtf8();
}
