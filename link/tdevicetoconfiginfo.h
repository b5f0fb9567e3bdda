#pragma once

#include <QList>
#include <QMetaType>

#include <cstdint>

#pragma pack(push, 1)
// One unit in the relay server's list, exactly as carried in relay packets (57 bytes).
struct TDeviceToConfigInfo {
    char id_text[16] = {};   // zero-terminated identifier, shown first in the selection list
    char name_text[40] = {}; // zero-terminated text shown after the identifier
    uint8_t tail_byte = 0;   // not interpreted; sent back unchanged in the connect request
};
#pragma pack(pop)

static_assert(sizeof(TDeviceToConfigInfo) == 57, "relay packets carry 57-byte unit records");

Q_DECLARE_METATYPE(TDeviceToConfigInfo)
Q_DECLARE_METATYPE(QList<TDeviceToConfigInfo>)
