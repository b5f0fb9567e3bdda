#pragma once

#include "settings_page_context.h"
#include "settings_schema.h"

#include <QList>
#include <QString>

class QTreeView;
class QVBoxLayout;
class QWidget;

// A settings page whose switches and values stand one under the other in a single panel,
// the one cell of its tree view.
class single_panel_page
{
public:
    // The page's fields that the record's unit type has, one row each, in the schema's order.
    static void build(const Settings_page_context &ctx, QTreeView *view, Settings_page page);

    single_panel_page(const Settings_page_context &ctx, QTreeView *view);

    // One row: the field's check_edit_widget.
    void add_row(const Schema_field &field);
    // Shows the panel: column 0 700 pixels wide, column 1 and the header (which would only
    // show the column's number) hidden. The values stand in one column just right of the
    // longest caption, not at the far edge of the panel.
    void finish();

private:
    const Settings_page_context &ctx;
    QTreeView *view;
    QWidget *panel;
    QVBoxLayout *layout;
    QList<class check_edit_widget *> rows;
};
