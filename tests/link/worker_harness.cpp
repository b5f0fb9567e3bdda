#include "worker_harness.h"

#include "device_config.h"
#include "tdevicetoconnect.h"
#include "tserveraddress.h"
#include "usb_handler.h"

#include <QTest>

#include <algorithm>
#include <cstring>

void Worker_thread_runner::post(const std::function<void()> &work)
{
    std::lock_guard<std::mutex> guard(state_lock);
    pending_work = work;
    work_done = false;
}

bool Worker_thread_runner::done() const
{
    std::lock_guard<std::mutex> guard(state_lock);
    return work_done;
}

void Worker_thread_runner::run()
{
    std::function<void()> work;
    {
        std::lock_guard<std::mutex> guard(state_lock);
        work.swap(pending_work);
    }
    if (work)
        work();
    std::lock_guard<std::mutex> guard(state_lock);
    work_done = true;
}

namespace
{

// Implicitly shared Qt values are copied deeply before they cross to the test thread.
QString deep_copy(const QString &text)
{
    return QString(text.constData(), text.size());
}

QByteArray deep_copy(const QByteArray &bytes)
{
    return QByteArray(bytes.constData(), bytes.size());
}

// Builds the text that wire_signals records for a status, so that an expected message can be
// compared with an event even when a translation is loaded.
QString status_event(const char *text)
{
    return QStringLiteral("status:") + usb_handler::tr(text);
}

} // namespace

// A bound of 700 ms becomes 4200 under the thread sanitizer and 1400 under the address sanitizer.
// The worker's time-outs and the harness's own waits both pass through here, so they stretch
// together.
int Worker_harness::scaled(int ms)
{
#if defined(__SANITIZE_THREAD__)
    return ms * 6; // everything runs several times slower under the thread sanitizer
#elif defined(__SANITIZE_ADDRESS__)
    return ms * 2;
#else
    return ms;
#endif
}

Link_timing Worker_harness::fast_timing()
{
    Link_timing timing;
    timing.reply_ms = scaled(700);
    timing.download_reply_ms = scaled(700);
    timing.relay_connect_ms = scaled(3000);
    timing.relay_write_ms = scaled(3000);
    timing.relay_data_ms = scaled(700);
    timing.relay_answer_ms = scaled(1500);
    timing.close_notice_ms = scaled(1000);
    return timing;
}

Worker_harness::Worker_harness(const Link_timing &timing, const Device_port::Maker &make_port)
    : unit_record(std::make_unique<Device_config>())
{
    handler = new usb_handler(*unit_record, timing, make_port);
    runner = new Worker_thread_runner;
    wire_signals();
    handler->moveToThread(&worker_thread);
    runner->moveToThread(&worker_thread);
    connect(&worker_thread, &QThread::started, handler, &usb_handler::main_loop);
    connect(&worker_thread, &QThread::finished, handler, &QObject::deleteLater);
    connect(&worker_thread, &QThread::finished, runner, &QObject::deleteLater);
    // The worker thread ends only after taking this lock, which the test thread releases last
    // before asking it to quit: whatever the test thread stored into the worker is seen.
    connect(
        &worker_thread, &QThread::finished, this,
        [this] { std::lock_guard<std::mutex> guard(finished_lock); }, Qt::DirectConnection);
    // Marks, under our own lock, that the worker thread is done with the record.
    connect(
        handler, &QObject::destroyed, this,
        [this] {
            std::lock_guard<std::mutex> guard(finished_lock);
            worker_destroyed = true;
        },
        Qt::DirectConnection);
    worker_thread.start();
}

Worker_harness::~Worker_harness()
{
    handler->stop_connection(); // also cancels a transfer in progress
    {
        std::lock_guard<std::mutex> guard(finished_lock);
    }
    worker_thread.quit();
    worker_thread.wait(30000);
    std::lock_guard<std::mutex> guard(finished_lock);
    Q_ASSERT(worker_destroyed);
}

