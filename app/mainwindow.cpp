#include "mainwindow.h"

#include "can_settings_page.h"
#include "can_update_controller.h"
#include "clamp_report.h"
#include "configurator_resources.h"
#include "connection_page.h"
#include "connection_window.h"
#include "date_time_delegate.h"
#include "device_config.h"
#include "geozone_page.h"
#include "inputs_outputs_page.h"
#include "labelprinter.h"
#include "link_meta_types.h"
#include "log_controller.h"
#include "nrfbeaconsstatewidget.h"
#include "power_saving_page.h"
#include "program_settings.h"
#include "radio_tag_settings_page.h"
#include "scenario_page.h"
#include "security_page.h"
#include "settings_file.h"
#include "settings_files_controller.h"
#include "settings_review.h"
#include "settings_views.h"
#include "state_catalogue.h"
#include "state_freshness_label.h"
#include "state_page_refresher.h"
#include "state_pages.h"
#include "status_history_view.h"
#include "status_line.h"
#include "track_page.h"
#include "transfer_guard.h"
#include "ui_mainwindow.h"
#include "unit_file_name.h"
#include "unread_settings_notice.h"
#include "usb_handler.h"
#include "user_dialogs.h"
#include "user_file.h"
#include "wheel_guard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTabBar>
#include <QTextCodec>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace
{

const char version_text[] = "1.19";
constexpr int state_tick_ms = 1000;
constexpr int start_unit_type = 36;
constexpr int label_dpi = 600;
constexpr int label_model = 8;

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::MainWindow>()), record(Device_config::shared()),
      dialogs(std::make_unique<user_dialogs>())
{
    init_configurator_resources();
    register_link_meta_types();
    server_target_stored = false;
    last_target = TDeviceToConnect{};
    set_up_frame();
    create_worker();
    connect_worker();
    connect_dialogs_and_tabs();
    set_up_settings_files();
    set_up_live_state();

    connected = false;
    pin_handed_over = Program_settings::instance().default_pin; // the worker starts with it
    set_up_status_line();
    set_up_can_update();
    set_up_log();
    status_bar_line->routine(tr("Соединение не установлено"));
    rebuild_page_set(start_unit_type);
    widen_to_show_all_state_tabs();
    // Room for the title bar and the frame on the screen: 1340×680 at most on a 1366×768 one.
    if (const QScreen *display = screen())
        resize(size().boundedTo(display->availableGeometry().size() - QSize(26, 48)));

    worker_thread->start(QThread::InheritPriority);
    emit start_update_state();
    worker->on_current_state_tab_changed(0);
}

void MainWindow::set_up_settings_files()
{
    files = new Settings_files_controller(this, ui->settingsPageLayout, 1, record, worker,
                               [this]() -> user_dialogs & { return *dialogs; },
                               [this] { return connected; });
    connect(ui->SettingsToFile, &QPushButton::clicked, files, &Settings_files_controller::save_to_file);
    connect(ui->SettingsFromFile, &QPushButton::clicked, files, &Settings_files_controller::load_from_file);
    connect(ui->UploadSettings, &QPushButton::clicked, files, &Settings_files_controller::write_to_unit);
    connect(files, &Settings_files_controller::write_wanted, this, &MainWindow::write_settings_to_unit);
    connect(files, &Settings_files_controller::read_wanted, this, &MainWindow::on_DownloadSettings_clicked);
    connect(files, &Settings_files_controller::update_set_views, settings_views,
            &Settings_views::update_set_views);
    connect(worker, &usb_handler::settings_updated, files, &Settings_files_controller::refresh_pages,
            Qt::QueuedConnection);
    connect(worker, &usb_handler::settings_verified, files, &Settings_files_controller::show_verification,
            Qt::QueuedConnection);
}

void MainWindow::set_up_can_update()
{
    can = new Can_update_controller(
        this, record, status_bar_line, [this]() -> user_dialogs & { return *dialogs; },
        [this] { return connected; },
        [this](const QString &action) { return confirm_unit_action(action); });
    connect(settings_views, &Settings_views::can_update_requested, can,
            &Can_update_controller::start);
    connect(can, &Can_update_controller::update_can_firmware, worker,
            &usb_handler::upload_can_fw_to_device, Qt::QueuedConnection);
    connect(can, &Can_update_controller::info_wanted, worker, &usb_handler::download_can_info,
            Qt::DirectConnection);
    connect(worker, &usb_handler::can_info, can, &Can_update_controller::take_info,
            Qt::QueuedConnection);
    connect(worker, &usb_handler::can_upd_fail, can, &Can_update_controller::upload_failed,
            Qt::QueuedConnection);
}

