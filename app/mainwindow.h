#pragma once

#include "label_page.h"
#include "status_kind.h"
#include "tdevicetoconfiginfo.h"
#include "tdevicetoconnect.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QTranslator>
#include <QVector>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace Ui
{
class MainWindow;
}

class Can_update_controller;
class Log_controller;
class connection_window;
class Date_time_delegate;
class Device_config;
class NRFBeaconsStateWidget;
class QAbstractButton;
class QLabel;
class QProgressBar;
class QPushButton;
class QStyle;
class QTextCodec;
class QThread;
class QTimer;
class QTreeView;
class Settings_files_controller;
class Settings_views;
class Status_line;
class State_freshness_label;
class State_page_refresher;
class usb_handler;
class user_dialogs;

// The program's one window: the left-hand column of page and unit buttons, the state,
// settings and diagnostics pages, the status bar. It owns the worker thread and the worker
// (`usb_handler`), raises requests on it and shows what it reports.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Before the application object exists: the window draws with widgets only, so the X11
    // platform need not load an OpenGL driver (a large part of the start-up time). An
    // explicit QT_XCB_GL_INTEGRATION in the environment still wins.
    static void prepare_platform();

    // Ends the worker: raises its disconnect request (a transfer stops at its next chunk),
    // asks its thread to quit and waits at most `wait_ms`. False when the thread is still
    // busy inside a blocking wait; the caller then must not unwind objects it still uses.
    bool stop_worker(int wait_ms);

    usb_handler *device_worker() const { return worker; }
    // Replaces the modal dialogs (tests answer them); the window owns `dialogs`.
    void set_user_dialogs(std::unique_ptr<user_dialogs> dialogs);
    // Discards the unit-dependent pages and builds them again for `unit_type`.
    void rebuild_page_set(uint8_t unit_type);
    // The status bar's text, its outcomes' history and the transfer progress.
    Status_line *status_line() const { return status_bar_line; }
    Settings_files_controller *settings_files() const { return files; }
    Can_update_controller *can_update() const { return can; }
    Log_controller *log_view() const { return log; }

    // The parameter group a state tab polls, found by the (translated) names its title
    // contains, a later name winning; nothing when the title contains none of them.
    static std::optional<int> state_group_for_tab(const QString &title, bool has_radio_tags);
    // Not a slot: it is wired to the state tabs by hand, not by object name.
    void on_CurrentTabChanged();

signals:
    void Start_firmware_update(QString filenme);
    void Start_device_connection(TDeviceToConnect _dev);
    void Stop_device_connection();
    void start_add_dallas_temp();
    void stop_add_dallas_temp();
    void start_add_dallas_keys();
    void stop_add_dallas_keys();
    void device_pin(QString pin);
    void start_update_state();
    void stop_update_state();
    void upload_settings();
    void download_settings();
    void state_upd(QModelIndex tl, QModelIndex br, QVector<int>);
    // Internal to stop_worker(): ends the worker thread from inside, after what it was sent.
    void worker_thread_quit_requested(QPrivateSignal);

public slots:
    void on_SystemState_clicked();
    void on_SystemSettings_clicked();
    void on_SystemDiag_clicked();
    void on_ConnectToDevice_clicked();
    void on_DownloadSettings_clicked();
    void on_UpdateFirmware_clicked();
    void on_PrinterSettingsBtn_clicked();
    void on_LabelButton_clicked();
    void change_language();
    void add_temp_sensor();
    void add_key();

    void if_Device_connected();
    void if_Device_disconnected(bool lost);
    void if_pin_request();
    void if_status_bar_message(QString text, Status_kind kind = Status_kind::outcome);
    void if_bar_percentage(int percent, Progress_kind kind = Progress_kind::transfer);
    void if_State_updated();
    void if_dev_type_received();
    void if_Devlist_received(QList<TDeviceToConfigInfo> devlist);

private:
    void set_up_frame();
    void set_up_settings_files();
    void write_settings_to_unit();
    QString history_unit_name() const;
    void set_up_status_line();
    void create_worker();
    void connect_worker();
    void connect_dialogs_and_tabs();
    void set_up_live_state();
    void note_state_group_refreshed(int group);

    QString window_title() const;
    // The title names the unit: its relay list text, or over USB its type and IMEI once read.
    void refresh_window_title();
    // Asks before a request that cannot be undone, naming the unit; true only on Yes while the
    // unit is still there.
    bool confirm_unit_action(const QString &action);
    QString unit_designation() const;
    void set_unit_buttons_visible(bool visible);
    void apply_language_to_qt_and_dates();
    QString current_state_title() const;
    static QStringList idle_status_texts();
    void retranslate_window_status(const QStringList &previous_texts);
    void add_one_wire_devices(bool keys);
    void discard_page_set();
    void widen_to_show_all_state_tabs();
    void build_state_side();
    void build_settings_side();
    void replace_settings_tab(const QStringList &titles, bool exact, bool wanted,
                              const std::function<void()> &add_page);
    uint8_t current_unit_type() const;
    void set_command_buttons_enabled(bool enabled);
    QString imei_text() const;
    void set_up_can_update();
    void set_up_log();

    std::unique_ptr<Ui::MainWindow> ui;
    QString firmware_file_name;
    // Also the validity byte of every live value: while it reads 0 the state pages show "---".
    bool connected = false;
    QProgressBar *progress_bar = nullptr;
    Status_line *status_bar_line = nullptr;
    usb_handler *worker = nullptr;
    QTextCodec *cp1251_codec = nullptr;
    connection_window *connection_dialog = nullptr;
    QString server_device_name;
    Can_update_controller *can = nullptr; // the CAN processor's firmware and information
    Log_controller *log = nullptr;        // the unit's LOG on the diagnostics page
    bool server_target_stored = false;
    TDeviceToConnect last_target{};
    QTranslator translator;
    QTranslator qt_translator; // Qt's own Russian texts (standard buttons, file dialogs)
    uint8_t language = 0;
    Date_time_delegate *date_delegate = nullptr; // unit clock readings in the chosen language
    // The PIN last handed to the worker: a PIN request after a valid one means it was refused.
    QString pin_handed_over;
    label_page printer_page; // the label printer chosen in the printer dialog

    QThread *worker_thread = nullptr;
    // Set on the worker thread once the worker is gone. Qt's own wait is invisible to the
    // thread sanitizer, so the end of the worker is handed over through these as well.
    std::mutex worker_end_mutex;
    std::condition_variable worker_end;
    bool worker_deleted = false;
    QTimer *state_timer = nullptr;
    Device_config &record;
    std::unique_ptr<user_dialogs> dialogs;
    QStyle *view_style = nullptr;         // shared by the state views; outlives every page set
    State_page_refresher *page_refresher = nullptr; // redraws the shown state page as values come
    State_freshness_label *freshness = nullptr;     // how fresh the shown state page is

    // The page set: every unit-dependent widget and model, discarded as a whole on rebuild.
    QPointer<QWidget> page_container;
    QPointer<QObject> page_holder;
    QPointer<QTreeView> extension_view;
    QPointer<NRFBeaconsStateWidget> radio_tag_state_widget;
    Settings_views *settings_views = nullptr;        // outlives every page set
    Settings_files_controller *files = nullptr; // settings files, their review and the guard before writes
    // Offered only while a unit is connected: the worker keeps a request raised without a
    // unit until the next connection, which could be another unit.
    QList<QPointer<QAbstractButton>> command_buttons;
};
