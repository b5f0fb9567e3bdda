#include "usb_handler.h"

#include "cconfiguratorhandlerport.h"
#include "device_config.h"
#include "device_exchange.h"
#include "device_message.h"
#include "file_transfer.h"
#include "link_log.h"
#include "link_meta_types.h"
#include "parameter_groups.h"
#include "program_settings.h"
#include "reply_checks.h"
#include "settings_image.h"
#include "state_catalogue.h"
#include "transfer_guard.h"
#include "unit_capabilities.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QTextCodec>
#include <QTimer>

#include <cstring>

namespace
{

constexpr int follow_up_pass_ms = 5; // a pass that left servable requests behind
constexpr uint16_t key_acquisition_setting = 3369;
constexpr uint16_t temp_acquisition_setting = 3368;
constexpr uint16_t key_list_setting = 3254;
constexpr uint16_t temp_sensor_list_setting = 3356;
constexpr uint16_t odometer_id = 113;
constexpr uint16_t trip_counter_id = 115;
constexpr uint16_t motohours_id = 1258;
constexpr uint16_t traffic_sent_base = 2007;
constexpr uint16_t traffic_received_base = 2011;
constexpr uint16_t digital_output_base = 1060;
constexpr uint16_t ext_output_base = 1340;
constexpr int can_info_group = 8;
constexpr int unit_type_group = 9;
constexpr int imei_group = 0;
constexpr int can_info_valid_offset = 22;

using flag_ref = std::atomic<bool> &;

void raise(flag_ref flag)
{
    flag.store(true, std::memory_order_release);
}

// Tests and clears a request in one step, so that a request raised meanwhile is not lost.
bool take(flag_ref flag)
{
    return flag.exchange(false, std::memory_order_acq_rel);
}

bool is_set(const std::atomic<bool> &flag)
{
    return flag.load(std::memory_order_acquire);
}

} // namespace

usb_handler::usb_handler(QObject *parent)
    : usb_handler(Device_config::shared(), Link_timing(), parent)
{
}

usb_handler::usb_handler(Device_config &config, const Link_timing &link_timing, QObject *parent)
    : QObject(parent), pin(Program_settings::instance().default_pin), record(config),
      timing(link_timing)
{
    verify_after_write.store(Program_settings::instance().verify_after_write);
    register_link_meta_types();
    port = new CConfiguratorHandlerPort(this);
    port->set_timing(timing);
    connect(port, &CConfiguratorHandlerPort::device_lost, this, &usb_handler::on_device_lost);
    exchange = std::make_unique<Device_exchange>(*port);
    transfer = new File_transfer(*exchange, timing, disconnect_requested, irq_flag, this);
    connect(transfer, &File_transfer::bar_percentage, this,
            [this](int percent) { emit bar_percentage(percent, Progress_kind::transfer); });
    connect(transfer, &File_transfer::status_message, this,
            [this](const QString &text) { status(text, Status_kind::routine); });
    connect(transfer, &File_transfer::log_data, this, &usb_handler::log_data);
    loop_timer = new QTimer(this);
    loop_timer->setSingleShot(true);
    connect(loop_timer, &QTimer::timeout, this, &usb_handler::main_loop);
    loop_timer->start(timing.idle_pass_ms);
}

usb_handler::~usb_handler() = default;

// ---- the request loop

// Runs when a request wakes the worker, shortly after a pass that left servable requests
// behind, and at the latest after the idle bound: a worker with nothing to do sleeps.
void usb_handler::main_loop()
{
    if (in_pass) {
        pass_again = true; // a wait inside a pass never runs another pass; one follows it
        return;
    }
    in_pass = true;
    pass_again = false;
    // From here on a raised request posts a new wake-up, so none is lost during the pass.
    wake_posted.store(false, std::memory_order_release);
    passes_.fetch_add(1, std::memory_order_acq_rel);
    const bool was_connected = is_connected();
    if (take(disconnect_requested))
        serve_disconnect();
    else if (!was_connected)
        run_connection_sequence();
    else
        serve_connected_requests();
    in_pass = false;
    // Requests raised before a connection are served from the pass after it.
    schedule_next_pass(pass_again || is_connected() != was_connected);
}

void usb_handler::schedule_next_pass(bool soon)
{
    loop_timer->start(soon ? follow_up_pass_ms : timing.idle_pass_ms);
}

// Any thread: a posted call, so the pass runs on the worker thread after the current one.
// Called by name, so that nothing of ours travels inside the framework's queued event.
void usb_handler::wake()
{
    if (!wake_posted.exchange(true, std::memory_order_acq_rel))
        QMetaObject::invokeMethod(this, "main_loop", Qt::QueuedConnection);
}

void usb_handler::request(std::atomic<bool> &flag)
{
    raise(flag);
    wake();
}

void usb_handler::request(std::atomic<uint8_t> &number, uint8_t value)
{
    number.store(value, std::memory_order_release);
    wake();
}

bool usb_handler::link_usable() const
{
    // A disconnect request raised during a transfer skips the rest of the pass; the next
    // pass closes the link.
    return is_connected() && !is_set(disconnect_requested);
}

void usb_handler::status(const QString &text, Status_kind kind)
{
    emit status_message(text, kind);
}

void usb_handler::serve_disconnect()
{
    drop_unit_requests();
    port->close(true);
    forget_read_values();
    emit device_disconnected(false);
    connected.store(false, std::memory_order_release);
    status(tr("Устройство отключено"));
    emit bar_percentage(0, Progress_kind::polling);
}

