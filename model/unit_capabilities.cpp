/*
 * Tells what hardware a unit type code stands for, and whether a command has something to act on.
 * for_unit_type() finds the code's column in unit_types and copies that column of capability_table
 * into the caller's struct, through one member pointer per row. has_hardware_for() then reads the
 * flags of the filled struct; with flags still zero it refuses the camera and CAN commands but
 * lets the others through.
 */
#include "unit_capabilities.h"

#include <array>
#include <cstddef>

namespace {

// The position here is the column in each table row. The codes have a gap, so a column can't be
// had by subtraction: 45 is column 7, not 9.
constexpr std::array<uint8_t, 8> unit_types = {36, 37, 38, 39, 40, 41, 42, 45};

// One row per field, one column per unit type in the order of unit_types.
struct Capability_row {
    // Names the field the row fills, so rows may stand in any order; it can point only to uint8_t
    // fields.
    uint8_t Unit_capabilities::*field;
    // A row with too few numbers still compiles and ends in zeros, so a new unit type needs a
    // value added to every row.
    std::array<uint8_t, 8> per_type;
};

using U = Unit_capabilities;
const Capability_row capability_table[] = {
    //                                36  37  38  39  40  41  42  45
    {&U::sim_count,                 {{1,  1,  2,  2,  1,  2,  2,  2}}},
    {&U::digital_input_count,       {{2,  2,  1,  2,  2,  4,  2,  4}}},
    {&U::digital_output_count,      {{2,  2,  1,  1,  2,  2,  1,  4}}},
    {&U::analog_input_count,        {{2,  2,  1,  2,  2,  4,  2,  0}}},
    {&U::frequency_input_count,     {{2,  2,  1,  2,  2,  4,  2,  0}}},
    {&U::frequency_output_count,    {{1,  1,  1,  1,  1,  1,  1,  0}}},
    {&U::pulse_input_count,         {{2,  2,  1,  2,  2,  4,  2,  0}}},
    {&U::fuel_sensor_count,         {{4,  4,  4,  4,  0,  4,  4,  4}}},
    {&U::key_count,                 {{10, 10, 0,  10, 0,  10, 10, 0}}},
    {&U::temp_sensor_count,         {{10, 10, 0,  10, 0,  10, 10, 0}}},
    {&U::phone_count,               {{10, 10, 10, 10, 10, 10, 10, 0}}},
    {&U::geozone_count,             {{50, 50, 50, 50, 50, 50, 50, 50}}},
    {&U::scenario_count,            {{25, 25, 25, 25, 25, 25, 25, 25}}},
    {&U::tamper_count,              {{0,  0,  0,  2,  0,  2,  2,  0}}},
    {&U::server_count,              {{4,  4,  4,  4,  4,  4,  4,  4}}},
    {&U::multi_input_count,         {{2,  2,  1,  2,  2,  4,  2,  0}}},
    {&U::ext_input_count,           {{15, 15, 15, 15, 0,  15, 15, 15}}},
    {&U::ext_output_count,          {{15, 15, 15, 15, 0,  15, 15, 15}}},
    {&U::radio_tag_count,           {{96, 96, 96, 96, 0,  96, 96, 0}}},
    {&U::has_authorization,         {{1,  1,  1,  1,  0,  1,  1,  0}}},
    {&U::has_accelerometer,         {{1,  1,  1,  1,  1,  1,  1,  1}}},
    {&U::has_engine_hours,          {{1,  1,  1,  1,  0,  1,  1,  1}}},
    {&U::has_camera,                {{1,  1,  1,  1,  0,  1,  1,  0}}},
    {&U::has_alarm_button,          {{1,  1,  1,  1,  1,  1,  1,  1}}},
    {&U::dedicated_ignition_input,  {{1,  1,  1,  0,  1,  1,  1,  1}}},
    {&U::has_battery_voltage,       {{1,  1,  1,  1,  0,  1,  1,  0}}},
    {&U::has_can,                   {{1,  0,  1,  1,  0,  1,  0,  1}}},
    {&U::has_can_numeric,           {{1,  0,  1,  1,  0,  1,  0,  1}}},
    {&U::has_can_instruments,       {{1,  0,  1,  1,  0,  1,  0,  1}}},
    {&U::has_can_security,          {{1,  0,  1,  1,  0,  1,  0,  1}}},
    {&U::has_can_special,           {{1,  0,  1,  1,  0,  1,  0,  1}}},
    {&U::has_extension_board,       {{1,  1,  1,  1,  0,  1,  1,  1}}},
    {&U::has_radio_tags,            {{1,  1,  1,  1,  0,  1,  1,  0}}},
    {&U::has_scales,                {{1,  1,  1,  1,  0,  1,  1,  0}}},
    {&U::has_inertial_navigation,   {{0,  0,  0,  0,  0,  0,  0,  0}}},
    {&U::has_call_action,           {{0,  0,  0,  0,  0,  0,  0,  0}}},
};

// Works because each field is one byte, which makes the struct's size its number of fields. A
// field added without a row stops the build; the check compares counts, not names.
static_assert(sizeof(capability_table) / sizeof(capability_table[0]) == sizeof(Unit_capabilities),
              "every capability field has a row");

} // namespace

// An unknown code leaves `out` as it was; a known one overwrites every field. Code 41 is column 5,
// giving key_count 10 and has_camera 1.
bool Unit_capabilities::for_unit_type(uint8_t unit_type, Unit_capabilities &out)
{
    for (size_t column = 0; column < unit_types.size(); ++column) {
        if (unit_types[column] != unit_type)
            continue;
        for (const Capability_row &row : capability_table)
            out.*row.field = row.per_type[column];
        return true;
    }
    return false;
}

// Type 37 has a camera but no CAN, so it can take a photo but not open doors; type 45 is the
// reverse.
bool Unit_capabilities::has_hardware_for(Unit_command_kind command) const
{
    switch (command) {
    case Unit_command_kind::take_photo:
        return has_camera != 0;
    case Unit_command_kind::flash_turn_signals:
    case Unit_command_kind::open_doors:
    case Unit_command_kind::close_doors:
    case Unit_command_kind::open_driver_door:
        return has_can != 0;
    case Unit_command_kind::restart:
    case Unit_command_kind::factory_reset:
    case Unit_command_kind::clear_black_box:
        // These act on the unit itself and need no flag.
        break;
    }
    return true;
}
