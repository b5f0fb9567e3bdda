#include "can_info_command.h"

#include "can_info_text.h"
#include "cli_session.h"
#include "device_config.h"
#include "state_catalogue.h"
#include "usb_handler.h"

#include <cstdio>

namespace
{

constexpr char usage_text[] =
    "Usage: configurator-cli [--serial PORT | --relay HOST:PORT --unit ID] [--pin PIN] "
    "[--lang ru|en] can-info\n"
    "Prints the CAN processor's information: version, firmware date, update percentage.\n"
    "Exit status 1 for a unit without a CAN processor.\n";

int run_can_info(const cli_global_options &options, const QByteArrayList &args)
{
    if (!args.isEmpty())
        return command_usage_error(can_info_command, QStringLiteral("takes no arguments"));
    if (const QString problem = Cli_session::target_problem(options); !problem.isEmpty())
        return command_usage_error(can_info_command, problem);
    Cli_session session(options);
    if (!session.connect_unit())
        return session.fail(can_info_command);
    if (!unit_has_can_processor())
        return session.fail(can_info_command, QStringLiteral("this unit has no CAN processor"));
    const std::optional<Can_reading> reading = read_can_information(session);
    if (!reading)
        return session.fail(can_info_command);
    std::fputs(Can_info_text::label(reading->info, reading->percent).toLocal8Bit().constData(),
               stdout);
    session.disconnect_unit();
    return 0;
}

} // namespace

const cli_command can_info_command = {
    "can-info", "show the CAN processor's information", usage_text, true, run_can_info,
};

bool unit_has_can_processor()
{
    return Device_config::shared().caps().has_can;
}

std::optional<Can_reading> read_can_information(Cli_session &session)
{
    std::optional<TCan_boot_inf> received;
    QMetaObject::Connection connection;
    usb_handler &worker = session.worker();
    session.run_on_worker([&] {
        connection = QObject::connect(
            &worker, &usb_handler::can_info, &worker,
            [&received](TCan_boot_inf info) { received = info; }, Qt::DirectConnection);
        worker.download_can_info();
    });
    session.finish_pass();
    session.run_on_worker([&connection] { QObject::disconnect(connection); });
    if (!received)
        return std::nullopt;
    Can_reading reading;
    reading.info = *received;
    Device_config &record = Device_config::shared();
    record.copy_out(record.live_storage(live_param::can_update_percent), &reading.percent,
                    sizeof reading.percent);
    return reading;
}
