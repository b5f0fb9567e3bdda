/*
 * Fills the view with the power-saving settings as a single panel.
 */
#include "power_saving_page.h"

#include "single_panel_page.h"

void build_power_saving_page(const Settings_page_context &ctx, QTreeView *view)
{
    single_panel_page::build(ctx, view, Settings_page::power_saving);
}
