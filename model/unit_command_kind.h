#pragma once

#include <QMetaType>

#include <cstdint>

// The commands a unit takes from the configurator, by what they act on. A front end asks the
// unit's capabilities whether it has the hardware before offering one; the link refuses the
// rest whichever front end asked.
enum class Unit_command_kind : uint8_t {
    restart,
    factory_reset,
    clear_black_box,
    take_photo,         // the camera
    flash_turn_signals, // the vehicle's CAN bus, as the four below
    open_doors,
    close_doors,
    open_driver_door,
};

Q_DECLARE_METATYPE(Unit_command_kind)
