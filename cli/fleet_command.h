#pragma once

#include "cli_command.h"
#include "option_scanner.h"

#include <QByteArrayList>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class Fleet_store;

// What the fleet's commands share: their one entry in the tool's table ("fleet" and its
// commands), the --store option and the store it opens, and how times are written.
class Fleet_command
{
public:
    // One command of `fleet`: its name, and what runs it with the arguments after the name.
    struct Command {
        const char *name;
        int (*run)(const cli_global_options &options, const QByteArrayList &args);
    };

    // The arguments most fleet commands take: one operand (a file or a campaign's name) and
    // --store. `more` reads a command's other options; without it they are unknown.
    struct Arguments {
        QString operand;
        QString store;
    };
    static Option_scanner scanner(const QString &command, Arguments &arguments,
                                  Option_scanner::Option more = nullptr);

    // The store --store names (empty: the default file), or nothing with the reason printed
    // as "configurator-cli fleet NAME: REASON". Only `fleet add` makes a SQLite file that is
    // not there: for the others a mistyped path would show an empty fleet.
    enum class Missing : uint8_t { make, refuse };
    static std::unique_ptr<Fleet_store> open_store(const QString &command, const QString &location,
                                                   Missing missing = Missing::refuse);
    // "2026-12-01 08:00:00 UTC"; empty for no time.
    static QString utc(const QDateTime &time);
    // "configurator-cli fleet NAME: MESSAGE" on standard error; returns 1.
    static int failure(const QString &command, const QString &message);
    // The same, then the fleet's usage; returns 2.
    static int usage_error(const QString &command, const QString &message);
    static void print(const QString &line);
};

// configurator-cli fleet: campaigns that reach every unit behind the relay, in waves.
extern const cli_command fleet_command;
