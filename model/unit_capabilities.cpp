/*
 * Answers what a unit of a given type has and which commands and live parameters follow from that.
 * One static table holds the profiles: for_unit_type() copies one column of it into a
 * Unit_capabilities, and has_hardware_for() and offers_parameter() then decide from the fields of
 * that object alone. They do not look at the table or the unit type again, so on an object that
 * was never filled they answer from zero counts and cleared flags. named_fields() exposes the
 * names and member pointers of the same table, which keeps the two in step.
 */
#include "unit_capabilities.h"

#include "state_catalogue.h"

#include <array>
#include <cstddef>
#include <utility>

namespace {

// The position of a code here is its column in every table row. A new type needs its value at the
// same position in each row, and both array sizes raised together; a row left short would be
// filled up with zeros without an error.
constexpr std::array<uint8_t, 8> unit_types = {36, 37, 38, 39, 40, 41, 42, 45};

// One row per field, one column per unit type in the order of unit_types.
struct Capability_row {
    // The name and the pointer to the member that the row fills. The pointer lets one loop assign
    // the fields without naming them.
    Unit_capabilities::Named_field named;
    std::array<uint8_t, 8> per_type;
};

using U = Unit_capabilities;
const Capability_row capability_table[] = {
    //                                                             36  37  38  39  40  41  42  45
    {{"sim_count", &U::sim_count},                               {{1,  1,  2,  2,  1,  2,  2,  2}}},
    {{"digital_input_count", &U::digital_input_count},           {{2,  2,  1,  2,  2,  4,  2,  4}}},
    {{"digital_output_count", &U::digital_output_count},         {{2,  2,  1,  1,  2,  2,  1,  4}}},
    {{"analog_input_count", &U::analog_input_count},             {{2,  2,  1,  2,  2,  4,  2,  0}}},
    {{"frequency_input_count", &U::frequency_input_count},       {{2,  2,  1,  2,  2,  4,  2,  0}}},
    {{"frequency_output_count", &U::frequency_output_count},     {{1,  1,  1,  1,  1,  1,  1,  0}}},
    {{"pulse_input_count", &U::pulse_input_count},               {{2,  2,  1,  2,  2,  4,  2,  0}}},
    {{"fuel_sensor_count", &U::fuel_sensor_count},               {{4,  4,  4,  4,  0,  4,  4,  4}}},
    {{"key_count", &U::key_count},                               {{10, 10, 0,  10, 0,  10, 10, 0}}},
    {{"temp_sensor_count", &U::temp_sensor_count},               {{10, 10, 0,  10, 0,  10, 10, 0}}},
    {{"phone_count", &U::phone_count},                           {{10, 10, 10, 10, 10, 10, 10, 0}}},
    {{"geozone_count", &U::geozone_count},                       {{50, 50, 50, 50, 50, 50, 50, 50}}},
    {{"scenario_count", &U::scenario_count},                     {{25, 25, 25, 25, 25, 25, 25, 25}}},
    {{"tamper_count", &U::tamper_count},                         {{0,  0,  0,  2,  0,  2,  2,  0}}},
    {{"server_count", &U::server_count},                         {{4,  4,  4,  4,  4,  4,  4,  4}}},
    {{"multi_input_count", &U::multi_input_count},               {{2,  2,  1,  2,  2,  4,  2,  0}}},
    {{"ext_input_count", &U::ext_input_count},                   {{15, 15, 15, 15, 0,  15, 15, 15}}},
    {{"ext_output_count", &U::ext_output_count},                 {{15, 15, 15, 15, 0,  15, 15, 15}}},
    {{"radio_tag_count", &U::radio_tag_count},                   {{96, 96, 96, 96, 0,  96, 96, 0}}},
    {{"has_authorization", &U::has_authorization},               {{1,  1,  1,  1,  0,  1,  1,  0}}},
    {{"has_accelerometer", &U::has_accelerometer},               {{1,  1,  1,  1,  1,  1,  1,  1}}},
    {{"has_engine_hours", &U::has_engine_hours},                 {{1,  1,  1,  1,  0,  1,  1,  1}}},
    {{"has_camera", &U::has_camera},                             {{1,  1,  1,  1,  0,  1,  1,  0}}},
    {{"has_alarm_button", &U::has_alarm_button},                 {{1,  1,  1,  1,  1,  1,  1,  1}}},
    {{"dedicated_ignition_input", &U::dedicated_ignition_input}, {{1,  1,  1,  0,  1,  1,  1,  1}}},
    {{"has_battery_voltage", &U::has_battery_voltage},           {{1,  1,  1,  1,  0,  1,  1,  0}}},
    {{"has_can", &U::has_can},                                   {{1,  0,  1,  1,  0,  1,  0,  1}}},
    {{"has_can_numeric", &U::has_can_numeric},                   {{1,  0,  1,  1,  0,  1,  0,  1}}},
    {{"has_can_instruments", &U::has_can_instruments},           {{1,  0,  1,  1,  0,  1,  0,  1}}},
    {{"has_can_security", &U::has_can_security},                 {{1,  0,  1,  1,  0,  1,  0,  1}}},
    {{"has_can_special", &U::has_can_special},                   {{1,  0,  1,  1,  0,  1,  0,  1}}},
    {{"has_extension_board", &U::has_extension_board},           {{1,  1,  1,  1,  0,  1,  1,  1}}},
    {{"has_radio_tags", &U::has_radio_tags},                     {{1,  1,  1,  1,  0,  1,  1,  0}}},
    {{"has_scales", &U::has_scales},                             {{1,  1,  1,  1,  0,  1,  1,  0}}},
    {{"has_inertial_navigation", &U::has_inertial_navigation},   {{0,  0,  0,  0,  0,  0,  0,  0}}},
    {{"has_call_action", &U::has_call_action},                   {{0,  0,  0,  0,  0,  0,  0,  0}}},
};

// Works because each field is a single byte, so the size of the struct equals its number of
// fields, now 36. A wider field would break the equality. Only the number of rows is compared, so
// each row must name a different field.
static_assert(sizeof(capability_table) / sizeof(capability_table[0]) == sizeof(Unit_capabilities),
              "every capability field has a row");

} // namespace

