// A fleet that sleeps: 500 type 41 units behind the relay stand-in, each awake 60 s of every
// 600 s from a phase of its own, every reply 100 ms late, one campaign (the APN of the first SIM
// card, one wave) run by four worker processes sharing one store. Prints the time until 95 % of
// the units are done against the lower bound that each unit is done within its first awake
// window (its first wake from the start, plus one job's time alone on the same slow link), and
// each worker's processor time and peak memory.
//
// Every time is divided by BENCH_FLEET_SCALE (default 10: awake 6 s of 60, replies 10 ms late,
// the list fetched every second instead of ten), so that it ends in a minute or two; the ratio
// to the bound is what carries over to the unscaled fleet. BENCH_FLEET_SCALE=1 is the fleet
// itself (some ten minutes). The store is the PostgreSQL server libpq's variables name (run it
// inside pg_virtualenv), else a SQLite file. Never fails on a figure.
#include "apn_patch.h"
#include "bench_output.h"
#include "fleet_store.h"
#include "simulator_process.h"
#include "throwaway_database.h"
#include "unit_provisioning.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace
{

constexpr int unit_count = 500;
constexpr int worker_count = 4;

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

// One job alone on the slow link: the least a unit's window must hold.
double one_job_ms(int reply_delay_ms)
{
    Simulator_process relay(20000);
    if (!relay.start({"--relay", "--fleet", "1:41"}) ||
        !relay.send(QStringLiteral("fault delay %1 always").arg(reply_delay_ms)))
        return -1;
    const Provision_recipe recipe = apn_patch_recipe();
    TServerAddress server;
    server.address = QStringLiteral("127.0.0.1");
    server.port = relay.relay_port();
    Unit_provisioning run(recipe, Unit_session::Target::relay_unit(server, QStringLiteral("2001")),
                          Unit_provisioning::Options());
    QSignalSpy finished(&run, &Unit_provisioning::finished);
    QElapsedTimer clock;
    clock.start();
    run.start();
    return finished.wait(300000) ? double(clock.elapsed()) : -1;
}

struct Worker {
    pid_t pid = 0;
    rusage usage{};
    bool ended = false;
    int status = 0;
};

pid_t spawn(const QStringList &args)
{
    std::vector<QByteArray> bytes;
    std::vector<char *> argv;
    bytes.push_back(QByteArray(CLI_PROGRAM));
    for (const QString &arg : args)
        bytes.push_back(arg.toLocal8Bit());
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int result = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : 0;
}

bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

Q_DECLARE_METATYPE(Provision_record)

int main(int argc, char *argv[])
{
    print_figures_only_unless_verbose();
    QCoreApplication app(argc, argv);
    qRegisterMetaType<Provision_record>();
    bool given = false;
    const int scale = std::max(1, qEnvironmentVariableIntValue("BENCH_FLEET_SCALE", &given));
    const int divide = given ? scale : 10;
    const double awake_s = 60.0 / divide, asleep_s = 540.0 / divide;
    const int reply_delay_ms = std::max(1, 100 / divide);
    const double poll_s = 10.0 / divide;
    std::printf("time scale 1/%d: awake %.1f s of %.1f, replies %d ms late, the list every %.1f s\n",
                divide, awake_s, awake_s + asleep_s, reply_delay_ms, poll_s);

    const double job_ms = one_job_ms(reply_delay_ms);
    if (job_ms < 0) {
        std::fprintf(stderr, "one job alone did not end\n");
        return 1;
    }
    std::printf("one job alone: %.2f s\n", job_ms / 1000);

    QTemporaryDir folder;
    std::unique_ptr<Throwaway_database> server;
    QString location = folder.filePath(QStringLiteral("fleet.sqlite"));
    if (Throwaway_database::available()) {
        server = std::make_unique<Throwaway_database>();
        if (server->made())
            location = server->address();
    }
    QByteArray units;
    for (int i = 0; i < unit_count; ++i)
        units += QByteArray::number(2001 + i) + '\n';
    const QString campaign_file = folder.filePath(QStringLiteral("apn.ini"));
    if (!write_file(folder.filePath(QStringLiteral("apn.txt")), apn_patch_text()) ||
        !write_file(folder.filePath(QStringLiteral("units.txt")), units) ||
        !write_file(campaign_file, "[unit]\ntype = 41\n[settings]\npatch = apn.txt\n[campaign]\n"
                                   "name = APN\n[targets]\nunits = @units.txt\n[run]\n"
                                   "parallel = 16\nretries = 2\nbackoff = 1..5\nlease = 30\n"))
        return 1;
    QString error;
    const std::optional<Fleet_campaign> campaign = Fleet_campaign::load(campaign_file, &error);
    std::unique_ptr<Fleet_store> store = Fleet_store::open(location, &error);
    if (!campaign || !store || store->add(*campaign, &error) != Fleet_store::Add_result::added) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("store: %s\n", qPrintable(store->description()));

    Simulator_process relay(20000);
    if (!relay.start({"--relay", "--fleet", QStringLiteral("%1:41").arg(unit_count), "--sleep",
                      QStringLiteral("%1:%2").arg(awake_s).arg(asleep_s), "--seed", "1"}) ||
        !relay.send(QStringLiteral("fault delay %1 always").arg(reply_delay_ms))) {
        std::fprintf(stderr, "stand-in: %s\n", qPrintable(relay.error_string()));
        return 1;
    }
    // The bound: each unit's first wake from now, and one job's time.
    std::vector<double> bound_ms;
    QElapsedTimer clock;
    clock.start();
    const qint64 start_ms = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < unit_count; ++i)
        bound_ms.push_back(relay.query(QStringLiteral("@%1 wakes-in").arg(2001 + i)).toDouble() +
                           double(clock.elapsed()) + job_ms);

    std::vector<Worker> workers(worker_count);
    for (int w = 0; w < worker_count; ++w) {
        workers[size_t(w)].pid = spawn(
            {"--relay", QStringLiteral("127.0.0.1:%1").arg(relay.relay_port()), "fleet", "work",
             "--store", location, "--worker", QStringLiteral("worker-%1").arg(w + 1), "--poll",
             QString::number(poll_s), "--until-idle"});
        if (!workers[size_t(w)].pid) {
            std::fprintf(stderr, "cannot start a worker\n");
            return 1;
        }
    }
    // Three cycles at most: a unit the workers miss in its first window has two more.
    const qint64 bound_of_run = qint64((awake_s + asleep_s) * 3000 + 60000);
    for (int running = worker_count; running > 0;) {
        for (Worker &w : workers) {
            if (w.ended)
                continue;
            if (wait4(w.pid, &w.status, WNOHANG, &w.usage) == w.pid) {
                w.ended = true;
                --running;
            }
        }
        if (running > 0 && clock.elapsed() > bound_of_run) {
            for (Worker &w : workers)
                if (!w.ended)
                    kill(w.pid, SIGTERM);
        }
        if (running > 0)
            usleep(20000);
    }
    const double wall_s = double(clock.elapsed()) / 1000;

    const auto summaries = store->summaries(QStringLiteral("APN"), &error);
    const auto jobs = summaries && summaries->size() == 1 ? store->jobs(summaries->first().id, &error)
                                                          : std::nullopt;
    if (!jobs) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::vector<double> done_ms;
    for (const Fleet_job &job : *jobs)
        if (job.state == Fleet_job_state::done)
            done_ms.push_back(double(job.ended.toMSecsSinceEpoch() - start_ms));
    std::sort(done_ms.begin(), done_ms.end());
    const size_t ninety_five = size_t(unit_count * 95 / 100);
    std::printf("units done: %d of %d; failed %d\n", int(done_ms.size()), unit_count,
                summaries->first().count(Fleet_job_state::failed));
    if (done_ms.size() >= ninety_five) {
        const double actual = done_ms[ninety_five - 1];
        const double bound = percentile(bound_ms, 0.95);
        std::printf("95 %% done after %.1f s; the bound %.1f s: %.3f x (goal at most 1.1 x); "
                    "at the unscaled times %.0f s against %.0f s\n",
                    actual / 1000, bound / 1000, actual / bound, actual * divide / 1000,
                    bound * divide / 1000);
    }
    for (int w = 0; w < worker_count; ++w) {
        const rusage &u = workers[size_t(w)].usage;
        const double cpu = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
        std::printf("worker %d: processor %.2f s (%.1f %% of one core over %.0f s), peak memory "
                    "%.1f MB\n",
                    w + 1, cpu, 100 * cpu / wall_s, wall_s, double(u.ru_maxrss) / 1024);
    }
    return 0;
}
