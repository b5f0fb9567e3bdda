/*
 * Builds the frames sent to a unit or relay server and checks the ones that come back. Each
 * builder lays out its payload and hands it to build(), which puts length and type in front and a
 * CRC-32 behind. On receipt, announced_length() tells where a frame ends and crc_matches()
 * verifies it. Nothing here keeps state between calls.
 */
#include "device_message.h"

#include "crc32.h"

#include <algorithm>

namespace device_message
{

namespace
{

constexpr int file_name_size = 8;

// Cuts or zero-pads to exactly eight bytes, so the fields after the name keep fixed offsets: "abc"
// gets five zeros, while an eight-byte name has no terminator.
QByteArray file_name_field(const QByteArray &name)
{
    QByteArray field = name.left(file_name_size);
    field.append(QByteArray(file_name_size - field.size(), '\0'));
    return field;
}

uint32_t crc_of(const QByteArray &bytes, int length)
{
    return crc32(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(length));
}

} // namespace

QByteArray build(uint8_t type, const QByteArray &payload)
{
    // Clamped before the length is written, so that the field agrees with the bytes that follow.
    const int length = std::min(payload.size(), max_payload);
    QByteArray frame;
    frame.reserve(length + overhead);
    append_u16(frame, uint16_t(length));
    frame.append(char(type));
    frame.append(payload.constData(), length);
    // Computed before the trailer is appended: it covers length, type and payload, the same span
    // crc_matches() checks.
    append_u32(frame, crc_of(frame, frame.size()));
    return frame;
}

QByteArray pin(const QString &pin_text)
{
    // The unit expects exactly four bytes; a missing or short PIN is sent zero-padded and the
    // unit refuses it, which asks the user for the right one.
    constexpr int pin_size = 4;
    // Cut after the UTF-8 conversion, because the limit counts bytes, not characters.
    QByteArray payload = pin_text.toUtf8().left(pin_size);
    payload.append(QByteArray(pin_size - payload.size(), '\0'));
    return build(TYPE_PIN, payload);
}

QByteArray request(uint32_t uuid, uint8_t command_code, const QByteArray &data)
{
    QByteArray payload;
    append_u32(payload, uuid);
    payload.append(char(command_code));
    payload.append(char(uint8_t(data.size())));
    payload.append(data.left(0xFF));
    return build(TYPE_REQUEST, payload);
}

QByteArray read_request(uint32_t uuid, uint16_t id, uint16_t subid)
{
    QByteArray data;
    append_u16(data, id);
    append_u16(data, subid);
    return request(uuid, CMD_READ, data);
}

// The ids and the size byte take 5 of the 255 data bytes a request carries, leaving 250 for the
// value.
QByteArray write_request(uint32_t uuid, uint16_t id, uint16_t subid, const QByteArray &value)
{
    QByteArray data;
    append_u16(data, id);
    append_u16(data, subid);
    data.append(char(uint8_t(value.size())));
    data.append(value);
    return request(uuid, CMD_WRITE, data);
}

QByteArray command(uint8_t code)
{
    return request(command_uuid, code, {});
}

QByteArray upload_chunk(const QByteArray &name, uint16_t number, uint16_t count,
                        const QByteArray &data)
{
    QByteArray payload = file_name_field(name);
    append_u16(payload, 0);
    append_u16(payload, uint16_t(data.size()));
    append_u16(payload, number);
    append_u16(payload, count);
    payload.append(data);
    return build(TYPE_UPLOAD_CHUNK, payload);
}

QByteArray download_request(const QByteArray &name, uint32_t offset, uint16_t size)
{
    QByteArray payload = file_name_field(name);
    append_u16(payload, 0);
    append_u32(payload, offset);
    append_u16(payload, size);
    return build(TYPE_DOWNLOAD_REQUEST, payload);
}

QByteArray ping_reply()
{
    constexpr int ping_reply_size = 21;
    constexpr int marker_offset = 16;
    QByteArray payload(ping_reply_size, '\0');
    payload[marker_offset] = char(0xFE);
    return build(TYPE_RELAY_PING_REPLY, payload);
}

QByteArray list_request()
{
    return build(TYPE_RELAY_LIST_REQUEST, {});
}

// Sends the struct's memory as it lies, so its layout is the wire format; changing a field changes
// the packet.
QByteArray connect_request(const TDeviceToConfigInfo &unit)
{
    return build(TYPE_RELAY_CONNECT,
                 QByteArray(reinterpret_cast<const char *>(&unit), int(sizeof unit)));
}

QByteArray link_closed()
{
    return build(TYPE_RELAY_LINK_CLOSED, {});
}

// Length of the whole frame, not of the payload, or -1 while the header is incomplete. It may
// exceed what `bytes` holds, so callers compare before cutting.
int announced_length(const QByteArray &bytes)
{
    if (bytes.size() < header_size)
        return -1;
    return read_u16(bytes.constData()) + overhead;
}

bool crc_matches(const QByteArray &bytes)
{
    // Bytes behind the announced end are ignored, so a buffer that already holds the next packet
    // still passes.
    const int length = announced_length(bytes);
    if (length < 0 || bytes.size() < length)
        return false;
    const int covered = length - crc_size;
    return read_u32(bytes.constData() + covered) == crc_of(bytes, covered);
}

} // namespace device_message
