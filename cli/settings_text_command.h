#pragma once

#include "cli_command.h"

// configurator-cli settings-text FILE: prints a settings file as text.
extern const cli_command settings_text_command;
