#pragma once

#include "cli_command.h"

// configurator-cli read-settings FILE: downloads the unit's settings into a settings file.
extern const cli_command read_settings_command;
