#include "write_settings_command.h"

#include "cli_session.h"
#include "device_config.h"
#include "settings_image.h"
#include "usb_handler.h"

#include <QFile>

#include <cstdio>

namespace {

constexpr char usage_text[] =
    "Usage: configurator-cli [--serial PORT | --relay HOST:PORT --unit ID] [--pin PIN] "
    "write-settings FILE\n"
    "Loads a settings file (.zsf) into the unit type's settings and uploads them.\n"
    "Records the unit type does not have are reported and skipped.\n";

int run_write_settings(const cli_global_options &options, const QByteArrayList &args)
{
    if (args.size() != 1)
        return command_usage_error(write_settings_command, QStringLiteral("needs FILE"));
    if (const QString problem = Cli_session::target_problem(options); !problem.isEmpty())
        return command_usage_error(write_settings_command, problem);
    QFile file(QString::fromLocal8Bit(args[0]));
    if (!file.open(QIODevice::ReadOnly))
        return command_failure(write_settings_command, QStringLiteral("cannot open %1: %2")
                                                           .arg(file.fileName(), file.errorString()));
    const QByteArray image = file.readAll();

    Cli_session session(options);
    if (!session.connect_unit())
        return session.fail(write_settings_command);
    // The unit type's capabilities are set now, so the file is read against this unit.
    for (const Rejected_record &r : settings_image::apply(Device_config::shared(), image))
        std::fprintf(stderr, "Error setting size, ID = %u SIZE = %u\n", unsigned(r.id),
                     unsigned(r.length));

    const int mark = session.status_mark();
    session.worker().on_upload_settings();
    session.finish_pass();
    if (!session.saw_status(mark, "Настройки переданы"))
        return session.fail(write_settings_command);
    return 0;
}

} // namespace

const cli_command write_settings_command = {
    "write-settings", "upload the settings of a settings file", usage_text, true,
    run_write_settings,
};