// The link is considered broken: close it and say so once.
void usb_handler::lose_link()
{
    disconnect_tail(true);
}

void usb_handler::disconnect_tail(bool lost)
{
    drop_unit_requests();
    if (port->isOpen())
        port->close(true);
    forget_read_values();
    if (connected.exchange(false, std::memory_order_acq_rel) || !lost)
        emit device_disconnected(lost);
}

// A request meant for the unit that just went away is never carried out on the next one:
// it could be another unit, minutes later, with no sign that anything was still queued.
void usb_handler::drop_unit_requests()
{
    for (Flag usb_handler::*request : {&usb_handler::download_settings_requested,
                                       &usb_handler::upload_settings_requested,
                                       &usb_handler::add_keys_start_requested,
                                       &usb_handler::add_keys_stop_requested,
                                       &usb_handler::add_temp_start_requested,
                                       &usb_handler::add_temp_stop_requested,
                                       &usb_handler::firmware_requested,
                                       &usb_handler::download_log_requested,
                                       &usb_handler::reset_odo_requested,
                                       &usb_handler::reset_trip_requested,
                                       &usb_handler::reset_motohours_requested,
                                       &usb_handler::can_fw_upload_requested,
                                       &usb_handler::can_info_requested,
                                       &usb_handler::restart_requested,
                                       &usb_handler::factory_reset_requested,
                                       &usb_handler::clean_bb_requested,
                                       &usb_handler::photo_requested,
                                       &usb_handler::blinker_requested,
                                       &usb_handler::open_doors_requested,
                                       &usb_handler::close_doors_requested,
                                       &usb_handler::open_driver_door_requested,
                                       &usb_handler::imei_requested})
        (this->*request).store(false, std::memory_order_release);
    for (Flag &request : reset_traffic_requested)
        request.store(false, std::memory_order_release);
    for (std::atomic<uint8_t> *output :
         {&output_set, &output_reset, &ext_output_set, &ext_output_reset})
        output->store(0, std::memory_order_release);
}

void usb_handler::run_connection_sequence()
{
    if (!take(connect_requested))
        return;
    // Also what was raised after the last link ended but before the window heard of it.
    drop_unit_requests();
    status(tr("Поиск устройства"), Status_kind::started);
    TDeviceToConnect chosen;
    {
        std::lock_guard<std::mutex> guard(handoff_mutex);
        chosen = target;
    }
    via_server = chosen.via_server == 1;
    if (!report_find_result(port->findDevice(chosen)))
        return;
    status(tr("Устройство найдено, авторизация"), Status_kind::routine);
    if (!authorise_pin()) {
        status(tr("Ошибка авторизации"));
        return;
    }
    forget_read_values();
    connected.store(true, std::memory_order_release);
    disconnect_requested.store(false, std::memory_order_release);
    emit device_connected();
    irq_flag.store(false, std::memory_order_release);
    record.copy_in(record.param_storage(0), "", 1); // a failed read must not leave a type behind
    read_parameter_group(unit_type_group);
    if (!is_connected()) {
        status(tr("Устройство не отвечает"));
        return;
    }
    if (!accept_unit_type())
        return;
    emit device_type_received();
    status(tr("Устройство подключено"));
}

// Nothing is read or written for a unit whose type is not known: the settings and pages of
// another type would be used. The link ends with the reason.
bool usb_handler::accept_unit_type()
{
    uint8_t unit_type = 0;
    record.copy_out(record.param_storage(0), &unit_type, 1);
    Unit_capabilities probe;
    if (failed_reads() > 0) {
        status(tr("Не удалось прочитать тип устройства"));
    } else if (!Unit_capabilities::for_unit_type(unit_type, probe)) {
        status(tr("Неизвестный тип устройства: %1").arg(unit_type));
    } else {
        // Settings taken from a unit of another type are not this unit's.
        if (last_unit_type != 0 && last_unit_type != unit_type)
            record.forget_filled_settings();
        last_unit_type = unit_type;
        return true;
    }
    disconnect_tail(true);
    return false;
}

bool usb_handler::report_find_result(uint8_t result)
{
    switch (result) {
    case CONNECT_OK:
        return true;
    case CONNECT_NOT_FOUND:
        status(tr("Устройство не найдено"));
        break;
    case CONNECT_BUSY:
        status(tr("Устройство занято другим конфигуратором"));
        break;
    default:
        status(tr("Ошибка подключения"));
        if (!via_server)
            report_serial_problem();
        break;
    }
    return false;
}

// Over USB the last word names what was searched for, or which port failed and why.
void usb_handler::report_serial_problem()
{
    const QString text = serial_problem_text();
    if (!text.isEmpty())
        status(text);
}

QString usb_handler::serial_problem_text() const
{
    using P = CConfiguratorHandlerPort::Serial_problem;
    const QString name = port->serialPortName();
    // A port named in the program settings is said to come from there.
    const QString origin = Program_settings::instance().serial_port.isEmpty()
                               ? QString()
                               : tr(" (порт задан настройкой link/serial_port)");
    switch (port->serialProblem()) {
    case P::none:
        break;
    case P::no_usb_unit:
        return tr("Устройство не найдено на USB: нет порта с USB-идентификаторами 0483:5740 "
                  "(другой порт можно задать настройкой link/serial_port)");
    case P::not_found:
        return tr("Порт %1 не найден").arg(name) + origin;
    case P::busy:
        return tr("Порт %1 занят другой программой").arg(name) + origin;
    case P::no_permission: {
        const QString group = port->serialPortGroup();
        return (group.isEmpty() || group == QLatin1String("root")
                    ? tr("Нет доступа к порту %1").arg(name)
                    : tr("Нет доступа к порту %1: добавьте пользователя в группу %2")
                          .arg(name, group)) +
               origin;
    }
    case P::not_serial:
        return tr("%1 не является последовательным портом").arg(name) + origin;
    }
    return QString();
}

