#pragma once

#include "settings_page_context.h"
#include "settings_schema.h"
#include "settings_views.h"

#include <QObject>

#include <cstdint>

class QStandardItemModel;
class QStyle;
class QTreeView;

// Helpers shared by the settings page builders.
namespace settings_page_tools
{

// One "fusion" style for every settings view, alive for the whole program.
QStyle *view_style();

// A new item model of `columns` columns owned by the page set, shown by `view`, which
// scrolls by pixels.
QStandardItemModel *new_model(const Settings_page_context &ctx, QTreeView *view, int columns);

// The fields of one element of a section (server 2, fuel sensor 3), in the schema's order.
struct Section_fields {
    Settings_section section = Settings_section::none;
    uint16_t number = 0;
    QVector<Schema_field> fields;
};
// `fields` cut where their section or its element changes.
QVector<Section_fields> by_section(const QVector<Schema_field> &fields);

// Tab goes through the cells of `view` in the order of its rows (a section, then its rows),
// left to right in a row, right after the view itself: cells keep the order they were made in
// otherwise, and a row made last (the "Развернуть все" buttons on top) would come last.
void chain_cells_in_row_order(QTreeView *view);

// Refreshes `widget` from the record whenever the settings pages are refreshed.
template <typename Widget> Widget *refreshed(const Settings_page_context &ctx, Widget *widget)
{
    QObject::connect(ctx.views, &Settings_views::update_set_views, widget, &Widget::Get_data);
    return widget;
}

} // namespace settings_page_tools
