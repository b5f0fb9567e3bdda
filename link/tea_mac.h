#pragma once

#include <cstdint>

// TEA block cipher (Wheeler/Needham, 32 cycles) and the CBC-MAC built on it that signs
// settings images and CAN processor firmware. Nothing here allocates.

// Encrypts the block v = {y, z} in place with the key k = {k0, k1, k2, k3}.
void tea_encrypt(uint32_t v[2], const uint32_t k[4]);

struct mac_context {
    const uint32_t *key;   // four words; the caller keeps them alive
    uint32_t state[2];     // running CBC value; after mac_finish, the tag
    uint8_t block[8];      // bytes collected for the next block
    uint8_t fill;          // bytes in block, 0..7 between calls
};

void mac_init(mac_context &ctx, const uint32_t key[4]);
// len is a 16-bit count: longer inputs are fed in pieces.
void mac_absorb(mac_context &ctx, const uint8_t *data, uint16_t len);
// Pads a partial last block with zeros; an input of a multiple of 8 gets no extra block.
void mac_finish(mac_context &ctx);
// The 8-byte tag: state word 0 then word 1, each little-endian.
void mac_tag(const mac_context &ctx, uint8_t tag[8]);
