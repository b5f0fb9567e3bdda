#pragma once

#include "device_port.h"
#include "scripted_unit.h"

#include <QByteArray>
#include <QMap>
#include <QObject>

#include <functional>
#include <memory>

class Memory_wire;

// A scripted unit at the far end of an in-memory port, on the test's thread: what the worker
// writes arrives here as frames, `unit` answers them, and the answer goes back unless a fault
// is scripted for that request. A port stand-in for worker and session tests that need no
// real port: the same unit a pseudo-terminal would serve, without one.
class Scripted_line : public QObject
{
    Q_OBJECT
public:
    // What happens to one request's reply.
    enum class Fault {
        none,
        dropped_reply, // the unit stays silent
        short_read,    // the reply comes in two parts, the second a moment after the first
        closed,        // the link ends before the reply
    };

    explicit Scripted_line(QObject *parent = nullptr);
    ~Scripted_line() override;

    // What a worker or a session is given to make its port: each port made is an end of
    // this line.
    Device_port::Maker port_maker() const;

    Scripted_unit unit;
    // How a reply goes out (after any fault); the default writes it in one piece.
    std::function<void(Scripted_line &line, const QByteArray &reply)> write_reply;

    // The `nth` request (from 1) of message `type` from now on meets `fault`.
    void script_fault(uint8_t type, int nth, Fault fault);
    // Requests of `type` received so far.
    int requests_of_type(uint8_t type) const { return received.value(type); }

    void write(const QByteArray &bytes);
    // The far end ends the link (a unit unplugged, a relay that closed it).
    void close_link();
    // Whether a port can open a link now (a unit plugged in).
    void set_reachable(bool reachable);

public slots:
    void take_bytes();

private:
    void answer(const QByteArray &frame);

    std::shared_ptr<Memory_wire> wire;
    QByteArray buffer;
    QMap<uint8_t, int> received;
    QMap<uint8_t, QMap<int, Fault>> faults;
};
