#pragma once

#include "settings_page_context.h"

class QTreeView;

// The security page: the PIN, the phone numbers and the 1-Wire keys.
void build_security_page(const Settings_page_context &ctx, QTreeView *view);
