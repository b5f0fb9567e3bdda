#pragma once

#include "cli_command.h"

// configurator-cli state GROUP: reads one parameter group and prints each parameter.
extern const cli_command state_command;
