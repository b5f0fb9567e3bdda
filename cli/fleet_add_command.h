#pragma once

#include "cli_command.h"

// configurator-cli fleet add CAMPAIGN.ini: the campaign and its jobs into the store.
int run_fleet_add(const cli_global_options &options, const QByteArrayList &args);
