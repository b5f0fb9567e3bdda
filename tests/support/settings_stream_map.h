#pragma once

#include <QByteArray>

#include <cstdint>
#include <map>
#include <utility>

// A settings record stream by (id, subid), whatever the order of its records: tests compare
// what a unit holds before and after a write, record by record.
using Settings_map = std::map<std::pair<uint16_t, uint16_t>, QByteArray>;

inline Settings_map parse_settings_stream(const QByteArray &stream)
{
    Settings_map map;
    const auto u16 = [&](int at) {
        return uint16_t(uint8_t(stream[at]) | uint8_t(stream[at + 1]) << 8);
    };
    for (int at = 0; at + 6 <= stream.size();) {
        const uint16_t length = u16(at + 4);
        map[{u16(at), u16(at + 2)}] = stream.mid(at + 6, length);
        at += 6 + length;
    }
    return map;
}
