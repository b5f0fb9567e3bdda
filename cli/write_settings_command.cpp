#include "write_settings_command.h"

#include "cli_session.h"
#include "device_config.h"
#include "program_settings.h"
#include "settings_image.h"
#include "transfer_guard.h"
#include "usb_handler.h"

#include <cstdio>

namespace {

constexpr char usage_text[] =
    "Usage: configurator-cli [--serial PORT | --relay HOST:PORT --unit ID] [--pin PIN] "
    "write-settings [--merge] FILE\n"
    "Uploads the settings of a settings file (.zsf). The file must be signed with signing/key\n"
    "and hold every setting of the connected unit's type; records the unit type does not have\n"
    "are reported and skipped.\n"
    "  --merge   for a file that lacks some settings of the unit's type: read the unit's\n"
    "            settings first and put the file's on top of them\n";

void apply_file(const QByteArray &image, bool report_rejected)
{
    const QVector<Rejected_record> records = settings_image::apply(Device_config::shared(), image);
    for (const Rejected_record &r : records)
        if (report_rejected)
            std::fprintf(stderr, "Error setting size, ID = %u SIZE = %u\n", unsigned(r.id),
                         unsigned(r.length));
}

// Reads the unit's settings and puts the file's on top; says how many came from each.
bool merge_with_unit(Cli_session &session, const QByteArray &image, int missing)
{
    session.show_progress(true);
    session.worker().on_download_settings();
    session.finish_pass();
    session.show_progress(false);
    if (!session.settings_received())
        return false;
    apply_file(image, false);
    std::fprintf(stderr,
                 "configurator-cli write-settings: %d settings from the unit, the rest "
                 "from the file\n",
                 missing);
    return true;
}

int run_write_settings(const cli_global_options &options, const QByteArrayList &args)
{
    if (args.size() != 1)
        return command_usage_error(write_settings_command, QStringLiteral("needs FILE"));
    if (const QString problem = Cli_session::target_problem(options); !problem.isEmpty())
        return command_usage_error(write_settings_command, problem);
    // The file is checked whole before any unit is reached.
    const Transfer_guard::Settings_file file = Transfer_guard::read_settings_file(
        QString::fromLocal8Bit(args[0]), Program_settings::instance().signing_key);
    if (!file.refusal.isEmpty())
        return command_failure(write_settings_command, file.refusal);
    if (!file.doubt.isEmpty())
        return command_failure(write_settings_command, file.doubt);

    Cli_session session(options);
    if (!session.connect_unit())
        return session.fail(write_settings_command);
    // The unit type's capabilities are set now, so the file is read against this unit.
    apply_file(file.image, true);
    if (const int missing = Device_config::shared().unfilled_settings(); missing > 0) {
        if (!options.flags.contains(QStringLiteral("--merge")))
            return session.fail(
                write_settings_command,
                QStringLiteral("the file lacks %1 settings of this unit type; nothing was "
                               "uploaded (--merge takes them from the unit)")
                    .arg(missing));
        if (!merge_with_unit(session, file.image, missing))
            return session.fail(write_settings_command);
    }

    const int mark = session.status_mark();
    session.worker().on_upload_settings();
    session.finish_pass();
    if (!session.saw_status(mark, "Настройки переданы"))
        return session.fail(write_settings_command);
    return 0;
}

} // namespace

const cli_command write_settings_command = {
    "write-settings",   "upload the settings of a settings file",
    usage_text,         true,
    run_write_settings, "--merge",
};
