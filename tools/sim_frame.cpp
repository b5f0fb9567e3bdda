/*
 * Builds, measures and checks length-prefixed frames and converts their little-endian numbers. A
 * receiver asks announced_length first and crc_ok once enough bytes are there; payload and the
 * le16 and le32 readers do no length check, so their callers must.
 */
#include "sim_frame.h"

#include "crc32.h"

QByteArray Sim_frame::build(uint8_t type, const QByteArray &payload)
{
    QByteArray frame;
    frame.reserve(payload.size() + overhead);
    append_le16(frame, uint16_t(payload.size()));
    frame.append(char(type));
    frame.append(payload);
    // Has to come last, because the CRC covers the length, type and payload already appended.
    append_le32(frame,
                crc32(reinterpret_cast<const uint8_t *>(frame.constData()), size_t(frame.size())));
    return frame;
}

int Sim_frame::announced_length(const QByteArray &bytes)
{
    if (bytes.size() < 3)
        return -1;
    return le16(bytes, 0) + overhead;
}

bool Sim_frame::crc_ok(const QByteArray &frame)
{
    const int length = announced_length(frame);
    if (length < 0 || frame.size() < length)
        return false;
    // The CRC leaves out its own four bytes: a 1-byte payload makes length 8, so bytes 0 to 3 are
    // checked against the number at 4.
    const int covered = length - 4;
    return crc32(reinterpret_cast<const uint8_t *>(frame.constData()), size_t(covered)) ==
           le32(frame, covered);
}

QByteArray Sim_frame::payload(const QByteArray &frame)
{
    return frame.mid(3, le16(frame, 0));
}

uint16_t Sim_frame::le16(const QByteArray &bytes, int at)
{
    // Going through uint8_t keeps a byte such as 0xF0 from sign-extending where char is signed.
    return uint16_t(uint8_t(bytes.at(at)) | uint8_t(bytes.at(at + 1)) << 8);
}

uint32_t Sim_frame::le32(const QByteArray &bytes, int at)
{
    return uint32_t(le16(bytes, at)) | uint32_t(le16(bytes, at + 2)) << 16;
}

void Sim_frame::append_le16(QByteArray &bytes, uint16_t value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
}

void Sim_frame::append_le32(QByteArray &bytes, uint32_t value)
{
    append_le16(bytes, uint16_t(value & 0xFFFF));
    append_le16(bytes, uint16_t(value >> 16));
}

void Sim_frame::put_le16(QByteArray &bytes, int at, uint16_t value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}

void Sim_frame::put_le32(QByteArray &bytes, int at, uint32_t value)
{
    put_le16(bytes, at, uint16_t(value & 0xFFFF));
    put_le16(bytes, at + 2, uint16_t(value >> 16));
}
