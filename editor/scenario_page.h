#pragma once

#include "settings_page_context.h"

class QTreeView;

// The scenario page.
void build_scenario_page(const Settings_page_context &ctx, QTreeView *view);
