#pragma once

#include "cli_command.h"

// configurator-cli diff FILE: what a settings file would change on the unit.
extern const cli_command diff_command;
