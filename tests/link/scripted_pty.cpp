/*
 * Opens a pseudo-terminal pair and serves its master side from the event loop. When the notifier
 * fires, the master is read until nothing is left, then whole frames are cut from the buffer and
 * answered by the unit. If openpty fails, both descriptors are -1 and no notifier is made.
 */
#include "scripted_pty.h"

#include "device_message.h"
#include "whole_frame.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

Scripted_pty::Scripted_pty(QObject *parent) : QObject(parent)
{
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        master = slave = -1;
        return;
    }
    termios raw{};
    tcgetattr(slave, &raw);
    // Without raw mode the terminal would echo input and translate or hold back some bytes, which
    // would damage binary frames.
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    // read_master loops until a read fails, so a blocking master would hang there once the data
    // ran out.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    slave_file = QString::fromLocal8Bit(name);
    notifier = new QSocketNotifier(master, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &Scripted_pty::read_master);
}

Scripted_pty::~Scripted_pty()
{
    // The notifier goes first so that it never watches a closed descriptor.
    delete notifier;
    if (master >= 0)
        ::close(master);
    if (slave >= 0)
        ::close(slave);
}

void Scripted_pty::write(const QByteArray &bytes)
{
    for (int done = 0; done < bytes.size();) {
        const ssize_t n = ::write(master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return;
        done += int(n);
    }
}

void Scripted_pty::read_master()
{
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(master, chunk, sizeof chunk);
        if (n <= 0)
            break;
        buffer.append(chunk, int(n));
    }
    while (const std::optional<QByteArray> frame = take_whole_frame(buffer)) {
        const QByteArray reply = unit.answer(*frame);
        if (reply.isEmpty())
            continue;
        if (write_reply)
            write_reply(*this, reply);
        else
            write(reply);
    }
}
