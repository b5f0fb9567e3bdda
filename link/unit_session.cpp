#include "unit_session.h"

#include "device_config.h"
#include "link_meta_types.h"
#include "state_catalogue.h"
#include "usb_handler.h"
#include "work_queue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace
{

constexpr int thread_stop_ms = 3000;
constexpr size_t kept_outcomes = 32; // untaken outcomes beyond these are old news

// Bounds for a caller without its own: the worker's waits end far sooner, these only stop a
// caller from waiting on a worker that never answers.
constexpr int short_request_ms = 2 * 60 * 1000;
constexpr int transfer_request_ms = 30 * 60 * 1000;

QString text_of(const char *field, size_t size)
{
    return QString::fromUtf8(field, int(strnlen(field, size)));
}

Outcome outcome_of(Request_kind kind, Outcome_result result)
{
    Outcome outcome;
    outcome.kind = kind;
    outcome.result = result;
    return outcome;
}

TDeviceToConnect relay_connection(const TDeviceToConfigInfo &unit)
{
    TDeviceToConnect target;
    target.device = unit;
    target.via_server = 1;
    return target;
}

bool asks_for_pin(const Outcome &outcome)
{
    return outcome.result == Outcome_result::pin_missing ||
           outcome.result == Outcome_result::pin_refused;
}

} // namespace

Unit_session::Target Unit_session::Target::usb()
{
    return Target();
}

Unit_session::Target Unit_session::Target::serial(const QString &port)
{
    Target target;
    target.via = Via::serial_port;
    target.serial_port = port;
    return target;
}

Unit_session::Target Unit_session::Target::relay_unit(const TServerAddress &server,
                                                      const QString &unit_id)
{
    Target target;
    target.via = Via::relay;
    target.relay = server;
    target.unit_id = unit_id;
    return target;
}

Unit_session::Target Unit_session::Target::listed_relay_unit(const TServerAddress &server,
                                                             const TDeviceToConfigInfo &unit)
{
    Target target = relay_unit(server, text_of(unit.id_text, sizeof unit.id_text));
    target.listed_unit = unit;
    return target;
}

Unit_session::Unit_session(Device_config &record, const Link_timing &timing,
                           const Device_port::Maker &make_port, QObject *parent)
    : QObject(parent), unit_record(record)
{
    register_link_meta_types();
    qRegisterMetaType<Outcome>();
    worker_thread = std::make_unique<QThread>();
    worker_thread->setObjectName(QLatin1String(worker_thread_name));
    worker = new usb_handler(record, timing, make_port);
    worker->moveToThread(worker_thread.get());
    to_worker = new Work_queue;
    to_worker->moveToThread(worker_thread.get());
    from_worker = new Work_queue;
    from_worker->setParent(this);
    wire_worker();
    connect(worker_thread.get(), &QThread::started, worker, &usb_handler::main_loop);
    worker_thread->start();
}

Unit_session::~Unit_session()
{
    if (is_open())
        worker->stop_connection();
    // The worker and its timers die on their own thread, after the pass that closes the link.
    if (run_on_worker([this] { delete worker; }, thread_stop_ms))
        worker = nullptr;
    worker_thread->quit();
    if (worker_thread->wait(thread_stop_ms)) {
        delete to_worker; // its thread has ended
        return;
    }
    // Still inside a bounded wait on the link: destroying a running thread would abort the
    // program, so the thread (and the worker on it) is left to end with the process.
    qWarning("Unit_session: the link did not stop in time");
    (void)worker_thread.release();
}

// Everything the worker reports comes to this object's thread, in the order the worker said it:
// the copies are made on the worker's thread as it speaks.
void Unit_session::wire_worker()
{
    // A group read's failed replies are counted as its outcome leaves: the next read restarts
    // the count.
    connect(
        worker, &usb_handler::request_finished, this,
        [this](const Outcome &outcome) {
            const Failed_reads failed{worker->failed_reads(), worker->first_failed_id(),
                                      worker->first_failed_size()};
            deliver_later([this, outcome, failed] {
                if (outcome.kind == Request_kind::state_group ||
                    outcome.kind == Request_kind::imei || outcome.kind == Request_kind::identity)
                    failed_reads_of_last_group = failed;
                take_outcome(outcome);
            });
        },
        Qt::DirectConnection);
    connect(
        worker, &usb_handler::device_list, this,
        [this](const QList<TDeviceToConfigInfo> &units) {
            deliver_later([this, units] {
                last_list = units;
                emit unit_list(units);
            });
        },
        Qt::DirectConnection);
    wire_reports();
    wire_settings_reports();
}

