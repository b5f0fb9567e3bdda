#include "firmware_command.h"

#include "cli_session.h"
#include "transfer_guard.h"
#include "usb_handler.h"

#include <QFileInfo>

namespace {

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
    if (!session.connect_unit())
        return session.fail(firmware_command);
    const int mark = session.status_mark();
    const QString path = file.absoluteFilePath();
    session.run_on_worker([&session, &path] { session.worker().update_firmware(path); });
    session.finish_pass();
    if (!session.saw_status(mark, "Прошивка успешно загружена - устройство отключено"))
        return session.fail(firmware_command);
    return 0;
}

} // namespace

const cli_command firmware_command = {
    "firmware", "upload a firmware file", usage_text, true, run_firmware,
};
