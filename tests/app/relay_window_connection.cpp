/*
 * Plays the user's part by clicking and filling the real widgets, looked up by name, and reads
 * progress back from the button's caption and the shared device record.
 */
#include "relay_window_connection.h"

#include "connection_window.h"
#include "device_config.h"
#include "mainwindow.h"
#include "named_child.h"

#include <QCommandLinkButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

connection_window *Relay_window_connection::open_dialog()
{
    child<QCommandLinkButton>(&window, "ConnectToDevice")->click();
    // Looked up right after the click with no wait, so the dialog must already be a child of the
    // main window when click() returns.
    return window.findChild<connection_window *>();
}

void Relay_window_connection::choose_relay(connection_window &dialog, quint16 port)
{
    child<QRadioButton>(&dialog, "radioButton_tcp_connect")->click();
    child<QLineEdit>(&dialog, "lineEdit_address")->setText(QStringLiteral("127.0.0.1"));
    // QSpinBox clamps silently: a port outside its range would become the nearest limit.
    child<QSpinBox>(&dialog, "spinBox_port")->setValue(port);
}

void Relay_window_connection::confirm(connection_window &dialog)
{
    child<QCommandLinkButton>(&dialog, "commandLinkButton_connect")->click();
}

bool Relay_window_connection::start(quint16 port, Dialog_check check)
{
    connection_window *dialog = open_dialog();
    // Null is tested first, as isVisible() needs a dialog.
    if (!dialog || (check == Dialog_check::shown && !dialog->isVisible()))
        return false;
    choose_relay(*dialog, port);
    confirm(*dialog);
    // True means only that connect was clicked; callers still wait for the link.
    return true;
}

bool Relay_window_connection::link_up() const
{
    return child<QCommandLinkButton>(&window, "ConnectToDevice")->text() ==
           QStringLiteral("Отключиться");
}

int Relay_window_connection::unit_type()
{
    Device_config &record = Device_config::shared();
    uint8_t type = 0;
    // One byte is copied, so the result lies in 0..255.
    record.copy_out(record.live_storage(1), &type, 1);
    return type;
}

bool Relay_window_connection::capabilities_known()
{
    return Device_config::shared().caps().sim_count != 0;
}
