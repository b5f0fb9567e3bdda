#pragma once

#include "cli_command.h"

// configurator-cli fleet report NAME --csv FILE: one row per unit of the campaign.
int run_fleet_report(const cli_global_options &options, const QByteArrayList &args);
