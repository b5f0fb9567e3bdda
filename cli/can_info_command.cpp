/*
 * Prints the CAN processor's information and supplies the reading that can-update uses too.
 * run_can_info() checks the command line before it opens the link, then stops at the first step
 * that fails. read_can_information() joins two sources after one request: the information block
 * that the session received by signal, and the percentage from the shared device record.
 */
#include "can_info_command.h"

#include "can_info_text.h"
#include "cli_session.h"
#include "device_config.h"
#include "state_catalogue.h"
#include "unit_session.h"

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
    if (const Outcome opened = session.open(); !opened.ok())
        return session.fail(can_info_command, opened);
    if (!unit_has_can_processor())
        return session.fail(can_info_command, QStringLiteral("this unit has no CAN processor"));
    Can_reading reading;
    if (const Outcome read = read_can_information(session, reading); !read.ok())
        return session.fail(can_info_command, read);
    // The result goes to standard output, while statuses and errors go to standard error, so the
    // output can be piped.
    std::fputs(Can_info_text::label(reading.info, reading.percent).toLocal8Bit().constData(),
               stdout);
    session.close();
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

Outcome read_can_information(Cli_session &session, Can_reading &reading)
{
    // run() returns after the wait for the outcome, so the two results are fetched below and not
    // inside the lambda.
    const Outcome read =
        session.run(Request_kind::can_info, [](Unit_session &unit) { unit.read_can_info(); });
    if (!read.ok())
        return read;
    // Without an information block the caller's `reading.info` stays as it was.
    if (const std::optional<TCan_boot_inf> info = session.can_info())
        reading.info = *info;
    Device_config &record = Device_config::shared();
    record.copy_out(record.live_storage(live_param::can_update_percent), &reading.percent,
                    sizeof reading.percent);
    return read;
}
