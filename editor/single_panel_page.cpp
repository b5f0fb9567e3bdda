#include "single_panel_page.h"

#include "check_edit_widget.h"
#include "device_config.h"
#include "schema_editors.h"
#include "settings_page_tools.h"

#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

using namespace settings_page_tools;

single_panel_page::single_panel_page(const Settings_page_context &context, QTreeView *page_view)
    : ctx(context), view(page_view), panel(new QWidget(context.container)),
      layout(new QVBoxLayout(panel))
{
}

void single_panel_page::build(const Settings_page_context &ctx, QTreeView *view, Settings_page page)
{
    single_panel_page panel_page(ctx, view);
    for (const Schema_field &field : settings_schema::fields(ctx.record->caps(), page))
        panel_page.add_row(field);
    panel_page.finish();
}

void single_panel_page::add_row(const Schema_field &field)
{
    auto *row = qobject_cast<check_edit_widget *>(
        schema_editors::make(field, *ctx.record, ctx.language, panel));
    if (!row)
        return;
    schema_editors::refresh_on(ctx.views, row);
    rows.append(row);
    layout->addWidget(row, 0, Qt::AlignLeft); // as wide as its caption and value, no wider
}

void single_panel_page::finish()
{
    int caption_width = 0;
    for (check_edit_widget *row : qAsConst(rows))
        if (QLabel *caption = row->caption_label())
            caption_width = std::max(caption_width, caption->sizeHint().width());
    // All captions count towards the width, but only rows with a spin box get it, since a bare
    // switch has no value to line up. With captions of 120 and 180 pixels, both values start after
    // 180.
    for (check_edit_widget *row : qAsConst(rows))
        if (QLabel *caption = row->caption_label(); caption && row->spin_box())
            caption->setMinimumWidth(caption_width);
    QStandardItemModel *model = new_model(ctx, view, 2);
    auto *cell = new QStandardItem;
    // Enabled alone leaves out editable and selectable, so no text editor opens over the panel.
    cell->setFlags(Qt::ItemIsEnabled);
    model->appendRow(cell);
    // The index is valid only once the row is appended; the view takes ownership of the panel.
    view->setIndexWidget(model->index(0, 0), panel);
    view->setColumnWidth(0, 700);
    view->setColumnHidden(1, true);
    view->setHeaderHidden(true);
}
