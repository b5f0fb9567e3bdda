#pragma once

#include <QByteArrayList>
#include <QString>
#include <QStringList>

// Options that come before or after the command name and apply to the device commands: how to
// reach the unit, its PIN and the language of the status texts.
struct cli_global_options {
    QString serial_port; // --serial PORT
    QString relay_host;  // --relay HOST:PORT
    quint16 relay_port = 0;
    QString unit_id;  // --unit ID, a unit of the relay server's list
    QString pin;      // --pin PIN, four decimal digits
    QString language; // --lang: "ru" or "en"; empty when not given
    QStringList flags; // the command's own flags that were given ("--merge")

    bool reaches_a_unit() const
    {
        return !serial_port.isEmpty() || !relay_host.isEmpty() || !unit_id.isEmpty() ||
               !pin.isEmpty();
    }
};

// One command of configurator-cli. Each lives in its own source pair and is listed once in the
// dispatch table of main.cpp.
struct cli_command {
    const char *name;
    const char *summary; // one line for the program's usage text
    const char *usage;   // the command's own usage text, ending with a line break
    bool uses_unit;      // takes --serial, --relay, --unit and --pin
    // Runs the command with the arguments after its name (global options taken out). Returns
    // the exit code: 0 done, 1 failed, 2 usage error.
    int (*run)(const cli_global_options &options, const QByteArrayList &args);
    // Flags the command takes besides its arguments, separated by blanks ("--merge").
    const char *flags = nullptr;
    // The command parses its own options, values included ("--out FILE"): every argument after
    // its name that is not a global option reaches it unchanged.
    bool reads_own_options = false;

    bool takes_flag(const QByteArray &arg) const;
};

// Exit code for a command's usage error: writes "configurator-cli NAME: MESSAGE" and the
// command's usage text to standard error, returns 2.
int command_usage_error(const cli_command &command, const QString &message);
// Writes "configurator-cli NAME: MESSAGE" to standard error, returns 1.
int command_failure(const cli_command &command, const QString &message);
