#pragma once

#include "device_config.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <condition_variable>
#include <cstdint>
#include <mutex>

class usb_handler;
struct TDeviceToConnect;

// The link worker on its own thread, as the main window runs it, for the benchmarks that
// measure it. The bench waits for one awaited event at a time, with a bound, on its own
// thread; events are fed in through note() from the worker's signals, directly on the worker's
// thread, and only the awaited one wakes the bench, so the observer does not slow the worker.
// The worker's device list is noted as "device list".
class Worker_on_thread : public QObject
{
public:
    explicit Worker_on_thread(int bound_ms);
    ~Worker_on_thread() override;

    // Starts the worker's thread: connect the bench's own signals before.
    void start();

    // Call before raising the request, then wait().
    void expect(const QString &event);
    bool wait();
    // Wakes wait() when `event` is the awaited one; from any thread.
    void note(const QString &event);

    // Points the worker at the relay at 127.0.0.1:`port`; true once it listed the units.
    bool reach_relay(uint16_t port);
    // Connects to `target` with `pin`, handed over as the PIN dialog does; true once
    // `connected_event` is noted.
    bool connect_unit(const TDeviceToConnect &target, const QString &pin,
                      const QString &connected_event);

    // CPU time of the worker thread so far, read on that thread between two passes.
    qint64 worker_cpu_nanoseconds();

    Device_config record;
    usb_handler *worker = nullptr;

private:
    const int wait_bound_ms;
    QThread thread;
    std::mutex mutex;
    std::condition_variable changed;
    QString awaited;
    bool arrived = false;
};
