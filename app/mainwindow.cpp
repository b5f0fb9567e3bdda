/*
 * Builds the window's form, creates the controllers and joins their signals and slots; the work on
 * pages, files and the unit is done in the controllers. Button clicks go to a controller, which
 * asks the connection controller or its session, and results come back as request_finished or
 * session signals that several controllers follow. Controllers share the one device record and the
 * current user_dialogs, which they reach through a callback. The set_up_ methods depend on each
 * other's order, since each uses pointers set by earlier ones, and Qt calls the slots of a signal
 * in the order they were connected. After construction the window acts where several controllers
 * must follow one event in a set order: a unit connecting or leaving, a change of language,
 * closing.
 */
#include "mainwindow.h"

#include "can_update_controller.h"
#include "changed_settings_controller.h"
#include "configurator_resources.h"
#include "connection_controller.h"
#include "device_config.h"
#include "firmware_update_controller.h"
#include "fleet_controller.h"
#include "flow_layout.h"
#include "label_controller.h"
#include "language_controller.h"
#include "link_meta_types.h"
#include "log_controller.h"
#include "new_settings_controller.h"
#include "page_set_controller.h"
#include "production_controller.h"
#include "settings_files_controller.h"
#include "settings_history_controller.h"
#include "settings_search_controller.h"
#include "settings_views.h"
#include "status_history_view.h"
#include "status_line.h"
#include "support_bundle_controller.h"
#include "theme_controller.h"
#include "ui_mainwindow.h"
#include "unit_actions_controller.h"
#include "unit_session.h"
#include "unwritten_edits_guard.h"
#include "user_dialogs.h"
#include "wheel_guard.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace
{

// The record needs some type before the pages can be built; this one holds until a unit connects
// or new settings are made for another type.
constexpr int start_unit_type = 36;

} // namespace

// Controllers are handed plain pointers as they stand at the call, so a member used before its
// set_up_ step would be passed as null. Lambdas that read a member later, such as the one
// returning the language, are free of this, as long as nothing calls them before that member is
// set.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::MainWindow>()), record(Device_config::shared()),
      dialogs(std::make_unique<user_dialogs>())
{
    // Must precede set_up_frame, which loads a pixmap from a resource path.
    init_configurator_resources();
    // Qt can queue a signal to another thread only if its argument types are registered, so this
    // comes before the connection controller and its worker.
    register_link_meta_types();
    set_up_frame();
    set_up_status_line();
    language = new Language_controller(this, *ui, status_bar_line,
                                       &Connection_controller::idle_status_texts);
    // Takes status_bar_line by value, so the status line must exist by now. The dialogs go in as a
    // callback instead, because set_user_dialogs may replace them later.
    link = new Connection_controller(this, *ui, record, status_bar_line,
                                     [this]() -> user_dialogs & { return current_dialogs(); });
    labels = new Label_controller(this, *ui, link,
                                  [this]() -> user_dialogs & { return current_dialogs(); });
    // Scrolling a settings page must not turn the values it passes over.
    Wheel_guard::protect(ui->sysSettingsTabs);
    settings_views = new Settings_views(this);
    // From here the order follows the connections: the files connect to the pages, the search and
    // the unit actions connect to the files, and the CAN update connects to the pages and the
    // settings views.
    set_up_page_set();
    set_up_settings_files();
    set_up_settings_search();
    set_up_can_update();
    set_up_log();
    set_up_unit_actions();
    // Calls files->review() at once, so the settings files must be set up before; the firmware
    // update below in turn takes this history.
    settings_kept = new Settings_history_controller(
        this, link, record, files->review(), status_bar_line,
        [this]() -> user_dialogs & { return current_dialogs(); },
        [this] { return language->language(); });
    firmware = new Firmware_update_controller(
        this, link, settings_kept, status_bar_line,
        [this]() -> user_dialogs & { return current_dialogs(); },
        [this] { return language->language(); });
    station = new Production_controller(
        ui->stackedWidget, [this]() -> user_dialogs & { return current_dialogs(); }, {}, this);
    ui->stackedWidget->addWidget(station->page());
    station->add_menu(ui->menuBar);
    fleet = new Fleet_controller(
        ui->stackedWidget, [this]() -> user_dialogs & { return current_dialogs(); }, {}, this);
    ui->stackedWidget->addWidget(fleet->page());
    fleet->add_menu(ui->menuBar);
    // The production and fleet views are no page of the left-hand column.
    connect(ui->stackedWidget, &QStackedWidget::currentChanged, this, [this] {
        // Compares widgets rather than indexes, so pages may be added to the stack without
        // touching this. Both controllers are dereferenced on each change of page, hence the
        // connection is made only after they exist.
        QWidget *shown = ui->stackedWidget->currentWidget();
        if (shown == station->page() || shown == fleet->page())
            pages->show_other_view();
    });
    colours = new Theme_controller(this);
    colours->add_menu(ui->menuBar);
    // Its request_finished handler is connected before those of the changed settings and the edits
    // guard, so after a successful connect the pages are rebuilt before those two see the outcome.
    connect_reports();
    set_up_unwritten_edits();
    // After the unwritten edits, whose changes pointer it takes, and before the new settings,
    // which connect a signal to bundle.
    set_up_support_bundle();
    set_up_new_settings();
    connect(link, &Connection_controller::presence_changed, this,
            &MainWindow::unit_presence_changed);
    connect(language, &Language_controller::language_changed, this, &MainWindow::language_changed);

    record.set_unit_capabilities(start_unit_type); // the pages shown before any unit
    pages->rebuild();
    pages->widen_to_show_all_state_tabs();
    // Room for the title bar and the frame on the screen: 1340×680 at most on a 1366×768 one.
    if (const QScreen *display = screen())
        resize(size().boundedTo(display->availableGeometry().size() - QSize(26, 48)));

    // Widgets are found by object name, so this waits until the controllers have added theirs;
    // NewSettings, for one, is made in the constructor of New_settings_controller.
    set_up_tab_order();
    // Reaches Unit_session::start_polling through the connection made in set_up_page_set.
    emit pages->start_update_state();
    link->session()->choose_state_group(0);
}

