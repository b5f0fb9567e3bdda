/*
 * Converts the condition block of a scenario element to and from a struct, with read() and write()
 * sharing one offset table so that each undoes the other byte for byte.
 */
#include "scenario_conditions.h"

#include "little_endian.h"

namespace
{

struct Condition_offsets {
    int param;
    int value;
    int code;
};
// The second set is the first plus 8, which leaves byte 7 for the joining flag. A value at offset
// 2 or 10 is not aligned for a float, hence the bytewise helpers.
constexpr Condition_offsets condition_at[2] = {{0, 2, 6}, {8, 10, 14}};
constexpr int both_at = 7;

} // namespace

float Scenario_condition::value() const
{
    return little_endian::float_of(value_bits);
}

void Scenario_condition::set_value(float value)
{
    value_bits = little_endian::bits_of(value);
}

Scenario_conditions Scenario_conditions::read(const uint8_t *bytes)
{
    Scenario_conditions conditions;
    for (int number = 0; number < 2; ++number) {
        const Condition_offsets &at = condition_at[number];
        Scenario_condition &c = conditions[number];
        c.param = little_endian::read_u16(bytes + at.param);
        c.value_bits = little_endian::read_u32(bytes + at.value);
        // Kept unchecked, so an unknown code survives a read and write.
        c.code = bytes[at.code];
    }
    conditions.both = bytes[both_at];
    return conditions;
}

void Scenario_conditions::write(uint8_t *bytes) const
{
    for (int number = 0; number < 2; ++number) {
        const Condition_offsets &at = condition_at[number];
        const Scenario_condition &c = (*this)[number];
        little_endian::write_u16(bytes + at.param, c.param);
        little_endian::write_u32(bytes + at.value, c.value_bits);
        bytes[at.code] = c.code;
    }
    bytes[both_at] = both;
}
