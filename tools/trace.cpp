#include "trace.h"

#include <cstdio>

namespace
{

bool verbose = false;
constexpr int longest_dump = 64;

} // namespace

void Trace::enable(bool on)
{
    verbose = on;
}

void Trace::frame(const char *direction, const QByteArray &bytes)
{
    if (!verbose)
        return;
    const QByteArray dump = bytes.left(longest_dump).toHex(' ');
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
