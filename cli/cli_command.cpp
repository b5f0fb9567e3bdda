/*
 * Writes a command's error message to standard error and returns the matching exit code.
 */
#include "cli_command.h"

#include <cstdio>

int command_usage_error(const cli_command &command, const QString &message)
{
    std::fprintf(stderr, "configurator-cli %s: %s\n%s", command.name,
                 message.toLocal8Bit().constData(), command.usage);
    return 2;
}

int command_failure(const cli_command &command, const QString &message)
{
    std::fprintf(stderr, "configurator-cli %s: %s\n", command.name,
                 message.toLocal8Bit().constData());
    return 1;
}

bool cli_command::takes_flag(const QByteArray &arg) const
{
    // A command without flags takes none; splitting compares whole words, so "--mer" does not
    // match "--merge".
    return flags && QByteArray(flags).split(' ').contains(arg);
}
