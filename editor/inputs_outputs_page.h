#pragma once

#include "settings_page_context.h"

class QTreeView;

// The inputs/outputs page: inputs, outputs, sensors and the devices on the unit's buses.
void build_inputs_outputs_page(const Settings_page_context &ctx, QTreeView *view);
