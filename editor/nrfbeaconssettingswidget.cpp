/*
 * Shows the radio-tag reader's editors in one column, made in two steps from the same schema list.
 * The constructor adds the fields numbered 0, and the first show event adds the rest. Each editor
 * is tied to this widget for refreshing, so GetData() only has to emit a signal to reach them.
 */
#include "nrfbeaconssettingswidget.h"

#include "device_config.h"
#include "line_edit_widget.h"
#include "schema_editors.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace
{

constexpr int identifier_editor_width = 160; // eight hexadecimal digits, all editors aligned

} // namespace

NRFBeaconsSettingsWidget::NRFBeaconsSettingsWidget(QWidget *parent)
    : NRFBeaconsSettingsWidget(Device_config::shared(), parent)
{
}

NRFBeaconsSettingsWidget::NRFBeaconsSettingsWidget(Device_config &record_, QWidget *parent)
    : QWidget(parent), record(record_)
{
    auto *layout = new QVBoxLayout(this);
    for (const Schema_field &field : fields())
        if (field.number == 0) // the reader's interface; the tags come when shown
            layout->addWidget(bound_editor(field));
}

QVector<Schema_field> NRFBeaconsSettingsWidget::fields() const
{
    return settings_schema::fields(record.caps(), Settings_page::radio_tags);
}

QWidget *NRFBeaconsSettingsWidget::bound_editor(const Schema_field &field)
{
    QWidget *editor = schema_editors::make(field, record, 0, this);
    schema_editors::refresh_on(this, editor);
    return editor;
}

void NRFBeaconsSettingsWidget::showEvent(QShowEvent *event)
{
    // Added before the base class handles the event, so the tags are in the layout when the widget
    // appears.
    add_tag_editors();
    QWidget::showEvent(event);
}

void NRFBeaconsSettingsWidget::add_tag_editors()
{
    // Show events come again each time the tab is reopened; without this check the tags would be
    // added twice.
    if (tag_editors_added)
        return;
    tag_editors_added = true;
    for (const Schema_field &field : fields()) {
        if (field.number == 0)
            continue;
        auto *tag = qobject_cast<line_edit_widget *>(bound_editor(field));
        tag->editor()->setFixedWidth(identifier_editor_width);
        layout()->addWidget(tag);
    }
}

void NRFBeaconsSettingsWidget::GetData()
{
    emit update_set_views();
}
