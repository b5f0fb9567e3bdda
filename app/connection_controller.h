#pragma once

#include "tdevicetoconfiginfo.h"
#include "tdevicetoconnect.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace Ui
{
class MainWindow;
}

class connection_window;
class Device_config;
class QMainWindow;
class QThread;
class QTimer;
class Status_line;
class usb_handler;
class user_dialogs;

// The link to one unit as the window sees it: owns the worker and its thread (everything else
// of the window reaches the worker through here), the connect and disconnect button with its
// dialog, the relay server's unit list, the PIN dialog, the window title naming the unit, and
// the requests the window raises on the worker.
class Connection_controller : public QObject
{
    Q_OBJECT
public:
    using Dialogs = std::function<user_dialogs &()>;

    Connection_controller(QMainWindow *window, Ui::MainWindow &ui, Device_config &record,
                          Status_line *status_line, Dialogs dialogs);

    usb_handler *worker() const { return unit_worker; }
    // Starts the worker thread; the requests raised before it wait for it.
    void start();
    // Ends the worker: raises its disconnect request (a transfer stops at its next chunk),
    // asks its thread to quit and waits at most `wait_ms`. False when the thread is still
    // busy inside a blocking wait; the caller then must not unwind objects it still uses.
    bool stop_worker(int wait_ms);
    // Deletes the thread once stop_worker() has ended it.
    void release_thread();

    bool connected() const { return unit_connected; }
    // Also the validity byte of every live value: while it reads false the state pages show "---".
    const bool *connected_flag() const { return &unit_connected; }
    // Asks before a request that cannot be undone, naming the unit; true only on Yes while the
    // unit is still there.
    bool confirm_unit_action(const QString &action);
    // The unit's IMEI as last read; empty before.
    QString imei_text() const;

    // "Соединиться" / "Отключиться".
    void connect_or_disconnect();
    void read_settings();
    void write_settings();
    void update_firmware(const QString &file_name);
    // The unit learns new keys (or temperature sensors) from `on` until it is told to stop.
    void learn_one_wire_devices(bool keys, bool on);
    void request_can_info();

    // What the worker reports.
    void unit_connected_report();
    void unit_disconnected_report(bool lost);
    void pin_requested();
    void relay_units_received(QList<TDeviceToConfigInfo> units);

    // The title names the unit: its relay list text, or over USB its type and IMEI once read.
    void refresh_window_title();
    // The texts that follow the language: the title, the button, the connection dialog.
    void retranslate(uint8_t language);
    // The status texts that say what state the link is in, in the current language. The
    // worker's "connected" is repeated after every state read.
    static QStringList idle_status_texts();

signals:
    void Start_device_connection(TDeviceToConnect _dev);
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
    // Internal to stop_worker(): ends the worker thread from inside, after what it was sent.
    void worker_thread_quit_requested(QPrivateSignal);

private:
    void create_worker();
    void connect_requests();
    void connect_reports();
    void set_up_dialog();
    QString window_title() const;
    QString unit_designation() const;
    QString history_unit_name() const;
    uint8_t unit_type() const;
    void set_unit_buttons_visible(bool visible);

    QMainWindow *window;
    Ui::MainWindow &ui;
    Device_config &record;
    Status_line *status_line;
    Dialogs dialogs;
    bool unit_connected = false;
    usb_handler *unit_worker = nullptr;
    QThread *worker_thread = nullptr;
    QTimer *state_timer = nullptr;
    connection_window *connection_dialog = nullptr;
    QString server_device_name;
    bool server_target_stored = false;
    TDeviceToConnect last_target{};
    // The PIN last handed to the worker: a PIN request after a valid one means it was refused.
    QString pin_handed_over;
    // Set on the worker thread once the worker is gone. Qt's own wait is invisible to the
    // thread sanitizer, so the end of the worker is handed over through these as well.
    std::mutex worker_end_mutex;
    std::condition_variable worker_end;
    bool worker_deleted = false;
};
