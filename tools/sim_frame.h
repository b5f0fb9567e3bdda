#pragma once

#include <QByteArray>

#include <cstdint>

// The frame every device message and relay packet travels in: u16 payload length L, type byte,
// L payload bytes, CRC-32 of everything before it. All numbers little-endian.
class Sim_frame
{
public:
    static constexpr int overhead = 7; // length, type and CRC around the payload

    static QByteArray build(uint8_t type, const QByteArray &payload);
    // Total length the header announces, or -1 while fewer than 3 bytes are present.
    static int announced_length(const QByteArray &bytes);
    static bool crc_ok(const QByteArray &frame);
    static uint8_t type(const QByteArray &frame) { return uint8_t(frame.at(2)); }
    static QByteArray payload(const QByteArray &frame);

    static uint16_t le16(const QByteArray &bytes, int at);
    static uint32_t le32(const QByteArray &bytes, int at);
    static void append_le16(QByteArray &bytes, uint16_t value);
    static void append_le32(QByteArray &bytes, uint32_t value);
    static void put_le16(QByteArray &bytes, int at, uint16_t value);
    static void put_le32(QByteArray &bytes, int at, uint32_t value);
};