void Worker_harness::wire_signals()
{
    const auto direct = Qt::DirectConnection; // recorded on the worker thread, under the lock
    auto plain = [this](const char *name) { return [this, name] { record_event(name); }; };
    connect(handler, &usb_handler::device_connected, this, plain("device_connected"), direct);
    connect(handler, &usb_handler::pin_request, this, plain("pin_request"), direct);
    connect(handler, &usb_handler::state_updated, this, plain("state_updated"), direct);
    connect(handler, &usb_handler::settings_updated, this, plain("settings_updated"), direct);
    connect(handler, &usb_handler::device_type_received, this, plain("device_type_received"),
            direct);
    connect(handler, &usb_handler::can_upd_fail, this, plain("can_upd_fail"), direct);
    connect(
        handler, &usb_handler::device_disconnected, this,
        [this](bool lost) {
            record_event(lost ? "device_disconnected(true)" : "device_disconnected(false)");
        },
        direct);
    connect(
        handler, &usb_handler::status_message, this,
        [this](const QString &text) { record_event(QStringLiteral("status:") + text); }, direct);
    connect(
        handler, &usb_handler::bar_percentage, this,
        [this](int percent) {
            std::lock_guard<std::mutex> guard(state_lock);
            seen_percentages.push_back(percent);
        },
        direct);
    connect(
        handler, &usb_handler::log_data, this,
        [this](const QByteArray &data) {
            {
                std::lock_guard<std::mutex> guard(state_lock);
                seen_log_chunks.push_back(deep_copy(data));
            }
            record_event("log_data");
        },
        direct);
    connect(
        handler, &usb_handler::device_list, this,
        [this](const QList<TDeviceToConfigInfo> &list) {
            {
                std::lock_guard<std::mutex> guard(state_lock);
                last_device_list.assign(list.cbegin(), list.cend());
            }
            record_event("device_list");
        },
        direct);
    connect(
        handler, &usb_handler::can_info, this,
        [this](const TCan_boot_inf &info) {
            {
                std::lock_guard<std::mutex> guard(state_lock);
                last_can_info = info;
            }
            record_event("can_info");
        },
        direct);
    connect(
        handler, &usb_handler::settings_verified, this,
        [this](const Settings_verification &result) {
            Settings_verification copy = result;
            for (Setting_mismatch &m : copy.mismatches) {
                m.sent = deep_copy(m.sent);
                m.unit = deep_copy(m.unit);
            }
            {
                std::lock_guard<std::mutex> guard(state_lock);
                last_verification = copy;
            }
            record_event("settings_verified");
        },
        direct);
}

void Worker_harness::record_event(const QString &event)
{
    const QString own = deep_copy(event);
    std::lock_guard<std::mutex> guard(state_lock);
    seen_events.push_back(own);
}

QStringList Worker_harness::events() const
{
    std::lock_guard<std::mutex> guard(state_lock);
    QStringList copy;
    for (const QString &event : seen_events)
        copy.append(deep_copy(event));
    return copy;
}

// Compares whole texts: "device_disconnected" alone does not match "device_disconnected(true)".
int Worker_harness::count(const QString &event) const
{
    return events().count(event);
}

// Counts from the last clear(), not from this call: with times = 2 and one such event already
// recorded, a single new one is enough. Pass the unscaled time, as it is stretched here.
bool Worker_harness::wait_for(const QString &event, int times, int timeout_ms)
{
    const bool seen = QTest::qWaitFor([&] { return count(event) >= times; }, scaled(timeout_ms));
    if (!seen) // what the worker said instead is the first clue to a failure
        qWarning() << "waited in vain for" << event << "; statuses:" << statuses();
    return seen;
}

QStringList Worker_harness::statuses() const
{
    QStringList texts;
    for (const QString &event : events())
        if (event.startsWith(QLatin1String("status:")))
            texts.append(event.mid(7));
    return texts;
}

