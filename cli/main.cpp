// configurator-cli: the headless front end. Parses the global options, then hands the remaining
// arguments to the command named on the command line.

#include "can_info_command.h"
#include "can_update_command.h"
#include "cli_command.h"
#include "cli_language.h"
#include "diff_command.h"
#include "firmware_command.h"
#include "fleet_command.h"
#include "label_command.h"
#include "list_command.h"
#include "log_command.h"
#include "provision_command.h"
#include "provision_report_command.h"
#include "qr_command.h"
#include "read_settings_command.h"
#include "settings_image_command.h"
#include "settings_new_command.h"
#include "settings_text_command.h"
#include "state_command.h"
#include "support_bundle_command.h"
#include "unit_command.h"
#include "write_settings_command.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QRegularExpression>

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{

// The dispatch table: one line per command.
const cli_command *const commands[] = {
    &list_command,     &state_command,         &read_settings_command,  &write_settings_command,
    &log_command,      &firmware_command,      &command_command,        &qr_command,
    &label_command,    &settings_text_command, &settings_image_command, &settings_new_command,
    &diff_command,
    &can_info_command, &can_update_command,    &provision_command,      &provision_report_command,
    &fleet_command,
    &support_bundle_command,
};

void print_usage(FILE *to)
{
    std::fprintf(
        to, "Usage: configurator-cli [--serial PORT | --relay HOST:PORT --unit ID] [--pin PIN]\n"
            "                        [--lang ru|en] COMMAND [ARGUMENTS]\n"
            "\n"
            "Commands:\n");
    for (const cli_command *command : commands)
        std::fprintf(to, "  %-18s%s\n", command->name, command->summary);
    std::fprintf(to, "\n"
                     "Global options:\n"
                     "  --serial PORT       reach the unit on this serial port\n"
                     "  --relay HOST:PORT   reach the unit through this relay server\n"
                     "  --unit ID           the unit to choose from the relay server's list\n"
                     "  --pin PIN           the unit's four-digit PIN\n"
                     "  --lang ru|en        language of the program's own texts (default ru)\n"
                     "  --version           print the version and exit (as the only argument)\n"
                     "\n"
                     "'configurator-cli COMMAND --help' describes a command.\n");
}

// Returns the exit status for a usage error, so that main can print and return in one statement.
int usage_error(const QString &message)
{
    std::fprintf(stderr, "configurator-cli: %s\n", message.toLocal8Bit().constData());
    print_usage(stderr);
    return 2;
}

// The name must match exactly, byte for byte; an unknown name gives nullptr, which main reports.
const cli_command *find_command(const QByteArray &name)
{
    for (const cli_command *command : commands)
        if (name == command->name)
            return command;
    return nullptr;
}

// Takes the value of a global option given as "--name VALUE" or "--name=VALUE". Returns false
// when it is missing.
bool option_value(const QByteArrayList &args, int &i, const QByteArray &name, QString &value)
{
    const QByteArray &arg = args[i];
    // is_global_option has already matched the argument, so anything longer than the name
    // continues with "=". For "--pin=1234" the name has 5 characters and the value starts at index
    // 6. "--pin=" gives an empty value, which take_global_option refuses.
    if (arg.size() > name.size()) { // --name=VALUE
        value = QString::fromLocal8Bit(arg.mid(name.size() + 1));
        return true;
    }
    if (i + 1 >= args.size())
        return false;
    // Moves the caller's index onto the value so that the loop does not read it again as an
    // argument. The value is taken whatever it looks like: in "--serial --pin" the port is
    // "--pin".
    value = QString::fromLocal8Bit(args[++i]);
    return true;
}

bool is_global_option(const QByteArray &arg, QByteArray &name)
{
    static const char *const names[] = {"--serial", "--relay", "--unit", "--pin", "--lang"};
    for (const char *n : names) {
        const int len = int(std::strlen(n));
        // The name must end the argument or be followed by "=", so "--units" does not pass for
        // "--unit". The index is in range: the argument starts with the name and is longer than it
        // when this part is reached.
        if (arg.startsWith(n) && (arg.size() == len || arg[len] == '=')) {
            name = QByteArray(n, len);
            return true;
        }
    }
    return false;
}

// "HOST:PORT", "[IPv6]:PORT", or an IPv6 address whose last colon starts the port.
bool split_host_port(const QString &value, QString &host, quint16 &port)
{
    const int colon = value.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    // Requiring the colon beyond index 0 refuses both a value without a colon and one without a
    // host, such as ":7000".
    const uint number = colon > 0 ? value.mid(colon + 1).toUInt(&ok) : 0;
    if (!ok || number == 0 || number > 65535)
        return false;
    host = value.left(colon);
    // Brackets must come as a pair: "[::1]:7000" gives host "::1" and port 7000, while "[::1:7000"
    // is refused.
    if (host.startsWith(QLatin1Char('[')) != host.endsWith(QLatin1Char(']')))
        return false;
    if (host.startsWith(QLatin1Char('[')))
        host = host.mid(1, host.size() - 2);
    port = quint16(number);
    // Empty brackets, as in "[]:7000", get this far and are refused here.
    return !host.isEmpty();
}

// An option's name without its value: a mistyped "--pinn=1234" must not print the PIN.
QString option_name(const QByteArray &arg)
{
    const int equals = arg.indexOf('=');
    return QString::fromLocal8Bit(equals < 0 ? arg : arg.left(equals));
}

void print_command_usage(const cli_command &command)
{
    std::fputs(command.usage, stdout);
}

// Checks and stores one global option; returns an error text, empty when it is fine.
QString take_global_option(const QByteArray &name, const QString &value, cli_global_options &o)
{
    // Because empty values are refused, main can take an empty field in the options to mean that
    // the option was not given.
    if (value.isEmpty())
        return QStringLiteral("%1 needs a value").arg(QString::fromLatin1(name));
    if (name == "--serial") {
        o.serial_port = value;
    } else if (name == "--relay") {
        if (!split_host_port(value, o.relay_host, o.relay_port))
            return QStringLiteral("--relay takes HOST:PORT ([ADDRESS]:PORT for IPv6) with a port "
                                  "from 1 to 65535, not \"%1\"")
                .arg(value);
    } else if (name == "--unit") {
        o.unit_id = value;
    } else if (name == "--pin") {
        // Unlike the messages for --relay and --lang, this one leaves the value out, so a mistyped
        // PIN is not shown.
        if (!QRegularExpression(QStringLiteral("^[0-9]{4}$")).match(value).hasMatch())
            return QStringLiteral("--pin takes four decimal digits");
        o.pin = value;
    } else { // --lang
        // This branch takes whatever name is left over, so a name added to is_global_option needs
        // its own branch above.
        if (value != QLatin1String("ru") && value != QLatin1String("en"))
            return QStringLiteral("--lang takes ru or en, not \"%1\"").arg(value);
        o.language = value;
    }
    return QString();
}

// Whether the command is `label` or `provision`, found before the application object exists:
// drawing a label needs the GUI application, which runs without a display; the other commands
// need none.
bool draws_a_label(const QByteArrayList &args)
{
    // Skips global options the way main does; the first other argument decides.
    for (int i = 0; i < args.size(); ++i) {
        QByteArray name;
        if (!is_global_option(args[i], name))
            return args[i] == label_command.name || args[i] == provision_command.name;
        // A separate value must be skipped too: in "--unit label list" the command is list, and
        // "label" is only the unit's ID.
        if (args[i].size() == name.size()) // "--name VALUE"
            ++i;
    }
    return false;
}

// The link's diagnostics are for developers: shown only when CONFIGURATOR_DEBUG is set, so
// that standard error carries the status texts a technician reads.
void quiet_debug_lines(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Warnings and more serious messages still get through.
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("configurator-cli %s\n", CONFIGURATOR_VERSION);
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("CONFIGURATOR_DEBUG"))
        qInstallMessageHandler(quiet_debug_lines);
    // The arguments as the bytes the shell passed: a command may need them unconverted.
    QByteArrayList args;
    for (int i = 1; i < argc; ++i)
        args << QByteArray(argv[i]);
    std::unique_ptr<QCoreApplication> app;
    if (draws_a_label(args)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    cli_global_options options;
    const cli_command *command = nullptr;
    QByteArrayList command_args;
    bool options_ended = false; // after "--" everything belongs to the command
    for (int i = 0; i < args.size(); ++i) {
        const QByteArray &arg = args[i];
        QByteArray name;
        if (!options_ended && is_global_option(arg, name)) {
            QString value;
            if (!option_value(args, i, name, value))
                return usage_error(
                    QStringLiteral("%1 needs a value").arg(QString::fromLatin1(name)));
            const QString error = take_global_option(name, value, options);
            if (!error.isEmpty())
                return usage_error(error);
        } else if (command && command->reads_own_options && !options_ended &&
                   (arg == "-h" || arg == "--help")) {
            print_command_usage(*command);
            return 0;
        } else if (command && (!command->uses_unit || command->reads_own_options)) {
            command_args << arg; // the command reads its own options ("--" included)
        } else if (command && !options_ended && arg.startsWith('-') && arg != "-") {
            if (arg == "--") {
                options_ended = true;
            } else if (arg == "-h" || arg == "--help") {
                print_command_usage(*command);
                return 0;
            } else if (command->takes_flag(arg)) {
                options.flags << QString::fromLatin1(arg);
            } else {
                return command_usage_error(
                    *command, QStringLiteral("unknown option \"%1\"").arg(option_name(arg)));
            }
        } else if (command) {
            command_args << arg;
        } else if (!options_ended && arg == "--") {
            options_ended = true;
        } else if (!options_ended && (arg == "-h" || arg == "--help" || arg == "help")) {
            print_usage(stdout);
            return 0;
        } else if (!options_ended && arg.startsWith('-')) {
            return usage_error(QStringLiteral("unknown option \"%1\"").arg(option_name(arg)));
        } else {
            command = find_command(arg);
            if (!command)
                return usage_error(
                    QStringLiteral("unknown command \"%1\"").arg(QString::fromLocal8Bit(arg)));
        }
    }
    if (!command)
        return usage_error(QStringLiteral("no command given"));

    if (!options.serial_port.isEmpty() && !options.relay_host.isEmpty())
        return usage_error(QStringLiteral("--serial and --relay exclude each other"));
    if (!options.unit_id.isEmpty() && options.relay_host.isEmpty())
        return usage_error(QStringLiteral("--unit needs --relay"));
    if (!command->uses_unit && options.reaches_a_unit())
        return command_usage_error(
            *command,
            QStringLiteral("--serial, --relay, --unit and --pin do not apply to this command"));

    // The program's own texts (statuses, a recipe's mistakes, a store's) in the language asked.
    const Cli_language language(options);
    const int status = command->run(options, command_args);
    // What a command's event loop left to be deleted (a provisioning run's last unit, with its
    // session) goes while the application still exists: no session's thread may outlive it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
