#include "device_exchange.h"

#include "device_message.h"
#include "device_port.h"
#include "frame_assembler.h"
#include "link_log.h"

#include <QDeadlineTimer>
#include <QDebug>

Device_exchange::Reply Device_exchange::transact(const QByteArray &request, int timeout_ms)
{
    if (port.isOpen()) {
        port.discardInput();
        // The port's write does not change the bytes it is given.
        port.write(reinterpret_cast<uint8_t *>(const_cast<char *>(request.constData())),
                    uint64_t(request.size()));
    }
    Reply reply;
    reply.frame = collect_frame(timeout_ms);
    if (reply.frame.isEmpty()) {
        reply.status = Status::no_reply;
    } else if (device_message::announced_length(reply.frame) != reply.frame.size()) {
        qCDebug(link_log) << "Recv incomplete message" << reply.frame.size();
        reply.status = Status::incomplete;
    } else {
#ifdef CONFIGURATOR_FUZZING
        reply.status = Status::ok;
#else
        reply.status = device_message::crc_matches(reply.frame) ? Status::ok : Status::bad_crc;
        if (reply.status == Status::bad_crc)
            qCDebug(link_log) << "Recv wrong CRC";
#endif
    }
    return reply;
}

// Serial replies come in pieces; relay replies come whole, between relay packets of the
// server's own (a ping) that leave nothing to read. Both are waited for within one time-out.
QByteArray Device_exchange::collect_frame(int timeout_ms)
{
    Frame_assembler assembler;
    const QDeadlineTimer deadline(timeout_ms);
    while (!assembler.complete()) {
        const int remaining = int(deadline.remainingTime());
        if (remaining <= 0 || !port.waitForReadyRead(remaining))
            break;
        assembler.append(port.readAll());
    }
    return assembler.frame();
}
