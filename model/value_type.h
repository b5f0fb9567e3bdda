#pragma once

#include <cstdint>

// Value type codes shared by the state catalogue, the state items and the setting widgets.
enum Value_type : uint8_t {
    TYPE_U8 = 1,    // unsigned 8-bit
    TYPE_U16 = 2,   // unsigned 16-bit, little-endian
    TYPE_U32 = 3,   // unsigned 32-bit, little-endian
    TYPE_FLOAT = 4, // IEEE-754 single, little-endian
    TYPE_TEXT = 5,  // text, NUL-terminated inside its size
    TYPE_BYTES = 6, // raw structure read elsewhere
    TYPE_BIT = 7,   // one byte holding 0 or 1
};
