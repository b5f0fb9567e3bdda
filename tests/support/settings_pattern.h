#pragma once

#include "device_config.h"

// Gives every setting the unit type enumerates its own recognisable bytes, so that a lost, moved
// or overwritten byte shows up when streams or images are compared.
inline void fill_settings_pattern(Device_config &record, uint8_t seed)
{
    for (uint16_t index = 0;; ++index) {
        const Indexed_setting s = record.setting_by_index(index);
        if (s.result == 0)
            break;
        for (int i = 0; i < s.result; ++i)
            s.storage[i] = uint8_t(seed + index * 13 + i);
    }
}
