#pragma once

#include "state_catalogue.h"

#include <QString>

#include <cstdint>
#include <optional>

class Device_config;

// A live parameter's value as text, the one form the command line, the provisioning checks,
// the live snapshot and the support bundle print: integers in decimal, floats with up to six
// significant digits, text as text (Windows-1251, up to its first zero byte), raw bytes as
// upper-case hexadecimal in storage order. The text is the unit's: escape it before it reaches
// a terminal or a file.
namespace live_value_text
{

// The text of `bytes`, the entry's `size` bytes.
QString of(const State_param_entry &entry, const uint8_t *bytes);

// The value of live parameter `id` as the record holds it; nothing when it has not been read
// from the unit (or the catalogue has no such parameter).
std::optional<QString> read(Device_config &record, uint16_t id);

} // namespace live_value_text
