#pragma once

#include <QByteArray>

#include <cstdint>
#include <cstring>

// The unit's numbers are little-endian whatever the host's byte order. These read and write
// them byte by byte, so any offset works: fields inside records and frames are not aligned.
namespace little_endian
{

// `width` bytes (0..8) at `bytes` as an unsigned number.
inline uint64_t read(const void *bytes, int width)
{
    const auto *b = static_cast<const uint8_t *>(bytes);
    uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | b[i];
    return value;
}

// The low `width` bytes (0..8) of `value` at `bytes`.
inline void write(void *bytes, int width, uint64_t value)
{
    auto *b = static_cast<uint8_t *>(bytes);
    for (int i = 0; i < width; ++i)
        b[i] = uint8_t(value >> (8 * i));
}

inline uint16_t read_u16(const void *bytes)
{
    return uint16_t(read(bytes, 2));
}
inline uint32_t read_u32(const void *bytes)
{
    return uint32_t(read(bytes, 4));
}
inline void write_u16(void *bytes, uint16_t value)
{
    write(bytes, 2, value);
}
inline void write_u32(void *bytes, uint32_t value)
{
    write(bytes, 4, value);
}

// IEEE-754 single precision: the bits travel as they are, NaN payloads included.
inline float float_of(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline uint32_t bits_of(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float read_float(const void *bytes)
{
    return float_of(read_u32(bytes));
}
inline void write_float(void *bytes, float value)
{
    write_u32(bytes, bits_of(value));
}

// The same at offset `at` of a byte array; the caller has checked that the bytes are there.
inline uint64_t read(const QByteArray &bytes, int at, int width)
{
    Q_ASSERT(at >= 0 && width >= 0 && at + width <= bytes.size());
    return read(bytes.constData() + at, width);
}

inline uint16_t read_u16(const QByteArray &bytes, int at)
{
    return uint16_t(read(bytes, at, 2));
}
inline uint32_t read_u32(const QByteArray &bytes, int at)
{
    return uint32_t(read(bytes, at, 4));
}
inline float read_float(const QByteArray &bytes, int at)
{
    return float_of(read_u32(bytes, at));
}

inline void write(QByteArray &bytes, int at, int width, uint64_t value)
{
    Q_ASSERT(at >= 0 && width >= 0 && at + width <= bytes.size());
    write(bytes.data() + at, width, value);
}

inline void write_float(QByteArray &bytes, int at, float value)
{
    write(bytes, at, 4, bits_of(value));
}

inline void append_u16(QByteArray &out, uint16_t value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

inline void append_u32(QByteArray &out, uint32_t value)
{
    append_u16(out, uint16_t(value & 0xFFFF));
    append_u16(out, uint16_t(value >> 16));
}

} // namespace little_endian
