#pragma once

#include "cli_command.h"

// configurator-cli support-bundle OUT.zip [--log]: everything support needs from the unit in
// one zip, with every secret masked (see Support_bundle).
extern const cli_command support_bundle_command;
