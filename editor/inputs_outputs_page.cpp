#include "inputs_outputs_page.h"

#include <QtGlobal>

void build_inputs_outputs_page(const Settings_page_context &ctx, QTreeView *view)
{
    Q_UNUSED(ctx)
    Q_UNUSED(view)
}
