#pragma once

#include "unit_profile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>

// Believable contents of a unit fresh from the factory: live values for the demo, default
// settings, a LOG. `number` tells apart units hosted together (IMEI, serial number).
class Unit_defaults
{
public:
    static std::map<uint16_t, QByteArray> live_values(const Unit_profile &profile, int number);
    static QByteArray setting(const Setting_slot &slot, const QString &pin, int number);
    // A LOG of exactly `size` bytes of Windows-1251 text.
    static QByteArray log_text(int size, int number);
    // A 1-Wire ROM id: family code, 48-bit serial (least significant byte first), CRC-8.
    static QByteArray one_wire_id(uint8_t family, uint64_t serial);
    static QByteArray imei(const Unit_profile &profile, int number);
    static QByteArray real(float value);
    static QByteArray u32(uint32_t value);
    static QByteArray u16(uint16_t value);
    static QByteArray text(const QByteArray &text, int size);
};
