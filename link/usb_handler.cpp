#include "usb_handler.h"

#include "cconfiguratorhandlerport.h"
#include "cp1251_codec.h"
#include "device_config.h"
#include "device_exchange.h"
#include "device_message.h"
#include "file_transfer.h"
#include "link_log.h"
#include "link_meta_types.h"
#include "own_setting.h"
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
#include <iterator>

namespace
{

constexpr int follow_up_pass_ms = 5; // a pass that left servable requests behind
constexpr uint16_t key_acquisition_setting = own_setting::key_learning;
constexpr uint16_t temp_acquisition_setting = own_setting::temp_sensor_learning;
constexpr uint16_t key_list_setting = own_setting::key_list;
constexpr uint16_t temp_sensor_list_setting = own_setting::temp_sensor_list;
constexpr uint16_t odometer_id = live_param::odometer;
constexpr uint16_t trip_counter_id = live_param::trip_counter;
constexpr uint16_t motohours_id = live_param::engine_hours;
constexpr uint16_t traffic_sent_base = live_param::traffic_sent_base;
constexpr uint16_t traffic_received_base = live_param::traffic_received_base;
constexpr uint16_t digital_output_base = live_param::digital_output_base;
constexpr uint16_t ext_output_base = live_param::ext_output_base;
constexpr int can_info_group = 8;
constexpr int unit_type_group = 9;
constexpr int imei_group = 0;

using flag_ref = std::atomic<bool> &;
using Pending_request = usb_handler::Pending_request;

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

// The counters a reset request names, by its argument; traffic resets clear both directions.
constexpr uint16_t reset_counters[] = {
    odometer_id,           trip_counter_id,       motohours_id,          traffic_sent_base + 1,
    traffic_sent_base + 2, traffic_sent_base + 3, traffic_sent_base + 4,
};
constexpr int first_traffic_counter = 3;

struct Unit_command {
    Unit_command_kind kind;
    uint8_t code;
};

// The unit restarts or resets after these: the link ends once one was taken.
constexpr Unit_command link_closing_commands[] = {
    {Unit_command_kind::restart, device_message::CMD_RESTART},
    {Unit_command_kind::clear_black_box, device_message::CMD_CLEAN_BLACK_BOX},
    {Unit_command_kind::factory_reset, device_message::CMD_FACTORY_RESET},
};

constexpr Unit_command link_keeping_commands[] = {
    {Unit_command_kind::take_photo, device_message::CMD_TAKE_PHOTO},
    {Unit_command_kind::flash_turn_signals, device_message::CMD_FLASH_LIGHTS},
    {Unit_command_kind::open_doors, device_message::CMD_OPEN_DOORS},
    {Unit_command_kind::close_doors, device_message::CMD_CLOSE_DOORS},
    {Unit_command_kind::open_driver_door, device_message::CMD_OPEN_DRIVER_DOOR},
};

constexpr int max_outputs = 15;

// How many arguments a kind of request takes: the bits of its entry that mean something.
int argument_count(Pending_request kind)
{
    switch (kind) {
    case Pending_request::counter_reset:
        return int(std::size(reset_counters));
    case Pending_request::link_closing_command:
        return int(std::size(link_closing_commands));
    case Pending_request::link_keeping_command:
        return int(std::size(link_keeping_commands));
    case Pending_request::output_on:
    case Pending_request::output_off:
    case Pending_request::ext_output_on:
    case Pending_request::ext_output_off:
        return max_outputs;
    default:
        return 1;
    }
}

uint16_t output_setting(Pending_request kind, int index)
{
    const bool ext =
        kind == Pending_request::ext_output_on || kind == Pending_request::ext_output_off;
    return uint16_t((ext ? ext_output_base : digital_output_base) + index + 1);
}

Outcome outcome(Request_kind kind, Outcome_result result = Outcome_result::done)
{
    Outcome o;
    o.kind = kind;
    o.result = result;
    return o;
}

} // namespace

usb_handler::usb_handler(QObject *parent)
    : usb_handler(Device_config::shared(), Link_timing(), {}, parent)
{
}

