#pragma once

#include "device_config.h"

#include <QByteArray>
#include <QTextCodec>

#include <cmath>
#include <cstring>
#include <limits>

// Twenty-five scenarios that between them use every condition code, rules with both
// conditions, a text parameter, parameters no unit type offers, ids and codes the program
// does not know, comparison values the editor cannot show exactly, and every action byte,
// many of them outside what the action widgets can show.
namespace scenario_set
{

constexpr uint16_t setting_id = 4001;
constexpr int element_size = 49;
constexpr int count = 25;

struct Condition_part {
    uint16_t first_param;
    float first_value;
    uint8_t first_code;
    uint8_t both;
    uint16_t second_param;
    float second_value;
    uint8_t second_code;
};

inline const Condition_part &condition_part(int n)
{
    static const float nan = std::numeric_limits<float>::quiet_NaN();
    static const Condition_part parts[count] = {
        {1241, 0, 0, 0, 0, 0, 0},          // ignition became less
        {1241, 0, 1, 0, 0, 0, 0},          // ... became greater
        {1252, 12.5f, 2, 0, 0, 0, 0},      // voltage changed
        {1252, -3.25f, 3, 0, 0, 0, 0},     // ... became equal
        {1241, 1, 3, 1, 103, 5, 0},        // ignition on and speed below 5
        {1081, 1000, 1, 1, 2005, 20, 3},   // pulse count and GSM level
        {1257, 0, 2, 0, 0, 0, 0},          // text parameter: authorised key changed
        {1255, 50, 3, 0, 0, 0, 0},         // battery charge: no unit type offers it
        {1234, 7, 1, 0, 0, 0, 0},          // an id the catalogue does not hold
        {1241, 1, 9, 0, 0, 0, 0},          // a condition code the unit may know, we do not
        {11, 2, 3, 0, 0, 0, 0},            // operation mode
        {1252, 12.345f, 0, 0, 0, 0, 0},    // more decimals than the editor shows
        {109, 300, 1, 0, 0, 0, 0},         // beyond the range of an 8-bit parameter
        {1252, nan, 0, 0, 0, 0, 0},        // not a number
        {1252, 14, 0, 2, 1241, 0, 3},      // "both" stored as 2
        {1252, 14, 1, 0, 1252, 5, 1},      // a second condition without "both"
        {2202, 1, 3, 0, 0, 0, 0},          // CAN ignition: only CAN units offer it
        {1257, 0, 0, 0, 0, 0, 0},          // text parameter with a numeric condition
        {1252, -1e10f, 0, 0, 0, 0, 0},     // below the float range of the editor
        {0, 0, 0, 0, 0, 0, 0},             // empty
        {0, 1, 3, 0, 0, 0, 0},             // no parameter, stray condition bytes
        {1241, 1, 3, 1, 4321, 2, 7},       // both, second unknown id and code
        {1141, 50.5f, 1, 1, 1181, -20, 0}, // fuel level and temperature
        {2001, 250, 3, 0, 0, 0, 0},        // 16-bit parameter
        {117, 1, 3, 1, 116, 0, 3},         // geozone 1 and no GPS jamming
    };
    return parts[n];
}

inline void put_u16(QByteArray &bytes, int at, uint16_t value)
{
    bytes[at] = char(value);
    bytes[at + 1] = char(value >> 8);
}

inline void put_float(QByteArray &bytes, int at, float value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Windows-1251 bytes of a text.
inline QByteArray cp1251(const QString &text)
{
    return QTextCodec::codecForName("Windows-1251")->fromUnicode(text);
}

inline QByteArray sms_text(int n)
{
    if (n % 5 == 0)
        return cp1251(QStringLiteral("Въезд в зону №%1 !!!!!!!!!!!!").arg(n)).left(19); // no NUL
    if (n % 2 == 1)
        return QByteArray("AB\0CD", 5); // bytes after a NUL
    return cp1251(QStringLiteral("Тревога %1").arg(n));
}

inline QByteArray element(int n)
{
    QByteArray bytes(element_size, '\0');
    const Condition_part &c = condition_part(n);
    put_u16(bytes, 0, c.first_param);
    put_float(bytes, 2, c.first_value);
    bytes[6] = char(c.first_code);
    bytes[7] = char(c.both);
    put_u16(bytes, 8, c.second_param);
    put_float(bytes, 10, c.second_value);
    bytes[14] = char(c.second_code);

    bytes[15] = char(n % 12); // call slot, 11 past the last
    bytes[16] = char(n % 5);  // output on, 3 and 4 past a two-output unit
    bytes[17] = char(n * 37 % 256);
    bytes[18] = char((n + 1) % 5);
    bytes[19] = char(255 - n);
    bytes[20] = char(n % 13); // SMS recipient, 11 and 12 past ten phones
    const QByteArray text = sms_text(n);
    bytes.replace(21, text.size(), text);
    bytes[40] = char(n == 24 ? 0x55 : 0); // never edited, kept whatever it holds
    for (int at = 41; at <= 44; ++at)
        bytes[at] = char((n + at) % 3); // 2 is no switch state
    bytes[45] = char(n % 17);           // external output, 16 past fifteen
    bytes[46] = char(n * 7 % 256);
    bytes[47] = char((n + 3) % 17);
    bytes[48] = char(200 + n);
    return bytes;
}

inline void fill(Device_config &record)
{
    for (int n = 0; n < count; ++n)
        record.write_setting_value(setting_id, uint16_t(n), element(n));
}

inline QByteArray stored(Device_config &record, int n)
{
    return record.read_setting_value(setting_id, uint16_t(n));
}

} // namespace scenario_set
