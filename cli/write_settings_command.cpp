/*
 * Takes a settings file through to the unit: arguments and file are checked, a session is opened,
 * the shared Device_config is filled, and its settings are uploaded and, by default, compared with
 * a read-back. The shared Device_config is where everything meets, so whatever is put into it last
 * wins. For that reason the unit's own settings, when needed, are read before the file's go on
 * top. Filling it returns 0 or an exit status, and a non-zero status ends the run before the
 * upload.
 */
#include "write_settings_command.h"

#include "cli_session.h"
#include "device_config.h"
#include "program_settings.h"
#include "record_selection.h"
#include "settings_image.h"
#include "transfer_guard.h"
#include "unit_session.h"

#include <cstdio>

namespace
{

constexpr char usage_text[] =
    "Usage: configurator-cli [--serial PORT | --relay HOST:PORT --unit ID] [--pin PIN] "
    "write-settings [--merge | --only ID[/SUB],...] [--no-verify] FILE\n"
    "Uploads the settings of a settings file (.zsf), then reads the unit's settings back and\n"
    "compares them with what was sent: every setting the unit did not take is listed and the\n"
    "exit status is 1. The file must be signed with signing/key and hold every setting of the\n"
    "connected unit's type; records the unit type does not have are reported and skipped.\n"
    "  --merge        for a file that lacks some settings of the unit's type: read the unit's\n"
    "                 settings first and put the file's on top of them\n"
    "  --only LIST    write only these settings of the file on top of the unit's own: ID (every\n"
    "                 setting of that id in the file) or ID/SUB, separated by commas; given\n"
    "                 more than once, the lists are joined\n"
    "  --no-verify    do not read the settings back after writing\n";

// The defaults are what a bare FILE argument means: the whole file, no merging, with verification.
struct Write_options {
    bool merge = false;
    bool verify = true;
    QString only; // empty: the whole file
    QString file;
};

// Returns an error text; empty when the arguments are fine.
QString parse_arguments(const QByteArrayList &args, Write_options &options)
{
    bool options_ended = false;
    bool has_only = false;
    for (int i = 0; i < args.size(); ++i) {
        const QByteArray &arg = args[i];
        // A lone "-" counts as a file name, and so does any argument after "--": in "-- -a.zsf"
        // the file is "-a.zsf".
        if (options_ended || !arg.startsWith('-') || arg == "-") {
            if (!options.file.isEmpty())
                return QStringLiteral("takes one FILE");
            options.file = QString::fromLocal8Bit(arg);
        } else if (arg == "--") {
            options_ended = true;
        } else if (arg == "--merge") {
            options.merge = true;
        } else if (arg == "--no-verify") {
            options.verify = false;
        } else if (arg == "--only" || arg.startsWith("--only=")) {
            // The separate form takes the next argument as its list, so that argument must exist
            // before ++i steps onto it. The joined form carries the list after the seven
            // characters of "--only=": "--only=12/3" gives "12/3".
            if (arg == "--only" && i + 1 >= args.size())
                return QStringLiteral("--only needs a list of settings");
            const QString list = QString::fromLocal8Bit(arg == "--only" ? args[++i] : arg.mid(7));
            if (list.trimmed().isEmpty())
                return QStringLiteral("--only needs a list of settings");
            // Every --only adds to the selection; none replaces another.
            options.only += (options.only.isEmpty() ? QString() : QStringLiteral(",")) + list;
            has_only = true;
        } else {
            // The message names the option without its value: "--foo=1" is reported as "--foo".
            const int equals = arg.indexOf('=');
            return QStringLiteral("unknown option \"%1\"")
                .arg(QString::fromLocal8Bit(equals < 0 ? arg : arg.left(equals)));
        }
    }
    if (options.file.isEmpty())
        return QStringLiteral("needs FILE");
    // Checked after the loop, so the order in which the two options were given does not matter.
    if (has_only && options.merge)
        return QStringLiteral("--only and --merge exclude each other (--only always starts "
                              "from the unit's own settings)");
    return QString();
}

// A rejected record does not stop the run: it is at most printed, and the caller gets no sign of
// it.
void apply_file(const QByteArray &image, bool report_rejected)
{
    const QVector<Rejected_record> records = settings_image::apply(Device_config::shared(), image);
    for (const Rejected_record &r : records)
        if (report_rejected)
            std::fprintf(stderr, "Error setting size, ID = %u SIZE = %u\n", unsigned(r.id),
                         unsigned(r.length));
}

Outcome read_unit_settings(Cli_session &session)
{
    session.show_progress(true);
    const Outcome read =
        session.run(Request_kind::read_settings, [](Unit_session &unit) { unit.read_settings(); });
    // Switched off before the outcome is looked at, so a failed read does not leave the progress
    // display on.
    session.show_progress(false);
    return read;
}

// Reads the unit's settings and puts the file's on top; says how many came from each.
Outcome merge_with_unit(Cli_session &session, const QByteArray &image, int missing)
{
    // The read has to come before the file is applied, or the unit's values would replace the
    // file's. If it fails, the caller must not upload.
    const Outcome read = read_unit_settings(session);
    if (!read.ok())
        return read;
    // take_whole_file() has already applied this image once and printed its rejected records, so
    // this second pass stays silent.
    apply_file(image, false);
    std::fprintf(stderr,
                 "configurator-cli write-settings: %d settings from the unit, the rest "
                 "from the file\n",
                 missing);
    return read;
}

// Puts the file's whole settings into the record; refuses a file that lacks some settings of
// the unit type unless --merge takes them from the unit.
int take_whole_file(Cli_session &session, const QByteArray &image, bool merge)
{
    // The unit type's capabilities are set now, so the file is read against this unit.
    apply_file(image, true);
    // Counted before the unit is read, because the number serves the merge message as well as the
    // refusal: with 3 settings lacking, the merge reports 3 from the unit and the rest from the
    // file.
    const int missing = Device_config::shared().unfilled_settings();
    // A complete file needs nothing from the unit, so --merge then causes no read.
    if (missing == 0)
        return 0;
    if (!merge)
        return session.fail(write_settings_command,
                            QStringLiteral("the file lacks %1 settings of this unit type; nothing "
                                           "was uploaded (--merge takes them from the unit)")
                                .arg(missing));
    if (const Outcome merged = merge_with_unit(session, image, missing); !merged.ok())
        return session.fail(write_settings_command, merged);
    return 0;
}

// Reads the unit's settings and puts the chosen records of the file on top of them.
int take_chosen_records(Cli_session &session, const Record_selection::Picked &chosen)
{
    // The unit's own settings are the base for everything not chosen, so without them there is
    // nothing complete to upload.
    if (const Outcome read = read_unit_settings(session); !read.ok())
        return session.fail(write_settings_command, read);
    // Refusals are gathered so that one message names them all. Accepted records are in the shared
    // settings by then, but the failure status keeps them from being uploaded. A registry_size of
    // 0 marks an unknown setting; otherwise the sizes are shown, as in "12/3 (2 bytes in the file,
    // 4 on this unit type)".
    QStringList refused;
    for (const Rejected_record &r : Device_config::shared().apply_settings_stream(chosen.stream))
        refused << (r.registry_size == 0
                        ? QStringLiteral("%1/%2 (not a setting of this unit type)")
                              .arg(r.id)
                              .arg(r.subid)
                        : QStringLiteral("%1/%2 (%3 bytes in the file, %4 on this unit type)")
                              .arg(r.id)
                              .arg(r.subid)
                              .arg(r.length)
                              .arg(r.registry_size));
    if (!refused.isEmpty())
        return session.fail(write_settings_command,
                            QStringLiteral("--only refused, nothing was uploaded: %1")
                                .arg(refused.join(QStringLiteral(", "))));
    std::fprintf(stderr,
                 "configurator-cli write-settings: %d settings from the file, the rest as the "
                 "unit has them\n",
                 chosen.records);
    return 0;
}

// Uploads the record; with verify, the unit's read-back must hold every setting sent.
int upload(Cli_session &session, bool verify)
{
    // The choice must be in place before run() starts the write, since write_settings() takes no
    // argument for it.
    session.unit().set_verify_after_write(verify);
    const Outcome written = session.run(Request_kind::write_settings,
                                        [](Unit_session &unit) { unit.write_settings(); });
    const std::optional<Settings_verification> &result = written.verification;
    // The settings can be listed only when a verification came back; a not_taken outcome without
    // one falls through to the general failure below.
    if (written.result == Outcome_result::not_taken && result)
        return session.fail(
            write_settings_command,
            QStringLiteral("the unit did not take %1 of the settings written:\n  %2")
                .arg(result->mismatches.size())
                .arg(result->describe().join(QStringLiteral("\n  "))));
    if (!written.ok())
        return session.fail(write_settings_command, written);
    // The timings come from the verification, so a successful write without one ends here with
    // status 0 and no message.
    if (!verify || !result)
        return 0;
    // The times are divided by 1000 for milliseconds: a write_us of 12500 prints as 12.5 ms.
    std::fprintf(stderr,
                 "configurator-cli write-settings: written in %.1f ms, verified in %.1f ms\n",
                 double(result->write_us) / 1000.0, double(result->verify_us) / 1000.0);
    return 0;
}

// Bad arguments, a bad target and a malformed selection are usage errors; a problem with the
// file's contents is a command failure.
int run_write_settings(const cli_global_options &global, const QByteArrayList &args)
{
    Write_options options;
    if (const QString error = parse_arguments(args, options); !error.isEmpty())
        return command_usage_error(write_settings_command, error);
    if (const QString problem = Cli_session::target_problem(global); !problem.isEmpty())
        return command_usage_error(write_settings_command, problem);
    QStringList malformed;
    const Record_selection selection = options.only.isEmpty()
                                           ? Record_selection()
                                           : Record_selection::parse(options.only, malformed);
    if (!malformed.isEmpty())
        return command_usage_error(
            write_settings_command,
            QStringLiteral("--only takes ID or ID/SUB, separated by commas, not: %1")
                .arg(malformed.join(QStringLiteral(", "))));
    // The file, and the records chosen from it, are checked whole before any unit is reached.
    const Transfer_guard::Settings_file file =
        Transfer_guard::read_settings_file(options.file, Program_settings::instance().signing_key);
    if (!file.refusal.isEmpty())
        return command_failure(write_settings_command, file.refusal);
    // A doubt about the file stops the run just as a refusal does; no option overrides it.
    if (!file.doubt.isEmpty())
        return command_failure(write_settings_command, file.doubt);
    // The records start at stream_offset, so the bytes before it are cut off first. Without --only
    // the pick still runs, but its result is not used.
    const Record_selection::Picked chosen =
        selection.pick(file.image.mid(settings_image::stream_offset));
    if (!options.only.isEmpty() && !chosen.refused.isEmpty())
        return command_failure(write_settings_command,
                               QStringLiteral("--only refused, nothing was uploaded: %1")
                                   .arg(chosen.refused.join(QStringLiteral(", "))));

    Cli_session session(global);
    if (const Outcome opened = session.open(); !opened.ok())
        return session.fail(write_settings_command, opened);
    // Both ways leave the settings to send in the shared Device_config and return 0, or the exit
    // status of a failure they have already passed to the session.
    const int taken = options.only.isEmpty() ? take_whole_file(session, file.image, options.merge)
                                             : take_chosen_records(session, chosen);
    if (taken != 0)
        return taken;
    return upload(session, options.verify);
}

} // namespace

const cli_command write_settings_command = {
    "write-settings",
    "upload the settings of a settings file, then verify them",
    usage_text,
    true,
    run_write_settings,
    nullptr,
    true, // --only takes a value
};
