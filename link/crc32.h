#pragma once

#include <cstddef>
#include <cstdint>

// CRC-32/ISO-HDLC (the zlib/Ethernet CRC): reflected polynomial 0xEDB88320, initial value and
// final xor 0xFFFFFFFF. Trailer of every device message and relay packet. Empty input gives 0.
uint32_t crc32(const uint8_t *data, size_t len);
