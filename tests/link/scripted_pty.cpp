/*
 * Opens a pseudo-terminal pair and plays the unit on the master side. Arriving bytes are gathered
 * in a buffer, cut into frames by their announced length and given to the unit, whose replies are
 * written back. A socket notifier drives the reading, so the object's thread must run an event
 * loop.
 */
#include "scripted_pty.h"

#include "device_message.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

Scripted_pty::Scripted_pty(QObject *parent) : QObject(parent)
{
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        master_ = slave_ = -1;
        return;
    }
    termios raw{};
    tcgetattr(slave_, &raw);
    // Without raw mode the terminal would echo input and alter binary frames, for example by
    // turning a CR byte into a newline.
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    // read_master() reads until nothing is left, which would block for good on a blocking
    // descriptor.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    slave_path_ = QString::fromLocal8Bit(name);
    notifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &Scripted_pty::read_master);
}

Scripted_pty::~Scripted_pty()
{
    // Deleted before the descriptor it watches is closed.
    delete notifier_;
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
}

void Scripted_pty::write(const QByteArray &bytes)
{
    for (int done = 0; done < bytes.size();) {
        const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return;
        done += int(n);
    }
}

void Scripted_pty::read_master()
{
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(master_, chunk, sizeof chunk);
        if (n <= 0)
            break;
        buffer_.append(chunk, int(n));
    }
    for (;;) {
        const int length = device_message::announced_length(buffer_);
        if (length < 0 || buffer_.size() < length)
            return;
        const QByteArray frame = buffer_.left(length);
        buffer_.remove(0, length);
        const QByteArray reply = unit.answer(frame);
        if (reply.isEmpty())
            continue;
        if (write_reply)
            write_reply(*this, reply);
        else
            write(reply);
    }
}