// Reports that carry at most a value: passed on as they are.
void Unit_session::wire_reports()
{
    const auto direct = Qt::DirectConnection;
    connect(
        worker, &usb_handler::status_message, this,
        [this](const QString &text, Status_kind kind) {
            deliver_later([this, text, kind] { emit status(text, kind); });
        },
        direct);
    connect(
        worker, &usb_handler::bar_percentage, this,
        [this](int percent, Progress_kind kind) {
            deliver_later([this, percent, kind] { emit progress(percent, kind); });
        },
        direct);
    connect(
        worker, &usb_handler::log_data, this,
        [this](const QByteArray &piece) { deliver_later([this, piece] { emit log_data(piece); }); },
        direct);
    connect(
        worker, &usb_handler::can_info, this,
        [this](const TCan_boot_inf &info) { deliver_later([this, info] { emit can_info(info); }); },
        direct);
    connect(
        worker, &usb_handler::device_connected, this,
        [this] { deliver_later([this] { emit connected(); }); }, direct);
    connect(
        worker, &usb_handler::device_disconnected, this,
        [this](bool lost) { deliver_later([this, lost] { emit disconnected(lost); }); }, direct);
    connect(
        worker, &usb_handler::device_type_received, this,
        [this] { deliver_later([this] { emit unit_type_received(); }); }, direct);
    connect(
        worker, &usb_handler::state_updated, this,
        [this] { deliver_later([this] { emit state_updated(); }); }, direct);
    connect(
        worker, &usb_handler::parameter_received, this,
        [this](int index) { deliver_later([this, index] { emit parameter_received(index); }); },
        direct);
    connect(
        worker, &usb_handler::state_group_refreshed, this,
        [this](int group) { deliver_later([this, group] { emit state_group_refreshed(group); }); },
        direct);
    connect(
        worker, &usb_handler::can_upd_fail, this,
        [this] { deliver_later([this] { emit can_upload_failed(); }); }, direct);
}

// What the unit holds of its settings: taken as the worker says it, before any page has shown
// (and possibly changed) what was read.
void Unit_session::wire_settings_reports()
{
    const auto direct = Qt::DirectConnection;
    connect(
        worker, &usb_handler::settings_updated, this,
        [this] { deliver_later([this] { emit settings_updated(); }); }, direct);
    connect(
        worker, &usb_handler::unit_settings_read, this,
        [this] {
            const QByteArray stream = unit_record.build_settings_stream();
            deliver_later([this, stream] { emit unit_settings_read(stream); });
        },
        direct);
    connect(
        worker, &usb_handler::unit_settings_changing, this,
        [this] { deliver_later([this] { emit unit_settings_changing(); }); }, direct);
    connect(
        worker, &usb_handler::settings_written, this,
        [this](const QByteArray &stream) {
            deliver_later([this, stream] { emit settings_written(stream); });
        },
        direct);
    connect(
        worker, &usb_handler::settings_verified, this,
        [this](const Settings_verification &result) {
            deliver_later([this, result] { emit settings_verified(result); });
        },
        direct);
}

// Worker thread: the copies are made here; the owner's thread runs them in the order they came.
void Unit_session::deliver_later(std::function<void()> work)
{
    from_worker->post(std::move(work));
}

// ---- handing work to the worker thread

void Unit_session::post(std::function<void()> work)
{
    to_worker->post(std::move(work));
}

// Runs `work` on the worker thread between two passes; false when it had not run in time.
bool Unit_session::run_on_worker(const std::function<void()> &work, int timeout_ms)
{
    struct Handshake {
        std::mutex mutex;
        std::condition_variable done_changed;
        bool done = false;
    };
    const auto handshake = std::make_shared<Handshake>();
    post([handshake, work] {
        work();
        std::lock_guard<std::mutex> guard(handshake->mutex);
        handshake->done = true;
        handshake->done_changed.notify_one();
    });
    std::unique_lock<std::mutex> lock(handshake->mutex);
    return handshake->done_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                            [&handshake] { return handshake->done; });
}

