#pragma once

#include "capability_rule.h"
#include "own_setting.h"
#include "state_catalogue.h"
#include "unit_capabilities.h"

#include <cstddef>
#include <cstdint>

// The settings registry's tables: every setting a unit type can hold, its size and when a unit
// type has it. Device_config lays out and enumerates the record by them; the settings schema
// is checked against them when it is compiled.
namespace settings_registry
{

struct Fixed_row {
    uint16_t id;
    uint16_t subid;
    uint16_t size;
    Capability_rule condition; // when the row takes part in the enumeration
};

namespace detail
{
using U = Unit_capabilities;
constexpr Capability_rule always = capability::always;
constexpr Capability_rule alarm_button = capability::has(&U::has_alarm_button);
constexpr Capability_rule authorization = capability::has(&U::has_authorization);
constexpr Capability_rule engine_hours = capability::has(&U::has_engine_hours);
constexpr Capability_rule keys = capability::has(&U::key_count);
constexpr Capability_rule temp_sensors = capability::has(&U::temp_sensor_count);
constexpr Capability_rule camera = capability::has(&U::has_camera);
constexpr Capability_rule can = capability::has(&U::has_can);
constexpr Capability_rule no_dedicated_ignition = capability::lacks(&U::dedicated_ignition_input);
} // namespace detail

// The 74 fixed settings, in stream order.
// clang-format off
inline constexpr Fixed_row fixed_rows[] = {
    {3001, 0, 35, detail::always}, {3001, 1, 35, detail::always},
    {3001, 2, 35, detail::always}, {3001, 3, 35, detail::always},
    {3005, 0, 4, detail::always},  {3005, 1, 4, detail::always},
    {3005, 2, 4, detail::always},  {3005, 3, 4, detail::always},
    {3006, 0, 1, detail::always},  {3006, 1, 1, detail::always},
    {3006, 2, 1, detail::always},  {3006, 3, 1, detail::always},
    {3007, 0, 5, detail::always},  {3007, 1, 5, detail::always},
    {3007, 2, 5, detail::always},  {3007, 3, 5, detail::always},
    {3101, 0, 5, detail::always},
    {3102, 0, 1, detail::always},
    {3103, 0, 1, detail::always},
    {3104, 0, 1, detail::always},
    {3105, 0, 1, detail::always},
    {3106, 0, 1, detail::always},
    {3107, 0, 1, detail::always},
    {3201, 0, 9, detail::always},
    {3251, 0, 5, detail::always},
    {3252, 0, 1, detail::always},
    {3357, 0, 1, detail::no_dedicated_ignition},
    {3359, 0, 2, detail::always},
    {3360, 0, 2, detail::always},
    {3361, 0, 1, detail::alarm_button},
    {3372, 0, 1, detail::always},
    {3363, 0, 2, detail::authorization},
    {3364, 0, 1, detail::engine_hours},
    {3369, 0, 1, detail::keys},
    {3365, 0, 4, detail::camera},
    {3366, 0, 1, detail::camera},
    {3368, 0, 1, detail::temp_sensors},
    {3370, 0, 3, detail::can},
    {3202, 0, 1, detail::can},
    {3362, 0, 1, detail::can},
    {5001, 0, 1, detail::always}, {5002, 0, 1, detail::always}, {5003, 0, 1, detail::always},
    {5004, 0, 1, detail::always}, {5005, 0, 1, detail::always}, {5006, 0, 1, detail::always},
    {5007, 0, 1, detail::always}, {5008, 0, 1, detail::always}, {5009, 0, 1, detail::always},
    {5010, 0, 1, detail::always}, {5011, 0, 1, detail::always}, {5012, 0, 1, detail::always},
    {5013, 0, 1, detail::always}, {5014, 0, 1, detail::always}, {5015, 0, 1, detail::always},
    {5016, 0, 1, detail::always}, {5017, 0, 1, detail::always}, {5018, 0, 1, detail::always},
    {5019, 0, 1, detail::always}, {5020, 0, 1, detail::always}, {5021, 0, 1, detail::always},
    {5022, 0, 1, detail::always}, {5023, 0, 1, detail::always}, {5024, 0, 1, detail::always},
    {5025, 0, 1, detail::always}, {5026, 0, 1, detail::always}, {5027, 0, 1, detail::always},
    {5028, 0, 1, detail::always}, {5029, 0, 1, detail::always}, {5030, 0, 1, detail::always},
    {5031, 0, 1, detail::always},
    {5034, 0, 1, detail::always},
    {5036, 0, 1, detail::always},
    {5037, 0, 1, detail::always},
};
// clang-format on
inline constexpr uint16_t fixed_row_count = sizeof(fixed_rows) / sizeof(fixed_rows[0]);
static_assert(fixed_row_count == 74, "the registry has 74 fixed rows");

// Counted settings, in enumeration order. 3004 has one element per catalogue entry.
struct Counted_array {
    uint16_t id;
    uint16_t element_size;
    uint16_t capacity;
    uint8_t Unit_capabilities::*count; // nullptr: the catalogue's size
};

inline constexpr Counted_array counted_arrays[] = {
    {3002, 62, 2, &detail::U::sim_count},
    {3003, 8, 2, &detail::U::sim_count},
    {own_setting::transmission, 4, catalogue_size, nullptr},
    {3367, 1, 4, &detail::U::digital_input_count},
    {3351, 1, 4, &detail::U::pulse_input_count},
    {3352, 1, 4, &detail::U::frequency_input_count},
    {3353, 1, 1, &detail::U::frequency_output_count},
    {3354, 3, 4, &detail::U::fuel_sensor_count},
    {own_setting::temp_sensor_list, 8, 10, &detail::U::temp_sensor_count},
    {3301, 12, 50, &detail::U::geozone_count},
    {3253, 13, 10, &detail::U::phone_count},
    {own_setting::key_list, 8, 10, &detail::U::key_count},
    {own_setting::scenario, 49, 25, &detail::U::scenario_count},
    {3371, 2, 4, &detail::U::multi_input_count},
    {5035, 4, 96, &detail::U::radio_tag_count},
};
inline constexpr size_t counted_array_count = sizeof(counted_arrays) / sizeof(counted_arrays[0]);

// The size of one element of setting `id` (a fixed row of any subid, or an element of a counted
// array); 0 for an id the registry does not hold as a setting.
constexpr uint16_t element_size(uint16_t id)
{
    for (const Counted_array &array : counted_arrays)
        if (array.id == id)
            return array.element_size;
    for (const Fixed_row &row : fixed_rows)
        if (row.id == id)
            return row.size;
    return 0;
}

// How many elements setting `id` has room for: a counted array's capacity, the subids of a
// fixed row; 0 for an id the registry does not hold.
constexpr uint16_t capacity(uint16_t id)
{
    for (const Counted_array &array : counted_arrays)
        if (array.id == id)
            return array.capacity;
    uint16_t subids = 0;
    for (const Fixed_row &row : fixed_rows)
        if (row.id == id)
            ++subids;
    return subids;
}

} // namespace settings_registry
