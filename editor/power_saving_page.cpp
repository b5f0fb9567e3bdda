#include "power_saving_page.h"

#include <QtGlobal>

void build_power_saving_page(const Settings_page_context &ctx, QTreeView *view)
{
    Q_UNUSED(ctx)
    Q_UNUSED(view)
}
