/*
 * Computes an 8-byte CBC-MAC with TEA over data that may arrive in pieces. A context goes through
 * mac_init, then mac_absorb as often as needed, then mac_finish, then mac_tag; between calls it
 * carries the chaining value and up to seven leftover bytes. How the input is split does not
 * change the tag.
 */
#include "tea_mac.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t tea_delta = 0x9E3779B9u;
constexpr uint32_t tea_final_sum = 0xC6EF3720u; // 32 * delta mod 2^32

uint32_t read_be32(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// CBC step: xor the block (two big-endian words) into the state, then encrypt the state.
void absorb_block(mac_context &ctx, const uint8_t *block)
{
    ctx.state[0] ^= read_be32(block);
    ctx.state[1] ^= read_be32(block + 4);
    tea_encrypt(ctx.state, ctx.key);
}

} // namespace

void tea_encrypt(uint32_t v[2], const uint32_t k[4])
{
    uint32_t y = v[0], z = v[1], sum = 0;
    // Adding the delta reaches the final sum after exactly 32 passes, modulo 2^32.
    while (sum != tea_final_sum) {
        sum += tea_delta;
        y += ((z << 4) + k[0]) ^ (z + sum) ^ ((z >> 5) + k[1]);
        // Uses the y just updated, so the two lines cannot be swapped.
        z += ((y << 4) + k[2]) ^ (y + sum) ^ ((y >> 5) + k[3]);
    }
    v[0] = y;
    v[1] = z;
}

void mac_init(mac_context &ctx, const uint32_t key[4])
{
    ctx.key = key;
    ctx.state[0] = ctx.state[1] = 0;
    std::memset(ctx.block, 0, sizeof ctx.block);
    ctx.fill = 0;
}

void mac_absorb(mac_context &ctx, const uint8_t *data, uint16_t len)
{
    size_t remaining = len;
    // Returning here keeps data untouched when there is nothing to absorb.
    if (remaining == 0)
        return;
    if (ctx.fill > 0) {
        // Tops up the pending block first: with 5 bytes held and 10 arriving, 3 complete it and 7
        // stay for later.
        const size_t take = std::min<size_t>(8u - ctx.fill, remaining);
        std::memcpy(ctx.block + ctx.fill, data, take);
        ctx.fill = uint8_t(ctx.fill + take);
        data += take;
        remaining -= take;
        if (ctx.fill < 8)
            return;
        ctx.fill = 0;
        absorb_block(ctx, ctx.block);
    }
    for (; remaining >= 8; data += 8, remaining -= 8)
        absorb_block(ctx, data);
    std::memcpy(ctx.block, data, remaining);
    ctx.fill = uint8_t(remaining);
}

void mac_finish(mac_context &ctx)
{
    if (ctx.fill == 0)
        return;
    std::memset(ctx.block + ctx.fill, 0, 8u - ctx.fill);
    ctx.fill = 0;
    absorb_block(ctx, ctx.block);
}

void mac_tag(const mac_context &ctx, uint8_t tag[8])
{
    // The words were read big-endian but leave little-endian: 0x11223344 is written as 44 33 22
    // 11.
    for (int word = 0; word < 2; ++word)
        for (int byte = 0; byte < 4; ++byte)
            tag[word * 4 + byte] = uint8_t(ctx.state[word] >> (8 * byte));
}
