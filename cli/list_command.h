#pragma once

#include "cli_command.h"

// configurator-cli list: the relay server's units, one "ID: NAME" line each.
extern const cli_command list_command;