usb_handler::usb_handler(Device_config &config, const Link_timing &link_timing,
                         const Device_port::Maker &make_port, QObject *parent)
    : QObject(parent), pin(Program_settings::instance().default_pin), record(config),
      timing(link_timing)
{
    verify_after_write.store(Program_settings::instance().verify_after_write);
    register_link_meta_types();
    std::unique_ptr<Device_port> made =
        make_port ? make_port() : std::make_unique<CConfiguratorHandlerPort>();
    port = made.release();
    port->setParent(this);
    port->set_timing(timing);
    connect(port, &Device_port::device_lost, this, &usb_handler::on_device_lost);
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
    // Not started here: this runs on the creating thread, and a timer running when the worker
    // moves to its own thread is registered there again behind its back, where its stale copy
    // can outlive the worker. The first pass (the thread's started signal) schedules the next.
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
    passes.fetch_add(1, std::memory_order_acq_rel);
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

void usb_handler::mark_pending(Pending_request kind, int argument)
{
    pending[size_t(kind)].fetch_or(uint32_t(1) << argument, std::memory_order_acq_rel);
}

void usb_handler::raise_request(Pending_request kind, int argument)
{
    if (argument < 0 || argument >= argument_count(kind))
        return;
    mark_pending(kind, argument);
    if (accepts_requests()) {
        wake();
        return;
    }
    // Whoever clears the bit ends the request: here, or a link's end that came first.
    const uint32_t bit = uint32_t(1) << argument;
    if (pending[size_t(kind)].fetch_and(~bit, std::memory_order_acq_rel) & bit) {
        Outcome ended = outcome_of(kind, argument);
        ended.result = Outcome_result::not_connected;
        emit request_finished(ended);
    }
}

bool usb_handler::is_pending(Pending_request kind) const
{
    return pending[size_t(kind)].load(std::memory_order_acquire) != 0;
}

// Clears and returns the lowest pending argument of `kind`, or -1.
int usb_handler::take_request(Pending_request kind)
{
    Pending_bits &bits = pending[size_t(kind)];
    uint32_t now = bits.load(std::memory_order_acquire);
    while (now != 0) {
        const uint32_t lowest = now & (~now + 1);
        if (bits.compare_exchange_weak(now, now & ~lowest, std::memory_order_acq_rel,
                                       std::memory_order_acquire)) {
            int argument = 0;
            while (!(lowest & (uint32_t(1) << argument)))
                ++argument;
            return argument;
        }
    }
    return -1;
}

bool usb_handler::accepts_requests() const
{
    return is_connected() || is_set(connecting);
}

Outcome usb_handler::outcome_of(Pending_request kind, int argument) const
{
    using P = Pending_request;
    switch (kind) {
    case P::state_group: {
        Outcome o = outcome(Request_kind::state_group);
        o.number = state_group.load(std::memory_order_acquire);
        return o;
    }
    case P::read_settings:
        return outcome(Request_kind::read_settings);
    case P::write_settings:
        return outcome(Request_kind::write_settings);
    case P::key_learning_start:
    case P::key_learning_stop:
    case P::sensor_learning_start:
    case P::sensor_learning_stop: {
        const bool keys = kind == P::key_learning_start || kind == P::key_learning_stop;
        Outcome o = outcome(keys ? Request_kind::key_learning : Request_kind::sensor_learning);
        o.on = kind == P::key_learning_start || kind == P::sensor_learning_start;
        return o;
    }
    case P::firmware:
        return outcome(Request_kind::firmware);
    case P::log:
        return outcome(Request_kind::log);
    case P::counter_reset: {
        Outcome o = outcome(Request_kind::counter_reset);
        o.number = reset_counters[argument];
        return o;
    }
    case P::link_closing_command:
    case P::link_keeping_command: {
        Outcome o = outcome(Request_kind::unit_command);
        o.command = kind == P::link_closing_command ? link_closing_commands[argument].kind
                                                    : link_keeping_commands[argument].kind;
        return o;
    }
    case P::can_firmware:
        return outcome(Request_kind::can_firmware);
    case P::can_info:
        return outcome(Request_kind::can_info);
    case P::output_on:
    case P::output_off:
    case P::ext_output_on:
    case P::ext_output_off: {
        Outcome o = outcome(Request_kind::output);
        o.number = output_setting(kind, argument);
        o.on = kind == P::output_on || kind == P::ext_output_on;
        return o;
    }
    case P::identity:
        return outcome(Request_kind::identity);
    case P::imei:
    case P::count:
        break;
    }
    return outcome(Request_kind::imei);
}

void usb_handler::finish(const Outcome &outcome, bool with_status)
{
    if (with_status)
        status(describe(outcome));
    emit request_finished(outcome);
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
    // Routine: the outcome of the request before it (a write on the way out) stays readable.
    status(tr("Устройство отключено"), Status_kind::routine);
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
void usb_handler::drop_unit_requests(Outcome_result why)
{
    for (int k = 0; k < int(Pending_request::count); ++k) {
        const auto kind = Pending_request(k);
        for (int argument; (argument = take_request(kind)) >= 0;) {
            Outcome dropped = outcome_of(kind, argument);
            dropped.result = why;
            finish(dropped, false); // no text: the link's end is said once
        }
    }
}

void usb_handler::run_connection_sequence()
{
    if (!take(connect_requested))
        return;
    connecting.store(true, std::memory_order_release);
    // Also what was raised after the last link ended but before the window heard of it.
    drop_unit_requests();
    const bool connected_now = connect_unit();
    connecting.store(false, std::memory_order_release);
    if (!connected_now) // what was raised while it was tried
        drop_unit_requests(Outcome_result::not_connected);
}

// Finishes the connection request on every path; true once the unit is ready for requests.
bool usb_handler::connect_unit()
{
    status(tr("Поиск устройства"), Status_kind::started);
    TDeviceToConnect chosen;
    {
        std::lock_guard<std::mutex> guard(handoff_mutex);
        chosen = target;
    }
    via_server = chosen.via_server == 1;
    if (!report_find_result(port->findDevice(chosen)))
        return false;
    status(tr("Устройство найдено, авторизация"), Status_kind::routine);
    if (const Outcome_result refused = authorise(); refused != Outcome_result::done) {
        finish(outcome(Request_kind::connect, refused));
        return false;
    }
    forget_read_values();
    connected.store(true, std::memory_order_release);
    disconnect_requested.store(false, std::memory_order_release);
    emit device_connected();
    irq_flag.store(false, std::memory_order_release);
    record.copy_in(record.param_storage(0), "", 1); // a failed read must not leave a type behind
    read_parameter_group(unit_type_group);
    if (!is_connected()) {
        finish(outcome(Request_kind::connect, Outcome_result::link_lost));
        return false;
    }
    if (!accept_unit_type())
        return false;
    emit device_type_received();
    finish(outcome(Request_kind::connect));
    return true;
}

// Nothing is read or written for a unit whose type is not known: the settings and pages of
// another type would be used. The link ends with the reason.
bool usb_handler::accept_unit_type()
{
    uint8_t unit_type = 0;
    record.copy_out(record.param_storage(0), &unit_type, 1);
    Unit_capabilities probe;
    if (failed_reads() > 0) {
        finish(outcome(Request_kind::connect, Outcome_result::damaged_reply));
    } else if (!Unit_capabilities::for_unit_type(unit_type, probe)) {
        Outcome unknown = outcome(Request_kind::connect, Outcome_result::unknown_unit_type);
        unknown.number = unit_type;
        finish(unknown);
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
    Outcome found = outcome(Request_kind::connect);
    switch (result) {
    case CONNECT_OK:
        return true;
    case CONNECT_NOT_FOUND:
        found.result = Outcome_result::unit_not_found;
        break;
    case CONNECT_BUSY:
        found.result = Outcome_result::unit_busy;
        break;
    default:
        // Over USB the last word names what was searched for, or which port failed and why.
        found.result = Outcome_result::link_failed;
        if (!via_server)
            found.reason = serial_problem_text();
        if (!found.reason.isEmpty())
            status(tr("Ошибка подключения"));
        break;
    }
    finish(found);
    return false;
}

QString usb_handler::serial_problem_text() const
{
    using P = Device_port::Serial_problem;
    const QString name = port->serialPortName();
    // A port named in the program settings is said to come from there; one named for this
    // connection (the command line's --serial) is not.
    const QString origin =
        port->port_from_setting() ? tr(" (порт задан настройкой link/serial_port)") : QString();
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
    return authorise() == Outcome_result::done;
}

// Each refusal is named first; the connection's outcome follows it.
Outcome_result usb_handler::authorise()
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
        return Outcome_result::pin_missing;
    }
    const Device_exchange::Reply reply =
        exchange->transact(device_message::pin(pin_text), timing.reply_ms);
    std::optional<bool> accepted;
    if (reply.status == Device_exchange::Status::ok)
        accepted = reply_checks::pin_accepted(reply.frame);
    if (!accepted) { // nothing, or nothing readable, came back
        lose_link();
        status(tr("Устройство не отвечает"));
        return Outcome_result::no_reply;
    }
    if (!*accepted) {
        port->close(true);
        status(tr("Введен неверный пин-код"));
        emit pin_request();
        return Outcome_result::pin_refused;
    }
    return Outcome_result::done;
}

// One pass serves what is pending in the order of Pending_request.
void usb_handler::serve_connected_requests()
{
    for (int k = 0; k < int(Pending_request::count); ++k) {
        const auto kind = Pending_request(k);
        // Arguments raised during this pass wait for the next one.
        uint32_t raised = pending[size_t(k)].load(std::memory_order_acquire);
        for (int argument = 0; raised != 0; ++argument, raised >>= 1) {
            if (!link_usable())
                return;
            if (!(raised & 1))
                continue;
            if (!serve(kind, argument)) {
                pass_again = true;
                return;
            }
        }
    }
}

// Serves one pending request if it is still pending; false when the rest of the pass waits.
bool usb_handler::serve(Pending_request kind, int argument)
{
    using P = Pending_request;
    const uint32_t bit = uint32_t(1) << argument;
    // These stay pending: polling may be switched on again; a unit with a CAN processor may
    // follow.
    if (kind == P::state_group && !is_set(update_state_enabled))
        return true;
    if (kind == P::can_info && !record_has_can())
        return true;
    if (!(pending[size_t(kind)].fetch_and(~bit, std::memory_order_acq_rel) & bit))
        return true;
    switch (kind) {
    case P::state_group:
        serve_state_tick();
        break;
    case P::read_settings:
        serve_settings_download();
        break;
    case P::write_settings:
        serve_settings_upload();
        break;
    case P::key_learning_start:
    case P::key_learning_stop:
    case P::sensor_learning_start:
    case P::sensor_learning_stop:
        serve_acquisition(kind);
        break;
    case P::firmware:
        serve_firmware();
        break;
    case P::log:
        serve_log();
        break;
    case P::counter_reset:
        serve_counter_reset(argument);
        break;
    case P::link_closing_command:
        serve_link_closing_command(argument);
        break;
    case P::link_keeping_command:
        serve_link_keeping_command(argument);
        break;
    case P::can_firmware:
        serve_can_firmware();
        break;
    case P::can_info:
        return serve_can_info();
    case P::output_on:
    case P::output_off:
    case P::ext_output_on:
    case P::ext_output_off:
        serve_output(kind, argument);
        break;
    case P::imei:
        serve_imei_request();
        break;
    case P::identity:
        serve_identity_request();
        break;
    case P::count:
        break;
    }
    return true;
}

bool usb_handler::record_has_can() const
{
    std::lock_guard<std::recursive_mutex> guard(record.lock());
    return record.caps().has_can;
}

// How the last group read ended.
Outcome_result usb_handler::group_read_result() const
{
    if (!is_connected())
        return Outcome_result::no_reply;
    if (group_refused)
        return Outcome_result::refused_by_unit;
    if (!group_complete)
        return Outcome_result::cancelled;
    return failed_reads() > 0 ? Outcome_result::damaged_reply : Outcome_result::done;
}

// The window names the unit by its IMEI as soon as it is read, on whatever page it shows.
void usb_handler::serve_imei_request()
{
    read_parameter_group(imei_group);
    emit state_updated();
    finish(outcome(Request_kind::imei, group_read_result()), false);
}

// Two reads where the IMEI request's group takes nineteen: a run of many units that only
// needs to know which unit it has pays for nothing else.
void usb_handler::serve_identity_request()
{
    read_parameters({catalogue_index_of(live_param::firmware_version),
                     catalogue_index_of(live_param::imei)});
    emit state_updated();
    finish(outcome(Request_kind::identity, group_read_result()), false);
}

void usb_handler::serve_state_tick()
{
    const int group = state_group.load(std::memory_order_acquire);
    read_parameter_group(group);
    if (group_complete)
        emit state_group_refreshed(group);
    emit state_updated();
    Outcome read = outcome(Request_kind::state_group, group_read_result());
    read.number = group;
    // A refusal stays on the status bar; a lost link is said as such.
    if (read.result == Outcome_result::no_reply) {
        finish(read);
        return;
    }
    if (!group_refused)
        status(tr("Устройство подключено"), Status_kind::routine);
    finish(read, false);
}

void usb_handler::serve_settings_download()
{
    status(tr("Загрузка настроек"), Status_kind::started);
    QByteArray data;
    switch (download_file("BASE", data)) {
    case Transfer_result::done: {
        report_rejected_records(data);
        emit bar_percentage(0, Progress_kind::transfer);
        emit unit_settings_read(); // before the outcome: its receivers expect the copy kept
        Outcome read = outcome(Request_kind::read_settings);
        read.settings_stream = record.build_settings_stream();
        finish(read);
        emit settings_updated();
        break;
    }
    case Transfer_result::cancelled:
        finish(outcome(Request_kind::read_settings, Outcome_result::cancelled));
        break;
    case Transfer_result::failed:
        qCDebug(link_log) << "Error downloading settings";
        finish(outcome(Request_kind::read_settings, Outcome_result::transfer_failed));
        lose_link();
        break;
    }
    if (link_usable())
        mark_pending(Pending_request::can_info, 0);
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
    status(tr("Передача настроек"), Status_kind::started);
    const Outcome written = upload_settings();
    finish(written);
    if (written.verification)
        emit settings_verified(*written.verification);
    if (written.result == Outcome_result::transfer_failed ||
        written.result == Outcome_result::not_verified)
        lose_link();
}

Outcome usb_handler::upload_settings()
{
    Outcome written = outcome(Request_kind::write_settings, Outcome_result::refused_by_guard);
    const std::optional<Signing_key> key = Program_settings::instance().signing_key;
    written.reason = Transfer_guard::upload_refusal(record);
    if (!written.reason.isEmpty())
        return written; // nothing that would blank the unit leaves
    if (!key) {
        written.reason = tr("Не задан ключ подписи (signing/key): настройки не переданы");
        return written;
    }
    written.reason.clear();
    const QByteArray image = settings_image::build(record, *key);
    QElapsedTimer clock;
    clock.start();
    emit unit_settings_changing();
    switch (upload_file("SETTINGS", image)) {
    case Transfer_result::done: {
        const QByteArray sent = image.mid(settings_image::stream_offset);
        emit settings_written(sent);
        written.result = Outcome_result::done;
        written.settings_stream = sent;
        if (!is_set(verify_after_write))
            return written;
        if (!link_usable()) {
            Outcome unverified = unverified_write();
            unverified.settings_stream = sent; // sent all the same: the history keeps it
            return unverified;
        }
        // The plain "written" text comes first, as the read-back may take a while.
        status(describe(written));
        Outcome verified = verify_upload(sent, clock.nsecsElapsed() / 1000);
        verified.settings_stream = sent;
        return verified;
    }
    case Transfer_result::cancelled:
        written.result = Outcome_result::cancelled;
        return written;
    case Transfer_result::failed:
        break;
    }
    written.result = Outcome_result::transfer_failed;
    return written;
}

// Verification was asked for, but the link ended (or a disconnect was asked) after the last
// chunk and before the read-back: the settings went out, and nobody knows what the unit holds.
Outcome usb_handler::unverified_write() const
{
    Outcome unverified = outcome(Request_kind::write_settings);
    if (is_connected()) {
        unverified.result = Outcome_result::verify_cancelled;
        return unverified;
    }
    unverified.result = Outcome_result::not_verified;
    unverified.reason =
        tr("Настройки переданы, но не проверены: связь с устройством потеряна до проверки");
    return unverified;
}

// Reads the unit's settings back and compares them with what was sent. The record keeps the
// user's values: the outcome names what the unit did not take, and the user decides.
Outcome usb_handler::verify_upload(const QByteArray &sent_stream, qint64 write_us)
{
    status(tr("Проверка настроек"), Status_kind::started);
    QElapsedTimer clock;
    clock.start();
    QByteArray unit_stream;
    Outcome verified = outcome(Request_kind::write_settings);
    switch (download_file("BASE", unit_stream)) {
    case Transfer_result::done: {
        Settings_verification result;
        result.mismatches = Settings_verification::compare(sent_stream, unit_stream);
        result.unit_stream = unit_stream;
        result.unit_type = last_unit_type;
        result.write_us = write_us;
        result.verify_us = clock.nsecsElapsed() / 1000;
        verified.result = result.verified() ? Outcome_result::done : Outcome_result::not_taken;
        verified.verification = result;
        break;
    }
    case Transfer_result::cancelled:
        verified.result = Outcome_result::verify_cancelled;
        break;
    case Transfer_result::failed:
        qCDebug(link_log) << "Error downloading settings";
        verified.result = Outcome_result::not_verified;
        break;
    }
    return verified;
}

void usb_handler::serve_acquisition(Pending_request kind)
{
    using P = Pending_request;
    const bool keys = kind == P::key_learning_start || kind == P::key_learning_stop;
    uint8_t count = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(record.lock());
        count = keys ? record.caps().key_count : record.caps().temp_sensor_count;
    }
    Outcome switched = outcome_of(kind, 0);
    switched.result =
        switch_acquisition(keys ? key_acquisition_setting : temp_acquisition_setting, switched.on);
    if (!switched.on) // what the unit learnt
        read_acquired_list(keys ? key_list_setting : temp_sensor_list_setting, count);
    finish(switched, false);
}

