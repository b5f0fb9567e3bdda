#include "connection_controller.h"

#include "connection_window.h"
#include "cp1251_codec.h"
#include "device_config.h"
#include "program_settings.h"
#include "state_catalogue.h"
#include "status_line.h"
#include "ui_mainwindow.h"
#include "usb_handler.h"
#include "user_dialogs.h"

#include <QMainWindow>
#include <QTextCodec>
#include <QThread>
#include <QTimer>

#include <cstring>

namespace
{

const char version_text[] = CONFIGURATOR_VERSION; // the project version in CMakeLists.txt
constexpr int state_tick_ms = 1000;

} // namespace

Connection_controller::Connection_controller(QMainWindow *main_window, Ui::MainWindow &form,
                                             Device_config &unit_record, Status_line *status,
                                             Dialogs dialogs_of)
    : QObject(main_window), window(main_window), ui(form), record(unit_record), status_line(status),
      dialogs(std::move(dialogs_of))
{
    window->setWindowTitle(window_title());
    set_unit_buttons_visible(false);
    create_worker();
    connect_requests();
    connect_reports();
    set_up_dialog();
    pin_handed_over = Program_settings::instance().default_pin; // the worker starts with it
    connect(ui.ConnectToDevice, &QAbstractButton::clicked, this,
            &Connection_controller::connect_or_disconnect);
    connect(ui.DownloadSettings, &QAbstractButton::clicked, this,
            &Connection_controller::read_settings);
    status_line->routine(tr("Соединение не установлено"));
}

QStringList Connection_controller::idle_status_texts()
{
    return {tr("Соединение не установлено"), tr("Устройство отключено"),
            usb_handler::tr("Устройство подключено")};
}

