/*
 * Shows where campaigns stand, as indented text or as one JSON document. run_fleet_status scans
 * the arguments, opens the store, sweeps it so that states are current, and reads the summaries;
 * to_json and as_text then each turn one Fleet_summary into output and change nothing. NAME may be
 * left out, and then an empty list is a normal answer, while a name that matches no campaign is a
 * failure in both forms.
 */
#include "fleet_status_command.h"

#include "fleet_command.h"
#include "fleet_store.h"
#include "peer_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace
{

const QString name = QStringLiteral("status");

// Gives ISO 8601 in UTC, as "2026-12-01T08:00:00Z"; an invalid time becomes an empty string, so
// the key is present in the JSON either way.
QString time_json(const QDateTime &time)
{
    return time.isValid() ? time.toUTC().toString(Qt::ISODate) : QString();
}

QJsonObject to_json(const Fleet_summary &s)
{
    QJsonArray waves;
    for (const Fleet_summary::Wave &w : s.waves)
        waves.append(QJsonObject{{QStringLiteral("size"), w.size},
                                 {QStringLiteral("end"), w.end},
                                 {QStringLiteral("jobs"), w.jobs},
                                 {QStringLiteral("ended"), w.ended},
                                 {QStringLiteral("done"), w.done},
                                 {QStringLiteral("failed"), w.failed},
                                 {QStringLiteral("open"), w.open}});
    QJsonObject jobs;
    // Walks the enum up to its count member, so a state with no jobs is listed with 0 and a new
    // state needs no change here. The cast relies on the values running from 0 without gaps.
    for (int i = 0; i < int(Fleet_job_state::count); ++i)
        jobs.insert(job_state_name(Fleet_job_state(i)), s.counts[size_t(i)]);
    QJsonArray failures;
    // The reason goes in as it is, since the JSON writer escapes control characters; as_text has
    // to escape it itself.
    for (const auto &[reason, count] : s.failures)
        failures.append(QJsonObject{{QStringLiteral("reason"), reason},
                                    {QStringLiteral("count"), count}});
    return {
        {QStringLiteral("name"), s.name},
        {QStringLiteral("state"), campaign_state_name(s.state)},
        {QStringLiteral("reason"), s.state_reason},
        {QStringLiteral("unit_type"), s.unit_type},
        {QStringLiteral("steps"), s.steps},
        {QStringLiteral("created"), time_json(s.created)},
        {QStringLiteral("expires"), time_json(s.expires)},
        {QStringLiteral("all_units"), s.all_units},
        {QStringLiteral("targets"), s.targets},
        {QStringLiteral("open_wave"), s.open_wave + 1},
        {QStringLiteral("stop"), s.stop.text()},
        {QStringLiteral("parallel"), s.parallel},
        {QStringLiteral("retries"), s.retries},
        {QStringLiteral("waves"), waves},
        {QStringLiteral("jobs"), jobs},
        {QStringLiteral("failures"), failures},
    };
}

QStringList as_text(const Fleet_summary &s)
{
    QStringList lines;
    lines << QStringLiteral("%1: %2%3")
                 .arg(s.name, campaign_state_name(s.state),
                      s.state_reason.isEmpty() ? QString()
                                               : QStringLiteral(" (%1)").arg(s.state_reason));
    // The unit type fills %1 on its own; the three texts then go in together, so a percent sign in
    // the steps is not taken for a later marker.
    lines << QStringLiteral("  unit type %1; %2; %3; %4")
                 .arg(s.unit_type)
                 .arg(s.steps,
                      s.all_units ? QStringLiteral("every unit listed (%1 so far)").arg(s.targets)
                                  : QStringLiteral("%1 targets").arg(s.targets),
                      s.expires.isValid()
                          ? QStringLiteral("expires %1").arg(Fleet_command::utc(s.expires))
                          : QStringLiteral("no expiry"));
    for (int i = 0; i < s.waves.size(); ++i) {
        const Fleet_summary::Wave &w = s.waves[i];
        // Openness is tested first: a wave that is not open reads as waiting whatever its counts.
        // An open wave of 10 jobs with 7 ended is open, and with 10 ended it is ended.
        const QString where = !w.open              ? QStringLiteral("waiting")
                              : w.ended == w.jobs ? QStringLiteral("ended")
                                                  : QStringLiteral("open");
        lines << QStringLiteral("  wave %1 (%2): %3 of %4 done, %5 failed, %6")
                     .arg(i + 1)
                     .arg(w.size)
                     .arg(w.done)
                     .arg(w.jobs)
                     .arg(w.failed)
                     .arg(where);
    }
    if (s.stop.given())
        lines << QStringLiteral("  stop rule: %1").arg(s.stop.text());
    QStringList counts;
    for (int i = 0; i < int(Fleet_job_state::count); ++i)
        counts << QStringLiteral("%1 %2").arg(s.counts[size_t(i)]).arg(job_state_name(Fleet_job_state(i)));
    lines << QStringLiteral("  jobs: %1").arg(counts.join(QStringLiteral(", ")));
    for (const auto &[reason, count] : s.failures)
        lines << QStringLiteral("  failed %1: %2").arg(count).arg(peer_text::escaped(reason));
    return lines;
}

} // namespace

int run_fleet_status(const cli_global_options &, const QByteArrayList &args)
{
    Fleet_command::Arguments arguments;
    bool json = false;
    Option_scanner scanner = Fleet_command::scanner(name, arguments);
    scanner.add_switch("--json", [&json] { json = true; });
    if (const QString error = scanner.scan(args); !error.isEmpty())
        return Fleet_command::usage_error(name, error);
    const QString &campaign = arguments.operand, &location = arguments.store;
    const std::unique_ptr<Fleet_store> store = Fleet_command::open_store(name, location);
    if (!store)
        return 1;
    QString error;
    // What expired since the last worker's pass is shown as expired, as it is.
    if (!store->sweep(&error))
        return Fleet_command::failure(name, error);
    const std::optional<QList<Fleet_summary>> list = store->summaries(campaign, &error);
    if (!list)
        return Fleet_command::failure(name, error);
    // Checked before the JSON branch, so a mistyped name gives an error and not an empty campaigns
    // array.
    if (!campaign.isEmpty() && list->isEmpty())
        return Fleet_command::failure(
            name, QStringLiteral("no campaign named \"%1\" in %2").arg(campaign, store->description()));
    if (json) {
        QJsonArray campaigns;
        for (const Fleet_summary &s : *list)
            campaigns.append(to_json(s));
        // toJson ends its indented text with a newline, which is trimmed because print is given a
        // line without one.
        Fleet_command::print(QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("store"), store->description()},
                                      {QStringLiteral("campaigns"), campaigns}})
                .toJson(QJsonDocument::Indented)).trimmed());
        return 0;
    }
    // No return is needed: the loop below has nothing to print for an empty list, and the status
    // stays 0.
    if (list->isEmpty())
        Fleet_command::print(QStringLiteral("no campaign in %1").arg(store->description()));
    for (const Fleet_summary &s : *list)
        Fleet_command::print(as_text(s).join(QLatin1Char('\n')));
    return 0;
}
