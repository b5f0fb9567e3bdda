#include "connection_window.h"

#include "server_address_file.h"
#include "ui_connection_window.h"

#include <QKeyEvent>
#include <QShowEvent>

const QString connection_window::settings_file = QStringLiteral("settings.cfg");

connection_window::connection_window(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::connection_window>())
{
    ui->setupUi(this);
    ui->lineEdit_address->setMaxLength(server_address_file::max_address_length);
    set_address_editable(false);

    const server_address_file::Contents stored = server_address_file::load(settings_file);
    saved_address = stored.address;
    saved_port = stored.port;
    ui->lineEdit_address->setText(saved_address);
    ui->spinBox_port->setValue(saved_port);
}

connection_window::~connection_window() = default;

void connection_window::retranslate()
{
    ui->retranslateUi(this);
}

void connection_window::offer(const Last_connection &last)
{
    const bool relay = last.via == Last_connection::Via::relay;
    (relay ? ui->radioButton_tcp_connect : ui->radioButton_usb_connect)->setChecked(true);
    relay ? on_radioButton_tcp_connect_clicked() : on_radioButton_usb_connect_clicked();
}

// Enter connects, wherever the focus is in the window: on the connect button as on the address.
void connection_window::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ui->commandLinkButton_connect->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void connection_window::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ui->commandLinkButton_connect->setFocus();
}

void connection_window::on_radioButton_usb_connect_clicked()
{
    set_address_editable(false);
    connection_kind = 0;
}

void connection_window::on_radioButton_tcp_connect_clicked()
{
    set_address_editable(true);
    connection_kind = 1;
}

void connection_window::on_commandLinkButton_connect_clicked()
{
    if (connection_kind == 0) {
        emit start_connection(TDeviceToConnect{});
        hide();
        return;
    }
    saved_address = ui->lineEdit_address->text();
    saved_port = uint16_t(ui->spinBox_port->value());
    TServerAddress address;
    address.address = saved_address;
    address.port = saved_port;
    emit sendServerParameters(address);
    hide();
    server_address_file::store(settings_file, saved_address, saved_port);
}

void connection_window::set_address_editable(bool editable)
{
    ui->lineEdit_address->setEnabled(editable);
    ui->spinBox_port->setEnabled(editable);
}
