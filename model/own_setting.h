#pragma once

#include <cstdint>

// The settings the program reads or writes for itself, or that more than one part of it
// knows by id. Ids that a single settings page only shows and edits stay with that page.
namespace own_setting
{
constexpr uint16_t transmission = 3004;         // per live parameter, 4 bytes; subid = parameter id
constexpr uint16_t use_pin = 3006;              // per server
constexpr uint16_t access_pin = 3251;           // the unit's PIN, checked before a write
constexpr uint16_t key_list = 3254;             // learnt keys, 8 bytes each
constexpr uint16_t temp_sensor_list = 3356;     // learnt temperature sensors, 8 bytes each
constexpr uint16_t temp_sensor_learning = 3368; // 1: the unit adds the sensors it sees
constexpr uint16_t key_learning = 3369;         // 1: the unit adds the keys it sees
constexpr uint16_t scenario = 4001;             // per scenario; starts with its Scenario_conditions
} // namespace own_setting
