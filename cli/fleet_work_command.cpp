/*
 * Runs a worker that takes jobs from the fleet's store until it is stopped or, on request, idle.
 * run_fleet_work checks the options, opens the store, and ties a Fleet_worker to an event loop:
 * the worker's signals drive the printed progress and its finished signal ends the loop. The first
 * stop signal is counted by the handler, seen by a timer and passed on as worker.stop(), so the
 * loop runs on until the worker reports finished; a second one exits at once. The exit status is 1
 * if finished reports that some ends were not recorded.
 */
#include "fleet_work_command.h"

#include "cli_session.h"
#include "fleet_command.h"
#include "fleet_store.h"
#include "fleet_worker.h"
#include "option_scanner.h"
#include "peer_text.h"

#include <QEventLoop>
#include <QHostInfo>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cmath>
#include <unistd.h>

namespace
{

const QString name = QStringLiteral("work");
constexpr int signal_watch_ms = 100;

std::atomic<int> stop_signals{0};

extern "C" void take_stop_signal(int)
{
    // fetch_add returns the count before adding: 0 for the first signal, 1 for the second. _exit
    // is allowed in a handler and skips destructors and exit handlers; 130 is the shell's 128 + 2
    // for SIGINT, used here for SIGTERM too.
    if (stop_signals.fetch_add(1) >= 1)
        _exit(130); // the second one: at once
}

// An empty store or worker means a default is chosen later: the store's default file, and a name
// made from the host and process id.
struct Work_options {
    QString store;
    QString worker;
    double poll_s = 10;
    bool until_idle = false;
};

QString take_option(const QByteArray &option, const QByteArray &value, Work_options &o)
{
    const QString text = QString::fromLocal8Bit(value);
    if (option == "--store") {
        o.store = text;
    } else if (option == "--worker") {
        // Trimmed first, so a name of blanks counts as empty. A name that escaping would alter is
        // refused, so it can be printed as it is.
        o.worker = text.trimmed();
        if (o.worker.isEmpty() || o.worker.size() > 64 || peer_text::escaped(o.worker) != o.worker)
            return QStringLiteral("--worker takes a name of 1 to 64 printable characters");
    } else if (option == "--poll") {
        bool ok = false;
        o.poll_s = text.toDouble(&ok);
        // NaN fails both range comparisons and would slip through without the isfinite test. The
        // upper bound also keeps the later conversion to int in range: 86400 s is 86,400,000 ms.
        if (!ok || !std::isfinite(o.poll_s) || o.poll_s < 0.1 || o.poll_s > 86400)
            return QStringLiteral("--poll takes seconds from 0.1 to 86400, not \"%1\"").arg(text);
    } else {
        return QStringLiteral("unknown option \"%1\"").arg(QString::fromLocal8Bit(option));
    }
    return QString();
}

QString now_text()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// "2026-12-01 08:00:01 apn 2001: ..."; the unit's id is the relay's text, shown as data.
void say(const Fleet_job &job, const QString &what)
{
    Fleet_command::print(QStringLiteral("%1 %2 %3: %4")
                             .arg(now_text(), job.campaign, peer_text::escaped(job.unit_id), what));
}

QString ending(const Fleet_job &job, const Provision_record &record, Fleet_job_state state)
{
    // The job's own reason wins; the record's is used when the job has none.
    const QString why = peer_text::escaped(job.reason.isEmpty() ? record.reason : job.reason);
    switch (state) {
    case Fleet_job_state::done:
        return record.settings_held ? QStringLiteral("done: it held the settings already "
                                                     "(verified by reading them)")
                                    : QStringLiteral("done");
    case Fleet_job_state::skipped:
        return QStringLiteral("skipped: %1").arg(why);
    case Fleet_job_state::failed:
        return QStringLiteral("FAILED at %1: %2 (no retries left)").arg(record.failed_step, why);
    case Fleet_job_state::pending:
        return QStringLiteral("not done at %1: %2; pending again, from %3")
            .arg(record.failed_step, why,
                 job.next_start.toLocalTime().toString(QStringLiteral("HH:mm:ss")));
    case Fleet_job_state::expired:
        return QStringLiteral("not done at %1: %2; the campaign has expired").arg(record.failed_step, why);
    case Fleet_job_state::cancelled:
        return QStringLiteral("cancelled at %1").arg(record.failed_step);
    // No ending of their own: these leave the switch for the general line below, and with no
    // default the compiler can point out a new state.
    case Fleet_job_state::running:
    case Fleet_job_state::count:
        break;
    }
    return QStringLiteral("ended at %1 (attempt %2)").arg(record.failed_step).arg(job.attempts);
}

void show(Fleet_worker &worker)
{
    QObject::connect(&worker, &Fleet_worker::job_started, [](const Fleet_job &job) {
        say(job, QStringLiteral("attempt %1 (wave %2)").arg(job.attempts).arg(job.wave + 1));
    });
    QObject::connect(&worker, &Fleet_worker::job_step, [](const Fleet_job &job, Provision_step step) {
        say(job, step_name(step));
    });
    QObject::connect(&worker, &Fleet_worker::job_identified,
                     [](const Fleet_job &job, const QString &imei) {
                         say(job, QStringLiteral("IMEI %1").arg(peer_text::escaped(imei)));
                     });
    // With recorded false the state is left out and the line tells the attempt's own result from
    // the record.
    QObject::connect(&worker, &Fleet_worker::job_ended,
                     [](const Fleet_job &job, const Provision_record &record,
                        Fleet_job_state state, bool recorded) {
                         say(job, recorded ? ending(job, record, state)
                                           : QStringLiteral("ended (%1); the store did not take "
                                                            "it yet, it is offered again")
                                                 .arg(record.ok ? QStringLiteral("ok")
                                                                : record.failed_step));
                     });
    QObject::connect(&worker, &Fleet_worker::job_lost, [](const Fleet_job &job) {
        say(job, QStringLiteral("its lease went to another worker: the job is that worker's now"));
    });
    QObject::connect(&worker, &Fleet_worker::problem, [](const QString &text) {
        std::fprintf(stderr, "%s configurator-cli fleet work: %s\n",
                     now_text().toLocal8Bit().constData(),
                     peer_text::escaped(text).toLocal8Bit().constData());
    });
}

} // namespace

