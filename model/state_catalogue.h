#pragma once

#include "cp1251_text.h"
#include "value_type.h"

#include <cstdint>

class Device_config;

// The fixed table of the unit's live state parameters, in catalogue order. The order matters
// on the wire: it numbers the request UUIDs of parameter reads and orders the per-parameter
// transmission settings (3004) in settings streams.

constexpr int catalogue_size = 366;
constexpr uint16_t proto_ver_param_id = 12; // constant 1, never read from the unit

// The live parameters the program reads for itself, not only to show them.
namespace live_param
{
constexpr uint16_t unit_type = 1;
constexpr uint16_t firmware_version = 2; // Windows-1251 text
constexpr uint16_t imei = 5; // 16 bytes of Windows-1251 text
constexpr int imei_size = 16;
constexpr uint16_t can_info = 2998;           // TCan_boot_inf
constexpr uint16_t can_update_percent = 2999; // float
// Counters the user resets; the program writes them like settings.
constexpr uint16_t odometer = 113;               // float, km
constexpr uint16_t trip_counter = 115;           // u32
constexpr uint16_t engine_hours = 1258;          // float
constexpr uint16_t traffic_sent_base = 2007;     // + server 1..4, u32 kB
constexpr uint16_t traffic_received_base = 2011; // + server 1..4, u32 kB
// Output n (1..19) answers as base + n, and is switched by writing that id as a setting.
constexpr uint16_t digital_output_base = 1060; // the unit's own outputs
constexpr uint16_t ext_output_base = 1340;     // outputs of an extension board
} // namespace live_param

struct State_param_entry {
    uint16_t id;
    Cp1251_text<128> name_ru; // Windows-1251
    const char *name_en;      // ASCII
    uint8_t size;             // 1..50, never 0
    Value_type type;
};

// Entry at catalogue position 0..365.
const State_param_entry &catalogue_entry(int index);
// Catalogue position of a parameter id, or -1.
int catalogue_index_of(uint16_t id);
// Byte offset of an entry's value inside the live-state area; every entry has its own bytes.
uint16_t live_offset(int index);
// Total bytes of the live-state area (checked against the table at compile time).
constexpr uint16_t live_area_size = 982;

struct Param_lookup {
    const char *name = nullptr; // still in its stored encoding (Windows-1251 for Russian)
    uint8_t *storage = nullptr;
    uint8_t type = 0;
    uint8_t size = 0; // 0: the id is not in the catalogue
};

// language 0: Russian name, otherwise English. Storage points into `record`'s live-state area.
Param_lookup find_param(uint16_t id, uint8_t language, Device_config &record);
Param_lookup find_param(uint16_t id, uint8_t language); // the program's shared record
