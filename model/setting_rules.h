#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdint>

class Device_config;

// Values a unit accepts and then can only misbehave on: a geozone off the globe, a server
// address it cannot dial, a PIN that locks every tool out, a phone number it cannot call.
// The window's editors, the settings text form and the command line all ask here, so that no
// front end lets through what another refuses. Which fields a rule covers is the settings
// schema's to say (model/settings_schema.cpp); what each rule asks is said here.
namespace setting_rules
{

enum class Problem : uint8_t {
    none,
    latitude_range,  // a latitude beyond ±90 degrees (or not a number)
    longitude_range, // a longitude beyond ±180 degrees (or not a number)
    server_address,  // not host:port with a name, an IPv4 address or a bracketed IPv6 address
    server_port,     // the port is not 1..65535
    pin_digits,      // the unit's PIN is not four decimal digits
    phone_number,    // not an optional "+" followed by digits
};

// A broken rule inside one setting's value.
struct Field_problem {
    uint16_t offset = 0; // first byte of the field inside the setting
    uint16_t size = 0;
    Problem problem = Problem::none;
};

// Whether a rule covers the field of setting `id` that starts at byte `offset`.
bool has_rule(uint16_t id, uint16_t offset);

// The rule the field's bytes break; `bytes` are the field's bytes as stored (texts
// Windows-1251, zero-padded; decimals 32-bit little-endian floats). Fields without a rule,
// and bytes too short for their field, give none.
Problem check_field(uint16_t id, uint16_t offset, const QByteArray &bytes);

// Every rule broken in a setting's whole value, by offset.
QVector<Field_problem> check_setting(uint16_t id, const QByteArray &value);

// A broken rule in the record, where it lies.
struct Invalid_field {
    uint16_t id = 0;
    uint16_t subid = 0;
    uint16_t offset = 0;
    Problem problem = Problem::none;
};

// Every rule broken by the settings of the record's unit type, in the registry's order.
QVector<Invalid_field> invalid_fields(Device_config &record);

// What is wrong, and how it is written right, in Russian (language 0) or English (1).
QString describe(Problem problem, int language);

} // namespace setting_rules
