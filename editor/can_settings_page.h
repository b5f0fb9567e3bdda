#pragma once

#include "settings_page_context.h"

class QLabel;
class QTabWidget;

// Appends the "CAN" settings tab; returns its CAN processor information label. A unit type the
// settings schema gives no CAN fields gets no tab (nullptr).
QLabel *build_can_settings_page(const Settings_page_context &ctx, QTabWidget *tabs);