// ---- settings of the session

void Unit_session::set_pin(const QString &pin)
{
    worker->on_device_pin(pin);
}

void Unit_session::set_pin_asker(Pin_asker asker)
{
    pin_asker = std::move(asker);
}

void Unit_session::set_language(uint8_t language)
{
    worker->set_current_language(language);
}

void Unit_session::set_verify_after_write(bool on)
{
    worker->set_verify_after_write(on);
}

bool Unit_session::is_open() const
{
    return worker && worker->is_connected();
}

// ---- the connection sequence

void Unit_session::open(const Target &target)
{
    opening = target;
    resolved.reset();
    if (target.via == Target::Via::relay) {
        if (target.listed_unit)
            start_connection(relay_connection(*target.listed_unit));
        else
            fetch_unit_list(target.relay); // the connection follows the list (take_outcome)
        return;
    }
    // The port is set before the connect request is raised, so no pass opens another one.
    const QString port = target.via == Target::Via::serial_port ? target.serial_port : QString();
    resolved = TDeviceToConnect();
    emit connecting(*resolved);
    post([this, port] {
        worker->set_serial_port(port);
        worker->start_connection(TDeviceToConnect());
    });
}

void Unit_session::start_connection(const TDeviceToConnect &target)
{
    resolved = target;
    emit connecting(target);
    worker->start_connection(target);
}

void Unit_session::fetch_unit_list(const TServerAddress &server)
{
    post([this, server] { worker->update_server_param(server); });
}

void Unit_session::take_outcome(const Outcome &outcome)
{
    if (opening && outcome.kind == Request_kind::unit_list &&
        opening->via == Target::Via::relay && !resolved) {
        take_list_while_opening(outcome);
        return;
    }
    if (opening && outcome.kind == Request_kind::connect) {
        take_connect_outcome(outcome);
        return;
    }
    untaken.push_back(outcome);
    if (untaken.size() > kept_outcomes)
        untaken.pop_front();
    emit finished(outcome);
}

// The relay's list names the unit to connect to; a unit it lacks is not asked for.
void Unit_session::take_list_while_opening(const Outcome &outcome)
{
    if (!outcome.ok()) {
        Outcome failed = outcome;
        failed.kind = Request_kind::connect;
        failed.result = Outcome_result::link_failed;
        failed.reason = describe(outcome);
        end_opening(failed);
        return;
    }
    const QString wanted = opening->unit_id;
    const auto chosen = std::find_if(last_list.cbegin(), last_list.cend(), [&](const auto &unit) {
        return text_of(unit.id_text, sizeof unit.id_text) == wanted;
    });
    if (chosen == last_list.cend()) {
        Outcome missing;
        missing.kind = Request_kind::connect;
        missing.result = Outcome_result::unit_not_found;
        missing.reason = tr("Устройства %1 нет в списке сервера").arg(wanted);
        end_opening(missing);
        return;
    }
    start_connection(relay_connection(*chosen));
}

void Unit_session::take_connect_outcome(Outcome outcome)
{
    if (asks_for_pin(outcome) && pin_asker && resolved) {
        const QString pin = pin_asker(outcome.result);
        if (!pin.isEmpty()) {
            set_pin(pin);
            start_connection(*resolved);
            return;
        }
    }
    if (outcome.ok())
        apply_unit_capabilities();
    end_opening(outcome);
}

void Unit_session::end_opening(const Outcome &outcome)
{
    opening.reset();
    resolved.reset();
    take_outcome(outcome);
}

// The worker has read the unit type: the record takes its capabilities before any settings
// move, so that pages and files are read against this unit.
void Unit_session::apply_unit_capabilities()
{
    uint8_t unit_type = 0;
    unit_record.copy_out(unit_record.live_storage(live_param::unit_type), &unit_type, 1);
    unit_record.set_unit_capabilities(unit_type);
}

void Unit_session::close()
{
    if (is_open())
        worker->stop_connection();
}