int run_fleet_work(const cli_global_options &global, const QByteArrayList &args)
{
    Work_options o;
    Option_scanner scanner(
        [](const QByteArray &operand) {
            return QStringLiteral("unexpected argument \"%1\"").arg(QString::fromLocal8Bit(operand));
        },
        [&o](const QByteArray &option, const QByteArray &value) { return take_option(option, value, o); });
    scanner.add_switch("--until-idle", [&o] { o.until_idle = true; });
    if (const QString error = scanner.scan(args); !error.isEmpty())
        return Fleet_command::usage_error(name, error);
    if (global.relay_host.isEmpty())
        return Fleet_command::usage_error(name, QStringLiteral("needs --relay HOST:PORT"));
    if (const QString problem = Cli_session::pin_problem(global); !problem.isEmpty())
        return Fleet_command::failure(name, problem);

    const std::unique_ptr<Fleet_store> store = Fleet_command::open_store(name, o.store);
    if (!store)
        return 1;
    Fleet_worker::Options options;
    // The process id tells workers on one host apart, for example bench-4711 and bench-4712.
    options.name = o.worker.isEmpty()
                       ? QStringLiteral("%1-%2").arg(QHostInfo::localHostName()).arg(getpid())
                       : o.worker;
    options.relay.address = global.relay_host;
    options.relay.port = global.relay_port;
    options.poll_ms = int(o.poll_s * 1000);
    options.until_idle = o.until_idle;
    options.unit.timing = Cli_session::link_timing();
    options.unit.pin = global.pin;
    // The worker is given the store by dereferencing, so store is declared first and destroyed
    // after it.
    Fleet_worker worker(*store, options);
    show(worker);
    int ended = 0;
    // Counts each job_ended signal, including those with recorded false.
    QObject::connect(&worker, &Fleet_worker::job_ended, [&ended] { ++ended; });
    bool all_recorded = true;
    QEventLoop loop;
    QObject::connect(&worker, &Fleet_worker::finished, &loop, [&](bool ok) {
        all_recorded = ok;
        loop.quit();
    });
    // Ctrl-C and SIGTERM are taken by a flag that the loop looks at: nothing else is safe in
    // a handler.
    stop_signals = 0;
    std::signal(SIGINT, take_stop_signal);
    std::signal(SIGTERM, take_stop_signal);
    QTimer watch;
    // Calls stop() on each tick while the count is above 0, not once, until finished ends the
    // loop.
    QObject::connect(&watch, &QTimer::timeout, &worker, [&worker] {
        if (stop_signals.load() > 0)
            worker.stop();
    });
    watch.start(signal_watch_ms);
    Fleet_command::print(QStringLiteral("%1 worker %2: relay %3:%4, store %5, list every %6 s%7")
                             .arg(now_text(), options.name, options.relay.address)
                             .arg(options.relay.port)
                             .arg(store->description())
                             .arg(o.poll_s)
                             .arg(o.until_idle ? QStringLiteral(", until idle") : QString()));
    // Started from within the loop: were finished emitted before exec(), quit() would have no
    // effect and the loop would not end.
    QTimer::singleShot(0, &worker, &Fleet_worker::start);
    loop.exec();
    // With the default handling back, a signal from here on ends the program in the usual way.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    Fleet_command::print(QStringLiteral("%1 worker %2 stopped: %3 attempts ended%4")
                             .arg(now_text(), options.name)
                             .arg(ended)
                             .arg(all_recorded ? QString()
                                               : QStringLiteral("; some ends are NOT in the "
                                                                "store (it could not be reached)")));
    return all_recorded ? 0 : 1;
}
