/*
 * Collects incoming bytes in a buffer that outlives the call and cuts it by each announced length,
 * so one read may yield several frames or none.
 */
#include "frame_assembler.h"

#include "sim_frame.h"

QList<QByteArray> Frame_assembler::feed(const QByteArray &bytes)
{
    buffer.append(bytes);
    QList<QByteArray> frames;
    for (;;) {
        const int length = Sim_frame::announced_length(buffer);
        if (length < 0 || buffer.size() < length)
            break;
        const QByteArray frame = buffer.left(length);
        buffer.remove(0, length);
        if (Sim_frame::crc_ok(frame))
            frames.append(frame);
        else
            ++dropped;
    }
    return frames;
}
