#pragma once

#include "can_update_outcome.h"
#include "tcan_boot_inf.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class Can_update_round_trip;
class Device_config;
class QLabel;
class QMainWindow;
class QPushButton;
class Status_line;
class Unit_session;
class user_dialogs;

// The CAN processor's firmware update from the window, on the one round trip every front end
// runs: fetches the file from the CAN-LOG service in the background (its cancel button sits in
// the status bar), asks before writing it, then follows the processor's percentage once a
// second until it reaches 100. Also shows the processor's information on the CAN settings page.
class Can_update_controller : public QObject
{
    Q_OBJECT
public:
    using Connected = std::function<bool()>;
    // Asks before an irreversible action, naming the unit; true only on Yes with it still there.
    using Confirm = std::function<bool(const QString &action)>;
    using Dialogs = std::function<user_dialogs &()>;

    Can_update_controller(QMainWindow *window, Unit_session &session, Status_line *status_line,
                          Dialogs dialogs, Connected connected, Confirm confirm);

    // "Обновить ПО CAN": checks the unit, then fetches the firmware.
    void start();
    // The label that shows the CAN processor information (the CAN settings page's).
    void set_info_label(QLabel *label);
    // The processor's information as read from the unit.
    void take_info(const TCan_boot_inf &info);
    // A unit of another type (or none) is there: its processor's information is unknown.
    void forget_info();
    // The unit went: nothing is followed, a fetch meant for it stops.
    void unit_gone();
    // Shows what was read last again (the CAN settings page is made anew with each language).
    void show_info_again();
    // The information as the CAN settings page shows it; nothing while none was read.
    std::optional<QString> info_text() const;
    // The update itself: its stages, its outcome, and its bounds (which tests shorten).
    Can_update_round_trip &round_trip() const { return *trip; }

private:
    void follow_stage(Can_update_stage stage);
    void fetch_progress(int request, qint64 file_bytes);
    bool confirm_firmware(const TCan_boot_inf &info, const QByteArray &firmware);
    void take_outcome(const Can_update_outcome &outcome);
    void show_info(float percent);
    float update_percent() const;

    QMainWindow *window;
    Device_config &record;
    Status_line *status_line;
    Dialogs dialogs;
    Connected connected;
    Confirm confirm;
    Can_update_round_trip *trip = nullptr;
    QPushButton *can_cancel_button = nullptr;    // made with the first fetch
    QPointer<QLabel> can_info_label;             // created by the CAN settings page
    std::optional<TCan_boot_inf> shown_can_info; // read from the connected unit last
};
