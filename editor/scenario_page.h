#pragma once

#include "settings_page_context.h"

class QTreeView;

// The scenario page: one row per scenario of the unit type, its number, its
// condition (scenario_widget) and its actions (scenario_action_cell).
void build_scenario_page(const Settings_page_context &ctx, QTreeView *view);
