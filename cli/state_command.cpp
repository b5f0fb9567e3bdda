#include "state_command.h"

#include "cli_session.h"
#include "device_config.h"
#include "live_value_text.h"
#include "parameter_groups.h"
#include "peer_text.h"
#include "state_catalogue.h"
#include "unit_session.h"

#include <cstdio>
#include <cstring>

namespace
{

constexpr char usage_text[] =
    "Usage: configurator-cli [--serial PORT | --relay HOST:PORT --unit ID] [--pin PIN] state "
    "GROUP\n"
    "Reads the parameter group GROUP and prints one line per parameter: id, TAB, name, TAB, "
    "value.\n"
    "Groups: 0 system, 1 navigation, 2 inputs/outputs, 3 network, 4 CAN numeric,\n"
    "        5 CAN instruments, 6 CAN security, 7 CAN special machinery, 8 CAN information,\n"
    "        9 unit type, 10 extension unit, 12 radio tags.\n";

bool known_group(int group)
{
    // Group 11 is not accepted. The list in usage_text must change together with this test.
    return (group >= 0 && group <= 10) || group == 12;
}

void print_group(int group)
{
    Device_config &record = Device_config::shared();
    const Parameter_group_range range = parameter_group_range(group);
    for (int index = range.first; index <= range.last; ++index) {
        const State_param_entry &entry = catalogue_entry(index);
        if (entry.id == proto_ver_param_id)
            continue;
        uint8_t bytes[64] = {};
        record.copy_out(record.param_storage(index), bytes, entry.size);
        // A text from the unit is data: its control characters never reach the terminal.
        std::printf("%u\t%s\t%s\n", unsigned(entry.id), entry.name_en,
                    peer_text::escaped(live_value_text::of(entry, bytes)).toUtf8().constData());
    }
}

int run_state(const cli_global_options &options, const QByteArrayList &args)
{
    bool ok = false;
    // With a wrong number of arguments ok stays false, so this case and a GROUP that is not a
    // number end in the same usage error.
    const int group = args.size() == 1 ? args[0].toInt(&ok) : -1;
    if (!ok || !known_group(group))
        return command_usage_error(state_command, QStringLiteral("needs one known GROUP"));
    if (const QString problem = Cli_session::target_problem(options); !problem.isEmpty())
        return command_usage_error(state_command, problem);

    Cli_session session(options);
    if (const Outcome opened = session.open(); !opened.ok())
        return session.fail(state_command, opened);
    const Outcome read = session.run(Request_kind::state_group,
                                     [group](Unit_session &unit) { unit.poll_state(group); });
    // A parameter whose reply failed its check would print as a blank: the read failed.
    if (read.result == Outcome_result::damaged_reply) {
        // Handled ahead of the general failure below, because this result comes with a count and a
        // first id that tell the user what is missing.
        const Unit_session::Failed_reads failed = session.unit().failed_reads();
        return session.fail(state_command,
                            QStringLiteral("%1 parameter(s) of group %2 could not be read "
                                           "(the first: id %3)")
                                .arg(failed.count)
                                .arg(group)
                                .arg(failed.first_id));
    }
    if (!read.ok())
        return session.fail(state_command, read);
    print_group(group);
    return 0;
}

} // namespace

const cli_command state_command = {
    "state", "read a parameter group and print its values", usage_text, true, run_state,
};
