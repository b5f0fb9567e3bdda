/*
 * Works out from one table row per unit type which settings a unit holds and which live parameters
 * it offers. The constructor copies the row into caps, then lists the slots, fixed ones first and
 * counted ones after. That order is what settings() returns, so moving a call or a line of the
 * fixed table changes it. The 3004 slots depend on param_supported: a parameter accepted there
 * also gets a setting, provided the catalogue lists it. The query methods only read caps.
 */
#include "unit_profile.h"

#include "unit_catalogue.h"

#include <algorithm>
#include <iterator>

namespace
{

struct Type_row {
    uint8_t unit_type;
    // Filled by position: 18 counts, then 12 flags, in the field order of Unit_capabilities.
    // Swapping two counts there would still compile but give the table's numbers other meanings.
    Unit_capabilities caps;
};

// clang-format off
// Counts: SIM cards, digital inputs, digital outputs, analog inputs, frequency inputs,
// frequency outputs, pulse inputs, fuel sensors, keys, temperature sensors, phones, geozones,
// scenarios, tamper sensors, multifunction inputs, extension inputs and outputs, radio tags.
// Flags: authorisation, accelerometer, engine hours, camera, alarm button, dedicated ignition
// input, battery voltage, CAN, CAN numeric, instruments, security, special machinery.
const Type_row type_rows[] = {
    {36, {1,   2,   2,   2,   2,   1,   2,   4,   10,  10,  10,  50,  25,  0,   2,   15,  15,  96,
          1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {37, {1,   2,   2,   2,   2,   1,   2,   4,   10,  10,  10,  50,  25,  0,   2,   15,  15,  96,
          1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}},
    {38, {2,   1,   1,   1,   1,   1,   1,   4,   0,   0,   10,  50,  25,  0,   1,   15,  15,  96,
          1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {39, {2,   2,   1,   2,   2,   1,   2,   4,   10,  10,  10,  50,  25,  2,   2,   15,  15,  96,
          1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1}},
    {40, {1,   2,   2,   2,   2,   1,   2,   0,   0,   0,   10,  50,  25,  0,   2,   0,   0,   0,
          0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0}},
    {41, {2,   4,   2,   4,   4,   1,   4,   4,   10,  10,  10,  50,  25,  2,   4,   15,  15,  96,
          1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {42, {2,   2,   1,   2,   2,   1,   2,   4,   10,  10,  10,  50,  25,  2,   2,   15,  15,  96,
          1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}},
    {45, {2,   4,   4,   0,   0,   0,   0,   4,   0,   0,   0,   50,  25,  0,   0,   15,  15,  0,
          0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1}},
};
// clang-format on

const Type_row *row_of(int unit_type)
{
    const auto it =
        std::find_if(std::begin(type_rows), std::end(type_rows),
                     [unit_type](const Type_row &row) { return row.unit_type == unit_type; });
    return it == std::end(type_rows) ? nullptr : it;
}

bool in_range(uint16_t id, uint16_t first, uint16_t last)
{
    return id >= first && id <= last;
}

// id in base+1 .. base+19 and within the first count of that range.
bool counted(uint16_t id, uint16_t base, int count)
{
    // The first id is base + 1: base 1040 with count 4 accepts 1041 to 1044, and count 0 accepts
    // none. The limit of 19 keeps a range from running into the next base, which is at least 20
    // higher.
    return in_range(id, base + 1, base + 19) && id - base <= count;
}

} // namespace

bool Unit_profile::known_type(int unit_type)
{
    return row_of(unit_type) != nullptr;
}

std::vector<int> Unit_profile::known_types()
{
    std::vector<int> types;
    for (const Type_row &row : type_rows)
        types.push_back(row.unit_type);
    return types;
}

// The row is used without a null check, so known_type must hold beforehand. caps has to be filled
// before the body runs, as both calls read it.
Unit_profile::Unit_profile(uint8_t unit_type) : type(unit_type), caps(row_of(unit_type)->caps)
{
    add_fixed_settings();
    add_counted_settings();
}

void Unit_profile::add_fixed_settings()
{
    for (uint16_t id : {3001, 3005, 3006, 3007}) {
        // These four ids get subids 0 to 3 whatever the type, 16 slots in all, even for a unit
        // with one SIM card.
        const uint16_t size = id == 3001 ? 35 : id == 3005 ? 4 : id == 3006 ? 1 : 5;
        for (uint16_t subid = 0; subid < 4; ++subid)
            setting_slots.push_back({id, subid, size});
    }
    struct Fixed {
        uint16_t id;
        uint16_t size;
        bool present;
    };
    // The lines are not sorted by id: 3372 comes before 3363. A false condition leaves the slot
    // out altogether; 3357, for example, exists only for type 39, the one row without a dedicated
    // ignition input.
    const Fixed fixed[] = {
        {3101, 5, true},
        {3102, 1, true},
        {3103, 1, true},
        {3104, 1, true},
        {3105, 1, true},
        {3106, 1, true},
        {3107, 1, true},
        {3201, 9, true},
        {3251, 5, true},
        {3252, 1, true},
        {3357, 1, !caps.dedicated_ignition_input},
        {3359, 2, true},
        {3360, 2, true},
        {3361, 1, caps.has_alarm_button},
        {3372, 1, true},
        {3363, 2, caps.has_authorization},
        {3364, 1, caps.has_engine_hours},
        {3369, 1, caps.key_count != 0},
        {3365, 4, caps.has_camera},
        {3366, 1, caps.has_camera},
        {3368, 1, caps.temp_sensor_count != 0},
        {3370, 3, caps.has_can},
        {3202, 1, caps.has_can},
        {3362, 1, caps.has_can},
    };
    for (const Fixed &setting : fixed)
        if (setting.present)
            setting_slots.push_back({setting.id, 0, setting.size});
    for (uint16_t id = 5001; id <= 5030; ++id)
        setting_slots.push_back({id, 0, 1});
    for (uint16_t id : {5031, 5034, 5036, 5037})
        setting_slots.push_back({id, 0, 1});
}

void Unit_profile::add_counted_settings()
{
    add_array(3002, 62, caps.sim_count);
    add_array(3003, 8, caps.sim_count);
    // Here subid is the parameter id itself, not an index. Only catalogue ids are tried, so
    // outputs 1063 and 1064 of type 45 get no 3004 slot although param_supported accepts them.
    for (const Catalogue_entry &entry : Unit_catalogue::entries())
        if (param_supported(entry.id))
            setting_slots.push_back({3004, entry.id, 4});
    add_array(3367, 1, caps.digital_input_count);
    add_array(3351, 1, caps.pulse_input_count);
    add_array(3352, 1, caps.frequency_input_count);
    add_array(3353, 1, caps.frequency_output_count);
    add_array(3354, 3, caps.fuel_sensor_count);
    add_array(3356, 8, caps.temp_sensor_count);
    add_array(3301, 12, caps.geozone_count);
    add_array(3253, 13, caps.phone_count);
    add_array(3254, 8, caps.key_count);
    add_array(4001, 49, caps.scenario_count);
    add_array(3371, 2, caps.multi_input_count);
    add_array(5035, 4, caps.radio_tag_count);
}

void Unit_profile::add_array(uint16_t id, uint16_t element_size, int count)
{
    // Subids run from 0 to count - 1, so a count of 0, like the keys of type 40, adds nothing.
    for (int subid = 0; subid < count; ++subid)
        setting_slots.push_back({id, uint16_t(subid), element_size});
}

bool Unit_profile::param_supported(uint16_t id) const
{
    if ((id == 1256 || id == 1257) && caps.has_authorization)
        return true;
    // Ids 1246 to 1248 are in the catalogue but are not accepted here or further down.
    if (caps.has_accelerometer && (in_range(id, 1243, 1245) || id == 1249))
        return true;
    if (id == 1258 && caps.has_engine_hours)
        return true;
    if (id == 1251 && caps.has_alarm_button)
        return true;
    if (id == 1241)
        return true;
    if (id == 1253 && caps.has_battery_voltage)
        return true;
    if (in_counted_range(id))
        return true;
    // Accepted for every type. The gaps count: catalogue ids 1, 6, 7, 12, 111, 2006 and 2007 pass
    // no test in this method, so they have live values but no 3004 slot.
    if (in_range(id, 2, 5) || in_range(id, 8, 11) || in_range(id, 13, 20) ||
        in_range(id, 101, 110) || in_range(id, 112, 116) || in_range(id, 2001, 2005) ||
        in_range(id, 2008, 2015) || id == 1250 || id == 1252)
        return true;
    // Each block depends on its own flag, not on has_can, which governs settings such as 3370.
    if ((in_range(id, 2101, 2134) && caps.has_can_numeric) ||
        (in_range(id, 2151, 2173) && caps.has_can_instruments) ||
        (in_range(id, 2201, 2220) && caps.has_can_security) ||
        (in_range(id, 2251, 2303) && caps.has_can_special))
        return true;
    // With 15 extension inputs this accepts 1261 to 1275, 1281 to 1295, 1301 to 1315 and 1321 to
    // 1335, the same ids the catalogue lists.
    for (uint16_t base : {1260, 1280, 1300, 1320})
        if (counted(id, base, caps.ext_input_count))
            return true;
    if (counted(id, 1340, caps.ext_output_count))
        return true;
    return in_range(id, 1650, 1657) || in_range(id, 1670, 1672);
}

bool Unit_profile::in_counted_range(uint16_t id) const
{
    const std::pair<uint16_t, int> ranges[] = {
        {1040, caps.digital_input_count},    {1060, caps.digital_output_count},
        {1000, caps.analog_input_count},     {1100, caps.frequency_input_count},
        {1120, caps.frequency_output_count}, {1080, caps.pulse_input_count},
        {1140, caps.fuel_sensor_count},      {1180, caps.temp_sensor_count},
        {1200, caps.tamper_count},
    };
    for (const auto &range : ranges)
        if (counted(id, range.first, range.second))
            return true;
    // Geozones are tested apart because counted stops at 19: a count of 50 accepts 117 to 166.
    return in_range(id, 117, 216) && id - 116 <= caps.geozone_count;
}

bool Unit_profile::live_value_writable(uint16_t id) const
{
    // The ids named here are writable for every type, while outputs depend on the type's counts.
    return id == 113 || id == 115 || id == 1258 || in_range(id, 2008, 2015) || is_output(id);
}

bool Unit_profile::is_output(uint16_t id) const
{
    // Type 45, with 4 outputs and 15 extension outputs, accepts 1061 to 1064 and 1341 to 1355.
    // Unit_defaults::live_values also uses this to add outputs the catalogue lacks.
    return counted(id, 1060, caps.digital_output_count) || counted(id, 1340, caps.ext_output_count);
}
