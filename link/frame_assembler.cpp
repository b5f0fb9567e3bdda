#include "frame_assembler.h"

#include "device_message.h"

void Frame_assembler::append(const QByteArray &bytes)
{
    if (!complete())
        received.append(bytes);
}

bool Frame_assembler::complete() const
{
    const int length = device_message::announced_length(received);
    return length >= 0 && received.size() >= length;
}

QByteArray Frame_assembler::frame() const
{
    return complete() ? received.left(device_message::announced_length(received)) : received;
}
