#include "serversettingswidget.h"

#include "check_edit_widget.h"
#include "combo_widget.h"
#include "device_config.h"
#include "line_edit_widget.h"
#include "own_setting.h"
#include "settings_page_tools.h"
#include "value_type.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace
{

constexpr uint16_t server_setting = 3001, terminal_id_setting = 3005, server_pin_setting = 3007;
constexpr uint8_t use_pin_off = 1, use_pin_on = 2;

} // namespace

ServerSettingsWidget::ServerSettingsWidget(uint8_t server, Device_config &bound_record,
                                           QWidget *parent)
    : QWidget(parent), server_index(server), record(bound_record)
{
    using settings_page_tools::field;
    uint8_t *const server_field = field(record, server_setting, server);
    protocol_desc = {tr("Протокол обмена данными с сервером"),
                     server_field + 34,
                     TYPE_U8,
                     tr("Описание"),
                     {tr("Выключен"), QStringLiteral("EGTS"), QStringLiteral("WIALON IPS"),
                      QStringLiteral("ZORV"), QStringLiteral("NDTP"),
                      QStringLiteral("WIALON COMBINE")}};
    address_desc = {tr("Адрес сервера:"),
                    server_field,
                    31,
                    tr("IP-адрес и порт через двоеточие, например 192.168.1.10:20332,\n"
                       "или имя сервера и порт через двоеточие, например "
                       "monitoring.example.com:20332"),
                    {},
                    {},
                    LINE_TEXT};
    period_desc = {tr("Выходить на связь с периодом, мин."),
                   server_field + 32,
                   TYPE_U16,
                   1,
                   65000,
                   tr("Если галочка установлена, устройство будет связываться\n"
                      "с сервером с заданным периодом в секундах, если снята,\n"
                      "соединение будет поддерживаться постоянно"),
                   true,
                   true};
    terminal_id_desc = {tr("Идентификатор терминала на сервере"),
                        field(record, terminal_id_setting, server),
                        TYPE_U32,
                        0,
                        2000000000,
                        tr("Данный идентификатор использутся в протоколах EGTS, NDTP и "
                           "WIALON COMBINE (если не 0)"),
                        false,
                        true};
    pin_desc = {tr("Использовать PIN для этого сервера:"),
                field(record, server_pin_setting, server),
                4,
                {},
                {},
                QStringLiteral("[0-9]{1,4}"),
                LINE_TEXT};

    protocol = new combo_widget(protocol_desc, record, this);
    address = new line_edit_widget(address_desc, record, this);
    period = new check_edit_widget(period_desc, record, this);
    terminal_id = new check_edit_widget(terminal_id_desc, record, this);
    pin = new line_edit_widget(pin_desc, record, this);
    use_pin = new QCheckBox(this);
    connect(use_pin, &QCheckBox::stateChanged, this, &ServerSettingsWidget::Set_use_pin);

    // Four servers show the same captions: screen readers hear which server each is of.
    const QString title = tr("Настройки сервера %1").arg(server + 1);
    setAccessibleName(title);
    const auto of_server = [&title](const QString &caption) {
        return QStringLiteral("%1: %2").arg(title, QString(caption).remove(QRegularExpression(QStringLiteral(":$"))));
    };
    protocol->set_accessible_caption(of_server(protocol_desc.label));
    address->set_accessible_caption(of_server(address_desc.label));
    period->set_accessible_caption(of_server(period_desc.label));
    terminal_id->set_accessible_caption(of_server(terminal_id_desc.label));
    use_pin->setAccessibleName(of_server(pin_desc.label));
    pin->set_accessible_caption(of_server(tr("PIN-код сервера")));
    layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(title), this));
    layout->addWidget(protocol);
    layout->addWidget(address);
    layout->addWidget(period);
    layout->addWidget(terminal_id);
    pin_row = new QHBoxLayout;
    pin_row->setContentsMargins(5, 0, 0, 0);
    pin_row->addWidget(use_pin);
    pin_row->addWidget(pin, 1);
    layout->addLayout(pin_row);
    // The switch shows the record from the start, like the other widgets: after a language
    // switch the page must not show "no PIN" for a server that uses one.
    show_use_pin(stored_use_pin());
}

uint8_t *ServerSettingsWidget::use_pin_field() const
{
    return settings_page_tools::field(record, own_setting::use_pin, server_index);
}

void ServerSettingsWidget::show_use_pin(bool use)
{
    const QSignalBlocker quiet(use_pin); // showing the switch must not write it
    use_pin->setChecked(use);
    pin->editor()->setEnabled(use);
}

bool ServerSettingsWidget::stored_use_pin() const
{
    uint8_t use = 0;
    record.copy_out(use_pin_field(), &use, 1);
    return use > use_pin_off; // 0 and 1 read as "no PIN"
}

void ServerSettingsWidget::Get_data()
{
    protocol->Get_data();
    address->Get_data();
    period->Get_data();
    terminal_id->Get_data();
    pin->Get_data();
    show_use_pin(stored_use_pin());
}

void ServerSettingsWidget::Set_use_pin(int use)
{
    const uint8_t value = use ? use_pin_on : use_pin_off;
    record.copy_in(use_pin_field(), &value, 1);
    pin->editor()->setEnabled(use != 0); // the caption stays: it says what the box is for
}
