#pragma once

#include "settings_page_context.h"

class QTabWidget;

// Appends the "Радиометки" settings tab (reader interface and tag identifiers).
void build_radio_tag_settings_page(const Settings_page_context &ctx, QTabWidget *tabs);