void MainWindow::set_up_log()
{
    log = new Log_controller(
        this, ui->LOGOutput, record, [this]() -> user_dialogs & { return *dialogs; },
        [this] { return connected; });
    connect(ui->GetLOG, &QPushButton::clicked, log, &Log_controller::start_download);
    connect(ui->SaveLOG, &QPushButton::clicked, log, &Log_controller::save_to_file);
    connect(log, &Log_controller::download_log, worker, &usb_handler::on_download_log,
            Qt::QueuedConnection);
    connect(worker, &usb_handler::log_data, log, &Log_controller::take_piece,
            Qt::QueuedConnection);
}

void MainWindow::prepare_platform()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}

MainWindow::~MainWindow()
{
    // The worker first: it must not be reading the window's objects while they go.
    if (stop_worker(2000))
        delete worker_thread; // the worker itself was deleted on its thread as that ended
    delete connection_dialog;
    ui.reset();
}

void MainWindow::set_up_frame()
{
    ui->setupUi(this);
    setWindowTitle(window_title());
    ui->ZorvLogo->setPixmap(QPixmap(QStringLiteral(":/icons/Zorv_logo.png")));

    language = 0;
    ui->LanguageCombo->addItem(QStringLiteral("Russian"), 0);
    ui->LanguageCombo->addItem(QStringLiteral("English"), 1);
    translator.load(QStringLiteral(":/QtLanguage_en.qm")); // the Russian texts stay if it fails
    // Qt's own dialogs and buttons speak Russian with the rest (English when it is missing).
    qt_translator.load(QStringLiteral("qtbase_ru"),
                       QLibraryInfo::location(QLibraryInfo::TranslationsPath));
    date_delegate = new Date_time_delegate(this);
    ui->StateSysView->setItemDelegate(date_delegate); // the unit's clock
    apply_language_to_qt_and_dates();

    ui->LabelButton->hide();
    ui->PrinterSettingsBtn->hide();
    ui->DorventLogol->hide();
    ui->NirakLogo->hide();
    // A production line that labels its units turns the two buttons on in the program settings.
    if (Program_settings::instance().labels_show_buttons) {
        ui->LabelButton->show();
        ui->PrinterSettingsBtn->show();
    }

    progress_bar = new QProgressBar(this);
    progress_bar->setProperty("alignment", int(Qt::AlignRight));
    progress_bar->setProperty("textVisible", false);
    progress_bar->setProperty("value", 0);
    progress_bar->setFixedHeight(10);
    progress_bar->setFixedWidth(200);
    ui->statusBar->addPermanentWidget(progress_bar, 0);

    set_unit_buttons_visible(false);
    cp1251_codec = QTextCodec::codecForName("Windows-1251");
    view_style = QStyleFactory::create(QStringLiteral("fusion"));
    view_style->setParent(this);
}

