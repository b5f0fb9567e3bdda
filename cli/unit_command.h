#pragma once

#include "cli_command.h"

// configurator-cli command NAME: sends one command to the unit (restart, factory reset, ...).
extern const cli_command command_command;