Outcome_result usb_handler::switch_acquisition(uint16_t mode_setting, uint8_t value)
{
    emit unit_settings_changing(); // the unit's key or sensor lists change from here on
    record.write_setting_value(mode_setting, 0, QByteArray(1, char(value)));
    return write_result(write_setting(mode_setting, 0, 0));
}

void usb_handler::read_acquired_list(uint16_t list_setting, uint8_t count)
{
    for (uint16_t i = 0; i < count; ++i)
        read_setting(list_setting, i, i);
    emit settings_updated();
}

Outcome_result usb_handler::write_result(Transaction_result transaction) const
{
    switch (transaction) {
    case Transaction_result::success:
        return Outcome_result::done;
    case Transaction_result::no_reply:
        return Outcome_result::no_reply;
    case Transaction_result::check_failed:
        break;
    }
    return Outcome_result::refused_by_unit;
}

void usb_handler::serve_firmware()
{
    Outcome uploaded = outcome(Request_kind::firmware);
    QByteArray bytes;
    if (!read_firmware_file(bytes, uploaded)) {
        finish(uploaded); // nothing was sent
        return;
    }
    switch (upload_file("FIRMWARE", bytes)) {
    case Transfer_result::done:
        finish(uploaded);
        disconnect_tail(false);
        break;
    case Transfer_result::cancelled:
        uploaded.result = Outcome_result::cancelled;
        finish(uploaded);
        break;
    case Transfer_result::failed:
        uploaded.result = Outcome_result::transfer_failed;
        finish(uploaded);
        break;
    }
}

