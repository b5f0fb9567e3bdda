/*
 * Sends a firmware file to a unit in one session. The file is checked before the session opens, so
 * a refused file never costs a connection. The upload request is given the file's path, not the
 * bytes read for that check.
 */
#include "firmware_command.h"

#include "cli_session.h"
#include "transfer_guard.h"
#include "unit_session.h"

#include <QFileInfo>

namespace
{

constexpr char usage_text[] =
    "Usage: configurator-cli [--serial PORT | --relay HOST:PORT --unit ID] [--pin PIN] "
    "firmware FILE\n"
    "Uploads a firmware file (.zbf) unchanged. The unit restarts with it and the link ends.\n";

int run_firmware(const cli_global_options &options, const QByteArrayList &args)
{
    if (args.size() != 1)
        return command_usage_error(firmware_command, QStringLiteral("needs FILE"));
    if (const QString problem = Cli_session::target_problem(options); !problem.isEmpty())
        return command_usage_error(firmware_command, problem);
    const QFileInfo file(QString::fromLocal8Bit(args[0]));
    QByteArray firmware; // read once here only to refuse a bad file before connecting
    if (const QString refusal = Transfer_guard::read_firmware(file.filePath(), firmware);
        !refusal.isEmpty())
        return command_failure(firmware_command, refusal);

    Cli_session session(options);
    if (const Outcome opened = session.open(); !opened.ok())
        return session.fail(firmware_command, opened);
    // The absolute form keeps the path valid whatever the current directory is when it is used.
    const QString path = file.absoluteFilePath();
    const Outcome uploaded = session.run(
        Request_kind::firmware, [&path](Unit_session &unit) { unit.upload_firmware(path); });
    // Success is reported only from the upload's own outcome; otherwise fail closes the link,
    // prints the reason and gives exit status 1.
    return uploaded.ok() ? 0 : session.fail(firmware_command, uploaded);
}

} // namespace

const cli_command firmware_command = {
    "firmware", "upload a firmware file", usage_text, true, run_firmware,
};
