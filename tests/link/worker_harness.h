#pragma once

#include "device_port.h"
#include "link_timing.h"
#include "settings_verification.h"
#include "tcan_boot_inf.h"
#include "tdevicetoconfiginfo.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Device_config;
class usb_handler;

// Runs work handed over under a lock on the thread it lives on; called by name so that no
// data of ours travels inside the framework's queued event.
class Worker_thread_runner : public QObject
{
    Q_OBJECT
public:
    void post(const std::function<void()> &work);
    bool done() const;

public slots:
    void run();

private:
    mutable std::mutex state_lock;
    std::function<void()> pending_work;
    bool work_done = false;
};

// Runs a worker on its own thread exactly as the main window does (thread start runs the
// first pass, the worker's own 5 ms timer the others) with a record of its own, and records
// every signal it emits, from the worker thread, under a lock. Waits are bounded polls of that
// record that keep the test thread's event loop (and any scripted peer on it) running.
class Worker_harness : public QObject
{
    Q_OBJECT
public:
    // Short waits: a missing reply costs a fraction of a second (more under a sanitizer).
    static Link_timing fast_timing();
    // A test's own bound for `ms`, stretched under the sanitizers.
    static int scaled(int ms);

    // `make_port`: the worker's port (Scripted_line::port_maker()); empty: the program's own.
    explicit Worker_harness(const Link_timing &timing = fast_timing(),
                            const Device_port::Maker &make_port = {});
    ~Worker_harness() override;

    usb_handler &worker() { return *handler; }
    Device_config &record() { return *unit_record; }

    // Events: "device_connected", "device_disconnected(true|false)", "pin_request",
    // "state_updated", "settings_updated", "device_type_received", "device_list",
    // "log_data", "can_info", "can_upd_fail", "settings_verified", and "status:<text>" for each
    // status text.
    QStringList events() const;
    int count(const QString &event) const;
    bool wait_for(const QString &event, int times = 1, int timeout_ms = 15000);
    QStringList statuses() const;
    QList<int> percentages() const;
    QList<QByteArray> log_chunks() const;
    QList<TDeviceToConfigInfo> device_list() const;
    std::optional<TCan_boot_inf> can_info() const;
    // The last settings_verified report ("settings_verified" in events()).
    std::optional<Settings_verification> verification() const;
    void clear();

    // Runs `work` on the worker thread between two passes and waits for it.
    void run_on_worker(const std::function<void()> &work);
    // Opens a relay link: server address, device list, then the connect request for the
    // listed unit `unit_id` (the first listed when empty; a unit the list lacks is asked for
    // all the same). Returns true once connected and the unit type is read.
    bool connect_relay(uint16_t port, const QByteArray &unit_id = {});
    bool connect_usb();
    // After a connect request: true once the unit is connected and its type read.
    bool wait_for_connected();
    // Waits until one of `events` has happened; returns it, or an empty text on time-out.
    QString wait_for_any(const QStringList &events, int timeout_ms = 15000);

private:
    void record_event(const QString &event);
    void wire_signals();

    std::unique_ptr<Device_config> unit_record;
    usb_handler *handler = nullptr;
    Worker_thread_runner *runner = nullptr;
    QThread worker_thread;
    std::mutex finished_lock;
    bool worker_destroyed = false;
    mutable std::mutex state_lock;
    // Standard containers of deep copies: nothing here shares a buffer with the worker thread.
    std::vector<QString> seen_events;
    std::vector<int> seen_percentages;
    std::vector<QByteArray> seen_log_chunks;
    std::vector<TDeviceToConfigInfo> last_device_list;
    std::optional<TCan_boot_inf> last_can_info;
    std::optional<Settings_verification> last_verification;
};
