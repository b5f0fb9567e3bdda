#include "serversettingswidget.h"

#include "device_config.h"
#include "line_edit_widget.h"
#include "schema_editors.h"
#include "translated_text.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace
{

// The switch writes 1 or 2, never 0. A stored 0 also shows as off and stays 0 until the user
// toggles: ticking gives 2, unticking then gives 1.
constexpr uint8_t use_pin_off = 1, use_pin_on = 2;

// What the use-PIN switch enables: the editor of the field after it.
QWidget *focus_part(QWidget *editor)
{
    if (auto *line = qobject_cast<line_edit_widget *>(editor))
        return line->editor();
    return editor;
}

} // namespace

ServerSettingsWidget::ServerSettingsWidget(uint8_t server, Device_config &bound_record,
                                           QWidget *parent, int language)
    : QWidget(parent), server_index(server), record(bound_record)
{
    const int wording = text_language::as_installed(language);
    const QVector<Schema_field> fields = settings_schema::element_fields(
        record.caps(), Settings_page::connection, Settings_section::server, uint16_t(server + 1));
    int pin_at = -1; // the editor after the switch
    for (const Schema_field &field : fields) {
        if (field.kind() == Field_kind::use_switch) {
            use_pin_field = field.storage(record);
            // Made here, before the PIN it enables: Tab reaches the switch first.
            use_pin = new QCheckBox(this);
            use_pin->setAccessibleName(field.accessible_name(wording));
            pin_at = editors.size();
            continue;
        }
        QWidget *editor = schema_editors::make(field, record, language, this);
        if (field.row->rule == Value_rule::server_address)
            address = qobject_cast<line_edit_widget *>(editor);
        editors.append(editor);
    }
    if (!use_pin)
        use_pin = new QCheckBox(this);
    connect(use_pin, &QCheckBox::stateChanged, this, &ServerSettingsWidget::Set_use_pin);

    const QString title =
        settings_schema::section_title(Settings_section::server, uint16_t(server + 1), wording);
    setAccessibleName(title);
    layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(title), this));
    for (int i = 0; i < editors.size(); ++i)
        if (i != pin_at)
            layout->addWidget(editors[i]);
    pin = editors.value(pin_at);
    pin_row = new QHBoxLayout;
    pin_row->setContentsMargins(5, 0, 0, 0);
    pin_row->addWidget(use_pin);
    if (pin)
        pin_row->addWidget(pin, 1);
    layout->addLayout(pin_row);
    // The switch shows the record from the start, like the other widgets: after a language
    // switch the page must not show "no PIN" for a server that uses one.
    show_use_pin(stored_use_pin());
}

void ServerSettingsWidget::show_use_pin(bool use)
{
    const QSignalBlocker quiet(use_pin); // showing the switch must not write it
    use_pin->setChecked(use);
    if (pin)
        focus_part(pin)->setEnabled(use);
}

bool ServerSettingsWidget::stored_use_pin() const
{
    uint8_t use = 0;
    if (use_pin_field)
        record.copy_out(use_pin_field, &use, 1);
    return use > use_pin_off; // 0 and 1 read as "no PIN"
}

void ServerSettingsWidget::Get_data()
{
    for (QWidget *editor : qAsConst(editors))
        QMetaObject::invokeMethod(editor, "Get_data", Qt::DirectConnection);
    show_use_pin(stored_use_pin());
}

void ServerSettingsWidget::Set_use_pin(int use)
{
    const uint8_t value = use ? use_pin_on : use_pin_off;
    if (use_pin_field)
        record.copy_in(use_pin_field, &value, 1);
    if (pin) // the caption stays: it says what the box is for
        focus_part(pin)->setEnabled(use != 0);
}
