#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QString>

#include <functional>

// Reads a command's own arguments the way the tool's commands take them: operands; "--", after
// which everything is an operand; -h or --help; switches without a value; and options with a
// value, given as "--name VALUE", "--name=VALUE" or "-x VALUE". What an operand or an option
// means is the command's: its handlers return an error text, empty when the argument is fine.
class Option_scanner
{
public:
    using Operand = std::function<QString(const QByteArray &operand)>;
    using Option = std::function<QString(const QByteArray &name, const QByteArray &value)>;

    Option_scanner(Operand operand, Option option);

    // A name that takes no value: `on` runs when it is given.
    void add_switch(const QByteArray &name, std::function<void()> on) { switches[name] = on; }
    // "-" alone is an operand (standard input) rather than an unknown option.
    void take_dash_as_operand() { dash_is_operand = true; }

    // The first error text, "help" for -h or --help, or empty when every argument was taken.
    QString scan(const QByteArrayList &args) const;

    // A whole decimal number from `low` to `high` into `value`; false leaves `value` as it was.
    static bool parse_int(const QByteArray &text, int low, int high, int &value);

private:
    Operand take_operand;
    Option take_option;
    QHash<QByteArray, std::function<void()>> switches;
    bool dash_is_operand = false;
};
