// CPU time of the worker thread while it has nothing to do: not connected, and connected through
// the relay stand-in to a unit (type 41) with state polling off, the window's once-a-second
// state tick still raised as the main window does. Each phase runs BENCH_SECONDS seconds
// (default 10). Prints the worker thread's CPU as a share of one core; never fails on a time.
#include "device_config.h"
#include "simulator_process.h"
#include "tdevicetoconnect.h"
#include "tserveraddress.h"
#include "usb_handler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/resource.h>

namespace
{

constexpr int wait_ms = 60000;
constexpr int state_tick_ms = 1000; // the main window's state timer
const QByteArray unit_id = "1001";

void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int fail(const char *what)
{
    std::fprintf(stderr, "bench_worker_idle: %s\n", what);
    return 1;
}

qint64 thread_cpu_nanoseconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    const auto ns = [](const timeval &t) {
        return qint64(t.tv_sec) * 1000000000 + t.tv_usec * 1000;
    };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

// The worker on its own thread, as the main window runs it.
class Worker_run : public QObject
{
public:
    Worker_run()
    {
        worker = new usb_handler(record, Link_timing());
        connect(
            worker, &usb_handler::device_list, this, [this] { note(QStringLiteral("list")); },
            Qt::DirectConnection);
        connect(
            worker, &usb_handler::device_type_received, this,
            [this] { note(QStringLiteral("connected")); }, Qt::DirectConnection);
        worker->moveToThread(&thread);
        connect(&thread, &QThread::started, worker, &usb_handler::main_loop);
        connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
        thread.start();
    }

    ~Worker_run() override
    {
        worker->stop_connection();
        thread.quit();
        thread.wait();
    }

    bool connect_to(uint16_t port)
    {
        const TServerAddress address{QStringLiteral("127.0.0.1"), port};
        expect(QStringLiteral("list"));
        QMetaObject::invokeMethod(worker, "update_server_param", Qt::QueuedConnection,
                                  Q_ARG(TServerAddress, address));
        if (!wait())
            return false;
        TDeviceToConnect target;
        std::memcpy(target.device.id_text, unit_id.constData(), size_t(unit_id.size()));
        target.via_server = 1;
        QMetaObject::invokeMethod(worker, "on_device_pin", Qt::QueuedConnection,
                                  Q_ARG(QString, QStringLiteral("1234")));
        expect(QStringLiteral("connected"));
        worker->start_connection(target);
        return wait();
    }

    qint64 worker_cpu_nanoseconds()
    {
        qint64 cpu = 0;
        QMetaObject::invokeMethod(
            worker, [&cpu] { cpu = thread_cpu_nanoseconds(); }, Qt::BlockingQueuedConnection);
        return cpu;
    }

    Device_config record;
    usb_handler *worker = nullptr;

private:
    void expect(const QString &event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        awaited = event;
        arrived = false;
    }

    bool wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(wait_ms), [&] { return arrived; });
    }

    void note(const QString &event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (event == awaited) {
            arrived = true;
            changed.notify_all();
        }
    }

    QThread thread;
    std::mutex mutex;
    std::condition_variable changed;
    QString awaited;
    bool arrived = false;
};

// Lets the worker idle for `seconds` while the state tick is raised once a second, and prints
// its CPU share.
void measure(const char *what, Worker_run &run, int seconds)
{
    QTimer state_timer;
    QObject::connect(&state_timer, &QTimer::timeout, run.worker, &usb_handler::on_regular_timer,
                     Qt::DirectConnection);
    state_timer.start(state_tick_ms);
    const int passes_before = run.worker->pass_count();
    const qint64 cpu_before = run.worker_cpu_nanoseconds();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    const qint64 cpu = run.worker_cpu_nanoseconds() - cpu_before;
    const qint64 elapsed = clock.nsecsElapsed();
    std::printf("  %-44s worker thread CPU %8.3f ms in %5.1f s = %6.3f %% of one core, "
                "%d passes\n",
                what, cpu / 1e6, elapsed / 1e9, 100.0 * double(cpu) / double(elapsed),
                run.worker->pass_count() - passes_before);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("BENCH_VERBOSE"))
        qInstallMessageHandler(quiet);
    const int seconds = qEnvironmentVariableIsSet("BENCH_SECONDS")
                            ? qEnvironmentVariableIntValue("BENCH_SECONDS")
                            : 10;
    Simulator_process sim(wait_ms);
    if (!sim.start_relay({QStringLiteral("1001:Idle:41:1234")}))
        return fail(qPrintable(sim.error_string()));

    Worker_run run;
    std::printf("worker idle, %d s per phase\n", seconds);
    measure("not connected", run, seconds);
    if (!run.connect_to(sim.relay_port()))
        return fail("the worker cannot connect");
    run.worker->on_stop_update_state(); // settings or diagnostics page shown: no polling
    measure("connected through the relay, no polling", run, seconds);
    return 0;
}
