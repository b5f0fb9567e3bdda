/*
 * Writes the jobs of one named campaign to a CSV file, each row joining the job's own columns with
 * the record of its latest attempt. Control runs straight down run_fleet_report: scan the options,
 * check the output path, open the store, sweep it, find the campaign, read its jobs and records by
 * its id, and build the whole text in memory before writing. A step that fails ends the command,
 * so the file is written last and from complete data.
 */
#include "fleet_report_command.h"

#include "fleet_command.h"
#include "fleet_store.h"
#include "output_file.h"
#include "provision_csv.h"

#include <QStringList>

namespace
{

const QString name = QStringLiteral("report");

// The job's own columns before the latest attempt's record, in the record report's form.
const char job_header[] = "campaign,campaign_target,unit_id,wave,state,job_reason,";

// `record` none: a job no attempt has ended yet leaves the record's columns empty.
QString row(const Fleet_job &job, const std::optional<Provision_record> &record)
{
    // Waves count from 0 in the store and from 1 for people: wave 0 is written as 1.
    QStringList fields = {job.campaign,       job.target, job.unit_id, QString::number(job.wave + 1),
                          job_state_name(job.state), job.reason};
    // These cells are joined with plain commas below, so each is passed through the CSV cell
    // function first.
    for (QString &field : fields)
        field = Provision_csv::cell(field);
    // The record's last column, its attempts, is the job's: every attempt counts, also one
    // that left no record (a worker that was killed).
    const int record_columns = int(QByteArray(Provision_csv::header).count(',')) + 1;
    Provision_record latest = record.value_or(Provision_record());
    latest.attempts = job.attempts;
    QString record_cells = Provision_csv::row(latest);
    // With no record the row holds one comma fewer than the record has columns, then the attempts:
    // for a header of 4 columns that is ",,,2" after 2 attempts, so the count stays in the last
    // column.
    if (!record) // nothing but the attempts to say
        record_cells = QString(record_columns - 1, QLatin1Char(',')) + QString::number(job.attempts);
    return fields.join(QLatin1Char(',')) + QLatin1Char(',') + record_cells;
}

} // namespace

int run_fleet_report(const cli_global_options &, const QByteArrayList &args)
{
    Fleet_command::Arguments arguments;
    QString csv;
    const Option_scanner scanner = Fleet_command::scanner(
        name, arguments, [&csv](const QByteArray &option, const QByteArray &value) -> QString {
            if (option != "--csv")
                return QStringLiteral("unknown option \"%1\"").arg(QString::fromLocal8Bit(option));
            csv = QString::fromLocal8Bit(value);
            return QString();
        });
    // These are references, so they show what scan fills in below.
    const QString &campaign = arguments.operand, &location = arguments.store;
    QString error = scanner.scan(args);
    if (error.isEmpty() && campaign.isEmpty())
        error = QStringLiteral("needs NAME");
    if (error.isEmpty() && csv.isEmpty())
        error = QStringLiteral("nowhere to write: give --csv FILE");
    if (!error.isEmpty())
        return Fleet_command::usage_error(name, error);
    // A path with a problem is refused before the store is opened or swept.
    if (const QString problem = Output_file::problem(csv); !problem.isEmpty())
        return Fleet_command::failure(name, problem);
    const std::unique_ptr<Fleet_store> store = Fleet_command::open_store(name, location);
    if (!store)
        return 1;
    if (!store->sweep(&error))
        return Fleet_command::failure(name, error);
    const std::optional<QList<Fleet_summary>> found = store->summaries(campaign, &error);
    if (!found)
        return Fleet_command::failure(name, error);
    if (found->isEmpty())
        return Fleet_command::failure(
            name, QStringLiteral("no campaign named \"%1\" in %2").arg(campaign, store->description()));
    const qint64 id = found->first().id;
    const std::optional<QList<Fleet_job>> jobs = store->jobs(id, &error);
    // Records are asked for only once the jobs are read, so error still holds the reason of the
    // first failure.
    const std::optional<QHash<qint64, Provision_record>> records =
        jobs ? store->latest_records(id, &error) : std::nullopt;
    if (!jobs || !records)
        return Fleet_command::failure(name, error);
    QString text = QLatin1String(job_header) + QLatin1String(Provision_csv::header) +
                   QStringLiteral("\r\n");
    // A job id missing from the records is passed as nullopt, as value() would give a default
    // record that row could not tell from a real one.
    for (const Fleet_job &job : *jobs)
        text += row(job, records->contains(job.id) ? std::optional<Provision_record>(records->value(job.id))
                                                   : std::nullopt) +
                QStringLiteral("\r\n");
    if (!Output_file::write(csv, text.toUtf8(), error))
        return Fleet_command::failure(name, error);
    const Fleet_summary &s = found->first();
    Fleet_command::print(QStringLiteral("%1 units of \"%2\" (%3 done, %4 failed, %5 skipped, %6 not "
                                        "ended) from %7 written to %8")
                             .arg(jobs->size())
                             .arg(campaign)
                             .arg(s.count(Fleet_job_state::done))
                             .arg(s.count(Fleet_job_state::failed))
                             .arg(s.count(Fleet_job_state::skipped))
                             .arg(s.count(Fleet_job_state::pending) +
                                  s.count(Fleet_job_state::running))
                             .arg(store->description(), csv));
    return 0;
}
