#pragma once

#include "settings_page_context.h"

class QTreeView;

// The geozone page: one row per geozone.
void build_geozone_page(const Settings_page_context &ctx, QTreeView *view);