QList<int> Worker_harness::percentages() const
{
    std::lock_guard<std::mutex> guard(state_lock);
    return QList<int>(seen_percentages.cbegin(), seen_percentages.cend());
}

QList<QByteArray> Worker_harness::log_chunks() const
{
    std::lock_guard<std::mutex> guard(state_lock);
    QList<QByteArray> copy;
    for (const QByteArray &chunk : seen_log_chunks)
        copy.append(deep_copy(chunk));
    return copy;
}

QList<TDeviceToConfigInfo> Worker_harness::device_list() const
{
    std::lock_guard<std::mutex> guard(state_lock);
    return QList<TDeviceToConfigInfo>(last_device_list.cbegin(), last_device_list.cend());
}

std::optional<TCan_boot_inf> Worker_harness::can_info() const
{
    std::lock_guard<std::mutex> guard(state_lock);
    return last_can_info;
}

std::optional<Settings_verification> Worker_harness::verification() const
{
    std::lock_guard<std::mutex> guard(state_lock);
    return last_verification;
}

void Worker_harness::clear()
{
    std::lock_guard<std::mutex> guard(state_lock);
    seen_events.clear();
    seen_percentages.clear();
    seen_log_chunks.clear();
}

void Worker_harness::run_on_worker(const std::function<void()> &work)
{
    runner->post(work);
    QMetaObject::invokeMethod(runner, "run", Qt::QueuedConnection);
    const bool done = QTest::qWaitFor([this] { return runner->done(); }, 60000);
    Q_ASSERT(done);
    Q_UNUSED(done)
}

// The loop does not stop at the first match, so if several wanted events are recorded, the one
// latest in the wanted list is returned, not the latest to happen.
QString Worker_harness::wait_for_any(const QStringList &wanted, int timeout_ms)
{
    QString seen;
    (void)QTest::qWaitFor(
        [&] {
            const QStringList all = events();
            for (const QString &event : wanted)
                if (all.contains(event))
                    seen = event;
            return !seen.isEmpty();
        },
        scaled(timeout_ms));
    return seen;
}

bool Worker_harness::connect_relay(uint16_t port, const QByteArray &unit_id)
{
    run_on_worker([this, port] {
        handler->update_server_param(TServerAddress{QStringLiteral("127.0.0.1"), port});
    });
    const QList<TDeviceToConfigInfo> listed = device_list();
    if (listed.isEmpty())
        return false;
    TDeviceToConnect target;
    target.device = listed.first();
    if (!unit_id.isEmpty()) {
        target.device = TDeviceToConfigInfo();
        std::memcpy(target.device.id_text, unit_id.constData(),
                    std::min<size_t>(size_t(unit_id.size()), sizeof target.device.id_text - 1));
        for (const TDeviceToConfigInfo &unit : listed)
            if (QByteArray(unit.id_text) == unit_id)
                target.device = unit;
    }
    target.via_server = 1;
    handler->start_connection(target);
    return wait_for_connected();
}

bool Worker_harness::connect_usb()
{
    handler->start_connection(TDeviceToConnect());
    return wait_for_connected();
}

// Only the first text means success; the failures are listed so that a refused attempt ends at
// once instead of at the time-out. If both the success and device_disconnected(true) are recorded,
// the later list entry wins and the result is false. Old outcomes count as well, so call clear()
// before a second attempt.
bool Worker_harness::wait_for_connected()
{
    const QStringList outcomes = {status_event("Устройство подключено"),
                                  status_event("Ошибка авторизации"),
                                  status_event("Ошибка подключения"),
                                  status_event("Устройство не найдено"),
                                  status_event("Устройство занято другим конфигуратором"),
                                  status_event("Устройство не отвечает"),
                                  QStringLiteral("device_disconnected(true)")};
    // A time-out yields an empty text, which differs from the success text and so gives false.
    return wait_for_any(outcomes) == outcomes.first();
}