// Tab follows the reading order: the left-hand column top to bottom, then on the settings page
// the row of file buttons, the search, the tabs and the page.
void MainWindow::set_up_tab_order()
{
    // These are object names, not texts, so a widget renamed in the form or in a controller drops
    // out of the order without an error.
    const char *const order[] = {
        "SystemState",      "SystemSettings",        "SystemDiag",      "UpdateFirmware",
        "DownloadSettings", "UploadSettings",        "ConnectToDevice", "LanguageCombo",
        "NewSettings",      "SettingsFromFile",      "SettingsToFile",  "CompareWithUnit",
        "ExportAsText",     "SettingsHistoryButton", "SettingsSearch",  "SettingsSearchMatches",
        "sysSettingsTabs"};
    QWidget *previous = nullptr;
    for (const char *name : order) {
        auto *widget = findChild<QWidget *>(QLatin1String(name));
        if (!widget)
            continue;
        // A name not found leaves previous alone, so the chain closes over the gap: without
        // SettingsSearchMatches, Tab goes from SettingsSearch straight to sysSettingsTabs. The
        // first widget found has no predecessor and is only remembered.
        if (previous)
            setTabOrder(previous, widget);
        previous = widget;
    }
}

MainWindow::~MainWindow()
{
    // The worker first: it must not be reading the window's objects while they go.
    if (link->stop_worker(2000))
        link->release_thread();
    // Frees only the struct of pointers; the widgets are the window's children and go later, in
    // the base class destructor. Child controllers such as New_settings_controller also go then,
    // when ui and dialogs no longer exist, so their destructors must not call back into the
    // window.
    ui.reset();
}

