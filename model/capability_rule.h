#pragma once

#include "unit_capabilities.h"

#include <cstdint>

// Whether a unit type has something, told by one of its capability fields: set (non-zero) or
// clear. The settings registry decides by these which fixed settings a unit type's stream
// holds, the settings schema which rows its pages show; counts decide by themselves how many
// elements there are.
struct Capability_rule {
    enum class Test : uint8_t { always, set, clear };

    uint8_t Unit_capabilities::*field = nullptr;
    Test test = Test::always;

    constexpr bool holds(const Unit_capabilities &caps) const
    {
        switch (test) {
        case Test::set:
            return caps.*field != 0;
        case Test::clear:
            return caps.*field == 0;
        case Test::always:
            break;
        }
        return true;
    }
};

namespace capability
{
constexpr Capability_rule always{};
constexpr Capability_rule has(uint8_t Unit_capabilities::*field)
{
    return {field, Capability_rule::Test::set};
}
constexpr Capability_rule lacks(uint8_t Unit_capabilities::*field)
{
    return {field, Capability_rule::Test::clear};
}
} // namespace capability
