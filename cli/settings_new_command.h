#pragma once

#include "cli_command.h"

// configurator-cli settings-new TYPE FILE: new settings of a unit type, without a unit.
extern const cli_command settings_new_command;
