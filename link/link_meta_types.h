#pragma once

// Registers the records that travel in queued signals and slots under the names the
// connections use: "QList<TDeviceToConfigInfo>", "TDeviceToConnect", "TServerAddress",
// "TCan_boot_inf", "Status_kind", "Progress_kind", "Settings_verification", "Unit_command_kind",
// "Outcome". Safe to call more than once.
void register_link_meta_types();
