#pragma once

#include "cli_command.h"

// configurator-cli fleet status [NAME] [--json]: where each campaign stands.
int run_fleet_status(const cli_global_options &options, const QByteArrayList &args);
