#include "crc32.h"

#include <array>

namespace
{

using Crc_tables = std::array<std::array<uint32_t, 256>, 8>;

// Table 0 is the classic byte-at-a-time table; table k advances a byte's remainder k more
// bytes, so that eight bytes are folded in per step (every firmware chunk is checksummed).
constexpr Crc_tables make_crc_tables()
{
    Crc_tables tables{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t remainder = i;
        for (int bit = 0; bit < 8; ++bit)
            remainder = (remainder & 1u) ? (remainder >> 1) ^ 0xEDB88320u : remainder >> 1;
        tables[0][i] = remainder;
    }
    for (size_t k = 1; k < tables.size(); ++k)
        for (uint32_t i = 0; i < 256; ++i)
            tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFFu];
    return tables;
}

constexpr Crc_tables crc_tables = make_crc_tables();

uint32_t load_le32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

uint32_t crc32(const uint8_t *data, size_t len)
{
    const auto &t = crc_tables;
    uint32_t crc = 0xFFFFFFFFu;
    for (; len >= 8; data += 8, len -= 8) {
        const uint32_t low = crc ^ load_le32(data);
        const uint32_t high = load_le32(data + 4);
        crc = t[7][low & 0xFFu] ^ t[6][(low >> 8) & 0xFFu] ^ t[5][(low >> 16) & 0xFFu] ^
              t[4][low >> 24] ^ t[3][high & 0xFFu] ^ t[2][(high >> 8) & 0xFFu] ^
              t[1][(high >> 16) & 0xFFu] ^ t[0][high >> 24];
    }
    for (; len > 0; ++data, --len)
        crc = (crc >> 8) ^ t[0][(crc ^ *data) & 0xFFu];
    return crc ^ 0xFFFFFFFFu;
}
