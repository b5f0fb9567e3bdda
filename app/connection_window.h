#pragma once

#include "last_connection.h"
#include "tdevicetoconnect.h"
#include "tserveraddress.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace Ui
{
class connection_window;
}

// Asks how to reach a unit: over USB at once, or through a relay server whose address and
// port it keeps in "settings.cfg" in the working directory.
class connection_window : public QWidget
{
    Q_OBJECT
public:
    explicit connection_window(QWidget *parent = nullptr);
    ~connection_window() override;

    static const QString settings_file; // "settings.cfg", relative to the working directory

    int connection_kind = 0; // 0 USB, 1 relay server
    QString saved_address;
    uint16_t saved_port = 0;

signals:
    void sendServerParameters(TServerAddress addr);
    void start_connection(TDeviceToConnect _dev);

public:
    // Opens next on the way `last` went: USB, or the relay server of "settings.cfg"; the
    // connect button has the focus, so one click (or Enter, or Space) connects that way again.
    void offer(const Last_connection &last);

public slots:
    // Re-applies the texts from the translation the application has installed.
    void retranslate();

private slots:
    void on_radioButton_usb_connect_clicked();
    void on_radioButton_tcp_connect_clicked();
    void on_commandLinkButton_connect_clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void set_address_editable(bool editable);

    std::unique_ptr<Ui::connection_window> ui;
};
