// CPU time of the worker thread while it has nothing to do: not connected, and connected through
// the relay stand-in to a unit (type 41) with state polling off, the window's once-a-second
// state tick still raised as the main window does. Each phase runs BENCH_SECONDS seconds
// (default 10). Prints the worker thread's CPU as a share of one core; never fails on a time.
#include "bench_output.h"
#include "simulator_process.h"
#include "tdevicetoconnect.h"
#include "usb_handler.h"
#include "worker_on_thread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace
{

constexpr int wait_ms = 60000;
constexpr int state_tick_ms = 1000; // the main window's state timer
const QByteArray unit_id = "1001";

int fail(const char *what)
{
    std::fprintf(stderr, "bench_worker_idle: %s\n", what);
    return 1;
}

// The worker as the main window runs it, connected the way the window's connect step does.
class Worker_run : public Worker_on_thread
{
public:
    Worker_run() : Worker_on_thread(wait_ms)
    {
        connect(
            worker, &usb_handler::device_type_received, this,
            [this] { note(QStringLiteral("connected")); }, Qt::DirectConnection);
        start();
    }

    bool connect_to(uint16_t port)
    {
        if (!reach_relay(port))
            return false;
        TDeviceToConnect target;
        std::memcpy(target.device.id_text, unit_id.constData(), size_t(unit_id.size()));
        target.via_server = 1;
        return connect_unit(target, QStringLiteral("1234"), QStringLiteral("connected"));
    }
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
    print_figures_only_unless_verbose();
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
