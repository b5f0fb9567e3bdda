#pragma once

#include "unit_command_kind.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// What a unit type has: counts of inputs, sensors, keys and so on, and flags for optional
// groups. One byte each; all zero until the first unit of a known type has been seen.
struct Unit_capabilities {
    uint8_t sim_count = 0;
    uint8_t digital_input_count = 0;
    uint8_t digital_output_count = 0;
    uint8_t analog_input_count = 0;
    uint8_t frequency_input_count = 0;
    uint8_t frequency_output_count = 0;
    uint8_t pulse_input_count = 0;
    uint8_t fuel_sensor_count = 0;
    uint8_t key_count = 0;
    uint8_t temp_sensor_count = 0;
    uint8_t phone_count = 0;
    uint8_t geozone_count = 0;
    uint8_t scenario_count = 0;
    uint8_t tamper_count = 0;
    uint8_t server_count = 0;
    uint8_t multi_input_count = 0;
    uint8_t ext_input_count = 0;
    uint8_t ext_output_count = 0;
    uint8_t radio_tag_count = 0;
    uint8_t has_authorization = 0;
    uint8_t has_accelerometer = 0;
    uint8_t has_engine_hours = 0;
    uint8_t has_camera = 0;
    uint8_t has_alarm_button = 0;
    uint8_t dedicated_ignition_input = 0;
    uint8_t has_battery_voltage = 0;
    uint8_t has_can = 0;
    uint8_t has_can_numeric = 0;
    uint8_t has_can_instruments = 0;
    uint8_t has_can_security = 0;
    uint8_t has_can_special = 0;
    uint8_t has_extension_board = 0;
    uint8_t has_radio_tags = 0;
    uint8_t has_scales = 0;
    uint8_t has_inertial_navigation = 0;
    uint8_t has_call_action = 0;

    // The profile of a known unit type code (36..42, 45); false for any other code.
    static bool for_unit_type(uint8_t unit_type, Unit_capabilities &out);
    // The known unit type codes, ascending.
    static std::vector<uint8_t> known_types();

    // Whether the unit has what the command acts on (a camera, a CAN bus).
    bool has_hardware_for(Unit_command_kind command) const;
    // Whether the unit type offers live parameter `param_id`: in its transmission settings
    // (3004) and the scenarios' parameter lists.
    bool offers_parameter(uint16_t param_id) const;

    // Every capability field by the name the units' documents give it.
    struct Named_field {
        const char *name;
        uint8_t Unit_capabilities::*field;
    };
    static const Named_field *named_fields(size_t &count);
};
