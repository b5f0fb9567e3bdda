#pragma once

#include "settings_page_context.h"

class QScrollArea;
class QTreeView;

// The connection page (servers, SIM cards) into `view` and the transmission page (what the
// unit sends, and how often) into `area`.
void build_connection_pages(const Settings_page_context &ctx, QTreeView *view, QScrollArea *area);
