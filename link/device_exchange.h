#pragma once

#include <QByteArray>

#include <cstdint>

class Device_port;

// One request and its reply over the port. The reply is collected until its length field is
// satisfied or the time-out ends, whichever comes first, and its CRC-32 is verified.
class Device_exchange
{
public:
    enum class Status : uint8_t {
        ok,
        no_reply,   // nothing arrived in time (or the link is gone)
        incomplete, // part of a frame arrived: counts as a failed check
        bad_crc,    // counts as a failed check
    };
    struct Reply {
        Status status = Status::no_reply;
        QByteArray frame;
    };

    explicit Device_exchange(Device_port &unit_port) : port(unit_port) {}

    // Writes `request` (only while the port is open) and waits up to `timeout_ms` for the reply.
    Reply transact(const QByteArray &request, int timeout_ms);

private:
    QByteArray collect_frame(int timeout_ms);

    Device_port &port;
};
