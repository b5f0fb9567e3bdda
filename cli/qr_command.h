#pragma once

#include "cli_command.h"

// configurator-cli qr: encodes a text or a file's bytes as a QR Code symbol and writes it as a
// PNG picture.
extern const cli_command qr_command;
