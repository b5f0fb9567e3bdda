#pragma once

#include "cli_command.h"

// configurator-cli settings-image TEXT OUT: turns settings as text into a settings file.
extern const cli_command settings_image_command;