void Unit_session::stop()
{
    worker->stop_connection();
}

void Unit_session::close_and_wait(int timeout_ms)
{
    if (!is_open())
        return;
    worker->stop_connection();
    // Work posted now runs after the pass the stop request woke, so after the link closed;
    // what the worker said meanwhile is passed on before this returns.
    run_on_worker([] {}, timeout_ms);
    from_worker->run();
}

void Unit_session::interrupt()
{
    worker->on_irq();
}

void Unit_session::clear_interrupt()
{
    worker->reset_irq();
}

bool Unit_session::interrupt_pending() const
{
    return worker && worker->irq_pending();
}

// ---- requests

void Unit_session::raise(void (usb_handler::*request)())
{
    (worker->*request)();
}

void Unit_session::read_settings()
{
    raise(&usb_handler::on_download_settings);
}

void Unit_session::write_settings()
{
    raise(&usb_handler::on_upload_settings);
}

void Unit_session::upload_firmware(const QString &path)
{
    worker->update_firmware(path);
}

void Unit_session::download_log()
{
    raise(&usb_handler::on_download_log);
}

void Unit_session::send_command(Unit_command_kind command)
{
    using K = Unit_command_kind;
    switch (command) {
    case K::restart:
        return raise(&usb_handler::on_reset_device);
    case K::factory_reset:
        return raise(&usb_handler::on_tofactory);
    case K::clear_black_box:
        return raise(&usb_handler::on_clean_bb);
    case K::take_photo:
        return raise(&usb_handler::on_take_photo);
    case K::flash_turn_signals:
        return raise(&usb_handler::on_blinker_flash);
    case K::open_doors:
        return raise(&usb_handler::on_open_doors);
    case K::close_doors:
        return raise(&usb_handler::on_close_doors);
    case K::open_driver_door:
        return raise(&usb_handler::on_open_driverdoor);
    }
}

void Unit_session::switch_output(int output, bool on)
{
    using Slot = void (usb_handler::*)();
    using H = usb_handler;
    static constexpr Slot unit_on[] = {&H::on_set_digital_output_1, &H::on_set_digital_output_2};
    static constexpr Slot unit_off[] = {&H::on_reset_digital_output_1,
                                        &H::on_reset_digital_output_2};
    static constexpr Slot ext_on[] = {
        &H::on_set_ext_digital_output_1,  &H::on_set_ext_digital_output_2,
        &H::on_set_ext_digital_output_3,  &H::on_set_ext_digital_output_4,
        &H::on_set_ext_digital_output_5,  &H::on_set_ext_digital_output_6,
        &H::on_set_ext_digital_output_7,  &H::on_set_ext_digital_output_8,
        &H::on_set_ext_digital_output_9,  &H::on_set_ext_digital_output_10,
        &H::on_set_ext_digital_output_11, &H::on_set_ext_digital_output_12,
        &H::on_set_ext_digital_output_13, &H::on_set_ext_digital_output_14,
        &H::on_set_ext_digital_output_15};
    static constexpr Slot ext_off[] = {
        &H::on_reset_ext_digital_output_1,  &H::on_reset_ext_digital_output_2,
        &H::on_reset_ext_digital_output_3,  &H::on_reset_ext_digital_output_4,
        &H::on_reset_ext_digital_output_5,  &H::on_reset_ext_digital_output_6,
        &H::on_reset_ext_digital_output_7,  &H::on_reset_ext_digital_output_8,
        &H::on_reset_ext_digital_output_9,  &H::on_reset_ext_digital_output_10,
        &H::on_reset_ext_digital_output_11, &H::on_reset_ext_digital_output_12,
        &H::on_reset_ext_digital_output_13, &H::on_reset_ext_digital_output_14,
        &H::on_reset_ext_digital_output_15};
    if (output >= 1 && output <= 2)
        raise((on ? unit_on : unit_off)[output - 1]);
    else if (output >= 101 && output <= 115)
        raise((on ? ext_on : ext_off)[output - 101]);
}

