#pragma once

#include "cli_command.h"

// configurator-cli fleet work --relay HOST:PORT: a worker of the store's campaigns.
int run_fleet_work(const cli_global_options &options, const QByteArrayList &args);
