#pragma once

#include "cli_command.h"

// configurator-cli can-update [--list | --version N]: fetches the CAN processor's firmware from
// the CAN-LOG service, uploads it through the unit and follows the processor's own update.
extern const cli_command can_update_command;
