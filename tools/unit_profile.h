#pragma once

#include <cstdint>
#include <vector>

// What the hardware of one unit type has: counts of inputs, outputs, sensors, list setting_slots
// and flags of optional parts.
struct Unit_capabilities {
    uint8_t sim_count, digital_input_count, digital_output_count, analog_input_count,
        frequency_input_count, frequency_output_count, pulse_input_count, fuel_sensor_count,
        key_count, temp_sensor_count, phone_count, geozone_count, scenario_count, tamper_count,
        multi_input_count, ext_input_count, ext_output_count, radio_tag_count;
    bool has_authorization, has_accelerometer, has_engine_hours, has_camera, has_alarm_button,
        dedicated_ignition_input, has_battery_voltage, has_can, has_can_numeric,
        has_can_instruments, has_can_security, has_can_special;
};

struct Setting_slot {
    uint16_t id;
    uint16_t subid;
    uint16_t size;
};

// The settings a unit of one type holds, in the order its settings record stream lists them,
// and which live parameters it has.
class Unit_profile
{
public:
    static bool known_type(int unit_type);
    static std::vector<int> known_types();

    explicit Unit_profile(uint8_t unit_type); // unit_type must be known
    uint8_t unit_type() const { return type; }
    const Unit_capabilities &capabilities() const { return caps; }
    const std::vector<Setting_slot> &settings() const { return setting_slots; }

    // Whether the unit offers a live parameter (for transmission settings 3004).
    bool param_supported(uint16_t id) const;
    // Live values a configurator may overwrite: counters it resets and outputs it switches.
    bool live_value_writable(uint16_t id) const;
    // Built-in and extension-unit digital outputs the unit has (1061..., 1341...).
    bool is_output(uint16_t id) const;

private:
    void add_fixed_settings();
    void add_counted_settings();
    void add_array(uint16_t id, uint16_t element_size, int count);
    bool in_counted_range(uint16_t id) const;

    uint8_t type;
    Unit_capabilities caps;
    std::vector<Setting_slot> setting_slots;
};
