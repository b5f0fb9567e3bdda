#pragma once

#include "settings_page_context.h"

class QTabWidget;

// Appends the "Радиометки" settings tab (reader interface and tag identifiers) for a unit type the
// settings schema gives fields on it; false, and no tab, for another.
bool build_radio_tag_settings_page(const Settings_page_context &ctx, QTabWidget *tabs);