bool usb_handler::authorise_pin()
{
    QString pin_text;
    {
        std::lock_guard<std::mutex> guard(handoff_mutex);
        pin_text = pin;
    }
    if (!Program_settings::is_valid_pin(pin_text)) {
        // An empty or malformed PIN is never sent: the unit would count it as a wrong one.
        port->close(true);
        status(tr("Пин-код не задан"));
        emit pin_request();
        return false;
    }
    const Device_exchange::Reply reply =
        exchange->transact(device_message::pin(pin_text), timing.reply_ms);
    std::optional<bool> accepted;
    if (reply.status == Device_exchange::REPLY_OK)
        accepted = reply_checks::pin_accepted(reply.frame);
    if (!accepted) { // nothing, or nothing readable, came back
        lose_link();
        status(tr("Устройство не отвечает"));
        return false;
    }
    if (!*accepted) {
        port->close(true);
        status(tr("Введен неверный пин-код"));
        emit pin_request();
        return false;
    }
    return true;
}

void usb_handler::serve_connected_requests()
{
    using Step = void (usb_handler::*)();
    static constexpr Step steps_before_can[] = {
        &usb_handler::serve_state_tick,
        &usb_handler::serve_settings_download,
        &usb_handler::serve_settings_upload,
        &usb_handler::serve_acquisition_modes,
        &usb_handler::serve_firmware,
        &usb_handler::serve_log,
        &usb_handler::serve_counter_resets,
        &usb_handler::serve_link_closing_commands,
        &usb_handler::serve_link_keeping_commands,
    };
    for (Step step : steps_before_can) {
        if (!link_usable())
            return;
        (this->*step)();
    }
    if (!link_usable())
        return;
    // A failed CAN firmware upload drops the CAN information request; an invalid CAN
    // information read postpones the rest of the pass.
    if (serve_can_firmware() && link_usable() && !serve_can_info()) {
        pass_again = true;
        return;
    }
    if (!link_usable())
        return;
    serve_outputs();
    if (link_usable())
        serve_imei_request();
}

// The window names the unit by its IMEI as soon as it is read, on whatever page it shows.
void usb_handler::serve_imei_request()
{
    if (!take(imei_requested))
        return;
    read_parameter_group(imei_group);
    emit state_updated();
}

void usb_handler::serve_state_tick()
{
    if (!is_set(update_state_enabled) || !take(state_tick))
        return;
    const int group = state_group.load(std::memory_order_acquire);
    read_parameter_group(group);
    if (group_complete)
        emit state_group_refreshed(group);
    emit state_updated();
    if (group_refused)
        return; // the refusal stays on the status bar
    if (is_connected())
        status(tr("Устройство подключено"), Status_kind::routine);
    else
        status(tr("Устройство не отвечает"));
}

void usb_handler::serve_settings_download()
{
    if (!is_set(download_settings_requested))
        return;
    status(tr("Загрузка настроек"), Status_kind::started);
    QByteArray data;
    switch (download_file("BASE", data)) {
    case File_transfer::TRANSFER_OK:
        report_rejected_records(data);
        emit bar_percentage(0, Progress_kind::transfer);
        status(tr("Настройки загружены"));
        emit unit_settings_read();
        emit settings_updated();
        break;
    case File_transfer::TRANSFER_CANCELLED:
        status(tr("Загрузка настроек отменена"));
        break;
    default:
        qCDebug(link_log) << "Error downloading settings";
        status(tr("Ошибка загрузки настроек"));
        lose_link();
        break;
    }
    download_settings_requested.store(false, std::memory_order_release);
    if (!is_set(disconnect_requested))
        raise(can_info_requested);
}

// Applies the unit's settings; records that do not fit the registry are logged and skipped.
void usb_handler::report_rejected_records(const QByteArray &stream)
{
    for (const Rejected_record &r : record.apply_settings_stream(stream)) {
        if (r.truncated)
            qCDebug(link_log, "Setting id=%d, subid=%d runs past the end of the data\n", r.id,
                    r.subid);
        else if (r.registry_size == 0)
            qCDebug(link_log, "Setting id=%d, subid=%d not found\n", r.id, r.subid);
        else
            qCDebug(link_log, "Error setting %d recv size: %d, while real_size is: %d\n", r.id,
                    r.length, r.registry_size);
    }
}

void usb_handler::serve_settings_upload()
{
    if (!is_set(upload_settings_requested))
        return;
    status(tr("Передача настроек"), Status_kind::started);
    const std::optional<Signing_key> key = Program_settings::instance().signing_key;
    if (const QString refusal = Transfer_guard::upload_refusal(record); !refusal.isEmpty()) {
        status(refusal); // nothing that would blank the unit leaves
    } else if (!key) {
        status(tr("Не задан ключ подписи (signing/key): настройки не переданы"));
    } else {
        const QByteArray image = settings_image::build(record, *key);
        QElapsedTimer clock;
        clock.start();
        emit unit_settings_changing();
        switch (upload_file("SETTINGS", image)) {
        case File_transfer::TRANSFER_OK:
            emit settings_written(image.mid(settings_image::stream_offset));
            status(tr("Настройки переданы"));
            if (is_set(verify_after_write) && link_usable())
                verify_upload(image.mid(settings_image::stream_offset),
                              clock.nsecsElapsed() / 1000);
            break;
        case File_transfer::TRANSFER_CANCELLED:
            status(tr("Передача настроек отменена"));
            break;
        default:
            status(tr("Ошибка передачи настроек"));
            lose_link();
            break;
        }
    }
    upload_settings_requested.store(false, std::memory_order_release);
}