void Connection_controller::create_worker()
{
    worker_thread = new QThread;
    unit_worker = new usb_handler;
    unit_worker->moveToThread(worker_thread);
    // Runs on the worker thread as it ends, so the worker and its timers die where they live.
    connect(
        worker_thread, &QThread::finished, worker_thread,
        [this] {
            delete unit_worker;
            std::lock_guard<std::mutex> guard(worker_end_mutex);
            worker_deleted = true;
            worker_end.notify_all();
        },
        Qt::DirectConnection);

    state_timer = new QTimer(this);
    connect(state_timer, &QTimer::timeout, unit_worker, &usb_handler::on_regular_timer,
            Qt::DirectConnection);
    state_timer->start(state_tick_ms);

    connect(worker_thread, &QThread::started, unit_worker, &usb_handler::main_loop);
    connect(
        this, &Connection_controller::worker_thread_quit_requested, unit_worker,
        [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
}

void Connection_controller::connect_requests()
{
    // Requests that must reach the worker inside a long transfer only raise flags: direct.
    // Requests that carry data run on the worker thread between two passes: queued.
    const auto direct = Qt::DirectConnection;
    const auto queued = Qt::QueuedConnection;
    usb_handler *w = unit_worker;
    connect(this, &Connection_controller::Start_device_connection, w,
            &usb_handler::start_connection, direct);
    connect(this, &Connection_controller::Stop_device_connection, w, &usb_handler::stop_connection,
            direct);
    connect(this, &Connection_controller::device_pin, w, &usb_handler::on_device_pin, queued);
    connect(this, &Connection_controller::download_settings, w, &usb_handler::on_download_settings,
            direct);
    connect(this, &Connection_controller::upload_settings, w, &usb_handler::on_upload_settings,
            direct);
    connect(this, &Connection_controller::Start_firmware_update, w, &usb_handler::update_firmware,
            queued);
    connect(this, &Connection_controller::start_add_dallas_keys, w, &usb_handler::on_start_add_keys,
            queued);
    connect(this, &Connection_controller::stop_add_dallas_keys, w, &usb_handler::on_stop_add_keys,
            queued);
    connect(this, &Connection_controller::start_add_dallas_temp, w, &usb_handler::on_start_add_temp,
            queued);
    connect(this, &Connection_controller::stop_add_dallas_temp, w, &usb_handler::on_stop_add_temp,
            queued);
}

void Connection_controller::connect_reports()
{
    const auto queued = Qt::QueuedConnection;
    connect(unit_worker, &usb_handler::device_connected, this,
            &Connection_controller::unit_connected_report, queued);
    connect(unit_worker, &usb_handler::device_disconnected, this,
            &Connection_controller::unit_disconnected_report, queued);
    connect(unit_worker, &usb_handler::pin_request, this, &Connection_controller::pin_requested,
            queued);
    connect(unit_worker, &usb_handler::device_list, this,
            &Connection_controller::relay_units_received, queued);
}

void Connection_controller::set_up_dialog()
{
    connection_dialog = new connection_window(window);
    connection_dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    connect(connection_dialog, &connection_window::start_connection, unit_worker,
            &usb_handler::start_connection, Qt::QueuedConnection);
    connect(connection_dialog, &connection_window::sendServerParameters, unit_worker,
            &usb_handler::update_server_param, Qt::QueuedConnection);
}

void Connection_controller::start()
{
    worker_thread->start(QThread::InheritPriority);
}

bool Connection_controller::stop_worker(int wait_ms)
{
    if (!worker_thread)
        return true;
    if (!worker_thread->isFinished()) {
        unit_worker->stop_connection();
        // Quit behind whatever is already posted to the worker thread (Qt moves the worker's
        // timers there with a posted call), so nothing handed to it is dropped unhandled. After
        // that no request of ours reaches the worker: it is deleted on its own thread as the
        // thread ends.
        emit worker_thread_quit_requested(QPrivateSignal());
        disconnect(this, nullptr, unit_worker, nullptr);
        disconnect(connection_dialog, nullptr, unit_worker, nullptr);
        if (!worker_thread->wait(unsigned(wait_ms)))
            return false;
    }
    std::unique_lock<std::mutex> lock(worker_end_mutex);
    worker_end.wait(lock, [this] { return worker_deleted; }); // at once: the thread has ended
    unit_worker = nullptr;
    return true;
}

void Connection_controller::release_thread()
{
    delete worker_thread; // the worker itself was deleted on its thread as that ended
    worker_thread = nullptr;
    delete connection_dialog;
    connection_dialog = nullptr;
}

QString Connection_controller::window_title() const
{
    return tr("Конфигуратор ") + QLatin1String(version_text);
}

// Without a unit nothing may be asked of one: a request would wait for the next connection,
// which could be another unit.
void Connection_controller::set_unit_buttons_visible(bool visible)
{
    for (QWidget *button :
         {static_cast<QWidget *>(ui.DownloadSettings), static_cast<QWidget *>(ui.UploadSettings),
          static_cast<QWidget *>(ui.UpdateFirmware)}) {
        button->setVisible(visible);
        button->setEnabled(visible);
    }
    ui.GetLOG->setEnabled(visible);
}

QString Connection_controller::imei_text() const
{
    char text[live_param::imei_size + 1] = {};
    record.copy_out(record.live_storage(live_param::imei), text, live_param::imei_size);
    return cp1251_codec()->toUnicode(text, int(std::strlen(text)));
}

uint8_t Connection_controller::unit_type() const
{
    uint8_t type = 0;
    record.copy_out(record.live_storage(live_param::unit_type), &type, 1);
    return type;
}

void Connection_controller::refresh_window_title()
{
    status_line->set_unit(history_unit_name());
    QString title = window_title();
    if (unit_connected && !server_device_name.isEmpty()) {
        title += QStringLiteral(" - ") + server_device_name;
    } else if (unit_connected) {
        const QString imei = imei_text();
        const uint8_t type = unit_type(); // read before the IMEI
        if (!imei.isEmpty())
            title += QStringLiteral(" - ") + (type ? tr("USB, тип %1, IMEI %2").arg(type).arg(imei)
                                                   : tr("USB, IMEI %1").arg(imei));
    }
    window->setWindowTitle(title);
}

void Connection_controller::retranslate(uint8_t language)
{
    connection_dialog->retranslate();
    refresh_window_title();
    ui.ConnectToDevice->setText(unit_connected ? tr("Отключиться") : tr("Соединиться"));
    unit_worker->set_current_language(language);
}

QString Connection_controller::unit_designation() const
{
    if (!server_device_name.isEmpty())
        return server_device_name;
    const QString imei = imei_text();
    return imei.isEmpty() ? tr("подключенное по USB (IMEI еще не считан)")
                          : QStringLiteral("IMEI ") + imei;
}

// The relay's list name names a unit as the user chose it; over USB its IMEI, once read.
QString Connection_controller::history_unit_name() const
{
    if (!unit_connected)
        return QString();
    return server_device_name.isEmpty() ? imei_text() : server_device_name;
}

bool Connection_controller::confirm_unit_action(const QString &action)
{
    const bool yes = dialogs().question(
        window, tr("Подтверждение"),
        tr("%1?\n\nУстройство: %2\nЭто действие нельзя отменить.").arg(action, unit_designation()));
    return yes && unit_connected; // the unit may have gone while the question was open
}

void Connection_controller::connect_or_disconnect()
{
    if (!unit_connected) {
        connection_dialog->show();
        return;
    }
    emit Stop_device_connection();
    unit_worker->on_irq();
}

void Connection_controller::read_settings()
{
    if (!unit_connected)
        return;
    emit download_settings();
    unit_worker->on_irq();
}

void Connection_controller::write_settings()
{
    if (!unit_connected)
        return;
    emit upload_settings();
    unit_worker->on_irq();
}

void Connection_controller::update_firmware(const QString &file_name)
{
    emit Start_firmware_update(file_name);
}

void Connection_controller::learn_one_wire_devices(bool keys, bool on)
{
    if (on)
        keys ? emit start_add_dallas_keys() : emit start_add_dallas_temp();
    else
        keys ? emit stop_add_dallas_keys() : emit stop_add_dallas_temp();
}

void Connection_controller::request_can_info()
{
    unit_worker->download_can_info();
}

void Connection_controller::unit_connected_report()
{
    set_unit_buttons_visible(true);
    ui.ConnectToDevice->setText(tr("Отключиться"));
    unit_connected = true;
    emit presence_changed(true);
    refresh_window_title();
    unit_worker->on_get_imei_command();
}

void Connection_controller::unit_disconnected_report(bool lost)
{
    set_unit_buttons_visible(false);
    server_target_stored = false;
    last_target = TDeviceToConnect{};
    if (lost)
        dialogs().critical(window, tr("Ошибка"),
                           tr("Потеряно соединение с устройством, проверьте подключение"));
    ui.ConnectToDevice->setText(tr("Соединиться"));
    // The worker has said why; a firmware update's success must stay readable.
    status_line->routine(tr("Устройство отключено"));
    status_line->progress(0); // a CAN processor update is no longer watched
    unit_connected = false;
    pin_handed_over = Program_settings::instance().default_pin;
    emit presence_changed(false);
    emit device_pin(pin_handed_over);
    server_device_name.clear();
    // No label may carry the previous unit's IMEI.
    const uint8_t empty = 0;
    record.copy_in(record.live_storage(live_param::imei), &empty, 1);
    refresh_window_title();
}

void Connection_controller::pin_requested()
{
    // Asked after a well-formed PIN: the unit refused it. Otherwise there was none to send.
    const QString notice = Program_settings::is_valid_pin(pin_handed_over)
                               ? tr("Устройство отклонило пин-код. Введите верный пин-код.")
                               : QString();
    const std::optional<QString> pin = dialogs().ask_pin(window, notice);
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

void Connection_controller::relay_units_received(QList<TDeviceToConfigInfo> units)
{
    server_target_stored = true;
    if (units.isEmpty()) {
        dialogs().information(window, tr("Устройства не найдены"),
                              tr("В данный момент к серверу не подключено ни одно устройство"));
        emit Stop_device_connection();
        return;
    }
    QStringList entries;
    for (const TDeviceToConfigInfo &device : units)
        entries << QString::fromUtf8(device.id_text,
                                     int(qstrnlen(device.id_text, sizeof device.id_text))) +
                       QStringLiteral(": ") +
                       QString::fromUtf8(device.name_text,
                                         int(qstrnlen(device.name_text, sizeof device.name_text)));

    const std::optional<QString> chosen = dialogs().choose_device(entries);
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
    target.device = units.at(position);
    target.via_server = 1;
    emit Start_device_connection(target);
    last_target = target;
}
