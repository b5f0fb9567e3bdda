#include "provision_report_command.h"

#include "option_scanner.h"
#include "output_file.h"
#include "provision_csv.h"
#include "provision_store.h"
#include "store_location.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <memory>

namespace
{

constexpr char usage_text[] =
    "Usage: configurator-cli provision-report [--store STORE] [--since DATE] --csv FILE\n"
    "Writes the provisioning records as CSV (UTF-8, RFC 4180), one row per unit: its latest\n"
    "run, with the count of all its runs. Times are UTC. A cell a spreadsheet would take for\n"
    "a formula starts with '.\n"
    "\n"
    "Options:\n"
    "  --store STORE   a SQLite file, or postgresql://user:password@host:port/database\n"
    "                  (default: provision.sqlite in the user's data folder)\n"
    "  --since DATE    only units whose latest run started at or after DATE: YYYY-MM-DD or\n"
    "                  YYYY-MM-DDTHH:MM[:SS], local time unless it ends in Z or +HH:MM\n"
    "  --csv FILE      the CSV file to write\n"
    "  -h, --help      show this text\n"
    "Exit status: 0 written, 1 the store or the file failed, 2 usage error.\n";

struct report_request {
    QString store;
    QString since_text;
    QDateTime since;
    QString csv;
};

// A day (its first moment, local time) or a moment, local unless its zone is given.
QDateTime parse_since(const QString &text)
{
    static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression moment(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}(:\\d{2})?(Z|[+-]\\d{2}:\\d{2})?$"));
    if (day.match(text).hasMatch()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        return date.isValid() ? date.startOfDay() : QDateTime();
    }
    if (moment.match(text).hasMatch())
        return QDateTime::fromString(text, Qt::ISODate);
    return QDateTime();
}

QString take_option(const QByteArray &name, const QByteArray &value, report_request &r)
{
    const QString text = QString::fromLocal8Bit(value);
    if (text.isEmpty())
        return QStringLiteral("%1 needs a value").arg(QString::fromLatin1(name));
    if (name == "--store") {
        r.store = text;
    } else if (name == "--since") {
        r.since = parse_since(text);
        if (!r.since.isValid())
            return QStringLiteral("--since takes YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS][Z|+HH:MM], "
                                  "not \"%1\"")
                .arg(text);
    } else if (name == "--csv") {
        r.csv = text;
    } else {
        return QStringLiteral("unknown option \"%1\"").arg(QString::fromLocal8Bit(name));
    }
    return QString();
}

QString parse(const QByteArrayList &args, report_request &r)
{
    Option_scanner scanner(
        [](const QByteArray &operand) {
            return QStringLiteral("unexpected argument \"%1\"")
                .arg(QString::fromLocal8Bit(operand));
        },
        [&r](const QByteArray &name, const QByteArray &value) {
            return take_option(name, value, r);
        });
    if (const QString error = scanner.scan(args); !error.isEmpty())
        return error;
    if (r.csv.isEmpty())
        return QStringLiteral("nowhere to write: give --csv FILE");
    return QString();
}

// A report never creates a store: a mistyped path would otherwise give an empty report and
// leave a new file behind.
QString missing_store(const QString &store)
{
    if (Store_location::is_address(store))
        return QString();
    const QString path = store.isEmpty() ? Provision_store::default_location() : store;
    return QFileInfo::exists(path) ? QString() : QStringLiteral("no record store at %1").arg(path);
}

int run_provision_report(const cli_global_options &, const QByteArrayList &args)
{
    report_request r;
    const QString error = parse(args, r);
    if (error == QLatin1String("help")) {
        std::fputs(usage_text, stdout);
        return 0;
    }
    if (!error.isEmpty())
        return command_usage_error(provision_report_command, error);
    if (const QString problem = Output_file::problem(r.csv); !problem.isEmpty())
        return command_failure(provision_report_command, problem);
    if (const QString missing = missing_store(r.store); !missing.isEmpty())
        return command_failure(provision_report_command, missing);

    QString store_error;
    const std::unique_ptr<Provision_store> store = Provision_store::open(r.store, &store_error);
    if (!store)
        return command_failure(provision_report_command, store_error);
    const QList<Provision_record> records = store->latest_records(r.since, &store_error);
    if (!store_error.isEmpty())
        return command_failure(provision_report_command, store_error);

    QString write_error;
    if (!Output_file::write(r.csv, Provision_csv::text(records), write_error))
        return command_failure(provision_report_command, write_error);
    int failed = 0, attempts = 0;
    for (const Provision_record &record : records) {
        failed += record.ok ? 0 : 1;
        attempts += record.attempts;
    }
    std::printf("%d units (%d ok, %d failed; %d runs in all) from %s written to %s\n",
                int(records.size()), int(records.size()) - failed, failed, attempts,
                store->description().toLocal8Bit().constData(), r.csv.toLocal8Bit().constData());
    return 0;
}

} // namespace

const cli_command provision_report_command = {
    "provision-report",   "write the provisioning records as CSV, one row per unit",
    usage_text,           false,
    run_provision_report,
};
