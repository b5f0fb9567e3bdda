#pragma once

#include "cli_command.h"

// configurator-cli provision-report: the provisioning records as CSV, one row per unit (its
// latest run).
extern const cli_command provision_report_command;