// Reads the unit's settings back and compares them with what was sent. The record keeps the
// user's values: the outcome names what the unit did not take, and the user decides.
void usb_handler::verify_upload(const QByteArray &sent_stream, qint64 write_us)
{
    status(tr("Проверка настроек"), Status_kind::started);
    QElapsedTimer clock;
    clock.start();
    QByteArray unit_stream;
    switch (download_file("BASE", unit_stream)) {
    case File_transfer::TRANSFER_OK: {
        Settings_verification result;
        result.mismatches = Settings_verification::compare(sent_stream, unit_stream);
        result.unit_stream = unit_stream;
        result.unit_type = last_unit_type;
        result.write_us = write_us;
        result.verify_us = clock.nsecsElapsed() / 1000;
        status(result.verified() ? tr("Настройки переданы и проверены")
                                 : tr("Устройство приняло не все настройки (не принято: %1)")
                                       .arg(result.mismatches.size()));
        emit settings_verified(result);
        break;
    }
    case File_transfer::TRANSFER_CANCELLED:
        status(tr("Проверка настроек отменена"));
        break;
    default:
        qCDebug(link_log) << "Error downloading settings";
        status(tr("Настройки переданы, но не проверены: ошибка чтения настроек"));
        lose_link();
        break;
    }
}

void usb_handler::serve_acquisition_modes()
{
    uint8_t key_count = 0;
    uint8_t temp_sensor_count = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(record.lock());
        key_count = record.caps().key_count;
        temp_sensor_count = record.caps().temp_sensor_count;
    }
    if (take(add_keys_start_requested))
        switch_acquisition(key_acquisition_setting, 1);
    if (link_usable() && take(add_keys_stop_requested)) {
        switch_acquisition(key_acquisition_setting, 0);
        read_acquired_list(key_list_setting, key_count);
    }
    if (link_usable() && take(add_temp_start_requested))
        switch_acquisition(temp_acquisition_setting, 1);
    if (link_usable() && take(add_temp_stop_requested)) {
        switch_acquisition(temp_acquisition_setting, 0);
        read_acquired_list(temp_sensor_list_setting, temp_sensor_count);
    }
}

void usb_handler::switch_acquisition(uint16_t mode_setting, uint8_t value)
{
    emit unit_settings_changing(); // the unit's key or sensor lists change from here on
    record.write_setting_value(mode_setting, 0, QByteArray(1, char(value)));
    write_setting(mode_setting, 0, 0);
}

void usb_handler::read_acquired_list(uint16_t list_setting, uint8_t count)
{
    for (uint16_t i = 0; i < count; ++i)
        read_setting(list_setting, i, i);
    emit settings_updated();
}

void usb_handler::serve_firmware()
{
    if (!take(firmware_requested))
        return;
    QByteArray bytes;
    if (!read_firmware_file(bytes))
        return; // the reason is on the status bar; nothing was sent
    switch (upload_file("FIRMWARE", bytes)) {
    case File_transfer::TRANSFER_OK:
        status(tr("Прошивка успешно загружена - устройство отключено"));
        disconnect_tail(false);
        break;
    case File_transfer::TRANSFER_CANCELLED:
        status(tr("Передача прошивки отменена"));
        break;
    default:
        status(tr("Ошибка загрузки прошивки"));
        break;
    }
}

bool usb_handler::read_firmware_file(QByteArray &bytes)
{
    QString name;
    {
        std::lock_guard<std::mutex> guard(handoff_mutex);
        name = firmware_file;
    }
    User_file::Problem problem = User_file::Problem::none;
    const QString refusal = Transfer_guard::read_firmware(name, bytes, &problem);
    if (refusal.isEmpty())
        return true;
    // Nothing is sent: an empty upload would be reported as a firmware update.
    if (problem == User_file::Problem::not_found) {
        qCDebug(link_log) << "File not found";
        status(tr("Файл не найден"));
    } else if (problem == User_file::Problem::unreadable) {
        qCDebug(link_log) << "Error file opening";
        status(tr("Ошибка открытия файла"));
    } else {
        qCDebug(link_log) << "Error file opening";
        status(refusal);
    }
    return false;
}

void usb_handler::serve_log()
{
    if (!take(download_log_requested))
        return;
    irq_flag.store(false, std::memory_order_release);
    status(tr("Загрузка LOG-файла"), Status_kind::started);
    QByteArray buffer; // the GUI gets the text through log_data
    switch (download_file("LOG", buffer)) {
    case File_transfer::TRANSFER_OK:
        status(tr("LOG файл успешно загружен"));
        break;
    case File_transfer::TRANSFER_CANCELLED:
        status(tr("Загрузка LOG-файла отменена"));
        break;
    default:
        status(tr("Ошибка загрузки LOG-файла"));
        disconnect_tail(true);
        break;
    }
}

