#pragma once

#include <QMetaType>

#include <cstdint>

#pragma pack(push, 1)
// The CAN processor information: the value of state parameter 2998 exactly as the unit sends
// it (36 bytes). The CAN-LOG client also passes all 36 bytes on as an opaque block.
struct TCan_boot_inf {
    uint8_t head[8] = {};    // not interpreted here
    uint8_t date_third = 0;  // firmware date, third printed component (hex)
    uint8_t date_second = 0; // firmware date, second component
    uint8_t date_first = 0;  // firmware date, first component
    uint8_t hw_version = 0;  // printed in decimal
    uint8_t option = 0;      // hexadecimal
    uint8_t sw_version = 0;  // hexadecimal
    uint64_t serial = 0;     // CAN processor serial number, little-endian on the wire
    uint8_t valid = 0;       // 0: no information
    uint8_t tail[13] = {};   // not interpreted here
};
#pragma pack(pop)

static_assert(sizeof(TCan_boot_inf) == 36, "the CAN information is 36 bytes");

Q_DECLARE_METATYPE(TCan_boot_inf)
