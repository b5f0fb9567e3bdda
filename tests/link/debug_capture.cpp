/*
 * Installs a Qt message handler that puts debug messages in one process-wide list under a mutex
 * and hands messages of other types to the handler that was in place before. The list and the
 * saved handler belong to the process, not to an instance, so only one capture may exist at a
 * time: a second would empty the list of the first.
 */
#include "debug_capture.h"

#include <QtGlobal>

#include <mutex>

namespace
{

std::mutex capture_mutex;
QStringList captured;
QtMessageHandler previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg) {
        QString line = message;
        // Strips repeated newlines too, so "a\n\n" is stored as "a".
        while (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        std::lock_guard<std::mutex> guard(capture_mutex);
        captured.append(line);
        return;
    }
    if (previous)
        previous(type, context, message);
}

} // namespace

Debug_capture::Debug_capture()
{
    std::lock_guard<std::mutex> guard(capture_mutex);
    captured.clear();
    previous = qInstallMessageHandler(collect);
}

Debug_capture::~Debug_capture()
{
    qInstallMessageHandler(previous);
    std::lock_guard<std::mutex> guard(capture_mutex);
    captured.clear();
}

QStringList Debug_capture::lines() const
{
    std::lock_guard<std::mutex> guard(capture_mutex);
    return captured;
}

bool Debug_capture::contains(const QString &line) const
{
    return lines().contains(line);
}

int Debug_capture::count(const QString &line) const
{
    return lines().count(line);
}

void Debug_capture::clear()
{
    std::lock_guard<std::mutex> guard(capture_mutex);
    captured.clear();
}
