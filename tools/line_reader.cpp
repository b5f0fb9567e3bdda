/*
 * Gathers whatever standard input delivers into a buffer and cuts it at newlines, so a line split
 * over two reads is emitted once, when its newline arrives.
 */
#include "line_reader.h"

#include <cerrno>
#include <unistd.h>

Line_reader::Line_reader(QObject *parent)
    : QObject(parent), notifier(STDIN_FILENO, QSocketNotifier::Read)
{
    connect(&notifier, &QSocketNotifier::activated, this, &Line_reader::read_input);
}

void Line_reader::read_input()
{
    char chunk[4096];
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (got <= 0) {
        // At end of input the descriptor stays readable; left enabled, the notifier would fire
        // without end.
        notifier.setEnabled(false);
        emit finished();
        return;
    }
    buffer.append(chunk, int(got));
    for (int end = buffer.indexOf('\n'); end >= 0; end = buffer.indexOf('\n')) {
        const QString line = QString::fromUtf8(buffer.left(end)).trimmed();
        buffer.remove(0, end + 1);
        if (!line.isEmpty())
            emit line_read(line);
    }
}
