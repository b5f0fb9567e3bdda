#pragma once

#include "can_update_watch.h"
#include "tcan_boot_inf.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class Can_update_flow;
class Device_config;
class QLabel;
class QMainWindow;
class QPushButton;
class QTimer;
class Status_line;
class user_dialogs;

// The CAN processor's firmware update from the window: fetches the file from the CAN-LOG
// service in the background (its cancel button sits in the status bar), asks before writing
// it, then watches the processor's percentage once a second until it reaches 100. Also shows
// the processor's information on the CAN settings page.
class Can_update_controller : public QObject
{
    Q_OBJECT
public:
    using Connected = std::function<bool()>;
    // Asks before an irreversible action, naming the unit; true only on Yes with it still there.
    using Confirm = std::function<bool(const QString &action)>;
    using Dialogs = std::function<user_dialogs &()>;

    Can_update_controller(QMainWindow *window, Device_config &record, Status_line *status_line,
                          Dialogs dialogs, Connected connected, Confirm confirm);

    // "Обновить ПО CAN": checks the unit, then fetches the firmware.
    void start();
    // The label that shows the CAN processor information (the CAN settings page's).
    void set_info_label(QLabel *label);
    // The processor's information as read from the unit.
    void take_info(const TCan_boot_inf &info);
    // The unit refused or broke off the upload.
    void upload_failed();
    // A unit of another type (or none) is there: its processor's information is unknown.
    void forget_info();
    // The unit went: nothing is watched, a fetch meant for it stops.
    void unit_gone();
    // Shows what was read last again (the CAN settings page is made anew with each language).
    void show_info_again();
    // The information as the CAN settings page shows it; nothing while none was read.
    std::optional<QString> info_text() const;

signals:
    // The fetched firmware, confirmed: write it to the CAN processor.
    void update_can_firmware(QByteArray firmware);
    // Read the processor's information again.
    void info_wanted();

private:
    void set_up_flow();
    void download_progress(const QString &text, int percent);
    void download_finished(int result, const QByteArray &firmware, const QString &text);
    bool confirm_firmware(const QByteArray &firmware);
    void show_info(float percent);
    float update_percent() const;

    QMainWindow *window;
    Device_config &record;
    Status_line *status_line;
    Dialogs dialogs;
    Connected connected;
    Confirm confirm;
    QByteArray can_firmware;
    QTimer *can_info_timer = nullptr;
    // The CAN processor's percentage since our upload: 100 ends the update however it came.
    std::optional<Can_update_watch> can_update_watch;
    // Fetches the CAN firmware in the background; its cancel button sits in the status bar.
    Can_update_flow *can_update = nullptr;
    QPushButton *can_cancel_button = nullptr;
    QPointer<QLabel> can_info_label;             // created by the CAN settings page
    std::optional<TCan_boot_inf> shown_can_info; // read from the connected unit last
};
