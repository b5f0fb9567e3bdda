#pragma once

#include "tdevicetoconfiginfo.h"

#include <QMetaType>

#include <cstdint>

#pragma pack(push, 1)
// A connection target. `device` is used only for relay targets; a default-constructed target
// is a USB unit.
struct TDeviceToConnect {
    TDeviceToConfigInfo device;
    uint8_t via_server = 0; // 0: USB unit, 1: unit reached through the relay server
};
#pragma pack(pop)

static_assert(sizeof(TDeviceToConnect) == 58, "a connection target is 58 bytes");

Q_DECLARE_METATYPE(TDeviceToConnect)