void usb_handler::serve_counter_resets()
{
    if (take(reset_odo_requested))
        reset_counter(odometer_id);
    if (link_usable() && take(reset_trip_requested))
        reset_counter(trip_counter_id);
    if (link_usable() && take(reset_motohours_requested))
        reset_counter(motohours_id);
    for (uint16_t n = 1; n <= 4; ++n) {
        if (!link_usable() || !take(reset_traffic_requested[n - 1]))
            continue;
        record.write_setting_value(uint16_t(traffic_sent_base + n), 0, QByteArray(4, '\0'));
        record.write_setting_value(uint16_t(traffic_received_base + n), 0, QByteArray(4, '\0'));
        write_setting(uint16_t(traffic_sent_base + n), 0, 0);
        write_setting(uint16_t(traffic_received_base + n), 0, 0);
    }
}

void usb_handler::reset_counter(uint16_t id)
{
    record.write_setting_value(id, 0, QByteArray(4, '\0'));
    write_setting(id, 0, 0);
}

void usb_handler::serve_link_closing_commands()
{
    struct Closing_command {
        Flag usb_handler::*flag;
        uint8_t code;
        const char *sent_text;
    };
    static const Closing_command commands[] = {
        {&usb_handler::restart_requested, device_message::CMD_RESTART,
         QT_TR_NOOP("Отправлена команда на перезагрузку устройства - устройство отключено")},
        {&usb_handler::clean_bb_requested, device_message::CMD_CLEAN_BLACK_BOX,
         QT_TR_NOOP("Отправлена команда на очистку черного ящика - устройство отключено")},
        {&usb_handler::factory_reset_requested, device_message::CMD_FACTORY_RESET,
         QT_TR_NOOP("Отправлена команда на сброс к заводским настройкам - устройство отключено")},
    };
    for (const Closing_command &command : commands) {
        if (!link_usable() || !take(this->*command.flag))
            continue;
        if (send_command(command.code) == SUCCESS) {
            status(tr(command.sent_text));
            disconnect_tail(false);
        }
    }
}

void usb_handler::serve_link_keeping_commands()
{
    struct Keeping_command {
        Flag usb_handler::*flag;
        Unit_command_kind kind;
        uint8_t code;
        const char *sent_text;
        const char *failed_text;
        const char *refused_text; // the unit lacks what the command acts on
    };
    static const Keeping_command commands[] = {
        {&usb_handler::photo_requested, Unit_command_kind::take_photo,
         device_message::CMD_TAKE_PHOTO, QT_TR_NOOP("Отправлена команда \"Сделать фото\""),
         QT_TR_NOOP("Ошибка выполнения команды \"Сделать фото\""),
         QT_TR_NOOP("Команда \"Сделать фото\" не отправлена: у устройства нет фотокамеры")},
        {&usb_handler::blinker_requested, Unit_command_kind::flash_turn_signals,
         device_message::CMD_FLASH_LIGHTS,
         QT_TR_NOOP("Отправлена команда \"Моргнуть поворотниками\""),
         QT_TR_NOOP("Ошибка выполнения команды \"Моргнуть поворотниками\""),
         QT_TR_NOOP("Команда \"Моргнуть поворотниками\" не отправлена: у устройства нет CAN-шины")},
        {&usb_handler::open_doors_requested, Unit_command_kind::open_doors,
         device_message::CMD_OPEN_DOORS, QT_TR_NOOP("Отправлена команда \"Открыть двери\""),
         QT_TR_NOOP("Ошибка выполнения команды \"Открыть двери\""),
         QT_TR_NOOP("Команда \"Открыть двери\" не отправлена: у устройства нет CAN-шины")},
        {&usb_handler::close_doors_requested, Unit_command_kind::close_doors,
         device_message::CMD_CLOSE_DOORS, QT_TR_NOOP("Отправлена команда \"Закрыть двери\""),
         QT_TR_NOOP("Ошибка выполнения команды \"Закрыть двери\""),
         QT_TR_NOOP("Команда \"Закрыть двери\" не отправлена: у устройства нет CAN-шины")},
        {&usb_handler::open_driver_door_requested, Unit_command_kind::open_driver_door,
         device_message::CMD_OPEN_DRIVER_DOOR,
         QT_TR_NOOP("Отправлена команда \"Открыть дверь водителя\""),
         QT_TR_NOOP("Ошибка выполнения команды \"Открыть дверь водителя\""),
         QT_TR_NOOP("Команда \"Открыть дверь водителя\" не отправлена: у устройства нет CAN-шины")},
    };
    for (const Keeping_command &command : commands) {
        if (!link_usable() || !take(this->*command.flag))
            continue;
        Unit_command_outcome outcome = Unit_command_outcome::no_hardware;
        if (unit_has_hardware_for(command.kind))
            outcome = send_command(command.code) == SUCCESS ? Unit_command_outcome::sent
                                                            : Unit_command_outcome::failed;
        status(tr(outcome == Unit_command_outcome::sent     ? command.sent_text
                  : outcome == Unit_command_outcome::failed ? command.failed_text
                                                            : command.refused_text));
        emit unit_command_finished(command.kind, outcome);
    }
}

// Judged by the type this link read from the unit, not by the pages a front end built: a
// request from any front end, or one raised before the pages follow a new unit, is refused
// alike.
bool usb_handler::unit_has_hardware_for(Unit_command_kind command) const
{
    Unit_capabilities caps;
    return Unit_capabilities::for_unit_type(last_unit_type, caps) && caps.has_hardware_for(command);
}