bool usb_handler::read_firmware_file(QByteArray &bytes, Outcome &outcome)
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
    outcome.result = Outcome_result::file_problem;
    if (problem == User_file::Problem::not_found) {
        qCDebug(link_log) << "File not found";
        outcome.reason = tr("Файл не найден");
    } else if (problem == User_file::Problem::unreadable) {
        qCDebug(link_log) << "Error file opening";
        outcome.reason = tr("Ошибка открытия файла");
    } else {
        qCDebug(link_log) << "Error file opening";
        outcome.reason = refusal;
    }
    return false;
}

void usb_handler::serve_log()
{
    irq_flag.store(false, std::memory_order_release);
    status(tr("Загрузка LOG-файла"), Status_kind::started);
    QByteArray buffer; // the GUI gets the text through log_data
    switch (download_file("LOG", buffer)) {
    case Transfer_result::done:
        finish(outcome(Request_kind::log));
        break;
    case Transfer_result::cancelled:
        finish(outcome(Request_kind::log, Outcome_result::cancelled));
        break;
    case Transfer_result::failed:
        finish(outcome(Request_kind::log, Outcome_result::transfer_failed));
        disconnect_tail(true);
        break;
    }
}

void usb_handler::serve_counter_reset(int counter)
{
    Outcome reset = outcome_of(Pending_request::counter_reset, counter);
    const uint16_t id = reset_counters[counter];
    record.write_setting_value(id, 0, QByteArray(4, '\0'));
    if (counter < first_traffic_counter) {
        reset.result = write_result(write_setting(id, 0, 0));
    } else { // what was sent and what was received
        const auto received = uint16_t(traffic_received_base + (id - traffic_sent_base));
        record.write_setting_value(received, 0, QByteArray(4, '\0'));
        const Transaction_result sent_result = write_setting(id, 0, 0);
        const Transaction_result received_result = write_setting(received, 0, 0);
        reset.result = write_result(sent_result == Transaction_result::success ? received_result : sent_result);
    }
    finish(reset, false);
}

