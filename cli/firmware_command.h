#pragma once

#include "cli_command.h"

// configurator-cli firmware FILE: uploads a firmware file to the unit.
extern const cli_command firmware_command;
