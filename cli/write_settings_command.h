#pragma once

#include "cli_command.h"

// configurator-cli write-settings FILE: loads a settings file and uploads it to the unit.
extern const cli_command write_settings_command;