void Unit_session::reset_counter(Counter counter)
{
    using H = usb_handler;
    switch (counter) {
    case Counter::odometer:
        return raise(&H::on_reset_odo);
    case Counter::trip:
        return raise(&H::on_reset_tripcounter);
    case Counter::motohours:
        return raise(&H::on_reset_motohours);
    case Counter::traffic_1:
        return raise(&H::on_reset_traffic1);
    case Counter::traffic_2:
        return raise(&H::on_reset_traffic2);
    case Counter::traffic_3:
        return raise(&H::on_reset_traffic3);
    case Counter::traffic_4:
        return raise(&H::on_reset_traffic4);
    }
}

void Unit_session::learn_keys(bool start)
{
    raise(start ? &usb_handler::on_start_add_keys : &usb_handler::on_stop_add_keys);
}

void Unit_session::learn_sensors(bool start)
{
    raise(start ? &usb_handler::on_start_add_temp : &usb_handler::on_stop_add_temp);
}

void Unit_session::poll_state(int group)
{
    worker->on_current_state_tab_changed(group);
    // Exactly one read now: a tick before polling starts is one missed, which the start reads
    // at once; a tick while polling already reads, and leaves nothing missed for the start.
    worker->on_regular_timer();
    worker->on_start_update_state();
}

void Unit_session::state_tick()
{
    worker->on_regular_timer();
}

void Unit_session::stop_polling()
{
    worker->on_stop_update_state();
}

void Unit_session::start_polling()
{
    worker->on_start_update_state();
}

void Unit_session::choose_state_group(int group)
{
    worker->on_current_state_tab_changed(group);
}

void Unit_session::read_can_info()
{
    raise(&usb_handler::download_can_info);
}

void Unit_session::upload_can_firmware(const QByteArray &firmware)
{
    worker->upload_can_fw_to_device(firmware);
}

void Unit_session::read_imei()
{
    raise(&usb_handler::on_get_imei_command);
}

void Unit_session::read_identity()
{
    raise(&usb_handler::on_identity_request);
}

// ---- waiting (the command line)

Outcome Unit_session::wait_for(Request_kind kind, int timeout_ms)
{
    const QDeadlineTimer deadline(timeout_ms);
    for (;;) {
        if (std::optional<Outcome> outcome = take_untaken(kind))
            return *outcome;
        if (deadline.hasExpired())
            break;
        if (asks_the_unit(kind) && !is_open())
            return owed_after_link_end(kind, deadline);
        QEventLoop loop;
        const QMetaObject::Connection arrived =
            connect(this, &Unit_session::finished, &loop, &QEventLoop::quit);
        const QMetaObject::Connection ended =
            connect(this, &Unit_session::disconnected, &loop, &QEventLoop::quit);
        QTimer::singleShot(int(std::max<qint64>(deadline.remainingTime(), 0)), &loop,
                           &QEventLoop::quit);
        loop.exec();
        disconnect(arrived);
        disconnect(ended);
    }
    return outcome_of(kind, Outcome_result::no_reply);
}

// With no link, a request the worker had taken ends within the pass under way; one it never
// took (a state poll is raised only for a connected unit) ends in nothing.
Outcome Unit_session::owed_after_link_end(Request_kind kind, const QDeadlineTimer &deadline)
{
    // Once the worker has run this, all it emitted before is in the queue to this thread.
    run_on_worker([] {}, int(std::max<qint64>(deadline.remainingTime(), 0)));
    from_worker->run();
    if (std::optional<Outcome> outcome = take_untaken(kind))
        return *outcome;
    return outcome_of(kind, Outcome_result::not_connected);
}

std::optional<Outcome> Unit_session::take_untaken(Request_kind kind)
{
    const auto found = std::find_if(untaken.begin(), untaken.end(),
                                    [kind](const Outcome &o) { return o.kind == kind; });
    if (found == untaken.end())
        return std::nullopt;
    const Outcome outcome = *found;
    untaken.erase(found);
    return outcome;
}

int Unit_session::default_bound_ms(Request_kind kind)
{
    switch (kind) {
    case Request_kind::read_settings:
    case Request_kind::write_settings:
    case Request_kind::firmware:
    case Request_kind::log:
    case Request_kind::can_firmware:
        return transfer_request_ms;
    default:
        return short_request_ms;
    }
}