// Returns false when the upload failed, which also drops a pending CAN information request.
bool usb_handler::serve_can_firmware()
{
    if (!take(can_fw_upload_requested))
        return true;
    // The same rule as before the firmware was fetched, whichever front end fetched it.
    if (const QString refusal = Transfer_guard::can_update_refusal(record); !refusal.isEmpty())
        return can_firmware_failed(refusal);
    const std::optional<Signing_key> key = Program_settings::instance().signing_key;
    int result = File_transfer::TRANSFER_ERROR;
    if (key) {
        QByteArray firmware;
        {
            std::lock_guard<std::mutex> guard(handoff_mutex);
            firmware = can_firmware;
        }
        result = upload_file(
            "CANPRO", settings_image::sign(settings_image::header("CANPRO") + firmware, *key));
    }
    switch (result) {
    case File_transfer::TRANSFER_OK:
        status(tr("ПО CAN-процессора передано на устройство"));
        return true;
    case File_transfer::TRANSFER_CANCELLED:
        status(tr("Передача ПО отменена"));
        return true;
    default:
        break;
    }
    return can_firmware_failed(
        key ? tr("Ошибка передачи ПО на устройство")
            : tr("Не задан ключ подписи (signing/key): ПО CAN-процессора не передано"));
}

bool usb_handler::can_firmware_failed(const QString &text)
{
    status(text);
    emit can_upd_fail();
    can_info_requested.store(false, std::memory_order_release);
    return false;
}

// Returns false when the information read was not valid: the rest of the pass waits.
bool usb_handler::serve_can_info()
{
    if (!is_set(can_info_requested))
        return true;
    uint8_t *storage = record.live_storage(live_param::can_info);
    {
        std::lock_guard<std::recursive_mutex> guard(record.lock());
        if (!record.caps().has_can)
            return true; // stays pending until a unit with a CAN processor is connected
        std::memset(storage, 0, sizeof(TCan_boot_inf));
    }
    can_info_requested.store(false, std::memory_order_release);
    const bool interrupted = irq_flag.exchange(false, std::memory_order_acq_rel);
    read_parameter_group(can_info_group);
    if (interrupted)
        raise(irq_flag);
    TCan_boot_inf info;
    record.copy_out(storage, &info, sizeof info);
    if (reinterpret_cast<const uint8_t *>(&info)[can_info_valid_offset] == 0) {
        status(tr("Ошибка получения информации о CAN процессоре"));
        return false;
    }
    emit can_info(info);
    return true;
}

void usb_handler::serve_outputs()
{
    if (const uint8_t n = output_set.exchange(0))
        switch_output(uint16_t(digital_output_base + n), 1);
    if (const uint8_t n = output_reset.exchange(0); n && link_usable())
        switch_output(uint16_t(digital_output_base + n), 0);
    if (const uint8_t n = ext_output_set.exchange(0); n && link_usable())
        switch_output(uint16_t(ext_output_base + n), 1);
    if (const uint8_t n = ext_output_reset.exchange(0); n && link_usable())
        switch_output(uint16_t(ext_output_base + n), 0);
}

void usb_handler::switch_output(uint16_t id, uint8_t value)
{
    record.write_setting_value(id, 0, QByteArray(1, char(value)));
    write_setting(id, 0, 0);
}

// ---- transactions

QString usb_handler::parameter_name(int index) const
{
    const State_param_entry &entry = catalogue_entry(index);
    if (language.load(std::memory_order_acquire) != 0)
        return QString::fromLatin1(entry.name_en);
    static QTextCodec *const cp1251 = QTextCodec::codecForName("Windows-1251");
    return cp1251->toUnicode(entry.name_ru.c_str());
}

void usb_handler::note_failed_read(uint16_t id)
{
    if (failed_reads_.fetch_add(1, std::memory_order_acq_rel) == 0)
        first_failed_id_.store(id, std::memory_order_release);
}

void usb_handler::read_parameter_group(int g)
{
    const Parameter_group_range range = parameter_group_range(g);
    failed_reads_.store(0, std::memory_order_release);
    group_complete = false;
    int attempted = 0;
    int refused = 0;
    uint8_t refusal = 0; // result code of the last refused read
    int i = range.first; // past the last entry once the whole group was read
    for (; i <= range.last; ++i) {
        const State_param_entry &entry = catalogue_entry(i);
        qCDebug(link_log) << "Read parameter" << entry.id;
        if (irq_flag.exchange(false, std::memory_order_acq_rel)) {
            qCDebug(link_log) << "Cancelled";
            break;
        }
        if (entry.id == proto_ver_param_id)
            continue;
        status(tr("Чтение параметра ") + parameter_name(i), Status_kind::exchange);
        emit bar_percentage(
            range.last == range.first ? 0 : 100 * (i - range.first) / (range.last - range.first),
            Progress_kind::polling);
        const Device_exchange::Reply reply = exchange->transact(
            device_message::read_request(uint32_t(i), entry.id, 0), timing.reply_ms);
        if (reply.status == Device_exchange::NO_REPLY) {
            lose_link();
            break;
        }
        ++attempted;
        const std::optional<QByteArray> value =
            reply.status == Device_exchange::REPLY_OK &&
                    reply_checks::common(reply.frame, uint32_t(i))
                ? reply_checks::read_value(reply.frame, entry.id, entry.size,
                                           reply_checks::Value_kind::parameter)
                : std::nullopt;
        if (!value) {
            note_failed_read(entry.id);
            if (const std::optional<uint8_t> code =
                    reply.status == Device_exchange::REPLY_OK
                        ? reply_checks::refusal_code(reply.frame, uint32_t(i))
                        : std::nullopt) {
                refusal = *code;
                ++refused;
            }
            continue;
        }
        store_parameter(i, *value);
    }
    group_complete = i > range.last;
    emit bar_percentage(0, Progress_kind::polling);
    group_refused = refused > 0 && refused == attempted;
    if (group_refused)
        report_refused_group(range.first, range.last, refusal);
}

