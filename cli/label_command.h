#pragma once

#include "cli_command.h"

// configurator-cli label: composes a unit's product label and writes it as a PNG picture or as
// a one-page PDF, the page a label printer gets.
extern const cli_command label_command;
