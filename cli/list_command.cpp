#include "list_command.h"

#include "cli_session.h"
#include "peer_text.h"

#include <cstdio>
#include <cstring>

namespace
{

constexpr char usage_text[] = "Usage: configurator-cli --relay HOST:PORT list\n"
                              "Prints the units connected to the relay server, one \"ID: NAME\" "
                              "line each.\n";

// The server's texts as the session reads them (UTF-8), shown as data: a control character
// in an id or a name never reaches the terminal as it is.
QByteArray field(const char *text, size_t size)
{
    return peer_text::escaped(QString::fromUtf8(text, int(strnlen(text, size)))).toLocal8Bit();
}

int run_list(const cli_global_options &options, const QByteArrayList &args)
{
    if (!args.isEmpty())
        return command_usage_error(list_command, QStringLiteral("takes no arguments"));
    if (options.relay_host.isEmpty())
        return command_usage_error(list_command, QStringLiteral("needs --relay HOST:PORT"));
    Cli_session session(options);
    QList<TDeviceToConfigInfo> units;
    if (const Outcome listed = session.fetch_unit_list(units); !listed.ok())
        return session.fail(list_command, listed);
    for (const TDeviceToConfigInfo &unit : units)
        std::printf("%s: %s\n", field(unit.id_text, sizeof unit.id_text).constData(),
                    field(unit.name_text, sizeof unit.name_text).constData());
    return 0;
}

} // namespace

const cli_command list_command = {
    "list", "list the relay server's units", usage_text, true, run_list,
};
