#pragma once

#include <cstdint>

// How the settings editor shows one field of a setting.
enum class Field_kind : uint8_t {
    text,       // Windows-1251 text, zero-padded
    decimal,    // 32-bit float
    hex,        // bytes shown most significant first
    hex32,      // unsigned 32-bit integer in hexadecimal
    check,      // on/off switch: 0 or 1
    spin,       // integer in min..max
    check_spin, // integer in min..max that can be switched off (0)
    list,       // index of an entry of `items`
    scenario,   // the two conditions of a scenario (bytes 0..14 of its element)
    use_switch, // on/off switch stored as 2 and 1; a 0 shows as off and stays 0 until switched
};
