#pragma once

#include "cli_command.h"

// configurator-cli provision: every unit of a line or a fleet through one recipe.
extern const cli_command provision_command;
