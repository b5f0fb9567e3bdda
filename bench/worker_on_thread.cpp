/*
 * Runs the link worker on its own thread and lets the bench block until one named event arrives.
 * Requests mostly reach the worker as queued calls, while its answers come back through note(),
 * which sets a flag under the mutex and wakes wait(). The name has to be armed before the request
 * that causes it, or a fast answer would be dropped as not awaited.
 */
#include "worker_on_thread.h"

#include "link_timing.h"
#include "tdevicetoconnect.h"
#include "thread_cpu_time.h"
#include "tserveraddress.h"
#include "usb_handler.h"

#include <chrono>

Worker_on_thread::Worker_on_thread(int bound_ms) : wait_bound_ms(bound_ms)
{
    worker = new usb_handler(record, Link_timing());
    connect(
        worker, &usb_handler::device_list, this, [this] { note(QStringLiteral("device list")); },
        Qt::DirectConnection);
}

Worker_on_thread::~Worker_on_thread()
{
    // A thread that never started runs no loop to carry out deleteLater, so the worker is deleted
    // here.
    if (!thread.isRunning()) {
        delete worker;
        return;
    }
    worker->stop_connection();
    thread.quit();
    thread.wait();
}

void Worker_on_thread::start()
{
    worker->moveToThread(&thread);
    connect(&thread, &QThread::started, worker, &usb_handler::main_loop);
    // The worker is deleted as its thread finishes; the destructor's wait() covers that.
    connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    thread.start();
}

void Worker_on_thread::expect(const QString &event)
{
    std::lock_guard<std::mutex> lock(mutex);
    awaited = event;
    arrived = false;
}

bool Worker_on_thread::wait()
{
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate also catches an event noted before the wait began; false means the bound
    // passed.
    return changed.wait_for(lock, std::chrono::milliseconds(wait_bound_ms),
                            [&] { return arrived; });
}

void Worker_on_thread::note(const QString &event)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (event == awaited) {
        arrived = true;
        changed.notify_all();
    }
}

bool Worker_on_thread::reach_relay(uint16_t port)
{
    const TServerAddress address{QStringLiteral("127.0.0.1"), port};
    expect(QStringLiteral("device list"));
    QMetaObject::invokeMethod(worker, "update_server_param", Qt::QueuedConnection,
                              Q_ARG(TServerAddress, address));
    return wait();
}

bool Worker_on_thread::connect_unit(const TDeviceToConnect &target, const QString &pin,
                                    const QString &connected_event)
{
    QMetaObject::invokeMethod(worker, "on_device_pin", Qt::QueuedConnection, Q_ARG(QString, pin));
    expect(connected_event);
    worker->start_connection(target);
    return wait();
}

qint64 Worker_on_thread::worker_cpu_nanoseconds()
{
    qint64 cpu = 0;
    // The blocking call keeps `cpu` alive while the lambda writes it; the worker's thread must be
    // running, since the caller waits for it.
    QMetaObject::invokeMethod(
        worker, [&cpu] { cpu = thread_cpu_nanoseconds(); }, Qt::BlockingQueuedConnection);
    return cpu;
}
