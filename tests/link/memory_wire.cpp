/*
 * Holds one byte queue for each direction and the closed and reachable flags, all under one mutex.
 * The port side sleeps on the condition variable until bytes or a close arrive, while the far end
 * is woken by a queued call and drains its whole queue. After a close, bytes sent to the port are
 * discarded until open_link starts a new link.
 */
#include "memory_wire.h"

#include <QMetaObject>
#include <QObject>

#include <chrono>

void Memory_wire::attach_far_end(QObject *end)
{
    std::lock_guard<std::mutex> guard(mutex);
    far_end = end;
}

void Memory_wire::send_to_far_end(const QByteArray &bytes)
{
    std::lock_guard<std::mutex> guard(mutex);
    for_far_end.append(bytes.constData(), bytes.size()); // a copy of our own, not a shared one
    // Several sends may queue several calls; the first takes all the bytes and the later ones can
    // find nothing.
    if (far_end)
        QMetaObject::invokeMethod(far_end, "take_bytes", Qt::QueuedConnection);
}

bool Memory_wire::wait_for_bytes(int msec)
{
    std::unique_lock<std::mutex> lock(mutex);
    // A negative msec becomes 0, which tests the condition without sleeping.
    changed.wait_for(lock, std::chrono::milliseconds(std::max(msec, 0)),
                     [this] { return !for_port.isEmpty() || closed; });
    return !for_port.isEmpty();
}

QByteArray Memory_wire::take_for_port()
{
    std::lock_guard<std::mutex> guard(mutex);
    QByteArray bytes;
    bytes.swap(for_port);
    return bytes;
}

void Memory_wire::drop_for_port()
{
    std::lock_guard<std::mutex> guard(mutex);
    for_port.clear();
}

bool Memory_wire::open_link()
{
    std::lock_guard<std::mutex> guard(mutex);
    if (!reachable)
        return false;
    closed = false;
    for_port.clear();
    return true;
}

bool Memory_wire::far_end_closed() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return closed;
}

QByteArray Memory_wire::take_for_far_end()
{
    std::lock_guard<std::mutex> guard(mutex);
    QByteArray bytes;
    bytes.swap(for_far_end);
    return bytes;
}

void Memory_wire::send_to_port(const QByteArray &bytes)
{
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (closed)
            return;
        for_port.append(bytes.constData(), bytes.size());
    }
    changed.notify_all();
}

void Memory_wire::close_from_far_end()
{
    {
        std::lock_guard<std::mutex> guard(mutex);
        closed = true;
        // Unread bytes go with the link, so a waiter woken by this close returns false.
        for_port.clear();
    }
    changed.notify_all();
}

void Memory_wire::set_reachable(bool can_be_reached)
{
    std::lock_guard<std::mutex> guard(mutex);
    reachable = can_be_reached;
}
