#include "unit_command.h"

#include "cli_session.h"
#include "usb_handler.h"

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
    void (usb_handler::*request)();
    Link_after link_after;
};

const Unit_command unit_commands[] = {
    {"restart", &usb_handler::on_reset_device, Link_after::closed},
    {"factory-reset", &usb_handler::on_tofactory, Link_after::closed},
    {"clear-black-box", &usb_handler::on_clean_bb, Link_after::closed},
    {"photo", &usb_handler::on_take_photo, Link_after::kept},
    {"blink", &usb_handler::on_blinker_flash, Link_after::kept},
    {"open-doors", &usb_handler::on_open_doors, Link_after::kept},
    {"close-doors", &usb_handler::on_close_doors, Link_after::kept},
    {"open-driver-door", &usb_handler::on_open_driverdoor, Link_after::kept},
};

const Unit_command *find_unit_command(const QByteArray &name)
{
    for (const Unit_command &command : unit_commands)
        if (name == command.name)
            return &command;
    return nullptr;
}

// On anything but a confirmed command the worker's last status says why: refused, no answer,
// or no such hardware on this unit (then nothing was sent).
int link_keeping_result(Cli_session &session)
{
    if (session.command_outcome() == Unit_command_outcome::sent)
        return 0;
    return session.fail(unit_command);
}

int run_unit_command(const cli_global_options &options, const QByteArrayList &args)
{
    const Unit_command *command = args.size() == 1 ? find_unit_command(args[0]) : nullptr;
    if (!command)
        return command_usage_error(unit_command, QStringLiteral("needs one known NAME"));
    if (const QString problem = Cli_session::target_problem(options); !problem.isEmpty())
        return command_usage_error(unit_command, problem);

    Cli_session session(options);
    if (!session.connect_unit())
        return session.fail(unit_command);
    (session.worker().*command->request)();
    session.finish_pass();
    if (command->link_after == Link_after::kept)
        return link_keeping_result(session);
    // A restart, factory reset or black-box clearing ends the link only when the unit confirmed.
    if (session.connected() || session.lost())
        return session.fail(unit_command, QStringLiteral("the unit did not confirm the command"));
    return 0;
}

} // namespace

const cli_command unit_command = {
    "command",        "send a command: restart, factory-reset, clear-black-box, photo, ...",
    usage_text,       true,
    run_unit_command,
};