void usb_handler::serve_link_closing_command(int index)
{
    const Unit_command &command = link_closing_commands[index];
    Outcome sent = outcome_of(Pending_request::link_closing_command, index);
    sent.result = write_result(send_command(command.code));
    if (!sent.ok()) {
        finish(sent, false); // as ever, a refusal here is not worded
        return;
    }
    finish(sent);
    disconnect_tail(false);
}

void usb_handler::serve_link_keeping_command(int index)
{
    const Unit_command &command = link_keeping_commands[index];
    Outcome sent = outcome_of(Pending_request::link_keeping_command, index);
    sent.result = Outcome_result::no_hardware;
    if (unit_has_hardware_for(command.kind))
        sent.result = write_result(send_command(command.code));
    finish(sent);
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
    Outcome uploaded = outcome(Request_kind::can_firmware, Outcome_result::refused_by_guard);
    // The same rule as before the firmware was fetched, whichever front end fetched it.
    uploaded.reason = Transfer_guard::can_update_refusal(record);
    if (!uploaded.reason.isEmpty())
        return can_firmware_failed(uploaded);
    const std::optional<Signing_key> key = Program_settings::instance().signing_key;
    if (!key) {
        uploaded.reason = tr("Не задан ключ подписи (signing/key): ПО CAN-процессора не передано");
        return can_firmware_failed(uploaded);
    }
    uploaded.reason.clear();
    QByteArray firmware;
    {
        std::lock_guard<std::mutex> guard(handoff_mutex);
        firmware = can_firmware;
    }
    switch (upload_file("CANPRO",
                        settings_image::sign(settings_image::header("CANPRO") + firmware, *key))) {
    case Transfer_result::done:
        uploaded.result = Outcome_result::done;
        finish(uploaded);
        return true;
    case Transfer_result::cancelled:
        uploaded.result = Outcome_result::cancelled;
        finish(uploaded);
        return true;
    case Transfer_result::failed:
        break;
    }
    uploaded.result = Outcome_result::transfer_failed;
    return can_firmware_failed(uploaded);
}

