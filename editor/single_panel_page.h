#pragma once

#include "setting_descriptors.h"
#include "settings_page_context.h"

#include <QList>
#include <QString>

#include <cstdint>

class QTreeView;
class QVBoxLayout;
class QWidget;

// A settings page whose switches and values stand one under the other in a single panel,
// the one cell of its tree view.
class single_panel_page
{
public:
    single_panel_page(const Settings_page_context &ctx, QTreeView *view);

    // One row: a check_edit_widget bound to byte `offset` of setting (id, 0). A setting the
    // unit type does not have gets no row.
    void add_row(const QString &label, uint16_t id, int offset, uint8_t value_type, int min,
                 int max, const QString &tooltip, bool has_spin_box);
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
