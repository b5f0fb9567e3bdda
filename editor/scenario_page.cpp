#include "scenario_page.h"

#include <QtGlobal>

void build_scenario_page(const Settings_page_context &ctx, QTreeView *view)
{
    Q_UNUSED(ctx)
    Q_UNUSED(view)
}
