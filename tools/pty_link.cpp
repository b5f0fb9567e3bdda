/*
 * Gives a simulated unit a pseudo-terminal and runs its request and answer traffic over the master
 * side. Bytes read are cut into frames, each frame is handled by the unit, and the answer passes
 * through the fault plan and the writer into a pending buffer that is written as the terminal
 * accepts it. The link alternates between two states: while the slave is closed both notifiers are
 * off and a timer polls for an opener; once it is open the read notifier takes over. A hang-up
 * ends both for good.
 */
#include "pty_link.h"

#include "answer_writer.h"
#include "simulated_unit.h"
#include "trace.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace
{

constexpr int open_watch_interval_ms = 10;
// Bytes of an unfinished frame older than this are line noise: start over with the next byte.
constexpr int partial_frame_timeout_ms = 1000;

QString errno_text()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

Pty_link::Pty_link(Simulated_unit &simulated_unit, Fault_plan &fault_plan, QObject *parent)
    : QObject(parent), unit(simulated_unit), faults(fault_plan),
      writer(new Answer_writer([this](const QByteArray &bytes) { queue(bytes); }, this))
{
    open_watch.setInterval(open_watch_interval_ms);
    connect(&open_watch, &QTimer::timeout, this, &Pty_link::watch_for_open);
    resync.setSingleShot(true);
    resync.setInterval(partial_frame_timeout_ms);
    connect(&resync, &QTimer::timeout, this, [this] { assembler.clear(); });
}

Pty_link::~Pty_link()
{
    hang_up();
}

bool Pty_link::open(QString *why)
{
    int slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        *why = QStringLiteral("openpty: %1").arg(errno_text());
        return false;
    }
    // Raw both ways: no echo of the unit's own answers back to it, no line editing.
    termios settings{};
    tcgetattr(slave, &settings);
    cfmakeraw(&settings);
    tcsetattr(slave, TCSANOW, &settings);
    ::close(slave);
    // Reads and writes run in the event loop, so they must return with EAGAIN instead of blocking
    // it.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    path = QString::fromLocal8Bit(name);
    readable = new QSocketNotifier(master, QSocketNotifier::Read, this);
    connect(readable, &QSocketNotifier::activated, this, &Pty_link::read_master);
    writable = new QSocketNotifier(master, QSocketNotifier::Write, this);
    writable->setEnabled(false);
    connect(writable, &QSocketNotifier::activated, this, &Pty_link::write_pending);
    slave_closed(); // nobody holds the slave yet
    return true;
}

// May be called again, as the destructor does after an earlier hang-up: a negative master marks
// the work as done.
void Pty_link::hang_up()
{
    if (master < 0)
        return;
    writer->cancel();
    open_watch.stop();
    // Hanging up may happen inside the read notifier's own signal: let it finish first.
    readable->setEnabled(false);
    writable->setEnabled(false);
    readable->deleteLater();
    writable->deleteLater();
    readable = writable = nullptr;
    ::close(master);
    master = -1;
    pending.clear();
    assembler.clear();
}

void Pty_link::read_master()
{
    if (master < 0)
        return;
    char buffer[4096];
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got < 0 && errno == EAGAIN)
        return;
    if (got <= 0) { // EIO: the last holder of the slave side closed it
        slave_closed();
        return;
    }
    const QByteArray bytes(buffer, int(got));
    for (const QByteArray &frame : assembler.feed(bytes))
        take_frame(frame);
    // Each read that leaves a partial frame restarts the timer, so it measures silence since the
    // latest bytes, not the age of the first. If it fires after the frame was completed, it clears
    // an empty buffer.
    if (assembler.has_partial())
        resync.start();
}

void Pty_link::take_frame(const QByteArray &frame)
{
    Trace::frame("pty rx", frame);
    if (faults.request_closes_link()) {
        Trace::note(QStringLiteral("closing the link as told"));
        hang_up();
        return;
    }
    // The unit handles the request before the close fault is looked up, because the rule is
    // matched by the kind of the answer. The request may thus have taken effect although no answer
    // goes out.
    const Unit_answer answer = unit.handle(frame, faults);
    if (faults.take(Fault::close, answer.kind)) {
        Trace::note(QStringLiteral("closing the link instead of answering, as told"));
        hang_up();
        emit dropped();
        return;
    }
    writer->send(faults.shape(answer.kind, answer.frame));
    if (unit.take_restart())
        emit restarting();
}

void Pty_link::queue(const QByteArray &bytes)
{
    if (master < 0)
        return;
    Trace::frame("pty tx", bytes);
    pending.append(bytes.constData(), size_t(bytes.size()));
    write_pending();
}

void Pty_link::write_pending()
{
    // A write may take only part: of 100 pending bytes with 60 accepted, 40 stay at the front for
    // the next round. On EAGAIN the rest waits for the write notifier.
    while (!pending.empty()) {
        const ssize_t written = ::write(master, pending.data(), pending.size());
        if (written < 0) {
            if (errno != EAGAIN)
                pending.clear(); // no reader left; the next open starts clean anyway
            break;
        }
        pending.erase(0, size_t(written));
    }
    // A terminal with room is writable nearly all the time, so the notifier is on only while bytes
    // wait; otherwise it would keep the event loop spinning.
    if (writable)
        writable->setEnabled(!pending.empty());
}

void Pty_link::slave_closed()
{
    // Without a slave the master keeps reporting a hang-up, which would fire the read notifier
    // over and over; the timer polls instead until someone opens the slave.
    readable->setEnabled(false);
    writable->setEnabled(false);
    writer->cancel();
    pending.clear();
    assembler.clear();
    tcflush(master, TCIOFLUSH); // a late answer must not greet the next open
    unit.reset_link();
    open_watch.start();
}

void Pty_link::watch_for_open()
{
    // POLLHUP is reported without being asked for, as long as nobody holds the slave; that open()
    // closes its own slave descriptor brings this state about from the start. The zero timeout
    // makes it a mere look.
    pollfd watch{master, POLLIN, 0};
    if (poll(&watch, 1, 0) < 0 || (watch.revents & POLLHUP))
        return;
    open_watch.stop();
    unit.reset_link();
    readable->setEnabled(true);
    Trace::note(QStringLiteral("the configurator opened %1").arg(path));
}
