#pragma once

#include <cstdint>

// The condition part at the start of a scenario element (setting own_setting::scenario), as the
// unit stores it: two conditions and between them the flag that joins them.
//
//   offset  0..1  first parameter id     8..9   second parameter id
//           2..5  first value (float)    10..13 second value (float)
//           6     first condition code   14     second condition code
//           7     1: both conditions must hold
//
// Values keep their stored bits, so a NaN or any other pattern goes back as it came.
struct Scenario_condition {
    // The condition codes the unit knows.
    enum Code : uint8_t { became_less = 0, became_greater = 1, changed = 2, became_equal = 3 };

    uint16_t param = 0; // live parameter id; 0: none
    uint32_t value_bits = 0;
    uint8_t code = 0; // a Code, or whatever other byte the unit holds

    float value() const;
    void set_value(float value);
    // All three fields zero: what the unit holds for an unused condition.
    bool is_blank() const { return param == 0 && value_bits == 0 && code == 0; }
};

struct Scenario_conditions {
    static constexpr int size = 15; // bytes at the start of the element

    Scenario_condition first;
    Scenario_condition second;
    uint8_t both = 0; // the byte as stored; the unit knows 0 and 1

    Scenario_condition &operator[](int number) { return number == 0 ? first : second; }
    const Scenario_condition &operator[](int number) const { return number == 0 ? first : second; }

    // From / to `size` bytes.
    static Scenario_conditions read(const uint8_t *bytes);
    void write(uint8_t *bytes) const;
};