// Finds the column of the type and writes that column into `out`. Type 41 is at index 5, so its
// digital_input_count becomes 4. For an unknown code `out` is left as it was, so a caller that
// ignores the result keeps the previous profile.
bool Unit_capabilities::for_unit_type(uint8_t unit_type, Unit_capabilities &out)
{
    for (size_t column = 0; column < unit_types.size(); ++column) {
        if (unit_types[column] != unit_type)
            continue;
        // The table has a row for each field, so nothing of an earlier profile survives in `out`.
        for (const Capability_row &row : capability_table)
            out.*row.named.field = row.per_type[column];
        return true;
    }
    return false;
}

std::vector<uint8_t> Unit_capabilities::known_types()
{
    return {unit_types.begin(), unit_types.end()};
}

bool Unit_capabilities::has_hardware_for(Unit_command_kind command) const
{
    // There is no default on purpose of the check: without one, compilers that warn about
    // unhandled enumerators can point at a new command. A command not tied to hardware here ends
    // in the final return and is allowed.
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
        break;
    }
    return true;
}

// Each test can only grant: a match returns true and a miss goes on to the next, so the order of
// the tests does not change the answer. An id that no test matches falls through to the last line,
// which settles it.
bool Unit_capabilities::offers_parameter(uint16_t id) const
{
    using namespace live_param;
    if ((id == 1256 || id == 1257) && has_authorization)
        return true;
    if (has_accelerometer && (id == 1243 || id == 1244 || id == 1245 || id == 1249))
        return true;
    if (id == 1258 && has_engine_hours)
        return true;
    if (id == 1251 && has_alarm_button)
        return true;
    if (id == 1241)
        return true;
    if (id == 1253 && has_battery_voltage)
        return true;

    // Counted ranges: base + 1 .. base + 19, offered up to the unit's count.
    const std::pair<uint16_t, uint8_t> counted_ranges[] = {
        {1040, digital_input_count},    {digital_output_base, digital_output_count},
        {1000, analog_input_count},     {1100, frequency_input_count},
        {1120, frequency_output_count}, {1080, pulse_input_count},
        {1140, fuel_sensor_count},      {1180, temp_sensor_count},
        {1200, tamper_count},
    };
    // The base itself is not a parameter; base + n stands for the n-th item. With an
    // analog_input_count of 1, id 1001 is offered and 1002 is not. The limit of 19 keeps a range
    // from running into the next one, since some bases are just 20 apart (1100, 1120, 1140),
    // whatever the count says.
    for (const auto &[base, count] : counted_ranges)
        if (id > base && id <= base + 19 && id - base <= count)
            return true;
    // Geozones are numbered from 117, so 116 is subtracted to get a number from 1. A count of 50
    // offers 117 to 166; the range itself has room for 100.
    if (id >= 117 && id <= 216 && id - 116 <= geozone_count)
        return true;

    // These ids and those in the next test depend on no capability, so they are offered even by an
    // all-zero profile.
    if ((id >= 2 && id <= 5) || (id >= 8 && id <= 11) || (id >= 13 && id <= 20))
        return true;
    if ((id >= 101 && id <= 110) || (id >= 112 && id <= 116) || (id >= 2001 && id <= 2005) ||
        (id >= 2008 && id <= 2015) || id == 1250 || id == 1252)
        return true;

    // Each block has its own flag; has_can is not consulted here, so a profile must set the four
    // flags itself.
    if ((id >= 2101 && id <= 2134 && has_can_numeric) ||
        (id >= 2151 && id <= 2173 && has_can_instruments) ||
        (id >= 2201 && id <= 2220 && has_can_security) ||
        (id >= 2251 && id <= 2303 && has_can_special))
        return true;

    // Four blocks share one count: with 15 inputs, 1261 to 1275, 1281 to 1295 and so on are
    // offered.
    for (uint16_t base : {1260, 1280, 1300, 1320})
        if (id > base && id <= base + 19 && id - base <= ext_input_count)
            return true;
    if (id > ext_output_base && id <= ext_output_base + 19 &&
        id - ext_output_base <= ext_output_count)
        return true;

    return (id >= 1650 && id <= 1657) || (id >= 1670 && id <= 1672);
}

const Unit_capabilities::Named_field *Unit_capabilities::named_fields(size_t &count)
{
    // The table rows mix names with per-type values, so the names are copied once into an array of
    // their own that callers can walk with a plain pointer. Being static, it stays valid for the
    // rest of the program, and callers do not free it.
    static const auto fields = [] {
        std::array<Named_field, std::size(capability_table)> all{};
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = capability_table[i].named;
        return all;
    }();
    count = fields.size();
    return fields.data();
}