bool usb_handler::can_firmware_failed(Outcome outcome)
{
    finish(outcome);
    emit can_upd_fail();
    if (take_request(Pending_request::can_info) >= 0) {
        Outcome dropped = outcome_of(Pending_request::can_info, 0);
        dropped.result = Outcome_result::cancelled;
        finish(dropped, false);
    }
    return false;
}

// Returns false when the information read was not valid: the rest of the pass waits.
bool usb_handler::serve_can_info()
{
    uint8_t *storage = record.live_storage(live_param::can_info);
    {
        std::lock_guard<std::recursive_mutex> guard(record.lock());
        std::memset(storage, 0, sizeof(TCan_boot_inf));
    }
    const bool interrupted = irq_flag.exchange(false, std::memory_order_acq_rel);
    read_parameter_group(can_info_group);
    if (interrupted)
        raise(irq_flag);
    TCan_boot_inf info;
    record.copy_out(storage, &info, sizeof info);
    if (info.valid == 0) {
        finish(outcome(Request_kind::can_info, Outcome_result::damaged_reply));
        return false;
    }
    emit can_info(info);
    finish(outcome(Request_kind::can_info), false);
    return true;
}

void usb_handler::serve_output(Pending_request kind, int index)
{
    Outcome switched = outcome_of(kind, index);
    const auto id = uint16_t(switched.number);
    record.write_setting_value(id, 0, QByteArray(1, char(switched.on)));
    switched.result = write_result(write_setting(id, 0, 0));
    finish(switched, false);
}

// ---- transactions

QString usb_handler::parameter_name(int index) const
{
    const State_param_entry &entry = catalogue_entry(index);
    if (language.load(std::memory_order_acquire) != 0)
        return QString::fromLatin1(entry.name_en);
    return cp1251_codec()->toUnicode(entry.name_ru.c_str());
}

void usb_handler::note_failed_read(uint16_t id, uint8_t named_size)
{
    if (failed_read_count.fetch_add(1, std::memory_order_acq_rel) == 0) {
        first_failed_read_id.store(id, std::memory_order_release);
        first_failed_read_size.store(named_size, std::memory_order_release);
    }
}

void usb_handler::read_parameter_group(int g)
{
    const Parameter_group_range range = parameter_group_range(g);
    std::vector<int> indices;
    for (int i = range.first; i <= range.last; ++i)
        indices.push_back(i);
    read_parameters(indices);
}

