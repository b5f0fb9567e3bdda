#pragma once

#include <QByteArray>
#include <QString>

// Diagnostics on standard error, so standard output stays free for the control answers.
// Frames are traced only when asked for (--verbose).
class Trace
{
public:
    static void enable(bool on);
    static void frame(const char *direction, const QByteArray &bytes);
    static void note(const QString &text);
    static void warning(const QString &text);
};
