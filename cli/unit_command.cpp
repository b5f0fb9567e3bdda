#include "unit_command.h"

#include "cli_session.h"
#include "usb_handler.h"

namespace {

constexpr char usage_text[] =
    "Usage: configurator-cli [--serial PORT | --relay HOST:PORT --unit ID] [--pin PIN] "
    "command NAME\n"
    "NAME: restart | factory-reset | clear-black-box   (the unit ends the link)\n"
    "      photo | blink | open-doors | close-doors | open-driver-door\n";

struct Unit_command {
    const char *name;
    void (usb_handler::*request)();
    const char *success_status; // nullptr: the unit ends the link on success
};

const Unit_command unit_commands[] = {
    {"restart", &usb_handler::on_reset_device, nullptr},
    {"factory-reset", &usb_handler::on_tofactory, nullptr},
    {"clear-black-box", &usb_handler::on_clean_bb, nullptr},
    {"photo", &usb_handler::on_take_photo, "Отправлена команда \"Сделать фото\""},
    {"blink", &usb_handler::on_blinker_flash, "Отправлена команда \"Моргнуть габаритами\""},
    {"open-doors", &usb_handler::on_open_doors, "Отправлена команда \"Открыть двери\""},
    {"close-doors", &usb_handler::on_close_doors, "Отправлена команда \"Закрыть двери\""},
    {"open-driver-door", &usb_handler::on_open_driverdoor,
     "Отправлена команда \"Открыть дверь водителя\""},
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
        return command_usage_error(unit_command, QStringLiteral("needs one known NAME"));
    if (const QString problem = Cli_session::target_problem(options); !problem.isEmpty())
        return command_usage_error(unit_command, problem);

    Cli_session session(options);
    if (!session.connect_unit())
        return session.fail(unit_command);
    const int mark = session.status_mark();
    (session.worker().*command->request)();
    session.finish_pass();
    if (command->success_status) {
        if (!session.saw_status(mark, command->success_status))
            return session.fail(unit_command);
        return 0;
    }
    // A restart, factory reset or black-box clearing ends the link only when the unit confirmed.
    if (session.connected() || session.lost())
        return session.fail(unit_command, QStringLiteral("the unit did not confirm the command"));
    return 0;
}

} // namespace

const cli_command unit_command = {
    "command", "send a command: restart, factory-reset, clear-black-box, photo, ...", usage_text,
    true, run_unit_command,
};
