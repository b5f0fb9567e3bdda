// The fleet store alone: 10,000 jobs in PostgreSQL, 8 workers (threads, each with its own
// connection, as worker processes have) taking a job and ending it as fast as the store lets
// them. Prints the time to take a job (median and 95th percentile), to end one, and the jobs
// per second of all eight. Needs a PostgreSQL server named by libpq's variables (run it inside
// pg_virtualenv), or a store address as its argument. Never fails on a figure.
#include "bench_output.h"
#include "fleet_store.h"
#include "throwaway_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace
{

constexpr int job_count = 10000;
constexpr int worker_count = 8;

// Nearest-rank lookup on a private copy: values comes in by value, so sorting it leaves the
// caller's vector in its order. share runs from 0 to 1, and 1.0 gives the largest value.
double percentile(std::vector<double> values, double share)
{
    // Without this, size() - 1 below would wrap around to a huge index.
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // The product is cut to a whole index and held to the last element: for eight values, share
    // 0.5 gives index 4, and share 1.0 gives 8, which becomes 7.
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

Provision_record done_record()
{
    Provision_record r;
    r.ok = true;
    r.unit_type = 41;
    r.imei = QStringLiteral("860000004100011");
    r.steps.append({Provision_step::connect, QDateTime::currentDateTimeUtc(), 120, true});
    r.steps.append({Provision_step::identify, QDateTime::currentDateTimeUtc(), 40, true});
    r.steps.append({Provision_step::settings, QDateTime::currentDateTimeUtc(), 5400, true});
    r.settings_sha256 = QString(64, QLatin1Char('a'));
    r.verified = QStringLiteral("yes");
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    print_figures_only_unless_verbose();
    QCoreApplication app(argc, argv);
    // Stays null when an address is given as the argument. Declared ahead of setup, it is
    // destroyed after it, so the store closes before its database object goes.
    std::unique_ptr<Throwaway_database> server;
    QString location = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (location.isEmpty()) {
        // Exit code 2 sets a missing PostgreSQL apart from the failures after it, which return 1.
        if (!Throwaway_database::available()) {
            std::fprintf(stderr, "bench_fleet_store: needs PostgreSQL: run it inside "
                                 "pg_virtualenv, or give a postgresql:// address\n");
            return 2;
        }
        server = std::make_unique<Throwaway_database>();
        if (!server->made()) {
            std::fprintf(stderr, "%s\n", qPrintable(server->error()));
            return 1;
        }
        location = server->address();
    }
    QString error;
    std::unique_ptr<Fleet_store> setup = Fleet_store::open(location, &error);
    if (!setup) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    Fleet_campaign campaign;
    // The milliseconds keep the names of successive runs in one database apart, since summaries()
    // is asked for this campaign by name at the end.
    campaign.name = QStringLiteral("bench %1").arg(QDateTime::currentMSecsSinceEpoch());
    campaign.recipe.unit_type = 41;
    campaign.recipe.patch_stream = QByteArray(60, '\1');
    campaign.waves = {Fleet_campaign::Wave{true, 100, QStringLiteral("100%")}};
    QStringList units;
    for (int i = 0; i < job_count; ++i)
        units << QString::number(100000 + i);
    campaign.targets = units;
    QElapsedTimer clock;
    clock.start();
    if (setup->add(campaign, &error) != Fleet_store::Add_result::added) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s: %d jobs added in %.2f s\n", qPrintable(setup->description()), job_count,
                double(clock.elapsed()) / 1000);

    std::mutex lock;
    // Shared by the workers and written only under lock; main reads them after the joins, when no
    // lock is needed.
    std::vector<double> take_ms, finish_ms, list_ms;
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    const Provision_record record = done_record();
    clock.restart();
    // The lambda takes w by value because the loop changes it while threads run. Everything else
    // is captured by reference and outlives the threads, which are joined below.
    for (int w = 0; w < worker_count; ++w)
        workers.emplace_back([&, w] {
            QString why;
            QElapsedTimer listing;
            listing.start();
            std::unique_ptr<Fleet_store> store = Fleet_store::open(location, &why);
            const bool listed = store && store->take_list(units, &why);
            {
                // The time is kept even when opening or listing failed, so list_ms gets one entry
                // per worker.
                std::lock_guard<std::mutex> guard(lock);
                list_ms.push_back(double(listing.elapsed()));
            }
            // Ends this worker alone; the others go on and take the jobs.
            if (!listed) {
                std::fprintf(stderr, "%s\n", qPrintable(why));
                return void(++failures);
            }
            const QString name = QStringLiteral("worker-%1").arg(w);
            std::vector<double> takes, finishes;
            for (;;) {
                QElapsedTimer step;
                step.start();
                const std::optional<Fleet_job> job = store->take_job(name, {}, &why);
                // Stored before the check for a job, so takes holds at least one entry when the
                // loop ends and the pop_back() below is valid.
                takes.push_back(double(step.nsecsElapsed()) / 1e6);
                if (!job)
                    break;
                step.restart();
                // A failed ending is counted and still timed, and the worker moves on to its next
                // job.
                if (!store->finish(job->token, record, Fleet_store::Ending::finished, &why))
                    ++failures;
                finishes.push_back(double(step.nsecsElapsed()) / 1e6);
            }
            // An empty result from take_job() ends the loop whether the jobs ran out or the call
            // failed; text left in why marks the failure.
            if (!why.isEmpty()) {
                std::fprintf(stderr, "%s\n", qPrintable(why));
                ++failures;
            }
            takes.pop_back(); // the last look found nothing
            // Merging once at the end keeps waits for this mutex out of the measured steps.
            std::lock_guard<std::mutex> guard(lock);
            take_ms.insert(take_ms.end(), takes.begin(), takes.end());
            finish_ms.insert(finish_ms.end(), finishes.begin(), finishes.end());
        });
    for (std::thread &t : workers)
        t.join();
    // The clock also ran while the workers connected and listed, so the slowest listing is taken
    // off: 12500 ms in all with a slowest listing of 500 ms leaves 12.0 s.
    const double seconds = double(clock.elapsed()) / 1000 - percentile(list_ms, 1.0) / 1000;
    std::printf("each worker told the store of the %d listed units in %.2f s at most (the "
                "relay's list, once a pass)\n",
                job_count, percentile(list_ms, 1.0) / 1000);
    const auto summary = setup->summaries(campaign.name, &error);
    // A failed query or an empty summary list counts as 0 jobs done.
    const int done = summary && !summary->isEmpty() ? summary->first().count(Fleet_job_state::done) : 0;
    std::printf("%d workers: %d jobs taken and ended in %.2f s after that: %.0f jobs per second%s\n",
                worker_count, int(take_ms.size()), seconds, double(take_ms.size()) / seconds,
                failures ? " (some store calls failed)" : "");
    const auto mean = [](const std::vector<double> &v) {
        return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
    };
    std::printf("taking a job: median %.2f ms, 95th percentile %.2f ms, mean %.2f ms, longest "
                "%.0f ms (goal: median at most 5 ms)\n",
                percentile(take_ms, 0.5), percentile(take_ms, 0.95), mean(take_ms),
                percentile(take_ms, 1.0));
    std::printf("ending a job: median %.2f ms, 95th percentile %.2f ms, mean %.2f ms, longest "
                "%.0f ms\n",
                percentile(finish_ms, 0.5), percentile(finish_ms, 0.95), mean(finish_ms),
                percentile(finish_ms, 1.0));
    std::printf("jobs done in the store: %d of %d\n", done, job_count);
    return 0;
}