void usb_handler::read_parameters(const std::vector<int> &indices)
{
    failed_read_count.store(0, std::memory_order_release);
    group_complete = false;
    int attempted = 0;
    int refused = 0;
    uint8_t refusal = 0; // result code of the last refused read
    const int last_position = int(indices.size()) - 1;
    int position = 0; // past the last entry once every one was read
    for (; position <= last_position; ++position) {
        const int i = indices[size_t(position)];
        const State_param_entry &entry = catalogue_entry(i);
        qCDebug(link_log) << "Read parameter" << entry.id;
        if (irq_flag.exchange(false, std::memory_order_acq_rel)) {
            qCDebug(link_log) << "Cancelled";
            break;
        }
        // A disconnect asked for ends the group as it ends a transfer: between two requests.
        if (is_set(disconnect_requested))
            break;
        if (entry.id == proto_ver_param_id)
            continue;
        status(tr("Чтение параметра ") + parameter_name(i), Status_kind::exchange);
        emit bar_percentage(last_position <= 0 ? 0 : 100 * position / last_position,
                            Progress_kind::polling);
        const Device_exchange::Reply reply = exchange->transact(
            device_message::read_request(uint32_t(i), entry.id, 0), timing.reply_ms);
        if (reply.status == Device_exchange::Status::no_reply) {
            lose_link();
            break;
        }
        ++attempted;
        const std::optional<QByteArray> value =
            reply.status == Device_exchange::Status::ok &&
                    reply_checks::common(reply.frame, uint32_t(i))
                ? reply_checks::read_value(reply.frame, entry.id, entry.size,
                                           reply_checks::Value_kind::parameter)
                : std::nullopt;
        if (!value) {
            note_failed_read(entry.id,
                             reply.status == Device_exchange::Status::ok
                                 ? reply_checks::named_size(reply.frame, entry.id).value_or(0)
                                 : 0);
            if (const std::optional<uint8_t> code =
                    reply.status == Device_exchange::Status::ok
                        ? reply_checks::refusal_code(reply.frame, uint32_t(i))
                        : std::nullopt) {
                refusal = *code;
                ++refused;
            }
            continue;
        }
        store_parameter(i, *value);
    }
    group_complete = position > last_position;
    emit bar_percentage(0, Progress_kind::polling);
    group_refused = refused > 0 && refused == attempted;
    if (group_refused && !indices.empty())
        report_refused_group(indices.front(), indices.back(), refusal);
}

// The value counts as read from this unit, and its rows may show it at once, before the rest
// of a slow group has arrived.
void usb_handler::store_parameter(int index, const QByteArray &value)
{
    const State_param_entry &entry = catalogue_entry(index);
    record.store_read_value(record.param_storage(index), value.constData(), size_t(entry.size));
    qCDebug(link_log) << "Parameter successfully received" << entry.id;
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

Transaction_result usb_handler::read_setting(uint16_t id, uint16_t subid, uint16_t uuid)
{
    const uint16_t size = record.find_setting(id, subid).size;
    qCDebug(link_log) << "Read parameter" << id;
    status(tr("Чтение параметра ") + QString::number(id), Status_kind::exchange);
    const Device_exchange::Reply reply =
        exchange->transact(device_message::read_request(uuid, id, subid), timing.reply_ms);
    if (reply.status == Device_exchange::Status::no_reply)
        return Transaction_result::no_reply;
    if (reply.status != Device_exchange::Status::ok || !reply_checks::common(reply.frame, uuid))
        return Transaction_result::check_failed;
    const std::optional<QByteArray> value =
        reply_checks::read_value(reply.frame, id, size, reply_checks::Value_kind::setting);
    // The registry may have changed meanwhile (a new unit type): then nothing is written.
    if (!value || !record.write_setting_value(id, subid, *value))
        return Transaction_result::check_failed;
    qCDebug(link_log) << "Setting successfully received" << id;
    return Transaction_result::success;
}

Transaction_result usb_handler::write_setting(uint16_t id, uint16_t subid, uint16_t uuid)
{
    const QByteArray value = record.read_setting_value(id, subid);
    if (value.isEmpty()) {
        // Not a setting of this unit: there is nothing to send.
        qCDebug(link_log, "Setting id=%d, subid=%d not found\n", id, subid);
        return Transaction_result::check_failed;
    }
    qCDebug(link_log) << "Send parameter" << id;
    status(tr("Передача параметра ") + QString::number(id), Status_kind::exchange);
    const Device_exchange::Reply reply =
        exchange->transact(device_message::write_request(uuid, id, subid, value), timing.reply_ms);
    if (reply.status == Device_exchange::Status::no_reply)
        return Transaction_result::no_reply;
    if (reply.status != Device_exchange::Status::ok || !reply_checks::common(reply.frame, uuid))
        return Transaction_result::check_failed;
    qCDebug(link_log) << "Setting successfully sent" << id;
    return Transaction_result::success;
}

Transaction_result usb_handler::send_command(uint8_t code, const uint8_t *data, uint8_t D)
{
    qCDebug(link_log) << "Send command";
    status(tr("Отправка команды"), Status_kind::exchange);
    const QByteArray command_data(reinterpret_cast<const char *>(data), data ? D : 0);
    const Device_exchange::Reply reply = exchange->transact(
        device_message::request(device_message::command_uuid, code, command_data), timing.reply_ms);
    if (reply.status == Device_exchange::Status::no_reply)
        return Transaction_result::no_reply;
    if (reply.status != Device_exchange::Status::ok ||
        !reply_checks::common(reply.frame, device_message::command_uuid))
        return Transaction_result::check_failed;
    qCDebug(link_log) << "Setting successfully sent";
    return Transaction_result::success;
}

Transfer_result usb_handler::upload_file(const QByteArray &name, const QByteArray &data)
{
    return transfer->upload_file(name, data);
}

Transfer_result usb_handler::download_file(const QByteArray &name, QByteArray &out)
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
        Outcome failed = outcome(Request_kind::unit_list, Outcome_result::link_failed);
        failed.reason =
            tr("Невозможно соединиться с сервером %1:%2").arg(addr.address).arg(addr.port);
        finish(failed);
        return;
    }
    const QList<TDeviceToConfigInfo> units = port->getServerDeviceList();
    if (!port->deviceListReceived()) {
        finish(outcome(Request_kind::unit_list, Outcome_result::no_reply));
        return;
    }
    emit device_list(units);
    finish(outcome(Request_kind::unit_list), false);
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
    raise_request(Pending_request::firmware);
}

