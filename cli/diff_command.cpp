#include "diff_command.h"

#include "cli_session.h"
#include "device_config.h"
#include "program_settings.h"
#include "settings_catalogue.h"
#include "settings_diff.h"
#include "settings_image.h"
#include "settings_records.h"
#include "transfer_guard.h"
#include "unit_session.h"

#include <cstdio>

namespace
{

constexpr char usage_text[] =
    "Usage: configurator-cli [--serial PORT | --relay HOST:PORT --unit ID] [--pin PIN] "
    "diff FILE\n"
    "Reads the unit's settings and prints what the settings file (.zsf) would change, one\n"
    "line per setting: setting, page, caption, the unit's value and the file's value, tab-\n"
    "separated, values as the settings pages show them. A file write-settings would refuse\n"
    "(damaged, cut, signed with another key, or holding settings this unit type lacks) is\n"
    "trouble. Exit status: 0 no difference, 1 differences, 2 trouble (usage, file, link).\n";

// Cli_session::fail returns 1, which here would mean "differences found", so the failure branches
// after connecting drop its result and return this value instead.
constexpr int trouble = 2;

void print_rows(const QVector<Settings_difference> &rows)
{
    // The header line is printed even when there are no rows, so identical settings still give one
    // line of output.
    std::printf("setting\tpage\tcaption\tunit\tfile\n");
    for (const Settings_difference &row : rows) {
        // The offset is shown only when it is not zero: id 12, subid 3 gives "12/3", and with
        // offset 4 it gives "12/3+4".
        const QString setting =
            row.offset ? QStringLiteral("%1/%2+%3").arg(row.id).arg(row.subid).arg(row.offset)
                       : QStringLiteral("%1/%2").arg(row.id).arg(row.subid);
        const QString line =
            QStringList{setting, row.page, row.caption, row.unit_value, row.file_value}.join(
                QLatin1Char('\t'));
        std::printf("%s\n", line.toUtf8().constData());
    }
}

// Why the file is another unit type's: all the settings of another type, or settings this
// type lacks or has at another size. write-settings would not write such a file whole.
QString foreign_settings(const QByteArray &stream, uint8_t unit_type)
{
    const settings_records::Type_fit fit = settings_records::fit_for_unit_type(stream, unit_type);
    switch (fit.verdict) {
    case settings_records::Type_fit::Verdict::fits:
        return QString();
    case settings_records::Type_fit::Verdict::damaged:
        return QStringLiteral("the settings file is damaged");
    case settings_records::Type_fit::Verdict::another_type:
        return QStringLiteral("the settings file holds the settings of unit type %1; this unit "
                              "is type %2")
            .arg(fit.file_type)
            .arg(unit_type);
    case settings_records::Type_fit::Verdict::foreign_records:
        break;
    }
    return QStringLiteral("the settings file is not for unit type %1: it holds %2 settings "
                          "this unit type lacks or has at another size (%3)")
        .arg(unit_type)
        .arg(fit.foreign.count)
        .arg(fit.foreign.first_few);
}

int run_diff(const cli_global_options &options, const QByteArrayList &args)
{
    if (args.size() != 1)
        return command_usage_error(diff_command, QStringLiteral("needs FILE"));
    if (const QString problem = Cli_session::target_problem(options); !problem.isEmpty())
        return command_usage_error(diff_command, problem);
    const Transfer_guard::Settings_file file = Transfer_guard::read_settings_file(
        QString::fromLocal8Bit(args[0]), Program_settings::instance().signing_key);
    // What write-settings would refuse is no basis for a comparison either: a file that is
    // not ours (or cut and no longer matching its signature) says nothing about the unit.
    if (const QString refusal = file.refusal.isEmpty() ? file.doubt : file.refusal;
        !refusal.isEmpty()) {
        command_failure(diff_command, refusal);
        return trouble;
    }

    Cli_session session(options);
    if (const Outcome opened = session.open(); !opened.ok()) {
        session.fail(diff_command, opened);
        return trouble;
    }
    session.show_progress(true);
    // The outcome tells only whether the download succeeded; the settings themselves are picked up
    // from the shared record below.
    const Outcome read =
        session.run(Request_kind::read_settings, [](Unit_session &unit) { unit.read_settings(); });
    session.show_progress(false);
    if (!read.ok()) {
        session.fail(diff_command, read);
        return trouble;
    }
    Device_config &record = Device_config::shared();
    uint8_t unit_type = 0;
    record.copy_out(record.live_storage(live_param::unit_type), &unit_type, 1);
    // Only the part from stream_offset on is a record stream, the form build_settings_stream gives
    // for the unit, so the image's leading bytes must be cut off before parsing or comparing.
    const QByteArray file_stream = file.image.mid(settings_image::stream_offset);
    if (const QString foreign = foreign_settings(file_stream, unit_type); !foreign.isEmpty()) {
        // Closing first keeps the link's status lines ahead of the reason for the refusal.
        session.close();
        command_failure(diff_command, foreign);
        return trouble;
    }
    const QVector<Settings_difference> rows = settings_diff::compare(
        record.build_settings_stream(), file_stream, unit_type,
        options.language == QLatin1String("en") ? 1 : 0, Settings_catalogue::embedded());
    session.close(); // its status lines come before the rows and the verdict
    print_rows(rows);
    // Standard output may be buffered when it goes to a file or pipe; flushing it puts the rows
    // out before the summary on standard error.
    std::fflush(stdout);
    std::fprintf(stderr, "configurator-cli diff: %d settings differ\n", int(rows.size()));
    return rows.isEmpty() ? 0 : 1;
}

} // namespace

// A const object at namespace scope is local to its file unless it was declared extern before, so
// the header's declaration is what lets main.cpp link to this one.
const cli_command diff_command = {
    "diff", "compare a settings file (.zsf) with the unit's settings", usage_text, true, run_diff,
};
