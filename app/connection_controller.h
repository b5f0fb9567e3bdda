#pragma once

#include "last_connection.h"
#include "outcome.h"
#include "tdevicetoconfiginfo.h"
#include "tserveraddress.h"
#include "unit_session.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Ui
{
class MainWindow;
}

class connection_window;
class Device_config;
class QMainWindow;
class QTimer;
class Status_line;
class user_dialogs;

// The link to one unit as the window sees it: owns the unit session (everything else of the
// window reaches the unit through it), the connect and disconnect button
// with its dialog, the relay server's unit list, the PIN dialog, the window title naming the
// unit, and the requests the window raises.
class Connection_controller : public QObject
{
    Q_OBJECT
public:
    using Dialogs = std::function<user_dialogs &()>;
    // Asked before the shown settings are let go; true: go on now (see Unwritten_edits_guard).
    using Leave_guard = std::function<bool(std::function<void()> go_on)>;

    Connection_controller(QMainWindow *window, Ui::MainWindow &ui, Device_config &record,
                          Status_line *status_line, Dialogs dialogs);
    ~Connection_controller() override;

    // Null once the session has ended (stop_worker).
    Unit_session *session() const { return unit_session.get(); }
    // Ends the session: its link closes (a transfer stops at its next chunk) and its worker
    // thread stops, each within the session's own bounds.
    bool stop_worker(int wait_ms);
    // The connection dialog goes with the window's end.
    void release_thread();

    bool connected() const { return unit_connected; }
    // Also the validity byte of every live value: while it reads false the state pages show "---".
    const bool *connected_flag() const { return &unit_connected; }
    // Asks before a request that cannot be undone, naming the unit; true only on Yes while the
    // unit is still there.
    bool confirm_unit_action(const QString &action);
    // The unit's IMEI as last read; empty before.
    QString imei_text() const;

    void set_leave_guard(Leave_guard guard) { leave_guard = std::move(guard); }
    // "Соединиться" / "Отключиться". Either lets go of the unit the settings were read from.
    void connect_or_disconnect();
    // The Read button: what the pages hold is replaced by the unit's settings.
    void read_settings();
    // A read for a comparison, whose caller has already passed the guard.
    void read_settings_unasked();
    void write_settings();
    void update_firmware(const QString &file_name);
    // The unit learns new keys (or temperature sensors) from `on` until it is told to stop.
    void learn_one_wire_devices(bool keys, bool on);
    void request_can_info();

    // The connection dialog's choices: a USB search, or the unit list of a relay server.
    void open_usb();
    void fetch_relay_units(const TServerAddress &server);

    // What the worker reports.
    void unit_connected_report();
    void unit_disconnected_report(bool lost);
    // The session's question when the unit refused the PIN or none was set: the PIN to try,
    // or empty to give up.
    QString ask_pin();
    // The unit list the user asked for: offered to choose from.
    void relay_units_received(QList<TDeviceToConfigInfo> units);

    // Where the unit of the last connection asked for was reached (the firmware round trip
    // finds it there again).
    const Unit_session::Target &target() const { return current_target; }
    // How the last unit that connected was reached; the connection dialog opens on it.
    const Last_connection &last_connection() const { return last_way; }
    connection_window *dialog() const { return connection_dialog; }

    // While a firmware update has the unit restart: its leaving is no lost link to report.
    void expect_unit_away(bool away) { unit_away_expected = away; }
    bool expects_unit_away() const { return unit_away_expected; }
    // While a firmware update waits for its unit the session is its: no other connection is
    // offered meanwhile.
    void hold_connect_button(bool held);

    // The title names the unit: its relay list text, or over USB its type and IMEI once read.
    // Without a unit, what `without_unit` says the pages hold, if anything.
    void refresh_window_title();
    void set_title_without_unit(std::function<QString()> without_unit)
    {
        title_without_unit = std::move(without_unit);
    }
    // The texts that follow the language: the title, the button, the connection dialog.
    void retranslate(uint8_t language);
    // The status texts that say what state the link is in, in the current language. The
    // worker's "connected" is repeated after every state read.
    static QStringList idle_status_texts();

signals:
    void Stop_device_connection();
    void device_pin(QString pin);
    void upload_settings();
    void download_settings();
    void Start_firmware_update(QString file_name);
    void start_add_dallas_temp();
    void stop_add_dallas_temp();
    void start_add_dallas_keys();
    void stop_add_dallas_keys();
    // A unit came (true) or went (false).
    void presence_changed(bool present);
    // A request of the session ended (the connection's only after its unit type was taken).
    void request_finished(Outcome outcome);

private:
    void create_session();
    void connect_requests();
    void connect_reports();
    void set_up_dialog();
    QString window_title() const;
    QString unit_designation() const;
    QString history_unit_name() const;
    uint8_t unit_type() const;
    void set_unit_buttons_visible(bool visible);
    void open_target(const Unit_session::Target &target, const Last_connection &way);
    void remember_way(const Outcome &outcome);
    void take_unit_list(const QList<TDeviceToConfigInfo> &units);

    QMainWindow *window;
    Ui::MainWindow &ui;
    Device_config &record;
    Status_line *status_line;
    Dialogs dialogs;
    Leave_guard leave_guard;
    std::function<QString()> title_without_unit;
    bool unit_connected = false;
    std::unique_ptr<Unit_session> unit_session;
    QTimer *state_timer = nullptr;
    connection_window *connection_dialog = nullptr;
    QString server_device_name;
    TServerAddress relay_server{}; // whose unit list was asked for last
    bool list_asked = false;       // by the user, through the connection dialog
    // The PIN last handed to the worker: a PIN request after a valid one means it was refused.
    QString pin_handed_over;
    Unit_session::Target current_target;
    Last_connection last_way;    // of the last unit that connected
    Last_connection pending_way; // of the connection under way
    bool unit_away_expected = false;
};
