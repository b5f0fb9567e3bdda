#pragma once

#include "settings_page_context.h"

class QTreeView;

// The power-saving page: sleep modes and wake-ups.
void build_power_saving_page(const Settings_page_context &ctx, QTreeView *view);
