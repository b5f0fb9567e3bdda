/*
 * Downloads a unit's settings and saves them as a signed settings file. run_read_settings first
 * checks what can fail without the unit: the argument, the target, the signing key and the output
 * path. It then opens a session and downloads into the shared Device_config, from which the signed
 * image is built. The file is written last, so a failed or incomplete download saves no settings.
 */
#include "read_settings_command.h"

#include "cli_session.h"
#include "device_config.h"
#include "program_settings.h"
#include "settings_image.h"
#include "transfer_guard.h"
#include "unit_session.h"
#include "user_file.h"

namespace
{

constexpr char usage_text[] =
    "Usage: configurator-cli [--serial PORT | --relay HOST:PORT --unit ID] [--pin PIN] "
    "read-settings FILE\n"
    "Downloads the unit's settings and saves them as a settings file (.zsf), signed with the\n"
    "signing/key of the program settings. FILE is a regular file or a new name.\n";

int run_read_settings(const cli_global_options &options, const QByteArrayList &args)
{
    if (args.size() != 1)
        return command_usage_error(read_settings_command, QStringLiteral("needs FILE"));
    if (const QString problem = Cli_session::target_problem(options); !problem.isEmpty())
        return command_usage_error(read_settings_command, problem);
    // Looked up before the session opens, since a download that cannot be signed would be wasted.
    const std::optional<Signing_key> key = Program_settings::instance().signing_key;
    if (!key)
        return command_failure(read_settings_command,
                               QStringLiteral("signing/key is not set in the program settings: "
                                              "a settings file cannot be signed"));
    const QString path = QString::fromLocal8Bit(args[0]);
    // Spares the user a download that could not be saved. The path can still change in the
    // meantime, so the result of the write below is checked as well.
    if (const User_file::Problem problem = User_file::check_writable(path);
        problem != User_file::Problem::none)
        return command_failure(read_settings_command, Transfer_guard::file_text(problem, path));

    // Once the session exists, failures are reported through session.fail and no longer through
    // command_failure.
    Cli_session session(options);
    if (const Outcome opened = session.open(); !opened.ok())
        return session.fail(read_settings_command, opened);
    session.show_progress(true);
    if (const Outcome read = session.run(Request_kind::read_settings,
                                         [](Unit_session &unit) { unit.read_settings(); });
        !read.ok())
        return session.fail(read_settings_command, read);

    // A unit that sent no PIN or only part of its settings gives no file: it would later
    // upload blanks as if they were the unit's settings.
    if (const QString refusal = Transfer_guard::save_refusal(Device_config::shared());
        !refusal.isEmpty())
        return session.fail(read_settings_command, refusal);
    const QByteArray image = settings_image::build(Device_config::shared(), *key);
    if (const User_file::Problem problem = User_file::write(path, image);
        problem != User_file::Problem::none)
        return session.fail(read_settings_command, Transfer_guard::file_text(problem, path));
    return 0;
}

} // namespace

const cli_command read_settings_command = {
    "read-settings",   "download the settings into a settings file (.zsf)", usage_text, true,
    run_read_settings,
};