void usb_handler::upload_can_fw_to_device(QByteArray filedata)
{
    {
        std::lock_guard<std::mutex> guard(handoff_mutex);
        can_firmware = filedata;
    }
    raise_request(Pending_request::can_firmware);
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

// ---- request setters

void usb_handler::stop_connection()
{
    request(disconnect_requested);
}
// Polling that starts after a tick of the window's timer reads at once, as that tick asked.
void usb_handler::on_start_update_state()
{
    update_state_enabled.store(true, std::memory_order_release);
    if (is_connected() && take(tick_missed))
        raise_request(Pending_request::state_group);
}
void usb_handler::on_stop_update_state()
{
    update_state_enabled.store(false, std::memory_order_release);
}
// Once a second from the window: a state read while polling a connected unit.
void usb_handler::on_regular_timer()
{
    if (is_set(update_state_enabled) && is_connected())
        raise_request(Pending_request::state_group);
    else
        raise(tick_missed);
}
void usb_handler::on_download_settings()
{
    raise_request(Pending_request::read_settings);
}
void usb_handler::on_upload_settings()
{
    raise_request(Pending_request::write_settings);
}
void usb_handler::on_download_log()
{
    raise_request(Pending_request::log);
}
void usb_handler::on_start_add_keys()
{
    raise_request(Pending_request::key_learning_start);
}
void usb_handler::on_stop_add_keys()
{
    raise_request(Pending_request::key_learning_stop);
}
void usb_handler::on_start_add_temp()
{
    raise_request(Pending_request::sensor_learning_start);
}
void usb_handler::on_stop_add_temp()
{
    raise_request(Pending_request::sensor_learning_stop);
}
void usb_handler::on_reset_odo()
{
    raise_request(Pending_request::counter_reset, 0);
}
void usb_handler::on_reset_tripcounter()
{
    raise_request(Pending_request::counter_reset, 1);
}
void usb_handler::on_reset_motohours()
{
    raise_request(Pending_request::counter_reset, 2);
}
void usb_handler::on_reset_traffic1()
{
    raise_request(Pending_request::counter_reset, first_traffic_counter);
}
void usb_handler::on_reset_traffic2()
{
    raise_request(Pending_request::counter_reset, first_traffic_counter + 1);
}
void usb_handler::on_reset_traffic3()
{
    raise_request(Pending_request::counter_reset, first_traffic_counter + 2);
}
void usb_handler::on_reset_traffic4()
{
    raise_request(Pending_request::counter_reset, first_traffic_counter + 3);
}
void usb_handler::download_can_info()
{
    raise_request(Pending_request::can_info);
}
void usb_handler::on_reset_device()
{
    raise_request(Pending_request::link_closing_command, 0);
}
void usb_handler::on_clean_bb()
{
    raise_request(Pending_request::link_closing_command, 1);
}
void usb_handler::on_tofactory()
{
    raise_request(Pending_request::link_closing_command, 2);
}
void usb_handler::on_take_photo()
{
    raise_request(Pending_request::link_keeping_command, 0);
}
void usb_handler::on_blinker_flash()
{
    raise_request(Pending_request::link_keeping_command, 1);
}
void usb_handler::on_open_doors()
{
    raise_request(Pending_request::link_keeping_command, 2);
}
void usb_handler::on_close_doors()
{
    raise_request(Pending_request::link_keeping_command, 3);
}
void usb_handler::on_open_driverdoor()
{
    raise_request(Pending_request::link_keeping_command, 4);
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
    raise_request(Pending_request::imei);
}
void usb_handler::on_identity_request()
{
    raise_request(Pending_request::identity);
}

void usb_handler::on_set_digital_output_1()
{
    raise_request(Pending_request::output_on, 0);
}
void usb_handler::on_set_digital_output_2()
{
    raise_request(Pending_request::output_on, 1);
}
void usb_handler::on_reset_digital_output_1()
{
    raise_request(Pending_request::output_off, 0);
}
void usb_handler::on_reset_digital_output_2()
{
    raise_request(Pending_request::output_off, 1);
}

#define EXT_OUTPUT_SLOTS(n)                                                                        \
    void usb_handler::on_set_ext_digital_output_##n()                                              \
    {                                                                                              \
        raise_request(Pending_request::ext_output_on, n - 1);                                      \
    }                                                                                              \
    void usb_handler::on_reset_ext_digital_output_##n()                                            \
    {                                                                                              \
        raise_request(Pending_request::ext_output_off, n - 1);                                     \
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
