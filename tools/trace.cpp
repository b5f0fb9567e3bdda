/*
 * Prints diagnostics to standard error, with frames and notes held back until enable(true) and
 * warnings printed regardless.
 */
#include "trace.h"

#include <cstdio>

namespace
{

bool verbose = false;
constexpr int longest_dump = 64;
constexpr char pin_message_type = 5;

} // namespace

void Trace::enable(bool on)
{
    verbose = on;
}

void Trace::frame(const char *direction, const QByteArray &bytes)
{
    if (!verbose)
        return;
    QByteArray shown = bytes.left(longest_dump);
    // Byte 2 selects masking: a 10-byte frame with 5 there keeps three bytes and shows the other
    // seven as 2a, the hex of '*'.
    if (shown.size() > 3 && shown.at(2) == pin_message_type) // the PIN stays out of logs
        shown = shown.left(3) + QByteArray(shown.size() - 3, '*');
    const QByteArray dump = shown.toHex(' ');
    // Gives the full length even when the dump stops at 64 bytes.
    std::fprintf(stderr, "unit-simulator: %s %d bytes: %s%s\n", direction, int(bytes.size()),
                 dump.constData(), bytes.size() > longest_dump ? " ..." : "");
}

void Trace::note(const QString &text)
{
    if (verbose)
        warning(text);
}

void Trace::warning(const QString &text)
{
    std::fprintf(stderr, "unit-simulator: %s\n", text.toLocal8Bit().constData());
}
