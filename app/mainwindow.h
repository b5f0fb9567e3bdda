#pragma once

#include "status_kind.h"

#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <memory>

namespace Ui
{
class MainWindow;
}

class Can_update_controller;
class Changed_settings_controller;
class Connection_controller;
class Firmware_update_controller;
class Fleet_controller;
class Device_config;
class Label_controller;
class Language_controller;
class Log_controller;
class New_settings_controller;
class Page_set_controller;
class Production_controller;
class QProgressBar;
class Settings_files_controller;
class Settings_search_controller;
class Settings_history_controller;
class Settings_views;
class Status_line;
class Theme_controller;
class Support_bundle_controller;
class Unit_actions_controller;
class Unwritten_edits_guard;
class user_dialogs;

// The program's one window: the left-hand column of page and unit buttons, the state,
// settings and diagnostics pages, the status bar. It builds the form and composes the
// controllers that run it; the connection controller owns the worker and its thread.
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

    // Ends the worker (see Connection_controller::stop_worker).
    bool stop_worker(int wait_ms);
    // Replaces the modal dialogs (tests answer them); the window owns `dialogs`.
    void set_user_dialogs(std::unique_ptr<user_dialogs> dialogs);

    // The status bar's text, its outcomes' history and the transfer progress.
    Status_line *status_line() const { return status_bar_line; }
    Connection_controller *connection() const { return link; }
    Page_set_controller *page_set() const { return pages; }
    Settings_files_controller *settings_files() const { return files; }
    Can_update_controller *can_update() const { return can; }
    Log_controller *log_view() const { return log; }
    Unit_actions_controller *unit_actions() const { return actions; }
    Changed_settings_controller *changed_settings() const { return changes; }
    Settings_search_controller *settings_search() const { return search; }
    Settings_history_controller *settings_history() const { return settings_kept; }
    Firmware_update_controller *firmware_update() const { return firmware; }
    Production_controller *production_view() const { return station; }
    Fleet_controller *fleet_view() const { return fleet; }
    Support_bundle_controller *support_bundle() const { return bundle; }
    Theme_controller *theme() const { return colours; }
    New_settings_controller *new_settings() const { return offline; }

    // What the session and the worker report that several controllers follow. A unit is
    // connected and the record holds its capabilities: the pages follow it.
    void if_dev_type_received();
    void if_State_updated();
    void if_status_bar_message(QString text, Status_kind kind = Status_kind::outcome);
    void if_bar_percentage(int percent, Progress_kind kind = Progress_kind::transfer);

protected:
    // Settings edited and not written are asked about first.
    void closeEvent(QCloseEvent *event) override;

private:
    void set_up_frame();
    void wrap_settings_file_row();
    void set_up_status_line();
    void set_up_page_set();
    void set_up_settings_files();
    void set_up_can_update();
    void set_up_log();
    void set_up_unit_actions();
    void set_up_unwritten_edits();
    void set_up_new_settings();
    void set_up_settings_search();
    void set_up_tab_order();
    void set_up_support_bundle();
    void connect_reports();
    void unit_presence_changed(bool present);
    void language_changed(int language);
    user_dialogs &current_dialogs() { return *dialogs; }

    std::unique_ptr<Ui::MainWindow> ui;
    Device_config &record;
    std::unique_ptr<user_dialogs> dialogs;
    QProgressBar *progress_bar = nullptr;
    Status_line *status_bar_line = nullptr;
    Settings_views *settings_views = nullptr; // outlives every page set

    Language_controller *language = nullptr;    // the language the window speaks
    Connection_controller *link = nullptr;      // the worker, the link to one unit, the title
    Label_controller *labels = nullptr;         // product labels on a production line
    Page_set_controller *pages = nullptr;       // the state and settings tabs
    Settings_files_controller *files = nullptr; // settings files, review, the guard on writes
    Can_update_controller *can = nullptr;       // the CAN processor's firmware and information
    Log_controller *log = nullptr;              // the unit's LOG on the diagnostics page
    Unit_actions_controller *actions = nullptr; // firmware upload, 1-Wire learning
    Changed_settings_controller *changes = nullptr; // what differs from the unit as read
    Unwritten_edits_guard *edits_guard = nullptr;   // asked before edits are let go
    Settings_search_controller *search = nullptr;   // finds a setting on the pages
    Settings_history_controller *settings_kept = nullptr; // every read and write kept, "История"
    Firmware_update_controller *firmware = nullptr;       // an update that keeps the settings
    Production_controller *station = nullptr;   // a recipe run on a fixture's slots
    Fleet_controller *fleet = nullptr;          // the fleet's campaigns as the workers leave them
    Support_bundle_controller *bundle = nullptr; // everything support needs, secrets masked
    Theme_controller *colours = nullptr;         // the colour scheme, "Контрастная тема"
    New_settings_controller *offline = nullptr;  // settings for any unit type, without a unit
};
