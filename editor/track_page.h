#pragma once

#include "settings_page_context.h"

class QTreeView;

// The track page: when the unit records a point.
void build_track_page(const Settings_page_context &ctx, QTreeView *view);
