/*
 * Downloads a unit's LOG and saves it as UTF-8 text. The target path is checked before connecting,
 * so a bad one does not cost a long download. The session collects the LOG's pieces while the
 * request runs, and the whole text is converted and written in one go after the request succeeds.
 */
#include "log_command.h"

#include "cli_session.h"
#include "cp1251_codec.h"
#include "transfer_guard.h"
#include "unit_session.h"
#include "user_file.h"

#include <QTextCodec>

namespace
{

constexpr char usage_text[] =
    "Usage: configurator-cli [--serial PORT | --relay HOST:PORT --unit ID] [--pin PIN] log FILE\n"
    "Downloads the unit's LOG and saves it as UTF-8 text. FILE is a regular file or a new name.\n";

int run_log(const cli_global_options &options, const QByteArrayList &args)
{
    if (args.size() != 1)
        return command_usage_error(log_command, QStringLiteral("needs FILE"));
    if (const QString problem = Cli_session::target_problem(options); !problem.isEmpty())
        return command_usage_error(log_command, problem);
    const QString path = QString::fromLocal8Bit(args[0]);
    // This early check does not replace the one on writing: the file or disk can change during the
    // download.
    if (const User_file::Problem problem = User_file::check_writable(path);
        problem != User_file::Problem::none)
        return command_failure(log_command, Transfer_guard::file_text(problem, path));

    Cli_session session(options);
    if (const Outcome opened = session.open(); !opened.ok())
        return session.fail(log_command, opened);
    session.show_progress(true);
    if (const Outcome downloaded =
            session.run(Request_kind::log, [](Unit_session &unit) { unit.download_log(); });
        !downloaded.ok())
        return session.fail(log_command, downloaded);

    // The unit writes its LOG in Windows-1251.
    const QByteArray text = cp1251_codec()->toUnicode(session.log_text()).toUtf8();
    // The session is still open here, so the failure goes through session.fail, which closes the
    // link before printing the reason.
    if (const User_file::Problem problem = User_file::write(path, text);
        problem != User_file::Problem::none)
        return session.fail(log_command, Transfer_guard::file_text(problem, path));
    return 0;
}

} // namespace

const cli_command log_command = {
    "log", "download the LOG and save it as UTF-8 text", usage_text, true, run_log,
};
