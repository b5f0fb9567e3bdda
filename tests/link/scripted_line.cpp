/*
 * Plays the unit's end of a Memory_wire. Announced bytes collect in a buffer and are cut into
 * whole frames, which the scripted unit answers; a fault registered for that type and request
 * number can drop the reply, split it or close the link instead.
 */
#include "scripted_line.h"

#include "device_message.h"
#include "whole_frame.h"
#include "memory_port.h"
#include "memory_wire.h"

#include <QTimer>

namespace
{

constexpr int second_part_ms = 20; // long enough for the worker to read the first part alone

} // namespace

Scripted_line::Scripted_line(QObject *parent)
    : QObject(parent), wire(std::make_shared<Memory_wire>())
{
    wire->attach_far_end(this);
}

Scripted_line::~Scripted_line()
{
    // Ports share ownership of the wire and may outlive this object, so its pointer must be
    // cleared here.
    wire->attach_far_end(nullptr);
}

Device_port::Maker Scripted_line::port_maker() const
{
    return [shared = wire] { return std::make_unique<Memory_port>(shared); };
}

void Scripted_line::script_fault(uint8_t type, int nth, Fault fault)
{
    // With 3 requests of a type already received, nth 1 is stored under 4, the number the next one
    // gets.
    faults[type][received.value(type) + nth] = fault;
}

void Scripted_line::write(const QByteArray &bytes)
{
    wire->send_to_port(bytes);
}

void Scripted_line::close_link()
{
    wire->close_from_far_end();
}

void Scripted_line::set_reachable(bool reachable)
{
    wire->set_reachable(reachable);
}

void Scripted_line::take_bytes()
{
    buffer.append(wire->take_for_far_end());
    while (const std::optional<QByteArray> frame = take_whole_frame(buffer))
        answer(*frame);
}

void Scripted_line::answer(const QByteArray &frame)
{
    const uint8_t type = uint8_t(frame.at(2));
    // take removes the entry, so a fault strikes once; a number without an entry gives
    // Fault::none.
    const Fault fault = faults[type].take(++received[type]);
    const QByteArray reply = unit.answer(frame);
    switch (fault) {
    case Fault::dropped_reply:
        return;
    case Fault::closed:
        close_link();
        return;
    case Fault::short_read: {
        // A 5-byte reply goes out as 2 bytes, then 3.
        const int first = reply.size() / 2;
        write(reply.left(first));
        QTimer::singleShot(second_part_ms, this, [this, rest = reply.mid(first)] { write(rest); });
        return;
    }
    case Fault::none:
        break;
    }
    if (reply.isEmpty())
        return;
    if (write_reply)
        write_reply(*this, reply);
    else
        write(reply);
}
