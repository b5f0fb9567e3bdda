#include "track_page.h"

#include "single_panel_page.h"

void build_track_page(const Settings_page_context &ctx, QTreeView *view)
{
    single_panel_page::build(ctx, view, Settings_page::track);
}
