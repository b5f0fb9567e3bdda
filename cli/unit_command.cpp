#include "unit_command.h"

#include "cli_session.h"
#include "unit_session.h"

namespace
{

constexpr char usage_text[] =
    "Usage: configurator-cli [--serial PORT | --relay HOST:PORT --unit ID] [--pin PIN] "
    "command NAME\n"
    "NAME: restart | factory-reset | clear-black-box   (the unit ends the link)\n"
    "      photo | blink | open-doors | close-doors | open-driver-door\n"
    "      (photo needs a camera, the last four a CAN bus: a unit without one is not sent them)\n";

// A command either ends the link (the unit confirms by closing it) or keeps it and reports
// how it ended.
enum class Link_after { closed, kept };

struct Unit_command {
    const char *name;
    Unit_command_kind kind;
    Link_after link_after;
};

const Unit_command unit_commands[] = {
    {"restart", Unit_command_kind::restart, Link_after::closed},
    {"factory-reset", Unit_command_kind::factory_reset, Link_after::closed},
    {"clear-black-box", Unit_command_kind::clear_black_box, Link_after::closed},
    {"photo", Unit_command_kind::take_photo, Link_after::kept},
    {"blink", Unit_command_kind::flash_turn_signals, Link_after::kept},
    {"open-doors", Unit_command_kind::open_doors, Link_after::kept},
    {"close-doors", Unit_command_kind::close_doors, Link_after::kept},
    {"open-driver-door", Unit_command_kind::open_driver_door, Link_after::kept},
};

const Unit_command *find_unit_command(const QByteArray &name)
{
    for (const Unit_command &command : unit_commands)
        if (name == command.name)
            return &command;
    return nullptr;
}

int run_unit_command(const cli_global_options &options, const QByteArrayList &args)
{
    const Unit_command *command = args.size() == 1 ? find_unit_command(args[0]) : nullptr;
    if (!command)
        return command_usage_error(command_command, QStringLiteral("needs one known NAME"));
    if (const QString problem = Cli_session::target_problem(options); !problem.isEmpty())
        return command_usage_error(command_command, problem);

    Cli_session session(options);
    if (const Outcome opened = session.open(); !opened.ok())
        return session.fail(command_command, opened);
    const Outcome sent = session.run(Request_kind::unit_command, [command](Unit_session &unit) {
        unit.send_command(command->kind);
    });
    if (sent.ok())
        return 0;
    // A command that keeps the link fails with its outcome: refused, no answer, or no such
    // hardware on this unit (then nothing was sent). One that ends it was not confirmed.
    if (command->link_after == Link_after::kept)
        return session.fail(command_command, sent);
    return session.fail(command_command, QStringLiteral("the unit did not confirm the command"));
}

} // namespace

const cli_command command_command = {
    "command",        "send a command: restart, factory-reset, clear-black-box, photo, ...",
    usage_text,       true,
    run_unit_command,
};
