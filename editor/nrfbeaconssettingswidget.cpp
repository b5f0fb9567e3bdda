/*
 * Shows the reader interface choice and a list of radio tag identifiers, each bound to its setting
 * in the record. The interface box is made at construction, the tag editors on the first show.
 * GetData() emits update_set_views, and that signal makes every widget built so far reload its
 * field.
 */
#include "nrfbeaconssettingswidget.h"

#include "combo_widget.h"
#include "device_config.h"
#include "line_edit_widget.h"
#include "value_type.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace
{

constexpr uint16_t reader_interface_setting = 5034;
constexpr uint16_t tag_setting = 5035;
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
    const Setting_ref reader = record.find_setting(reader_interface_setting, 0);
    auto *reader_interface =
        new combo_widget({tr("Интерфейс подключения считывателя радиометок"),
                          reader.storage,
                          TYPE_U8,
                          QString(),
                          {tr("Выключен"), QStringLiteral("RS-232"), QStringLiteral("RS-485")}},
                         record, this);
    connect(this, &NRFBeaconsSettingsWidget::update_set_views, reader_interface,
            &combo_widget::Get_data);
    layout->addWidget(reader_interface);
}

void NRFBeaconsSettingsWidget::showEvent(QShowEvent *event)
{
    add_tag_editors();
    QWidget::showEvent(event);
}

void NRFBeaconsSettingsWidget::add_tag_editors()
{
    // showEvent() comes again each time the page is shown; without this flag the tag rows would be
    // added anew.
    if (tag_editors_added)
        return;
    tag_editors_added = true;
    // The cast holds because the constructor installs a QVBoxLayout.
    auto *tags = static_cast<QVBoxLayout *>(layout());
    for (int i = 0; i < record.caps().radio_tag_count; ++i) {
        const Setting_ref tag = record.find_setting(tag_setting, uint16_t(i));
        auto *editor =
            new line_edit_widget({tr("Радиометка %1").arg(i + 1), tag.storage, int32_t(tag.size),
                                  QString(), QStringLiteral(">HHHHHHHH"), QString(), LINE_HEX32},
                                 record, this);
        editor->editor()->setFixedWidth(identifier_editor_width);
        // Each editor loaded its field when constructed, so a GetData() before the first show is
        // not lost on it; this connection serves later reloads.
        connect(this, &NRFBeaconsSettingsWidget::update_set_views, editor,
                &line_edit_widget::Get_data);
        tags->addWidget(editor);
    }
}

void NRFBeaconsSettingsWidget::GetData()
{
    emit update_set_views();
}