void MainWindow::create_worker()
{
    worker_thread = new QThread;
    worker = new usb_handler;
    worker->moveToThread(worker_thread);
    // Runs on the worker thread as it ends, so the worker and its timers die where they live.
    connect(
        worker_thread, &QThread::finished, worker_thread,
        [this] {
            delete worker;
            std::lock_guard<std::mutex> guard(worker_end_mutex);
            worker_deleted = true;
            worker_end.notify_all();
        },
        Qt::DirectConnection);

    state_timer = new QTimer(this);
    connect(state_timer, &QTimer::timeout, worker, &usb_handler::on_regular_timer,
            Qt::DirectConnection);
    state_timer->start(state_tick_ms);

    connect(worker_thread, &QThread::started, worker, &usb_handler::main_loop);
    connect(
        this, &MainWindow::worker_thread_quit_requested, worker,
        [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
}

void MainWindow::connect_worker()
{
    // Requests that must reach the worker inside a long transfer only raise flags: direct.
    // Requests that carry data run on the worker thread between two passes: queued.
    const auto direct = Qt::DirectConnection;
    const auto queued = Qt::QueuedConnection;
    connect(this, &MainWindow::Start_device_connection, worker, &usb_handler::start_connection,
            direct);
    connect(this, &MainWindow::Stop_device_connection, worker, &usb_handler::stop_connection,
            direct);
    connect(this, &MainWindow::device_pin, worker, &usb_handler::on_device_pin, queued);
    connect(this, &MainWindow::start_update_state, worker, &usb_handler::on_start_update_state,
            direct);
    connect(this, &MainWindow::stop_update_state, worker, &usb_handler::on_stop_update_state,
            direct);
    connect(this, &MainWindow::download_settings, worker, &usb_handler::on_download_settings,
            direct);
    connect(this, &MainWindow::upload_settings, worker, &usb_handler::on_upload_settings, direct);
    connect(this, &MainWindow::Start_firmware_update, worker, &usb_handler::update_firmware,
            queued);
    connect(this, &MainWindow::start_add_dallas_keys, worker, &usb_handler::on_start_add_keys,
            queued);
    connect(this, &MainWindow::stop_add_dallas_keys, worker, &usb_handler::on_stop_add_keys,
            queued);
    connect(this, &MainWindow::start_add_dallas_temp, worker, &usb_handler::on_start_add_temp,
            queued);
    connect(this, &MainWindow::stop_add_dallas_temp, worker, &usb_handler::on_stop_add_temp,
            queued);

    connect(worker, &usb_handler::device_connected, this, &MainWindow::if_Device_connected, queued);
    connect(worker, &usb_handler::device_disconnected, this, &MainWindow::if_Device_disconnected,
            queued);
    connect(worker, &usb_handler::status_message, this, &MainWindow::if_status_bar_message, queued);
    connect(worker, &usb_handler::pin_request, this, &MainWindow::if_pin_request, queued);
    connect(worker, &usb_handler::state_updated, this, &MainWindow::if_State_updated, queued);
    connect(worker, &usb_handler::bar_percentage, this, &MainWindow::if_bar_percentage, queued);
    connect(worker, &usb_handler::device_list, this, &MainWindow::if_Devlist_received, queued);
    connect(worker, &usb_handler::device_type_received, this, &MainWindow::if_dev_type_received,
            queued);
}

void MainWindow::connect_dialogs_and_tabs()
{
    connection_dialog = new connection_window(this);
    connection_dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    connect(connection_dialog, &connection_window::start_connection, worker,
            &usb_handler::start_connection, Qt::QueuedConnection);
    connect(connection_dialog, &connection_window::sendServerParameters, worker,
            &usb_handler::update_server_param, Qt::QueuedConnection);

    connect(ui->sysStateTabs, &QTabWidget::currentChanged, this, &MainWindow::on_CurrentTabChanged);
    connect(ui->sysStateTabs, &QTabWidget::currentChanged, worker, &usb_handler::on_irq,
            Qt::DirectConnection);
    connect(ui->sysSettingsTabs, &QTabWidget::currentChanged, worker, &usb_handler::on_irq,
            Qt::DirectConnection);
    connect(ui->LanguageCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MainWindow::change_language);

    // Scrolling a settings page must not turn the values it passes over.
    Wheel_guard::protect(ui->sysSettingsTabs);
    settings_views = new Settings_views(this);
    connect(settings_views, &Settings_views::add_key_requested, this, &MainWindow::add_key);
    connect(settings_views, &Settings_views::add_temp_sensor_requested, this,
            &MainWindow::add_temp_sensor);
}

// Values reach the shown state page one by one as the worker reads them; the page says how
// fresh it is when its group is slow to read.
void MainWindow::set_up_live_state()
{
    page_refresher = new State_page_refresher(record, this);
    connect(worker, &usb_handler::parameter_received, page_refresher,
            &State_page_refresher::value_received, Qt::QueuedConnection);
    // Below the tabs, so that showing it never takes width from the tab bar.
    freshness = new State_freshness_label(ui->sysStatePage);
    freshness->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui->statePageLayout->addWidget(freshness);
    connect(worker, &usb_handler::state_group_refreshed, this,
            &MainWindow::note_state_group_refreshed, Qt::QueuedConnection);
}

// Only the group of the shown tab counts: the read cut short by a tab change is another page's.
void MainWindow::note_state_group_refreshed(int group)
{
    const QString title = current_state_title();
    if (connected && state_group_for_tab(title, record.caps().has_radio_tags != 0) == group)
        freshness->refresh_completed();
}

bool MainWindow::stop_worker(int wait_ms)
{
    if (!worker_thread)
        return true;
    if (!worker_thread->isFinished()) {
        worker->stop_connection();
        // Quit behind whatever is already posted to the worker thread (Qt moves the worker's
        // timers there with a posted call), so nothing handed to it is dropped unhandled. After
        // that no request of ours reaches the worker: it is deleted on its own thread as the
        // thread ends.
        emit worker_thread_quit_requested(QPrivateSignal());
        disconnect(this, nullptr, worker, nullptr);
        disconnect(connection_dialog, nullptr, worker, nullptr);
        if (!worker_thread->wait(unsigned(wait_ms)))
            return false;
    }
    std::unique_lock<std::mutex> lock(worker_end_mutex);
    worker_end.wait(lock, [this] { return worker_deleted; }); // at once: the thread has ended
    worker = nullptr;
    return true;
}

void MainWindow::set_user_dialogs(std::unique_ptr<user_dialogs> replacement)
{
    dialogs = std::move(replacement);
}

QString MainWindow::window_title() const
{
    return tr("Конфигуратор ") + QLatin1String(version_text);
}

// Without a unit nothing may be asked of one: a request would wait for the next connection,
// which could be another unit.
void MainWindow::set_unit_buttons_visible(bool visible)
{
    for (QWidget *button :
         {static_cast<QWidget *>(ui->DownloadSettings), static_cast<QWidget *>(ui->UploadSettings),
          static_cast<QWidget *>(ui->UpdateFirmware)}) {
        button->setVisible(visible);
        button->setEnabled(visible);
    }
    ui->GetLOG->setEnabled(visible);
}

void MainWindow::refresh_window_title()
{
    status_bar_line->set_unit(history_unit_name());
    QString title = window_title();
    if (connected && !server_device_name.isEmpty()) {
        title += QStringLiteral(" - ") + server_device_name;
    } else if (connected) {
        const QString imei = imei_text();
        const uint8_t unit_type = current_unit_type(); // read before the IMEI
        if (!imei.isEmpty())
            title += QStringLiteral(" - ") +
                     (unit_type ? tr("USB, тип %1, IMEI %2").arg(unit_type).arg(imei)
                                : tr("USB, IMEI %1").arg(imei));
    }
    setWindowTitle(title);
}

QString MainWindow::unit_designation() const
{
    if (!server_device_name.isEmpty())
        return server_device_name;
    const QString imei = imei_text();
    return imei.isEmpty() ? tr("подключенное по USB (IMEI еще не считан)")
                          : QStringLiteral("IMEI ") + imei;
}

// The relay's list name names a unit as the user chose it; over USB its IMEI, once read.
QString MainWindow::history_unit_name() const
{
    if (!connected)
        return QString();
    return server_device_name.isEmpty() ? imei_text() : server_device_name;
}

bool MainWindow::confirm_unit_action(const QString &action)
{
    const bool yes = dialogs->question(
        this, tr("Подтверждение"),
        tr("%1?\n\nУстройство: %2\nЭто действие нельзя отменить.").arg(action, unit_designation()));
    return yes && connected; // the unit may have gone while the question was open
}

// ---- page buttons

void MainWindow::on_SystemState_clicked()
{
    ui->stackedWidget->setCurrentIndex(0);
    emit start_update_state();
    worker->reset_irq();
}

void MainWindow::on_SystemSettings_clicked()
{
    ui->stackedWidget->setCurrentIndex(1);
    worker->on_irq();
    emit stop_update_state();
}

void MainWindow::on_SystemDiag_clicked()
{
    ui->stackedWidget->setCurrentIndex(2);
    emit stop_update_state();
    worker->on_irq();
}

// ---- unit actions

void MainWindow::on_ConnectToDevice_clicked()
{
    if (!connected) {
        connection_dialog->show();
        return;
    }
    emit Stop_device_connection();
    worker->on_irq();
}

void MainWindow::on_DownloadSettings_clicked()
{
    if (!connected)
        return;
    emit download_settings();
    worker->on_irq();
}

void MainWindow::write_settings_to_unit()
{
    if (!connected)
        return;
    emit upload_settings();
    worker->on_irq();
}

void MainWindow::on_UpdateFirmware_clicked()
{
    if (!connected) {
        dialogs->warning(this, tr("Загрузка невозможна"),
                         tr("Для загрузки ПО необходимо подключить устройство"));
        return;
    }
    firmware_file_name = dialogs->open_file_name(this, tr("Выберите файл прошивки"),
                                                 tr("Файлы прошивок Zorv (*.zbf)"));
    if (firmware_file_name.isEmpty())
        return;
    QByteArray firmware; // checked here so that the user hears why, before anything is sent
    if (const QString refusal = Transfer_guard::read_firmware(firmware_file_name, firmware);
        !refusal.isEmpty()) {
        dialogs->critical(this, tr("Ошибка"), refusal);
        return;
    }
    const QString action = tr("Загрузить прошивку %1 (%2 байт)")
                               .arg(QFileInfo(firmware_file_name).fileName())
                               .arg(firmware.size());
    if (!confirm_unit_action(action))
        return;
    emit Start_firmware_update(firmware_file_name);
}

void MainWindow::add_temp_sensor()
{
    add_one_wire_devices(false);
}

void MainWindow::add_key()
{
    add_one_wire_devices(true);
}

void MainWindow::add_one_wire_devices(bool keys)
{
    if (!connected) {
        dialogs->critical(this, tr("Добавление невозможно"),
                          keys ? tr("Для добавления ключей необходимо подключить устройство")
                               : tr("Для добавления датчиков необходимо подключить устройство"));
        return;
    }
    keys ? emit start_add_dallas_keys() : emit start_add_dallas_temp();
    // The unit stays in adding mode while the box is open.
    if (keys)
        dialogs->information(this, tr("Режим добавления ключей"),
                             tr("Включен режм добавления. Подключите новые ключи к устройству по "
                                "одному, затем нажмите ок. Ключи будут добавлены автоматически."));
    else
        dialogs->information(this, tr("Режим добавления датчиков"),
                             tr("Включен режм добавления. Подключите новые датчики к устройству, "
                                "затем нажмите ок. Датчики будут добавлены автоматически."));
    keys ? emit stop_add_dallas_keys() : emit stop_add_dallas_temp();
    files->refresh_pages();
}

// ---- settings and LOG files

void MainWindow::set_command_buttons_enabled(bool enabled)
{
    for (const QPointer<QAbstractButton> &button : qAsConst(command_buttons))
        if (button)
            button->setEnabled(enabled);
}

// ---- worker reports

void MainWindow::if_Device_connected()
{
    set_unit_buttons_visible(true);
    ui->ConnectToDevice->setText(tr("Отключиться"));
    connected = true;
    set_command_buttons_enabled(true);
    refresh_window_title();
    page_refresher->refresh_all();
    freshness->restart();
    worker->on_get_imei_command();
}

void MainWindow::if_Device_disconnected(bool lost)
{
    set_unit_buttons_visible(false);
    server_target_stored = false;
    last_target = TDeviceToConnect{};
    if (lost)
        dialogs->critical(this, tr("Ошибка"),
                          tr("Потеряно соединение с устройством, проверьте подключение"));
    ui->ConnectToDevice->setText(tr("Соединиться"));
    // The worker has said why; a firmware update's success must stay readable.
    status_bar_line->routine(tr("Устройство отключено"));
    status_bar_line->progress(0); // a CAN processor update is no longer watched
    connected = false;
    set_command_buttons_enabled(false);
    pin_handed_over = Program_settings::instance().default_pin;
    // Nothing of the unit just gone stays on the shown page.
    page_refresher->refresh_all();
    freshness->restart();
    emit device_pin(pin_handed_over);
    server_device_name.clear();
    can->unit_gone();
    // No label may carry the previous unit's IMEI.
    const uint8_t empty = 0;
    record.copy_in(record.live_storage(live_param::imei), &empty, 1);
    refresh_window_title();
}

void MainWindow::if_pin_request()
{
    // Asked after a well-formed PIN: the unit refused it. Otherwise there was none to send.
    const QString notice = Program_settings::is_valid_pin(pin_handed_over)
                               ? tr("Устройство отклонило пин-код. Введите верный пин-код.")
                               : QString();
    const std::optional<QString> pin = dialogs->ask_pin(this, notice);
    if (!pin || pin->size() != 4)
        return;
    pin_handed_over = *pin;
    emit device_pin(*pin);
    TDeviceToConnect target{};
    if (server_target_stored) {
        target = last_target;
        target.via_server = 1;
    }
    emit Start_device_connection(target);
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

// The status bar keeps outcomes readable; the diagnostics page lists the last ones again,
// under the LOG view.
void MainWindow::set_up_status_line()
{
    auto *progress_label = new QLabel(this);
    progress_label->setObjectName(QStringLiteral("TransferProgress"));
    ui->statusBar->insertPermanentWidget(0, progress_label);
    status_bar_line = new Status_line(ui->statusBar, progress_bar, progress_label, this);

    auto *history = new Status_history_view(ui->sysDiagPage);
    ui->diagPageLayout->removeWidget(ui->LOGOutput);
    auto *log_column = new QVBoxLayout;
    log_column->addWidget(ui->LOGOutput, 3);
    log_column->addWidget(history, 1);
    ui->diagPageLayout->insertLayout(0, log_column, 1); // the LOG takes the spare width
    connect(status_bar_line, &Status_line::history_changed, history,
            [this, history] { history->show_history(status_bar_line->history()); });
}

void MainWindow::if_State_updated()
{
    // Rows were redrawn as their values arrived; what is still due is shown now. Pages that
    // are not shown render afresh when they are.
    page_refresher->group_finished();
    emit state_upd(QModelIndex(), QModelIndex(), {});
    refresh_window_title(); // the IMEI may just have been read
}

void MainWindow::if_dev_type_received()
{
    can->forget_info(); // this unit's is read below
    discard_page_set();
    rebuild_page_set(current_unit_type());
    refresh_window_title();
    if (record.caps().has_can)
        worker->download_can_info();
}

void MainWindow::if_Devlist_received(QList<TDeviceToConfigInfo> devlist)
{
    server_target_stored = true;
    if (devlist.isEmpty()) {
        dialogs->information(this, tr("Устройства не найдены"),
                             tr("В данный момент к серверу не подключено ни одно устройство"));
        emit Stop_device_connection();
        return;
    }
    QStringList entries;
    for (const TDeviceToConfigInfo &device : devlist)
        entries << QString::fromUtf8(device.id_text,
                                     int(qstrnlen(device.id_text, sizeof device.id_text))) +
                       QStringLiteral(": ") +
                       QString::fromUtf8(device.name_text,
                                         int(qstrnlen(device.name_text, sizeof device.name_text)));

    const std::optional<QString> chosen = dialogs->choose_device(entries);
    if (!chosen) {
        emit Stop_device_connection();
        return;
    }
    server_device_name = *chosen;
    const int position = entries.indexOf(*chosen); // the first of equal entries
    if (position < 0) {
        emit Stop_device_connection();
        return;
    }
    TDeviceToConnect target{};
    target.device = devlist.at(position);
    target.via_server = 1;
    emit Start_device_connection(target);
    last_target = target;
}

// ---- state tabs and language

std::optional<int> MainWindow::state_group_for_tab(const QString &title, bool has_radio_tags)
{
    const std::pair<const char *, int> names[] = {
        {QT_TR_NOOP("Система"), 0},
        {QT_TR_NOOP("Навигация"), 1},
        {QT_TR_NOOP("Входы"), 2},
        {QT_TR_NOOP("Сеть"), 3},
        {QT_TR_NOOP("CAN числовые"), 4},
        {QT_TR_NOOP("CAN приборы"), 5},
        {QT_TR_NOOP("CAN охрана"), 6},
        {QT_TR_NOOP("CAN спецтехника"), 7},
        {QT_TR_NOOP("Блок расширения"), 10},
    };
    std::optional<int> group;
    for (const auto &[name, number] : names)
        if (title.contains(tr(name)))
            group = number;
    if (has_radio_tags && title.contains(tr("Радиометки")))
        group = 12;
    return group;
}

// The CAN groups are tabs inside the "CAN" tab: the page looked at is the inner current one.
QString MainWindow::current_state_title() const
{
    if (auto *inner = qobject_cast<QTabWidget *>(ui->sysStateTabs->currentWidget()))
        return inner->tabText(inner->currentIndex());
    return ui->sysStateTabs->tabText(ui->sysStateTabs->currentIndex());
}

void MainWindow::on_CurrentTabChanged()
{
    const QString title = current_state_title();
    const bool has_radio_tags = record.caps().has_radio_tags != 0;
    if (const std::optional<int> group = state_group_for_tab(title, has_radio_tags))
        worker->on_current_state_tab_changed(*group);
    if (has_radio_tags && radio_tag_state_widget)
        radio_tag_state_widget->SetCanBeUpdated(title.contains(tr("Радиометки")));
    page_refresher->refresh_all();
    freshness->restart(); // nothing of this page's group has been read yet
}

void MainWindow::change_language()
{
    discard_page_set();
    // The window's own idle texts, as the old language shows them, to be shown in the new one.
    const QStringList status_texts = idle_status_texts();
    language = uint8_t(ui->LanguageCombo->currentData().toUInt());
    if (language == 1)
        QApplication::installTranslator(&translator);
    else
        QApplication::removeTranslator(&translator);
    apply_language_to_qt_and_dates();

    ui->retranslateUi(this);
    connection_dialog->retranslate(language);
    refresh_window_title();
    retranslate_window_status(status_texts);
    ui->ZorvLogo->setPixmap(QPixmap(tr(":/icons/Zorv_logo.png")));
    rebuild_page_set(current_unit_type());
    can->show_info_again();
    widen_to_show_all_state_tabs();
    ui->ConnectToDevice->setText(connected ? tr("Отключиться") : tr("Соединиться"));
    worker->set_current_language(language);
}

void MainWindow::apply_language_to_qt_and_dates()
{
    if (language == 1)
        QApplication::removeTranslator(&qt_translator);
    else if (!qt_translator.isEmpty())
        QApplication::installTranslator(&qt_translator);
    date_delegate->set_language_locale(language == 1
                                           ? QLocale(QLocale::English, QLocale::UnitedKingdom)
                                           : QLocale(QLocale::Russian, QLocale::Russia));
}

// The texts that say what state the link is in, in the current language. The worker's
// "connected" is repeated after every state read, which does not happen on the other pages.
QStringList MainWindow::idle_status_texts()
{
    return {tr("Соединение не установлено"), tr("Устройство отключено"),
            usb_handler::tr("Устройство подключено")};
}

// Outcomes the worker sent were translated when they were made and stay as they are; the texts
// that say what state the link is in follow the language.
void MainWindow::retranslate_window_status(const QStringList &previous_texts)
{
    const QStringList texts = idle_status_texts();
    for (int i = 0; i < texts.size(); ++i)
        status_bar_line->retranslate_text(previous_texts.value(i), texts.at(i));
}

// ---- page set

void MainWindow::widen_to_show_all_state_tabs()
{
    // The state tabs are the widest row of the window: grow (never shrink) so that every tab
    // title shows, as far as the screen allows. On a narrower screen the tab bar scrolls.
    if (isMaximized() || isFullScreen())
        return;
    const QScreen *display = screen();
    if (!display)
        return;
    const int frame_and_margins = 64;
    const int wanted = ui->verticalLayout->sizeHint().width() +
                       ui->sysStateTabs->tabBar()->sizeHint().width() + frame_and_margins;
    const int available = display->availableGeometry().width();
    if (std::min(wanted, available) > width())
        resize(std::min(wanted, available), height());
}

uint8_t MainWindow::current_unit_type() const
{
    uint8_t unit_type = 0;
    record.copy_out(record.live_storage(live_param::unit_type), &unit_type, 1);
    return unit_type;
}

void MainWindow::discard_page_set()
{
    if (page_container)
        page_container->deleteLater();
    if (page_holder)
        page_holder->deleteLater();
}

void MainWindow::rebuild_page_set(uint8_t unit_type)
{
    record.set_unit_capabilities(unit_type); // an unknown code keeps the last profile
    page_container = new QWidget(this);
    page_container->hide(); // only a parent: what it holds is shown in tabs and views
    page_holder = new QObject(this);
    build_state_side();
    build_settings_side();
    files->follow_record(); // another unit type's settings are not this unit's
}

void MainWindow::build_state_side()
{
    state_pages::Views views;
    views.tabs = ui->sysStateTabs;
    views.system = ui->StateSysView;
    views.navigation = ui->StateNavView;
    views.inputs = ui->StateIOView;
    views.network = ui->StateNetView;
    state_pages pages(views, {page_holder, page_container}, worker, record,
                      reinterpret_cast<const uint8_t *>(&connected), view_style, language);
    pages.set_confirmation([this](const QString &action) { return confirm_unit_action(action); });
    pages.build_system_page();
    pages.build_navigation_page();
    pages.build_inputs_page();
    pages.build_network_page();

    // Optional tabs go by their titles in either language; their pages were reparented to
    // the tab widget, so they are deleted here rather than with the container.
    QTabWidget *tabs = ui->sysStateTabs;
    const auto remove_tabs = [tabs](const QStringList &needles, bool all) {
        for (int i = 0; i < tabs->count();) {
            const QString title = tabs->tabText(i);
            const bool match = std::any_of(needles.cbegin(), needles.cend(),
                                           [&](const QString &n) { return title.contains(n); });
            if (!match) {
                ++i;
                continue;
            }
            QWidget *page = tabs->widget(i);
            tabs->removeTab(i);
            page->deleteLater();
            if (!all)
                return;
        }
    };
    remove_tabs({QStringLiteral("CAN")}, true);
    remove_tabs({QStringLiteral("extension unit"), QStringLiteral("Блок расширения")}, false);
    remove_tabs({QStringLiteral("NRF beacons"), QStringLiteral("Радиометки")}, false);

    QList<QTreeView *> live_views{ui->StateSysView, ui->StateNavView, ui->StateIOView,
                                  ui->StateNetView};
    const Unit_capabilities &caps = record.caps();
    const std::pair<uint8_t, state_pages::Can_group> can_pages[] = {
        {caps.has_can_security, state_pages::can_security},
        {caps.has_can_special, state_pages::can_special},
        {caps.has_can_instruments, state_pages::can_instruments},
        {caps.has_can_numeric, state_pages::can_numeric},
    };
    for (const auto &[present, group] : can_pages)
        if (present)
            live_views.append(pages.build_can_page(group));
    if (QTabWidget *can_tabs = pages.can_tabs()) {
        connect(can_tabs, &QTabWidget::currentChanged, this, &MainWindow::on_CurrentTabChanged);
        connect(can_tabs, &QTabWidget::currentChanged, worker, &usb_handler::on_irq,
                Qt::DirectConnection);
    }

    extension_view = caps.has_extension_board ? pages.build_extension_page() : nullptr;
    live_views.append(extension_view);
    page_refresher->set_views(live_views);
    radio_tag_state_widget = caps.has_radio_tags ? pages.build_radio_tag_state_page() : nullptr;

    command_buttons.clear();
    for (QAbstractButton *button : pages.command_buttons())
        command_buttons.append(button);
    set_command_buttons_enabled(connected);
}

void MainWindow::build_settings_side()
{
    const Settings_page_context ctx{&record, page_container, page_holder, settings_views, language};
    build_connection_pages(ctx, ui->SetConnectionView, ui->TranslationScrollArea);
    build_track_page(ctx, ui->SetTrackView);
    build_power_saving_page(ctx, ui->SetPowerView);
    build_security_page(ctx, ui->SetSecurityView);
    build_geozone_page(ctx, ui->SetGeozoneView);
    build_inputs_outputs_page(ctx, ui->SetSensorsView);
    build_scenario_page(ctx, ui->SetScenariesView);

    // The optional tabs always follow the fixed ones: CAN, then the radio tags.
    const Unit_capabilities &caps = record.caps();
    QTabWidget *tabs = ui->sysSettingsTabs;
    QLabel *can_info_label = nullptr;
    replace_settings_tab({QStringLiteral("CAN")}, true, caps.has_can,
                         [&] { can_info_label = build_can_settings_page(ctx, tabs); });
    can->set_info_label(can_info_label);
    replace_settings_tab({QStringLiteral("Радиометки"), QStringLiteral("NRF beacons")}, false,
                         caps.has_radio_tags, [&] { build_radio_tag_settings_page(ctx, tabs); });
}

// Removes the first settings tab titled one of `titles` (exactly, or containing it), then
// adds the page again when the unit has it. Tab pages belong to the tab widget, so the
// removed page is deleted here rather than with the container.
void MainWindow::replace_settings_tab(const QStringList &titles, bool exact, bool wanted,
                                      const std::function<void()> &add_page)
{
    QTabWidget *tabs = ui->sysSettingsTabs;
    for (int i = 0; i < tabs->count(); ++i) {
        const QString title = tabs->tabText(i);
        const bool match = std::any_of(titles.cbegin(), titles.cend(), [&](const QString &t) {
            return exact ? title == t : title.contains(t);
        });
        if (!match)
            continue;
        QWidget *page = tabs->widget(i);
        tabs->removeTab(i);
        page->deleteLater();
        break;
    }
    if (wanted)
        add_page();
}

// ---- product labels

QString MainWindow::imei_text() const
{
    char text[live_param::imei_size + 1] = {};
    record.copy_out(record.live_storage(live_param::imei), text, live_param::imei_size);
    return cp1251_codec->toUnicode(text, int(std::strlen(text)));
}

void MainWindow::on_PrinterSettingsBtn_clicked()
{
    const std::optional<QString> printer = dialogs->choose_printer(this);
    if (!printer)
        return;
    // Only the printer is taken from the dialog: the page is always the label stock.
    printer_page.printer_name = *printer;
    printer_page.label_width_mm = 29.0;
    printer_page.label_height_mm = 19.0;
    printer_page.label_top_mm = 0.0;
    printer_page.label_bottom_mm = 0.0;
    printer_page.label_left_mm = 0.0;
    printer_page.label_right_mm = 0.0;
}

void MainWindow::on_LabelButton_clicked()
{
    if (printer_page.printer_name.isEmpty()) {
        qDebug() << "Big printer settings empty";
        dialogs->critical(this, tr("Ошибка"),
                          tr("Не заданы настройки принтера для печати больших этикеток"));
        return;
    }
    if (!connected) {
        qDebug() << "Device not connected";
        dialogs->critical(this, tr("Ошибка"), QStringLiteral("Устройство не подключено"));
        return;
    }
    const QString imei = imei_text();
    if (imei.isEmpty()) {
        qDebug() << "IMEI not readed";
        dialogs->critical(this, tr("Ошибка"), QStringLiteral("Дождитесь пока будет считан IMEI"));
        return;
    }
    LabelPrinter printer(printer_page);
    if (printer.print_front_label(imei, imei, label_dpi, label_model)) {
        ui->statusBar->showMessage(
            tr("Этикетка отправлена на принтер \"%1\"").arg(printer_page.printer_name));
        return;
    }
    ui->statusBar->showMessage(printer.error_text());
    if (printer.last_failure() == LabelPrinter::failure::text_not_encodable)
        dialogs->critical(this, tr("Ошибка"), printer.error_text());
}
