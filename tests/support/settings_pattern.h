#pragma once

#include "device_config.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstring>

namespace settings_pattern_detail
{

inline void put_text(uint8_t *storage, int size, const QString &text)
{
    const QByteArray bytes = text.toLatin1().left(size - 1);
    std::memset(storage, 0, size_t(size));
    std::memcpy(storage, bytes.constData(), size_t(bytes.size()));
}

inline void put_float(uint8_t *storage, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i)
        storage[i] = uint8_t(bits >> (8 * i));
}

} // namespace settings_pattern_detail

// Values the setting rules take (server addresses, the unit's PIN, phone numbers, geozone
// centres), still different for every setting and seed, so that a record filled with a pattern
// is one a unit may be given.
inline void give_ruled_fields_valid_values(const Indexed_setting &s, uint16_t index, uint8_t seed)
{
    using namespace settings_pattern_detail;
    const int n = seed * 131 + index;
    switch (s.id) {
    case 3001: // server address, 31 bytes
        put_text(s.storage, std::min<int>(s.result, 31),
                 QStringLiteral("h%1.example:%2").arg(n % 1000).arg(1 + n % 65535));
        break;
    case 3251: // the unit's PIN, four digits
        if (s.result >= 4)
            std::memcpy(s.storage, QByteArray::number(1000 + n % 9000).constData(), 4);
        break;
    case 3253: // phone number, 12 bytes
        put_text(s.storage, std::min<int>(s.result, 12),
                 QStringLiteral("+79%1").arg(n % 100000000, 8, 10, QLatin1Char('0')));
        break;
    case 3301: // geozone centre: latitude, longitude
        if (s.result >= 8) {
            put_float(s.storage, float(n % 179 - 89) + 0.25f);
            put_float(s.storage + 4, float(n * 7 % 359 - 179) + 0.5f);
        }
        break;
    default:
        break;
    }
}

// Gives every setting the unit type enumerates its own recognisable bytes, so that a lost, moved
// or overwritten byte shows up when streams or images are compared. Fields a setting rule
// covers get recognisable values that keep the rule.
inline void fill_settings_pattern(Device_config &record, uint8_t seed)
{
    for (uint16_t index = 0;; ++index) {
        const Indexed_setting s = record.setting_by_index(index);
        if (s.result == 0)
            break;
        for (int i = 0; i < s.result; ++i)
            s.storage[i] = uint8_t(seed + index * 13 + i);
        if (s.result > 0)
            give_ruled_fields_valid_values(s, index, seed);
    }
}

// The unit's PIN set to a valid one in an otherwise untouched (for example all-zero) record:
// zeros keep every other setting rule.
inline void give_valid_pin(Device_config &record, const char pin[5] = "1234")
{
    for (uint16_t index = 0;; ++index) {
        const Indexed_setting s = record.setting_by_index(index);
        if (s.result == 0)
            break;
        if (s.id == 3251 && s.result >= 4)
            std::memcpy(s.storage, pin, 4);
    }
}
