#include "security_page.h"

#include "device_config.h"
#include "line_edit_widget.h"
#include "settings_tree.h"
#include "settings_views.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStandardItem>
#include <QVBoxLayout>

namespace
{

// Gives the free functions below a tr() that looks texts up in the MainWindow context, where their
// translations are shared with the other pages.
struct Security_texts {
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};

// Texts (the unit's PIN, phone numbers) take a width of their own, not the row's.
QWidget *narrow(QWidget *editor)
{
    if (auto *line = qobject_cast<line_edit_widget *>(editor))
        line->editor()->setFixedWidth(Settings_tree::text_editor_width);
    return editor;
}

} // namespace

// The unit's PIN with whether commands over USB, Bluetooth and SMS need it, in one panel; then
// the authorised phones and the keys, "Добавить ключи" under them.
void build_security_page(const Settings_page_context &ctx, QTreeView *view)
{
    Settings_tree tree(ctx, view);
    QWidget *pin_panel = nullptr;
    for (const Schema_field &field :
         settings_schema::fields(ctx.record->caps(), Settings_page::security)) {
        if (field.row->section == Settings_section::none) {
            if (!pin_panel) {
                pin_panel = new QWidget(ctx.container);
                new QVBoxLayout(pin_panel);
                tree.add_widget_row(nullptr, pin_panel);
            }
            pin_panel->layout()->addWidget(narrow(tree.editor(field, pin_panel)));
            continue;
        }
        QWidget *row = field.kind() == Field_kind::hex ? tree.identifier_row(field)
                                                       : narrow(tree.editor(field));
        tree.add_widget_row(tree.section_for(field), row);
    }
    if (QStandardItem *keys = tree.section_item(Settings_section::keys))
        tree.add_widget_row(keys, tree.request_button(Security_texts::tr("Добавить ключи"),
                                                      &Settings_views::add_key_requested));
    tree.show();
}