// The value counts as read from this unit, and its rows may show it at once, before the rest
// of a slow group has arrived.
void usb_handler::store_parameter(int index, const QByteArray &value)
{
    const State_param_entry &entry = catalogue_entry(index);
    record.store_read_value(record.param_storage(index), value.constData(), size_t(entry.size));
    qCDebug(link_log) << "Parameter sucessfuly received" << entry.id;
    emit parameter_received(index);
}

// Values of an earlier connection, or of another unit, are never shown as this unit's.
void usb_handler::forget_read_values()
{
    record.forget_read_values();
}

// A unit that refuses every read of a group would otherwise look healthy with nothing shown.
void usb_handler::report_refused_group(int first, int last, uint8_t code)
{
    const uint16_t first_id = catalogue_entry(first).id;
    const uint16_t last_id = catalogue_entry(last).id;
    qCDebug(link_log) << "Parameter group refused" << first_id << last_id << "code" << code;
    const QString ids = first_id == last_id ? QString::number(first_id)
                                            : QStringLiteral("%1–%2").arg(first_id).arg(last_id);
    status(tr("Устройство отклонило чтение параметров %1 (код ответа %2)").arg(ids).arg(code));
}

int usb_handler::read_setting(uint16_t id, uint16_t subid, uint16_t uuid)
{
    const uint16_t size = record.find_setting(id, subid).size;
    qCDebug(link_log) << "Read parameter" << id;
    status(tr("Чтение параметра ") + QString::number(id), Status_kind::exchange);
    const Device_exchange::Reply reply =
        exchange->transact(device_message::read_request(uuid, id, subid), timing.reply_ms);
    if (reply.status == Device_exchange::NO_REPLY)
        return NO_REPLY;
    if (reply.status != Device_exchange::REPLY_OK || !reply_checks::common(reply.frame, uuid))
        return CHECK_FAILED;
    const std::optional<QByteArray> value =
        reply_checks::read_value(reply.frame, id, size, reply_checks::Value_kind::setting);
    // The registry may have changed meanwhile (a new unit type): then nothing is written.
    if (!value || !record.write_setting_value(id, subid, *value))
        return CHECK_FAILED;
    qCDebug(link_log) << "Setting sucessfuly received" << id;
    return SUCCESS;
}

int usb_handler::write_setting(uint16_t id, uint16_t subid, uint16_t uuid)
{
    const QByteArray value = record.read_setting_value(id, subid);
    if (value.isEmpty()) {
        // Not a setting of this unit: there is nothing to send.
        qCDebug(link_log, "Setting id=%d, subid=%d not found\n", id, subid);
        return CHECK_FAILED;
    }
    qCDebug(link_log) << "Send parameter" << id;
    status(tr("Передача параметра ") + QString::number(id), Status_kind::exchange);
    const Device_exchange::Reply reply =
        exchange->transact(device_message::write_request(uuid, id, subid, value), timing.reply_ms);
    if (reply.status == Device_exchange::NO_REPLY)
        return NO_REPLY;
    if (reply.status != Device_exchange::REPLY_OK || !reply_checks::common(reply.frame, uuid))
        return CHECK_FAILED;
    qCDebug(link_log) << "Setting sucessfuly sended" << id;
    return SUCCESS;
}

int usb_handler::send_command(uint8_t code, const uint8_t *data, uint8_t D)
{
    qCDebug(link_log) << "Send command";
    status(tr("Отправка команды"), Status_kind::exchange);
    const QByteArray command_data(reinterpret_cast<const char *>(data), data ? D : 0);
    const Device_exchange::Reply reply = exchange->transact(
        device_message::request(device_message::command_uuid, code, command_data), timing.reply_ms);
    if (reply.status == Device_exchange::NO_REPLY)
        return NO_REPLY;
    if (reply.status != Device_exchange::REPLY_OK ||
        !reply_checks::common(reply.frame, device_message::command_uuid))
        return CHECK_FAILED;
    qCDebug(link_log) << "Setting sucessfuly sended";
    return SUCCESS;
}

int usb_handler::upload_file(const QByteArray &name, const QByteArray &data)
{
    return transfer->upload_file(name, data);
}

int usb_handler::download_file(const QByteArray &name, QByteArray &out)
{
    return transfer->download_file(name, out);
}

// ---- slots that hand over data (worker thread, or any thread: they only store)

void usb_handler::start_connection(TDeviceToConnect _dev)
{
    {
        std::lock_guard<std::mutex> guard(handoff_mutex);
        target = _dev;
    }
    request(connect_requested);
}

void usb_handler::update_server_param(TServerAddress addr)
{
    if (!port->updateServerParameters(addr)) {
        status(tr("Невозможно соединиться с сервером"));
        return;
    }
    const QList<TDeviceToConfigInfo> units = port->getServerDeviceList();
    if (port->deviceListReceived())
        emit device_list(units);
    else
        status(tr("Сервер не прислал список устройств"));
}

