#pragma once

#include <QByteArray>

#include <condition_variable>
#include <mutex>

class QObject;

// The bytes between an in-memory port (on the worker thread) and its far end (an object on the
// test's thread), under one lock. Bytes for the far end are announced to it by a queued call
// of its slot "take_bytes" by name: nothing of ours travels inside the framework's event, so
// the thread sanitizer sees every hand-over through this lock.
class Memory_wire
{
public:
    // The far end: the object whose "take_bytes" slot is called; null once it has gone.
    void attach_far_end(QObject *far_end);

    // Port side.
    void send_to_far_end(const QByteArray &bytes);
    // Waits up to `msec` for bytes from the far end or its closing; true when bytes are there.
    bool wait_for_bytes(int msec);
    QByteArray take_for_port();
    void drop_for_port();
    // The port opens a link: whatever the far end sent before is not part of it.
    bool open_link();
    bool far_end_closed() const;

    // Far-end side.
    QByteArray take_for_far_end();
    void send_to_port(const QByteArray &bytes);
    void close_from_far_end();
    void set_reachable(bool reachable);

private:
    mutable std::mutex mutex;
    std::condition_variable changed;
    QObject *far_end = nullptr; // the far end detaches itself before it goes
    QByteArray for_port;
    QByteArray for_far_end;
    bool closed = false;
    bool reachable = true;
};
