#include "connection_page.h"

#include <QtGlobal>

void build_connection_pages(const Settings_page_context &ctx, QTreeView *view, QScrollArea *area)
{
    Q_UNUSED(ctx)
    Q_UNUSED(view)
    Q_UNUSED(area)
}
