// The window watching a unit: processor time per thread while it polls the navigation and the
// system page through the relay stand-in, and the whole process with no unit; then, with every
// reply 100 ms late, how soon the system page shows its first value after the PIN is accepted
// and how long one navigation refresh takes.
//
// bench_app_live_state [SECONDS]   (or BENCH_LIVE_SECONDS; default 20 s per measurement)
#include "connection_controller.h"
#include "device_config.h"
#include "mainwindow.h"
#include "scripted_dialogs.h"
#include "simulator_process.h"
#include "state_row_values.h"
#include "tdevicetoconnect.h"
#include "tserveraddress.h"
#include "unit_session.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>

#ifndef CONFIGURATOR_EXAMPLE_SETTINGS
#define CONFIGURATOR_EXAMPLE_SETTINGS ""
#endif

namespace
{

constexpr int link_wait_ms = 30000;
constexpr int reply_delay_ms = 100;
const char *const unit_id = "3003";

long long ticks_of(const QString &stat_path)
{
    QFile file(stat_path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = file.readAll();
    // Fields after the command name in parentheses: state is field 3, utime 14, stime 15.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return fields.at(11).toLongLong() + fields.at(12).toLongLong();
}

long long thread_ticks(long tid)
{
    return ticks_of(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
}

long long process_ticks()
{
    return ticks_of(QStringLiteral("/proc/self/stat"));
}

double share_of_core(long long ticks, double seconds)
{
    return 100.0 * double(ticks) / double(sysconf(_SC_CLK_TCK)) / seconds;
}

// Runs the event loop until `done` holds or `limit_ms` passes; false on the limit.
bool run_until(const std::function<bool()> &done, int limit_ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500); // the poll itself must not show up as the GUI thread's load
    }
    return true;
}

void run_for(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class Live_bench
{
public:
    Live_bench(MainWindow &window_, Simulator_process &simulator_, int seconds_)
        : window(window_), simulator(simulator_), seconds(seconds_)
    {
        session = window.connection()->session();
        tabs = window.findChild<QTabWidget *>(QStringLiteral("sysStateTabs"));
    }

    // The session names its worker's thread: found among the process's threads by that name.
    bool find_worker_thread()
    {
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile name(tasks.filePath(tid + QStringLiteral("/comm")));
            if (name.open(QIODevice::ReadOnly) &&
                name.readAll().trimmed() == Unit_session::worker_thread_name) {
                worker_tid = tid.toLong();
                return true;
            }
        }
        return false;
    }

    void idle_share()
    {
        run_for(1000);
        const long long before = process_ticks();
        run_for(seconds * 1000);
        std::printf("not connected: whole process %.2f %% of one core over %d s\n",
                    share_of_core(process_ticks() - before, seconds), seconds);
    }

    // The window chooses the unit from the relay's list (scripted) and connects to it.
    bool connect_unit()
    {
        TServerAddress address;
        address.address = QStringLiteral("127.0.0.1");
        address.port = simulator.relay_port();
        connect_clock.start();
        window.connection()->fetch_relay_units(address);
        return run_until([&] { return pin_accepted_ms >= 0; }, link_wait_ms);
    }

    void watch_connection()
    {
        if (qEnvironmentVariableIsSet("BENCH_LIVE_VERBOSE"))
            QObject::connect(session, &Unit_session::status, &window, [](QString text) {
                std::fprintf(stderr, "status: %s\n", qPrintable(text));
            });
        QObject::connect(session, &Unit_session::connected, &window,
                         [this] { pin_accepted_ms = connect_clock.nsecsElapsed() / 1e6; });
        // The unit type read, and the pages rebuilt for it (after the window's own slot, which
        // was connected first).
        QObject::connect(session, &Unit_session::unit_type_received, &window,
                         [this] { type_read_ms.store(connect_clock.nsecsElapsed() / 1e6); });
        QObject::connect(window.connection(), &Connection_controller::request_finished, &window,
                         [this](const Outcome &outcome) {
                             if (outcome.kind == Request_kind::connect && outcome.ok())
                                 pages_rebuilt_ms = connect_clock.nsecsElapsed() / 1e6;
                         });
        // Sent once at the end of each group read.
        QObject::connect(session, &Unit_session::state_updated, &window,
                         [this] { refresh_ends.append(connect_clock.nsecsElapsed() / 1e6); });
    }

    void busy_share(int tab, const char *page)
    {
        tabs->setCurrentIndex(tab);
        run_for(2000); // the page's group is being polled
        const long long gui_before = thread_ticks(long(getpid()));
        const long long worker_before = thread_ticks(worker_tid);
        const long long process_before = process_ticks();
        run_for(seconds * 1000);
        std::printf("%s page, connected: GUI thread %.2f %%, worker thread %.2f %%, whole "
                    "process %.2f %% of one core over %d s\n",
                    page, share_of_core(thread_ticks(long(getpid())) - gui_before, seconds),
                    share_of_core(thread_ticks(worker_tid) - worker_before, seconds),
                    share_of_core(process_ticks() - process_before, seconds), seconds);
    }

    bool disconnect_unit()
    {
        session->close();
        return run_until([&] { return !session->is_open(); }, link_wait_ms);
    }

    // With every answer late: the first real value shown on the system page, then the time
    // between two ends of the navigation group.
    bool delayed_figures()
    {
        tabs->setCurrentIndex(0);
        if (!simulator.send(
                QStringLiteral("fault delay %1 on pin,reply always").arg(reply_delay_ms)))
            return false;
        const QString firmware =
            text_value(simulator.query(QStringLiteral("@%1 get 2").arg(unit_id)));
        pin_accepted_ms = -1;
        first_value_ms = -1;
        // Nothing of the previous connection may pass for this one's first value.
        Device_config &record = Device_config::shared();
        const QByteArray zeros(64, '\0');
        record.copy_in(record.live_storage(2), zeros.constData(), 50);
        QTreeView *system = window.findChild<QTreeView *>(QStringLiteral("StateSysView"));
        Paint_watch watch(system->viewport(), [&] {
            if (first_value_ms < 0 && pin_accepted_ms >= 0 &&
                value_of(system->model(), QStringLiteral("Версия прошивки:")).data().toString() ==
                    firmware)
                first_value_ms = connect_clock.nsecsElapsed() / 1e6;
        });
        if (!connect_unit())
            return false;
        if (!run_until([&] { return first_value_ms >= 0; }, link_wait_ms))
            return false;
        std::printf("reply delay %d ms: PIN accepted %.0f ms after the connect request; first "
                    "value on the system page %.0f ms after the PIN was accepted (%.1f round "
                    "trips)\n",
                    reply_delay_ms, pin_accepted_ms, first_value_ms - pin_accepted_ms,
                    (first_value_ms - pin_accepted_ms) / reply_delay_ms);
        std::printf(
            "  of which: unit type read %.0f ms, pages rebuilt for it %.0f ms after the PIN "
            "was accepted\n",
            type_read_ms.load() - pin_accepted_ms, pages_rebuilt_ms - pin_accepted_ms);

        tabs->setCurrentIndex(1);
        refresh_ends.clear();
        // The group running when the tab changed is cut short; the next two ends bound a whole one.
        if (!run_until([&] { return refresh_ends.size() >= 3; }, 4 * link_wait_ms))
            return false;
        std::printf("reply delay %d ms: one navigation refresh %.0f ms\n", reply_delay_ms,
                    refresh_ends.at(2) - refresh_ends.at(1));
        return simulator.send(QStringLiteral("fault clear"));
    }

private:
    // Calls `check` after each paint of `target`: what a user sees, not what the model holds.
    class Paint_watch : public QObject
    {
    public:
        Paint_watch(QWidget *target, std::function<void()> check_)
            : watched(target), check(std::move(check_))
        {
            target->installEventFilter(this);
        }
        ~Paint_watch() override
        {
            if (watched)
                watched->removeEventFilter(this);
        }
        bool eventFilter(QObject *object, QEvent *event) override
        {
            if (object == watched && event->type() == QEvent::Paint)
                QTimer::singleShot(0, this, check); // once the paint is done
            return false;
        }

    private:
        QPointer<QWidget> watched;
        std::function<void()> check;
    };

    MainWindow &window;
    Simulator_process &simulator;
    int seconds;
    Unit_session *session = nullptr;
    QTabWidget *tabs = nullptr;
    long worker_tid = 0;
    QElapsedTimer connect_clock;
    double pin_accepted_ms = -1;
    double first_value_ms = -1;
    std::atomic<double> type_read_ms{-1};
    double pages_rebuilt_ms = -1;
    QList<double> refresh_ends;
};

int seconds_asked(int argc, char *argv[])
{
    int seconds = 20;
    if (const QByteArray env = qgetenv("BENCH_LIVE_SECONDS"); !env.isEmpty())
        seconds = env.toInt();
    if (argc > 1)
        seconds = std::atoi(argv[1]);
    return seconds > 0 ? seconds : 20;
}

int fail(const char *what)
{
    std::fprintf(stderr, "bench_app_live_state: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("CONFIGURATOR_SETTINGS"))
        qputenv("CONFIGURATOR_SETTINGS", CONFIGURATOR_EXAMPLE_SETTINGS);
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "configurator.*=false");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int seconds = seconds_asked(argc, argv);
    QApplication app(argc, argv);
    QTemporaryDir work_dir; // the window keeps "settings.cfg" where it runs
    QDir::setCurrent(work_dir.path());

    Simulator_process simulator;
    if (!simulator.start_relay({QStringLiteral("%1:Truck 41:41").arg(unit_id)}))
        return fail(qPrintable(simulator.error_string()));

    scripted_dialogs::Shared script;
    script.device_answer = QStringLiteral("%1: Truck 41").arg(unit_id);
    MainWindow window;
    window.set_user_dialogs(std::make_unique<scripted_dialogs>(script));
    window.show();
    Live_bench bench(window, simulator, seconds);
    if (!bench.find_worker_thread())
        return fail("the worker thread did not answer");
    bench.idle_share();

    bench.watch_connection();
    if (!bench.connect_unit())
        return fail("the unit did not connect");
    bench.busy_share(1, "navigation");
    bench.busy_share(0, "system");
    if (!bench.disconnect_unit())
        return fail("the unit did not disconnect");

    if (!bench.delayed_figures())
        return fail("the delayed unit did not show its values");
    bench.disconnect_unit();
    window.stop_worker(5000);
    return 0;
}
