/*
 * Reads one bound record field through the record's own copy and widens it to int64_t by value
 * type.
 */
#include "field_integer.h"

#include "device_config.h"
#include "value_type.h"

#include <algorithm>
#include <cmath>

namespace
{

template <typename T> T copy_field(const Device_config &record, const uint8_t *value)
{
    T field{};
    record.copy_out(value, &field, sizeof field);
    return field;
}

} // namespace

std::optional<int64_t> read_field_integer(const Device_config &record, const uint8_t *value,
                                          uint8_t value_type)
{
    switch (value_type) {
    case TYPE_U8:
    case TYPE_BIT:
        return copy_field<uint8_t>(record, value);
    case TYPE_U16:
        return copy_field<uint16_t>(record, value);
    case TYPE_U32:
        return copy_field<uint32_t>(record, value);
    case TYPE_FLOAT: {
        const float field = copy_field<float>(record, value);
        // Infinity is refused here along with NaN.
        if (!std::isfinite(field))
            return std::nullopt;
        // The clamp keeps the cast defined: 1e30 becomes about 4.3e9, while -2.7 simply truncates
        // to -2.
        return int64_t(std::trunc(std::clamp(field, -2.0e9f, 4.3e9f)));
    }
    }
    return 0;
}
