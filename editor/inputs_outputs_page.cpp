#include "inputs_outputs_page.h"

#include "device_config.h"
#include "settings_tree.h"
#include "settings_views.h"

#include <QPushButton>
#include <QStandardItem>

namespace
{

struct Inputs_outputs_texts {
    // Texts are looked up in the translation context "MainWindow", not under this class's name;
    // with another context here, texts translated under "MainWindow" would no longer be found.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};

bool ends_section(const QVector<Schema_field> &fields, int i)
{
    return i + 1 == fields.size() || fields[i + 1].row->section != fields[i].row->section;
}

} // namespace

// One section per group of the schema's fields, every editor named after its section and
// caption (the same captions recur from section to section); the learnt temperature sensors end
// with "Добавить датчики".
void build_inputs_outputs_page(const Settings_page_context &ctx, QTreeView *view)
{
    Settings_tree tree(ctx, view);
    const QVector<Schema_field> fields =
        settings_schema::fields(ctx.record->caps(), Settings_page::inputs_outputs);
    for (int i = 0; i < fields.size(); ++i) {
        const Schema_field &field = fields[i];
        QWidget *row =
            field.kind() == Field_kind::hex ? tree.identifier_row(field) : tree.editor(field);
        QStandardItem *section = tree.section_for(field);
        tree.add_widget_row(section, row);
        if (field.row->section == Settings_section::temp_sensors && ends_section(fields, i))
            tree.add_widget_row(section,
                                tree.request_button(Inputs_outputs_texts::tr("Добавить датчики"),
                                                    &Settings_views::add_temp_sensor_requested));
    }
    tree.show();
}
