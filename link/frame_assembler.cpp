/*
 * Bytes accumulate until the announced length is present; after that append() ignores input until
 * clear(), and frame() trims any excess.
 */
#include "frame_assembler.h"

#include "device_message.h"

void Frame_assembler::append(const QByteArray &bytes)
{
    if (!complete())
        bytes_.append(bytes);
}

bool Frame_assembler::complete() const
{
    const int length = device_message::announced_length(bytes_);
    return length >= 0 && bytes_.size() >= length;
}

QByteArray Frame_assembler::frame() const
{
    return complete() ? bytes_.left(device_message::announced_length(bytes_)) : bytes_;
}
