// The production view with eight station_slots running: the GUI thread's processor time as a share
// of one core while eight units take a slow firmware upload (tiles' steps, progress bars, elapsed
// times and the station_slots' watcher all live on it), and the whole process's beside it.
//
// bench_production_view [SECONDS]   (or BENCH_PRODUCTION_SECONDS; default 10 s)
#include "production_controller.h"
#include "production_tile.h"
#include "scripted_dialogs.h"
#include "simulator_process.h"
#include "station_slot.h"
#include "thread_cpu_time.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>

#ifndef CONFIGURATOR_EXAMPLE_SETTINGS
#define CONFIGURATOR_EXAMPLE_SETTINGS ""
#endif

namespace
{

constexpr int station_slots = 8;
// 600 chunks at 30 ms each: every unit stays in its upload longer than the measurement.
constexpr int firmware_bytes = 485 * 600;
// 600 chunks of 30 ms make at least 18 s of upload, which covers the 500 ms settling time and the
// default 10 s; a much longer measurement needs more firmware_bytes.
constexpr int chunk_delay_ms = 30;

// Adds user and system time over every thread of this process. RUSAGE_SELF leaves child processes
// out.
qint64 process_cpu_nanoseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ns = [](const timeval &t) {
        // Widened before multiplying, so the product is 64-bit even where time_t is not: 2 s and
        // 500000 us give 2500000000 ns.
        return qint64(t.tv_sec) * 1000000000 + t.tv_usec * 1000;
    };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

// Waits inside an event loop instead of sleeping, because the window's timers and repaints run on
// this thread and are the load being measured.
void run_for(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Tests the condition before the clock, so one that already holds returns without waiting. The
// limit is looked at between 50 ms slices and can be overrun by about one slice.
bool run_until(const std::function<bool()> &done, int limit_ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit_ms)
            return false;
        run_for(50);
    }
    return true;
}

int fail(const char *what)
{
    std::fprintf(stderr, "bench_production_view: %s\n", what);
    return 1;
}

// The argument wins over the environment variable. Text that is not a number reads as 0 and is
// raised to 1, so "abc" measures for 1 s, not the default 10.
int measured_seconds(int argc, char *argv[])
{
    if (argc > 1)
        return std::max(1, std::atoi(argv[1]));
    if (const char *env = std::getenv("BENCH_PRODUCTION_SECONDS"))
        return std::max(1, std::atoi(env));
    return 10;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("CONFIGURATOR_SETTINGS"))
        qputenv("CONFIGURATOR_SETTINGS", CONFIGURATOR_EXAMPLE_SETTINGS);
    QApplication app(argc, argv);
    // Read after QApplication is built, since that removes the Qt options it recognises, such as
    // -platform, from argv.
    const int seconds = measured_seconds(argc, argv);

    // Declared before the units, so it is destroyed after them and their links' folder outlasts
    // them.
    QTemporaryDir dir;
    QStringList ports;
    std::array<std::unique_ptr<Simulator_process>, station_slots> units;
    for (int slot = 0; slot < station_slots; ++slot) {
        ports << dir.filePath(QStringLiteral("slot%1").arg(slot + 1));
        units[size_t(slot)] = std::make_unique<Simulator_process>();
        Simulator_process &unit = *units[size_t(slot)];
        if (!unit.start_pty(41, {QStringLiteral("--link"), ports.last()}) ||
            !unit.send(QStringLiteral("fault delay %1 on upload always").arg(chunk_delay_ms)))
            return fail("a unit stand-in did not start");
    }
    QFile firmware(dir.filePath(QStringLiteral("fw.bin")));
    if (!firmware.open(QIODevice::WriteOnly) ||
        firmware.write(QByteArray(firmware_bytes, '\x5a')) != firmware_bytes)
        return fail("cannot write the firmware file");
    // Closing flushes the buffered bytes, so the file is complete before the recipe that names it
    // is opened.
    firmware.close();
    QFile recipe(dir.filePath(QStringLiteral("station.ini")));
    if (!recipe.open(QIODevice::WriteOnly))
        return fail("cannot write the recipe");
    recipe.write(
        QStringLiteral("[unit]\ntype = 41\n[firmware]\nfile = fw.bin\nversion = ZV41-bench\n"
                       "[run]\nstore = records.sqlite\n"
                       "[station]\nserial = %1\nautostart = true\n")
            .arg(ports.join(QStringLiteral(", ")))
            .toUtf8());
    recipe.close();

    QWidget window;
    // The controller gets a lambda that refers to dialogs, so script and dialogs must be declared
    // before it and outlive it.
    scripted_dialogs::Shared script;
    scripted_dialogs dialogs(script);
    Production_controller view(&window, [&dialogs]() -> user_dialogs & { return dialogs; }, {});
    window.resize(1340, 680);
    window.show();
    if (!view.open_recipe(recipe.fileName()))
        return fail("the recipe was refused");

    // Measured once every slot is uploading.
    const auto all_uploading = [&view] {
        // Readiness is read from the text each tile shows. The literal must match the tile's
        // wording exactly, or the wait runs out after 60 s.
        for (int slot = 0; slot < station_slots; ++slot) {
            if (view.tile(slot)->step_text() != QStringLiteral("Шаг: прошивка"))
                return false;
        }
        return true;
    };
    if (!run_until(all_uploading, 60000))
        return fail("the station_slots did not all reach their firmware upload");
    // Lets the work of entering the upload step die down before the first readings.
    run_for(500);

    const qint64 gui_before = thread_cpu_nanoseconds();
    const qint64 process_before = process_cpu_nanoseconds();
    run_for(seconds * 1000);
    // 250 ms of processor time over 10 s gives 2.5 %. The process figure sums all threads, so it
    // can pass 100 %.
    const double gui_share = 100.0 * double(thread_cpu_nanoseconds() - gui_before) / 1e9 / seconds;
    const double process_share =
        100.0 * double(process_cpu_nanoseconds() - process_before) / 1e9 / seconds;
    // A slot that had ended early would make the load look lighter, so the figures are printed
    // after this check.
    for (int slot = 0; slot < station_slots; ++slot) {
        if (view.slot(slot)->state() != Station_slot::State::running)
            return fail("a slot stopped running during the measurement");
    }
    std::printf(
        "%d slots uploading firmware for %d s: GUI thread %.2f %% of one core, whole "
        "process %.2f %%\n",
        station_slots, seconds, gui_share, process_share);
    return 0;
}
