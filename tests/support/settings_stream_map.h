#pragma once

#include <QByteArray>
#include <QString>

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

// The first record of `expected` that `actual` lacks or holds otherwise, as "id/subid: actual,
// expected value" in hex; empty when every record matches.
inline QString first_record_difference(const Settings_map &actual, const Settings_map &expected)
{
    for (const auto &[key, value] : expected) {
        const auto found = actual.find(key);
        if (found == actual.end() || found->second != value)
            return QStringLiteral("%1/%2: %3, expected %4")
                .arg(key.first)
                .arg(key.second)
                .arg(found == actual.end() ? QStringLiteral("missing")
                                           : QString::fromLatin1(found->second.toHex()),
                     QString::fromLatin1(value.toHex()));
    }
    return QString();
}
