#pragma once

#include "cli_command.h"

// configurator-cli log FILE: downloads the unit's LOG and saves it as UTF-8 text.
extern const cli_command log_command;
