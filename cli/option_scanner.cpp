/*
 * Walks a command's arguments once from left to right, handing each to the operand handler, a
 * switch or the option handler. The first error text a handler returns ends the walk, so later
 * arguments are not looked at.
 */
#include "option_scanner.h"

#include <utility>

Option_scanner::Option_scanner(Operand operand, Option option)
    : take_operand(std::move(operand)), take_option(std::move(option))
{
}

QString Option_scanner::scan(const QByteArrayList &args) const
{
    bool options_ended = false;
    for (int i = 0; i < args.size(); ++i) {
        QByteArray arg = args[i];
        if (options_ended || (dash_is_operand && arg == "-") || !arg.startsWith('-')) {
            if (const QString error = take_operand(arg); !error.isEmpty())
                return error;
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        if (arg == "-h" || arg == "--help")
            return QStringLiteral("help");
        // Matched on the whole argument, so "--wait=1" misses a "--wait" switch and goes on to
        // take_option as name "--wait", value "1".
        if (const auto on = switches.constFind(arg); on != switches.cend()) {
            (*on)();
            continue;
        }
        QByteArray value;
        const int eq = arg.indexOf('=');
        if (arg.startsWith("--") && eq > 0) {
            value = arg.mid(eq + 1);
            arg = arg.left(eq);
        } else if (i + 1 < args.size()) {
            // Taken whatever it looks like: "--store --again" gives --store the value "--again".
            value = args[++i];
        } else {
            return QStringLiteral("%1 needs a value").arg(QString::fromLocal8Bit(arg));
        }
        if (const QString error = take_option(arg, value); !error.isEmpty())
            return error;
    }
    return QString();
}

bool Option_scanner::parse_int(const QByteArray &text, int low, int high, int &value)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < low || v > high)
        return false;
    value = v;
    return true;
}