void MainWindow::prepare_platform()
{
    // Being set is what counts, whatever the value: even an empty variable is left alone.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}

bool MainWindow::stop_worker(int wait_ms)
{
    return link->stop_worker(wait_ms);
}

// The old dialogs are destroyed here, so this must not run while one of them is open. The
// replacement must not be null, since current_dialogs dereferences it; controllers get the new
// object at their next call.
void MainWindow::set_user_dialogs(std::unique_ptr<user_dialogs> replacement)
{
    dialogs = std::move(replacement);
}

void MainWindow::set_up_frame()
{
    ui->setupUi(this);
    ui->ZorvLogo->setPixmap(QPixmap(QStringLiteral(":/icons/Zorv_logo.png")));
    ui->DorventLogol->hide();
    ui->NirakLogo->hide();
    // Before any controller is made, because they look the row up by name; New_settings_controller
    // looks for a Flow_layout and would not find the form's QHBoxLayout.
    wrap_settings_file_row();

    progress_bar = new QProgressBar(this);
    progress_bar->setProperty("alignment", int(Qt::AlignRight));
    progress_bar->setProperty("textVisible", false);
    progress_bar->setProperty("value", 0);
    progress_bar->setFixedHeight(10);
    progress_bar->setFixedWidth(200);
    ui->statusBar->addPermanentWidget(progress_bar, 0);
}

// The row of settings file buttons wraps rather than widening the window beyond a small screen;
// the controllers add their buttons to it by its name.
void MainWindow::wrap_settings_file_row()
{
    QHBoxLayout *row = ui->settingsFileLayout;
    auto *flow = new Flow_layout;
    flow->setObjectName(row->objectName());
    // takeAt(0) removes the first item and moves the rest up, and returns null once the row is
    // empty. Items without a widget, such as spacers, are not carried over.
    while (QLayoutItem *item = row->takeAt(0)) {
        if (QWidget *widget = item->widget())
            flow->addWidget(widget);
        // Deletes the layout item only; the widget belongs to its parent and stays.
        delete item;
    }
    // Read before the row is removed, so that the new layout goes into the same position.
    const int place = ui->settingsPageLayout->indexOf(row);
    ui->settingsPageLayout->removeItem(row);
    // removeItem only detaches the row, so it is deleted here. The form's pointer to it is cleared
    // next; later code must find the layout by its name.
    delete row;
    ui->settingsFileLayout = nullptr;
    ui->settingsPageLayout->insertLayout(place, flow);
}

// The status bar keeps outcomes readable; the diagnostics page lists the last ones again,
// under the LOG view.
void MainWindow::set_up_status_line()
{
    auto *progress_label = new QLabel(this);
    progress_label->setObjectName(QStringLiteral("TransferProgress"));
    // Index 0 puts the label to the left of the progress bar, which set_up_frame has already
    // added.
    ui->statusBar->insertPermanentWidget(0, progress_label);
    status_bar_line = new Status_line(ui->statusBar, progress_bar, progress_label, this);

    auto *history = new Status_history_view(ui->sysDiagPage);
    // Takes the LOG out of the page's layout without deleting it, so that it can share a column
    // with the history: stretches 3 and 1 give the LOG three quarters of the spare height.
    ui->diagPageLayout->removeWidget(ui->LOGOutput);
    auto *log_column = new QVBoxLayout;
    log_column->addWidget(ui->LOGOutput, 3);
    log_column->addWidget(history, 1);
    ui->diagPageLayout->insertLayout(0, log_column, 1); // the LOG takes the spare width
    // The signal only says that the history changed, so the whole list is fetched again. With the
    // view as context object, the connection ends when the view is destroyed.
    connect(status_bar_line, &Status_line::history_changed, history,
            [this, history] { history->show_history(status_bar_line->history()); });
}

// The state and settings pages, and the page buttons that choose among them.
void MainWindow::set_up_page_set()
{
    Unit_session *session = link->session();
    pages = new Page_set_controller(
        this, *ui, record, link->session(), link->connected_flag(), settings_views,
        [this] { return language->language(); },
        [this](const QString &action) { return link->confirm_unit_action(action); });
    connect(ui->SystemState, &QAbstractButton::clicked, pages, &Page_set_controller::show_state);
    connect(ui->SystemSettings, &QAbstractButton::clicked, pages,
            &Page_set_controller::show_settings);
    connect(ui->SystemDiag, &QAbstractButton::clicked, pages,
            &Page_set_controller::show_diagnostics);
    // The pages decide when the state is polled and the session does it; these two signals are the
    // only link between them made here.
    connect(pages, &Page_set_controller::start_update_state, session, &Unit_session::start_polling);
    connect(pages, &Page_set_controller::stop_update_state, session, &Unit_session::stop_polling);
}

void MainWindow::set_up_settings_files()
{
    Unit_session *session = link->session();
    files = new Settings_files_controller(
        this, ui->settingsPageLayout, 1, record, session,
        [this]() -> user_dialogs & { return current_dialogs(); },
        [this] { return link->connected(); });
    connect(ui->SettingsToFile, &QPushButton::clicked, files,
            &Settings_files_controller::save_to_file);
    connect(ui->SettingsFromFile, &QPushButton::clicked, files,
            &Settings_files_controller::load_from_file);
    connect(ui->UploadSettings, &QPushButton::clicked, files,
            &Settings_files_controller::write_to_unit);
    // The files controller does not talk to the link itself: it emits a wish, the connection
    // controller carries it out, and the result returns through request_finished to
    // follow_outcome.
    connect(files, &Settings_files_controller::write_wanted, link,
            &Connection_controller::write_settings);
    connect(files, &Settings_files_controller::read_wanted, link,
            &Connection_controller::read_settings_unasked);
    // The first of three receivers of update_set_views connected by the window; the search and
    // then the changed settings follow, so they work on views already refreshed.
    connect(files, &Settings_files_controller::update_set_views, settings_views,
            &Settings_views::update_set_views);
    connect(pages, &Page_set_controller::rebuilt, files, &Settings_files_controller::follow_record);
    connect(link, &Connection_controller::request_finished, files,
            &Settings_files_controller::follow_outcome);
    connect(session, &Unit_session::settings_updated, files,
            &Settings_files_controller::refresh_pages);
    connect(session, &Unit_session::settings_verified, files,
            &Settings_files_controller::show_verification);
}

void MainWindow::set_up_can_update()
{
    can = new Can_update_controller(
        this, *link->session(), status_bar_line,
        [this]() -> user_dialogs & { return current_dialogs(); },
        [this] { return link->connected(); },
        [this](const QString &action) { return link->confirm_unit_action(action); });
    // Connected before the constructor's first rebuild, so a label made there is not missed.
    connect(pages, &Page_set_controller::can_info_label_made, can,
            &Can_update_controller::set_info_label);
    connect(settings_views, &Settings_views::can_update_requested, can,
            &Can_update_controller::start);
}

void MainWindow::set_up_log()
{
    log = new Log_controller(
        this, ui->LOGOutput, record, [this]() -> user_dialogs & { return current_dialogs(); },
        [this] { return link->connected(); });
    connect(ui->GetLOG, &QPushButton::clicked, log, &Log_controller::start_download);
    connect(ui->SaveLOG, &QPushButton::clicked, log, &Log_controller::save_to_file);
    // A download goes from the button to start_download, from there by this signal to the session,
    // and comes back in pieces through log_data.
    connect(log, &Log_controller::download_log, link->session(), &Unit_session::download_log);
    connect(link->session(), &Unit_session::log_data, log, &Log_controller::take_piece);
}

void MainWindow::set_up_unit_actions()
{
    actions = new Unit_actions_controller(this, link,
                                          [this]() -> user_dialogs & { return current_dialogs(); });
    connect(ui->UpdateFirmware, &QAbstractButton::clicked, actions,
            &Unit_actions_controller::update_firmware);
    connect(settings_views, &Settings_views::add_key_requested, actions,
            &Unit_actions_controller::add_key);
    connect(settings_views, &Settings_views::add_temp_sensor_requested, actions,
            &Unit_actions_controller::add_temp_sensor);
    // Newly learnt devices change what the record holds, so the settings pages are refreshed from
    // it.
    connect(actions, &Unit_actions_controller::devices_added, files,
            &Settings_files_controller::refresh_pages);
}

void MainWindow::set_up_settings_search()
{
    search = new Settings_search_controller(this, ui->settingsPageLayout, ui->sysSettingsTabs,
                                            record, [this] { return int(language->language()); });
    connect(pages, &Page_set_controller::rebuilt, search,
            &Settings_search_controller::follow_pages);
    connect(search, &Settings_search_controller::settings_wanted, pages,
            &Page_set_controller::show_settings);
    // After the pages' own refresh, connected before.
    connect(files, &Settings_files_controller::update_set_views, search,
            &Settings_search_controller::follow_values);
}

// The markers of changed settings, and the question before edits are let go, wherever that
// happens: closing, disconnecting, choosing another unit, reading again, loading a file.
void MainWindow::set_up_unwritten_edits()
{
    changes = new Changed_settings_controller(ui->sysSettingsTabs, ui->statusBar, record, this);
    connect(pages, &Page_set_controller::rebuilt, changes,
            &Changed_settings_controller::follow_pages);
    connect(changes, &Changed_settings_controller::refresh_wanted, files,
            &Settings_files_controller::refresh_pages);
    connect(files, &Settings_files_controller::update_set_views, changes,
            &Changed_settings_controller::recount);
    connect(files, &Settings_files_controller::file_loaded, changes,
            &Changed_settings_controller::take_baseline);
    connect(files, &Settings_files_controller::unit_settings_forgotten, changes,
            &Changed_settings_controller::take_baseline);
    // Comes before the new settings' handler of the same signal. When a read fails, that one puts
    // back the kept reference for counting changes, which must not be overwritten afterwards.
    connect(link, &Connection_controller::request_finished, changes,
            &Changed_settings_controller::follow_outcome);

    // The last callback tests the connection first, so without a unit it returns false and no
    // write is tried.
    edits_guard = new Unwritten_edits_guard(
        this, [this] { return changes->count(); }, [this] { return link->connected(); },
        [this]() -> user_dialogs & { return current_dialogs(); },
        [this] { return link->connected() && files->write_to_unit(); });
    connect(link, &Connection_controller::request_finished, edits_guard,
            &Unwritten_edits_guard::follow_outcome);
    connect(edits_guard, &Unwritten_edits_guard::discard_wanted, changes,
            &Changed_settings_controller::revert_all);
    // True means the caller may go on at once. On false the caller stops, and go_on is the action
    // to be repeated once the edits are dealt with.
    const auto guard = [this](std::function<void()> go_on) {
        return edits_guard->allow(std::move(go_on));
    };
    // New settings are compared with the unit that connects, which asks about them itself.
    link->set_leave_guard([this, guard](std::function<void()> go_on) {
        // With new settings and no unit the first part is true, so the guard is not asked and
        // connecting goes ahead; unit_connected then compares or asks. In any other case, such as
        // disconnecting, the guard decides.
        return (!link->connected() && files->new_settings_type()) || guard(std::move(go_on));
    });
    files->set_leave_guard(guard);
}

void MainWindow::set_up_new_settings()
{
    offline = new New_settings_controller(
        this, record, link, files, changes,
        [this] {
            // The old pages go before new ones are built. New_settings_controller::make sets the
            // record's capabilities before calling this, so the rebuild already follows the new
            // type.
            pages->discard();
            pages->rebuild();
        },
        [this]() -> user_dialogs & { return current_dialogs(); },
        [this] { return int(language->language()); });
    // The plain guard, without the exemption given to the link: making new settings over edited
    // ones does ask first.
    offline->set_leave_guard(
        [this](std::function<void()> go_on) { return edits_guard->allow(std::move(go_on)); });
    // The text is empty when there are no new settings.
    link->set_title_without_unit([this] { return offline->title_text(); });
    connect(files, &Settings_files_controller::new_settings_made, changes,
            &Changed_settings_controller::take_baseline);
    connect(files, &Settings_files_controller::new_settings_made, bundle,
            &Support_bundle_controller::note_new_settings);
    connect(files, &Settings_files_controller::source_changed, link,
            &Connection_controller::refresh_window_title);
    connect(link, &Connection_controller::request_finished, offline,
            &New_settings_controller::follow_outcome);
}

void MainWindow::set_up_support_bundle()
{
    // The braced list copies the pointers as they are now, so all six objects must have been
    // created.
    bundle = new Support_bundle_controller(
        this, record, {link, pages, log, can, changes, status_bar_line},
        [this]() -> user_dialogs & { return current_dialogs(); },
        [this] { return language->language(); });
    bundle->add_menu(ui->menuBar);
    // Only a read that succeeded is noted; other kinds of request and failed reads pass by.
    connect(link, &Connection_controller::request_finished, bundle, [this](const Outcome &outcome) {
        if (outcome.kind == Request_kind::read_settings && outcome.ok())
            bundle->note_settings_read();
    });
    connect(files, &Settings_files_controller::file_loaded, bundle,
            &Support_bundle_controller::note_settings_loaded);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // When the guard says no, the event is ignored and the window stays open; the callback calls
    // close() later, which comes through here again and asks the guard anew.
    if (edits_guard->allow([this] { close(); }))
        event->accept();
    else
        event->ignore();
}

void MainWindow::connect_reports()
{
    Unit_session *session = link->session();
    connect(session, &Unit_session::status, this, &MainWindow::if_status_bar_message);
    connect(session, &Unit_session::state_updated, this, &MainWindow::if_State_updated);
    connect(session, &Unit_session::progress, this, &MainWindow::if_bar_percentage);
    // The pages follow the unit once the session has applied its capabilities.
    connect(link, &Connection_controller::request_finished, this, [this](const Outcome &outcome) {
        if (outcome.kind == Request_kind::connect && outcome.ok())
            if_dev_type_received();
    });
}

void MainWindow::unit_presence_changed(bool present)
{
    // Nothing of a unit just gone stays on the shown page, nor is it still watched.
    pages->unit_presence_changed(present);
    // The files and the new settings hear of both arrival and departure, the CAN update only of
    // departure.
    files->unit_presence_changed(present);
    // If a unit of another type was let go to keep the new settings, its departure sets the record
    // back to their type here. With new settings for type A and a unit of type B, the record may
    // hold B's capabilities until this call.
    offline->unit_presence_changed(present);
    if (!present)
        can->unit_gone();
}

// Pages carry texts in the language they were built in, so they are discarded and built again
// rather than translated in place. The CAN information is shown again because its label was
// replaced, and the widening is repeated because tab titles may have changed length.
void MainWindow::language_changed(int chosen)
{
    pages->discard();
    link->retranslate(uint8_t(chosen));
    pages->rebuild();
    can->show_info_again();
    pages->widen_to_show_all_state_tabs();
}

void MainWindow::if_status_bar_message(QString text, Status_kind kind)
{
    status_bar_line->show(text, kind);
}

// Routine polling fills no progress bar: only files moving do.
void MainWindow::if_bar_percentage(int percent, Progress_kind kind)
{
    if (kind == Progress_kind::transfer)
        status_bar_line->progress(percent);
}

void MainWindow::if_State_updated()
{
    pages->state_read();
    link->refresh_window_title(); // the IMEI may just have been read
}

// Expects the record to hold the connected unit's capabilities already, since the pages are built
// from them.
void MainWindow::if_dev_type_received()
{
    can->forget_info();               // this unit's is read below
    // Comes before the files learn of the unit, because for a unit of the same type it keeps the
    // record's image and the reference for changes as they stand. For another type it may open a
    // question; when the new settings are kept, the session is closed and the pages are left as
    // they are.
    if (!offline->unit_connected()) { // new settings kept; the unit of another type is let go
        link->refresh_window_title();
        return;
    }
    files->unit_connected(link->expects_unit_away());
    pages->discard();
    pages->rebuild();
    link->refresh_window_title();
    // Asked last, once the pages are rebuilt, and only for types that have a CAN processor.
    if (record.caps().has_can)
        link->request_can_info();
}