void usb_handler::set_serial_port(const QString &name)
{
    port->set_chosen_serial_port(name);
}

void usb_handler::on_device_pin(QString new_pin)
{
    std::lock_guard<std::mutex> guard(handoff_mutex);
    pin = new_pin;
}

void usb_handler::update_firmware(QString selected_filename)
{
    {
        std::lock_guard<std::mutex> guard(handoff_mutex);
        firmware_file = selected_filename;
    }
    request(firmware_requested);
}

void usb_handler::upload_can_fw_to_device(QByteArray filedata)
{
    {
        std::lock_guard<std::mutex> guard(handoff_mutex);
        can_firmware = filedata;
    }
    request(can_fw_upload_requested);
}

void usb_handler::on_device_lost()
{
    drop_unit_requests();
    forget_read_values();
    if (connected.exchange(false, std::memory_order_acq_rel))
        emit device_disconnected(true);
}

void usb_handler::set_current_language(uint8_t lang)
{
    language.store(lang, std::memory_order_release);
}

void usb_handler::on_current_state_tab_changed(int index)
{
    state_group.store(index, std::memory_order_release);
}

void usb_handler::set_verify_after_write(bool on)
{
    verify_after_write.store(on, std::memory_order_release);
}

// ---- flag setters

void usb_handler::stop_connection()
{
    request(disconnect_requested);
}
void usb_handler::on_start_update_state()
{
    request(update_state_enabled);
}
void usb_handler::on_stop_update_state()
{
    update_state_enabled.store(false, std::memory_order_release);
}
// Once a second from the window: wakes the worker only when a state read will follow.
void usb_handler::on_regular_timer()
{
    raise(state_tick);
    if (is_set(update_state_enabled) && is_connected())
        wake();
}
void usb_handler::on_download_settings()
{
    request(download_settings_requested);
}
void usb_handler::on_upload_settings()
{
    request(upload_settings_requested);
}
void usb_handler::on_download_log()
{
    request(download_log_requested);
}
void usb_handler::on_start_add_keys()
{
    request(add_keys_start_requested);
}
void usb_handler::on_stop_add_keys()
{
    request(add_keys_stop_requested);
}
void usb_handler::on_start_add_temp()
{
    request(add_temp_start_requested);
}
void usb_handler::on_stop_add_temp()
{
    request(add_temp_stop_requested);
}
void usb_handler::on_reset_odo()
{
    request(reset_odo_requested);
}
void usb_handler::on_reset_tripcounter()
{
    request(reset_trip_requested);
}
void usb_handler::on_reset_traffic1()
{
    request(reset_traffic_requested[0]);
}
void usb_handler::on_reset_traffic2()
{
    request(reset_traffic_requested[1]);
}
void usb_handler::on_reset_traffic3()
{
    request(reset_traffic_requested[2]);
}
void usb_handler::on_reset_traffic4()
{
    request(reset_traffic_requested[3]);
}
void usb_handler::on_reset_motohours()
{
    request(reset_motohours_requested);
}
void usb_handler::download_can_info()
{
    request(can_info_requested);
}
void usb_handler::on_reset_device()
{
    request(restart_requested);
}
void usb_handler::on_tofactory()
{
    request(factory_reset_requested);
}
void usb_handler::on_clean_bb()
{
    request(clean_bb_requested);
}
void usb_handler::on_take_photo()
{
    request(photo_requested);
}
void usb_handler::on_blinker_flash()
{
    request(blinker_requested);
}
void usb_handler::on_open_doors()
{
    request(open_doors_requested);
}
void usb_handler::on_close_doors()
{
    request(close_doors_requested);
}
void usb_handler::on_open_driverdoor()
{
    request(open_driver_door_requested);
}
void usb_handler::on_irq()
{
    raise(irq_flag); // read by a running pass; nothing to serve on its own
}
void usb_handler::reset_irq()
{
    irq_flag.store(false, std::memory_order_release);
}
void usb_handler::on_get_imei_command()
{
    request(imei_requested);
}

void usb_handler::on_set_digital_output_1()
{
    request(output_set, 1);
}
void usb_handler::on_set_digital_output_2()
{
    request(output_set, 2);
}
void usb_handler::on_reset_digital_output_1()
{
    request(output_reset, 1);
}
void usb_handler::on_reset_digital_output_2()
{
    request(output_reset, 2);
}

#define EXT_OUTPUT_SLOTS(n)                                                                        \
    void usb_handler::on_set_ext_digital_output_##n()                                              \
    {                                                                                              \
        request(ext_output_set, n);                                                                \
    }                                                                                              \
    void usb_handler::on_reset_ext_digital_output_##n()                                            \
    {                                                                                              \
        request(ext_output_reset, n);                                                              \
    }
EXT_OUTPUT_SLOTS(1)
EXT_OUTPUT_SLOTS(2)
EXT_OUTPUT_SLOTS(3)
EXT_OUTPUT_SLOTS(4)
EXT_OUTPUT_SLOTS(5)
EXT_OUTPUT_SLOTS(6)
EXT_OUTPUT_SLOTS(7)
EXT_OUTPUT_SLOTS(8)
EXT_OUTPUT_SLOTS(9)
EXT_OUTPUT_SLOTS(10)
EXT_OUTPUT_SLOTS(11)
EXT_OUTPUT_SLOTS(12)
EXT_OUTPUT_SLOTS(13)
EXT_OUTPUT_SLOTS(14)
EXT_OUTPUT_SLOTS(15)
#undef EXT_OUTPUT_SLOTS
