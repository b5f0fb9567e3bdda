/*
 * Declares the commands that pause, resume and cancel a campaign; each returns the program's exit
 * status.
 */
#pragma once

#include "cli_command.h"

// configurator-cli fleet pause|resume|cancel NAME.
int run_fleet_pause(const cli_global_options &options, const QByteArrayList &args);
int run_fleet_resume(const cli_global_options &options, const QByteArrayList &args);
int run_fleet_cancel(const cli_global_options &options, const QByteArrayList &args);
