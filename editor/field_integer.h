#pragma once

#include <cstdint>
#include <optional>

class Device_config;

// The bound field as an integer, read by its value type under the record's lock: 8-bit (and
// flag), 16-bit and 32-bit fields as stored, a float truncated toward zero (and held within
// the 32-bit range), any other type as 0. Nothing for a float that is not a number.
std::optional<int64_t> read_field_integer(const Device_config &record, const uint8_t *value,
                                          uint8_t value_type);
