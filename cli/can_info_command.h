#pragma once

#include "cli_command.h"
#include "outcome.h"
#include "tcan_boot_inf.h"

#include <optional>

class Cli_session;

// configurator-cli can-info: the CAN processor's information lines, as the CAN page shows them.
extern const cli_command can_info_command;

// The CAN processor's information and update percentage, read in one request.
struct Can_reading {
    TCan_boot_inf info;
    float percent = 0;
};
// Reads them into `reading`; the outcome says how the read ended.
Outcome read_can_information(Cli_session &session, Can_reading &reading);
// Whether the connected unit has a CAN processor.
bool unit_has_can_processor();
