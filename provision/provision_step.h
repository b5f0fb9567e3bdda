#pragma once

#include <QString>

#include <cstdint>

// The steps one unit goes through, in their order. Their names are what records, reports and
// progress lines carry.
enum class Provision_step : uint8_t {
    connect,  // connect and authorise
    identify, // unit type, IMEI, firmware version
    firmware, // upload, wait for the unit to leave and return, reconnect, version check
    settings, // read, lay the template over all but the kept settings, write, verify
    can,      // CAN processor update
    checks,   // live values read after configuration
    label,    // PNG per IMEI or a printed label
    record,   // the record stored
    count
};

// "connect", "identify", "firmware", "settings", "can", "checks", "label", "record".
QString step_name(Provision_step step);
