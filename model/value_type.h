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

// Bytes an integer field of this type takes; 0 for floats, texts and raw structures, which the
// setting widgets never write as integers.
constexpr int integer_value_width(uint8_t value_type)
{
    switch (value_type) {
    case TYPE_U8:
    case TYPE_BIT:
        return 1;
    case TYPE_U16:
        return 2;
    case TYPE_U32:
        return 4;
    default:
        return 0;
    }
}
