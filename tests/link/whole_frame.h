#pragma once

#include "device_message.h"

#include <QByteArray>

#include <optional>

// The stand-ins' far ends take what arrived in pieces one whole message at a time: the first
// message once its announced length has arrived (removed from `buffer`), or nothing yet.
inline std::optional<QByteArray> take_whole_frame(QByteArray &buffer)
{
    const int length = device_message::announced_length(buffer);
    if (length < 0 || buffer.size() < length)
        return std::nullopt;
    QByteArray frame = buffer.left(length);
    buffer.remove(0, length);
    return frame;
}
