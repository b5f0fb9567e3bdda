// The fleet store, each case against SQLite and PostgreSQL: jobs taken with a lease only on
// listed units and in open waves, leases taken over, retries with backoff, skips, the stop rule,
// expiry, cancel, targets found by IMEI, campaigns for every unit, and workers racing for jobs.
#include "fleet_store.h"
#include "throwaway_database.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <set>
#include <thread>

namespace
{

// These two names are both the row tags made by stores() and what init() compares the current tag
// with, so the two places must go on using the same constants.
const char sqlite[] = "sqlite";
const char postgresql[] = "postgresql";

// Gives `count` ids in a row as text: unit_ids(2001, 3) is 2001, 2002, 2003.
QStringList unit_ids(int first, int count)
{
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids << QString::number(first + i);
    return ids;
}

// An empty target list makes a campaign for every unit. With no retries, the first counted failure
// ends a job; a case that wants retries sets them itself.
Fleet_campaign campaign(const QString &name, const QStringList &targets,
                        const QStringList &waves = {QStringLiteral("100%")})
{
    Fleet_campaign c;
    c.name = name;
    c.targets = targets;
    c.all_units = targets.isEmpty();
    c.recipe.unit_type = 41;
    c.recipe.patch_stream = QByteArray::fromHex("1e0c000001000100"); // not read by the store
    c.recipe.patch_file = QStringLiteral("/srv/apn.txt");
    // "40%" becomes a percentage of 40 and "1" a count of 1, each with its text kept. The sign is
    // removed from a copy, since remove() changes the string it is called on and `w` is needed
    // whole.
    for (const QString &w : waves)
        c.waves << Fleet_campaign::Wave{w.endsWith('%'), QString(w).remove('%').toDouble(), w};
    c.retries = 0;
    // Backoffs of 50 to 100 ms keep the cases that wait for one short.
    c.backoff_first_s = 0.05;
    c.backoff_longest_s = 0.1;
    // Long enough that no lease runs out in the middle of a case; the case about lost leases sets
    // its own.
    c.lease_s = 60;
    return c;
}

// Plays what a worker reports at the end of a job: a good connection, then a settings step if the
// run got that far. A failure at "identify" therefore carries the connect step alone.
Provision_record record(bool ok, const QString &failed_step = QString(),
                        const QString &reason = QString())
{
    Provision_record r;
    r.ok = ok;
    r.unit_type = 41;
    r.imei = QStringLiteral("860000004100037");
    r.failed_step = failed_step;
    r.reason = reason;
    r.steps.append({Provision_step::connect, QDateTime::currentDateTimeUtc(), 5, true});
    if (ok || failed_step == QLatin1String("settings"))
        r.steps.append({Provision_step::settings, QDateTime::currentDateTimeUtc(), 9, ok});
    return r;
}

} // namespace

// Each case has a _data twin that calls stores(), so Qt Test runs it once per kind of store.
// init() opens a fresh store before each run and cleanup() closes it after, and the helpers below
// work on that shared `store`.
class tst_fleet_store : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    // Closes the connection before the next init() drops the tables or removes the file it was
    // using.
    void cleanup() { store.reset(); }

    void add_makes_a_job_per_target_data() { stores(); }
    void add_makes_a_job_per_target();
    void jobs_start_on_listed_units_in_open_waves_data() { stores(); }
    void jobs_start_on_listed_units_in_open_waves();
    void a_lease_that_runs_out_is_taken_over_data() { stores(); }
    void a_lease_that_runs_out_is_taken_over();
    void failures_are_retried_after_a_backoff_data() { stores(); }
    void failures_are_retried_after_a_backoff();
    void skipped_jobs_data() { stores(); }
    void skipped_jobs();
    void stop_rule_pauses_and_resume_goes_on_data() { stores(); }
    void stop_rule_pauses_and_resume_goes_on();
    void expiry_ends_unreached_jobs_data() { stores(); }
    void expiry_ends_unreached_jobs();
    void cancel_data() { stores(); }
    void cancel();
    void targets_by_imei_data() { stores(); }
    void targets_by_imei();
    void all_units_data() { stores(); }
    void all_units();
    void workers_never_take_the_same_job_data() { stores(); }
    void workers_never_take_the_same_job();
    void definition_keeps_the_steps_data() { stores(); }
    void definition_keeps_the_steps();

private:
    void stores();
    std::unique_ptr<Fleet_store> open_store() const;
    Fleet_job take(const QString &worker = QStringLiteral("w1"));
    bool none_to_take(const QString &worker = QStringLiteral("w1"));
    // The job that becomes free once a lease or a backoff has run out (5 s at most).
    std::optional<Fleet_job> take_when_due(const QString &worker = QStringLiteral("w1"));
    Fleet_summary summary(const QString &name);
    Fleet_store::Add_result add(const Fleet_campaign &c);
    Fleet_job_state end(const Fleet_job &job, const Provision_record &r,
                        Fleet_store::Ending how = Fleet_store::Ending::finished);

    // Members are destroyed in reverse order, so the store closes before the server and the folder
    // its data lives in go away.
    QTemporaryDir dir;
    std::unique_ptr<Throwaway_database> server;
    QString location;
    std::unique_ptr<Fleet_store> store;
};

// Gives the calling case two rows, told apart by tag. init() picks the store from the tag, so the
// cases themselves need not fetch `kind`.
void tst_fleet_store::stores()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow(sqlite) << QString::fromLatin1(sqlite);
    QTest::newRow(postgresql) << QString::fromLatin1(postgresql);
}

void tst_fleet_store::initTestCase()
{
    QVERIFY(dir.isValid());
    // One server serves the whole run. Where none can be reached the pointer stays null, and
    // init() decides what that means for the PostgreSQL rows.
    if (Throwaway_database::available()) {
        server = std::make_unique<Throwaway_database>();
        QVERIFY2(server->made(), qPrintable(server->error()));
    }
}

// Each case starts from empty tables.
void tst_fleet_store::init()
{
    // Comparing with a QByteArray compares the text; two plain char pointers would be compared by
    // address.
    const bool pg = QTest::currentDataTag() == QByteArray(postgresql);
    // Without a server the PostgreSQL rows are skipped, unless the environment demands one: then
    // they fail, so a run that is meant to cover PostgreSQL can't pass by leaving it out.
    if (pg && !server) {
        if (Throwaway_database::required())
            QFAIL("CONFIGURATOR_REQUIRE_POSTGRESQL=1 but PGHOST names no PostgreSQL server");
        QSKIP("no PostgreSQL server: set PGHOST and the other libpq variables");
    }
    if (pg) {
        // The tables are dropped whole, not emptied, so the store has to create them again as it
        // would in a new database. A table added to the store must be added here too, or its rows
        // leak from one case into the next.
        for (const char *table : {"fleet_campaigns", "fleet_jobs", "fleet_attempts", "fleet_units"})
            server->exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)));
        location = server->address();
    } else {
        // Each case has a file named after its function.
        location = dir.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentTestFunction()));
        QFile::remove(location);
    }
    QString error;
    store = Fleet_store::open(location, &error);
    QVERIFY2(store, qPrintable(error));
}

// Gives another connection to the same data as `store`, for a worker of its own. A failure is
// printed and returned as null, so the caller has to check.
std::unique_ptr<Fleet_store> tst_fleet_store::open_store() const
{
    QString error;
    std::unique_ptr<Fleet_store> other = Fleet_store::open(location, &error);
    if (!other)
        qWarning("%s", qPrintable(error));
    return other;
}

// With no job to give it returns an empty one, so the comparison that follows fails with a warning
// above it and nothing reads an empty optional.
Fleet_job tst_fleet_store::take(const QString &worker)
{
    QString error;
    const std::optional<Fleet_job> job = store->take_job(worker, {}, &error);
    if (!job)
        qWarning("no job taken: %s", qPrintable(error));
    return job.value_or(Fleet_job());
}

// An empty error is what tells "nothing to take" from a call that failed. If there is a job after
// all, this call has taken it.
bool tst_fleet_store::none_to_take(const QString &worker)
{
    QString error;
    const bool none = !store->take_job(worker, {}, &error);
    return none && error.isEmpty();
}

std::optional<Fleet_job> tst_fleet_store::take_when_due(const QString &worker)
{
    std::optional<Fleet_job> job;
    QString error;
    // Asks again until a job comes or the store reports an error, so a broken store ends the wait
    // at once and not after the full 5 s. The last answer stays in `job`.
    const bool came = QTest::qWaitFor(
        [&] { return (job = store->take_job(worker, {}, &error)) || !error.isEmpty(); }, 5000);
    if (!came)
        qWarning("nothing came due within 5 s");
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    return job;
}

Fleet_store::Add_result tst_fleet_store::add(const Fleet_campaign &c)
{
    QString error;
    const Fleet_store::Add_result result = store->add(c, &error);
    if (result != Fleet_store::Add_result::added)
        qWarning("not added: %s", qPrintable(error));
    return result;
}

Fleet_summary tst_fleet_store::summary(const QString &name)
{
    QString error;
    const auto list = store->summaries(name, &error);
    // The name must match exactly one campaign; none or several count as a failure and give an
    // empty summary.
    if (!list || list->size() != 1) {
        qWarning("no summary of %s: %s", qPrintable(name), qPrintable(error));
        return {};
    }
    return list->first();
}

Fleet_job_state tst_fleet_store::end(const Fleet_job &job, const Provision_record &r,
                                     Fleet_store::Ending how)
{
    QString error;
    const auto finished = store->finish(job.token, r, how, &error);
    if (!finished || !finished->ours)
        qWarning("not finished: %s", qPrintable(error));
    // When the call itself fails the answer is `running`, which no case expects from an ended job,
    // so its comparison fails.
    return finished ? finished->state : Fleet_job_state::running;
}

void tst_fleet_store::add_makes_a_job_per_target()
{
    QString error;
    // Of 5 targets, 40% is 2, so the waves end at 1, 2 and 5 and hold 1, 1 and 3 jobs, as checked
    // below.
    QCOMPARE(add(campaign("apn", unit_ids(2001, 5), {"1", "40%", "100%"})),
             Fleet_store::Add_result::added);
    // Goes to the store directly, because the add() helper would print a warning for a refusal
    // that is wanted here. The summary after it must still show the first campaign's 5 targets.
    QCOMPARE(store->add(campaign("apn", unit_ids(3001, 2)), &error),
             Fleet_store::Add_result::name_taken);
    QVERIFY2(error.contains(QStringLiteral("a campaign named \"apn\"")), qPrintable(error));
    const Fleet_summary s = summary("apn");
    QCOMPARE(s.state, Fleet_campaign_state::active);
    QCOMPARE(s.targets, 5);
    QCOMPARE(s.count(Fleet_job_state::pending), 5);
    // The patch was given as /srv/apn.txt; the summary shows the file name without its folder.
    QCOMPARE(s.steps, QStringLiteral("settings: patch apn.txt"));
    QCOMPARE(s.waves.size(), 3);
    QCOMPARE((QList<int>{s.waves[0].jobs, s.waves[1].jobs, s.waves[2].jobs}),
             (QList<int>{1, 1, 3}));
    QVERIFY(s.waves[0].open && !s.waves[1].open);
    const auto jobs = store->jobs(s.id, &error);
    QVERIFY2(jobs, qPrintable(error));
    QCOMPARE(jobs->size(), 5);
    // Jobs come in the order of the targets, and waves count from 0, so the fifth unit is in wave
    // 2, the last of three.
    QCOMPARE(jobs->at(4).target, QStringLiteral("2005"));
    QCOMPARE(jobs->at(4).wave, 2);
}

// A wave opens once the ones before it have nothing pending or running; a unit that is not
// listed gets no job started.
void tst_fleet_store::jobs_start_on_listed_units_in_open_waves()
{
    QString error;
    // Six units with these shares make waves that end at 1, 3 and 6: 2001 alone, then 2002 and
    // 2003, then the other three.
    QCOMPARE(add(campaign("w", unit_ids(2001, 6), {"1", "50%", "100%"})),
             Fleet_store::Add_result::added);
    QVERIFY(store->take_list(unit_ids(2002, 5), &error)); // 2001 asleep
    QVERIFY(none_to_take());                              // wave 1 is 2001 alone
    // Now the list includes 2001, so the job of the first wave can start.
    QVERIFY(store->take_list(unit_ids(2001, 6), &error));
    const Fleet_job first = take();
    QCOMPARE(first.target, QStringLiteral("2001"));
    QCOMPARE(first.state, Fleet_job_state::running);
    QCOMPARE(first.attempts, 1);
    // The first job is running, not ended, so the second wave stays shut and another worker gets
    // nothing either.
    QVERIFY(none_to_take(QStringLiteral("w2")));
    QCOMPARE(end(first, record(true)), Fleet_job_state::done);

    // Variables in one declaration are set from left to right, so `second` is the earlier take and
    // gets the lower unit.
    const Fleet_job second = take(), third = take();
    QCOMPARE((QStringList{second.target, third.target}), (QStringList{"2002", "2003"}));
    QCOMPARE(second.wave, 1);
    // 2004 is listed and pending, but it belongs to the third wave.
    QVERIFY(none_to_take());
    QCOMPARE(summary("w").open_wave, 1);
    QCOMPARE(end(second, record(true)), Fleet_job_state::done);
    QVERIFY(none_to_take()); // 2003 still runs
    QCOMPARE(end(third, record(true)), Fleet_job_state::done);
    QCOMPARE(summary("w").open_wave, 2);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(end(take(), record(true)), Fleet_job_state::done);
    const Fleet_summary s = summary("w");
    // The end of the last job finishes the campaign; no sweep is called for it.
    QCOMPARE(s.state, Fleet_campaign_state::finished);
    QCOMPARE(s.count(Fleet_job_state::done), 6);
    QCOMPARE(s.waves[2].done, 3);
}

// A worker that stops renewing loses its job to another, which starts it again; the first
// worker's late end does not change the job.
void tst_fleet_store::a_lease_that_runs_out_is_taken_over()
{
    QString error;
    Fleet_campaign c = campaign("lease", {"2001"});
    // One second is short enough to wait for, yet the steps up to the w2 check below must fit in
    // it.
    c.lease_s = 1;
    QCOMPARE(add(c), Fleet_store::Add_result::added);
    QVERIFY(store->take_list({"2001"}, &error));
    const Fleet_job held = take(QStringLiteral("w1"));
    // Renewing by token starts the lease anew and notes the step the worker is at.
    const auto renewed = store->renew(held.token, QStringLiteral("settings"), &error);
    QVERIFY(renewed && renewed->ours);
    QVERIFY(none_to_take(QStringLiteral("w2")));
    // w1 stops renewing here, so after about a second the same job comes to w2 as a second
    // attempt.
    const std::optional<Fleet_job> taken = take_when_due(QStringLiteral("w2"));
    QVERIFY(taken);
    QCOMPARE(taken->id, held.id);
    QCOMPARE(taken->worker, QStringLiteral("w2"));
    QCOMPARE(taken->attempts, 2);
    // The token is what proves who holds the job. A new one for the takeover is how the store can
    // tell w1's late calls from w2's.
    QVERIFY(taken->token != held.token);

    // Losing a job is an answer, not an error: the call succeeds and says the job is no longer the
    // caller's.
    const auto late = store->renew(held.token, QStringLiteral("settings"), &error);
    QVERIFY(late && !late->ours);
    const auto finished = store->finish(held.token, record(true), Fleet_store::Ending::finished,
                                        &error);
    QVERIFY(finished && !finished->ours);
    const auto attempts = store->attempts(held.id, &error);
    QVERIFY2(attempts, qPrintable(error));
    QCOMPARE(attempts->size(), 2);
    QCOMPARE(attempts->at(0).worker, QStringLiteral("w1"));
    // The first attempt reads "record" now, no longer the "settings" of its last renewal.
    QCOMPARE(attempts->at(0).step, QStringLiteral("record"));
    QVERIFY(attempts->at(0).record); // the late end is kept in its attempt's history
    QCOMPARE(attempts->at(1).outcome, Fleet_attempt_outcome::running);
    // w1 reported success, but the job still counts as running until w2 ends it.
    QCOMPARE(summary("lease").count(Fleet_job_state::running), 1);
    QCOMPARE(end(*taken, record(true)), Fleet_job_state::done);
}

// A failure of the unit's doing counts against the retries and waits its backoff; a unit that
// went away counts nothing.
void tst_fleet_store::failures_are_retried_after_a_backoff()
{
    QString error;
    Fleet_campaign c = campaign("retry", {"2001"});
    // One retry allows two counted failures: the first leaves the job pending, the second ends it
    // as failed.
    c.retries = 1;
    c.backoff_first_s = 0.3;
    QCOMPARE(add(c), Fleet_store::Add_result::added);
    QVERIFY(store->take_list({"2001"}, &error));
    Provision_record lost = record(false, QStringLiteral("settings"), QStringLiteral("link lost"));
    // This flag sets the case apart: the same failed settings step without it would count against
    // the retries.
    lost.unit_lost = true;
    QCOMPARE(end(take(), lost), Fleet_job_state::pending);
    std::optional<Fleet_job> again = take_when_due();
    QVERIFY(again);
    // The attempt is counted but the failure is not, so a link that drops does not use up the
    // retries.
    QCOMPARE(again->failures, 0);
    QCOMPARE(again->attempts, 2);
    QCOMPARE(end(*again, record(false, QStringLiteral("settings"), QStringLiteral("refused"))),
             Fleet_job_state::pending);
    // Must come right after the failure, while the backoff still runs; a slow step in between
    // would let the job come due.
    QVERIFY(none_to_take()); // its backoff
    again = take_when_due();
    QVERIFY(again);
    QCOMPARE(again->failures, 1);
    QCOMPARE(end(*again, record(false, QStringLiteral("settings"), QStringLiteral("refused"))),
             Fleet_job_state::failed);
    const Fleet_summary s = summary("retry");
    // A campaign is finished once its jobs have ended, even if they failed.
    QCOMPARE(s.state, Fleet_campaign_state::finished);
    // Failures are grouped by the reason that ended the job, so "link lost", which was tried
    // again, does not show.
    QCOMPARE(s.failures, (QList<QPair<QString, int>>{{"refused", 1}}));
}

// Another unit type, or a unit that held everything already: nothing was written either way.
void tst_fleet_store::skipped_jobs()
{
    QString error;
    QCOMPARE(add(campaign("skip", unit_ids(2001, 3))), Fleet_store::Add_result::added);
    QVERIFY(store->take_list(unit_ids(2001, 3), &error));
    Provision_record other = record(false, QStringLiteral("identify"), QStringLiteral("type"));
    // The campaign from the helper is for type 41. The record is not ok, yet the job ends as
    // skipped and not as failed.
    other.unit_type = 40;
    QCOMPARE(end(take(), other), Fleet_job_state::skipped);
    Provision_record held = record(true);
    // The run succeeded but found the settings in place already, which makes it a skip and not a
    // done job.
    held.settings_held = true;
    QCOMPARE(end(take(), held), Fleet_job_state::skipped);
    // The third unit gets an ordinary success, to show that the skips come from the records and
    // not from the campaign.
    QCOMPARE(end(take(), record(true)), Fleet_job_state::done);
    const auto jobs = store->jobs(summary("skip").id, &error);
    QVERIFY2(jobs, qPrintable(error));
    QCOMPARE(jobs->at(0).reason,
             QStringLiteral("unit type 40, the campaign is for type 41; nothing was written"));
    QCOMPARE(jobs->at(1).reason, QStringLiteral("the unit was already as the campaign wants"));
    // The IMEI in the worker's record ends up in the job, although the target was named by its
    // relay id.
    QCOMPARE(jobs->at(2).imei, QStringLiteral("860000004100037"));
}

void tst_fleet_store::stop_rule_pauses_and_resume_goes_on()
{
    QString error;
    Fleet_campaign c = campaign("stop", unit_ids(2001, 4));
    // The second failure within a wave pauses the campaign; the four units here make a single
    // wave.
    c.stop.failures = 2;
    QCOMPARE(add(c), Fleet_store::Add_result::added);
    QVERIFY(store->take_list(unit_ids(2001, 4), &error));
    QCOMPARE(end(take(), record(false, "settings", "refused")), Fleet_job_state::failed);
    // Taken before the second failure, so that one job is still running at the moment the campaign
    // pauses.
    const Fleet_job running = take();
    QCOMPARE(end(take(), record(false, "settings", "refused")), Fleet_job_state::failed);
    Fleet_summary s = summary("stop");
    QCOMPARE(s.state, Fleet_campaign_state::paused);
    // The running job is not among those ended, hence 2 of 2 with three jobs taken.
    QCOMPARE(s.state_reason,
             QStringLiteral("the stop rule (2) paused it: 2 failed of 2 ended in wave 1"));
    // The fourth job is pending and its unit listed: the pause alone holds it back.
    QVERIFY(none_to_take());
    QCOMPARE(end(running, record(true)), Fleet_job_state::done); // a running job still ends
    QCOMPARE(store->control("stop", Fleet_store::Control::resume, &error),
             Fleet_store::Control_result::done);
    // Resuming an active campaign is no mistake, but is told apart from a resume that did
    // something.
    QCOMPARE(store->control("stop", Fleet_store::Control::resume, &error),
             Fleet_store::Control_result::unchanged);
    QCOMPARE(end(take(), record(true)), Fleet_job_state::done); // failures count afresh
    QCOMPARE(summary("stop").state, Fleet_campaign_state::finished);
    // A finished campaign can't be paused. That answer differs from the one for an unknown name
    // below.
    QCOMPARE(store->control("stop", Fleet_store::Control::pause, &error),
             Fleet_store::Control_result::not_now);
    QCOMPARE(store->control("nope", Fleet_store::Control::pause, &error),
             Fleet_store::Control_result::no_such_campaign);
}

void tst_fleet_store::expiry_ends_unreached_jobs()
{
    QString error;
    Fleet_campaign c = campaign("exp", unit_ids(2001, 3));
    // The time runs from the add, so both jobs have to be taken within this second.
    c.expires_after_s = 1;
    // With retries left, a failure would normally go back to pending. This shows that the expiry
    // comes before them.
    c.retries = 3;
    QCOMPARE(add(c), Fleet_store::Add_result::added);
    // 2003 is left out of the list, so it stays pending until the campaign expires.
    QVERIFY(store->take_list({"2001", "2002"}, &error));
    const Fleet_job first = take(), second = take();
    // The whole condition runs again on each try, so the store is swept anew until the expiry has
    // passed and the summary shows it.
    QTRY_VERIFY_WITH_TIMEOUT(store->sweep(&error) &&
                                 summary("exp").state == Fleet_campaign_state::expired,
                             5000);
    QCOMPARE(end(first, record(true)), Fleet_job_state::done); // running when it expired
    QCOMPARE(end(second, record(false, "settings", "refused")), Fleet_job_state::expired);
    const Fleet_summary s = summary("exp");
    // One is 2003, which was not reached, the other 2002, which failed after the expiry and gets
    // no retry.
    QCOMPARE(s.count(Fleet_job_state::expired), 2);
    QCOMPARE(s.count(Fleet_job_state::done), 1);
    QVERIFY(none_to_take());
}

void tst_fleet_store::cancel()
{
    QString error;
    QCOMPARE(add(campaign("c", unit_ids(2001, 3))), Fleet_store::Add_result::added);
    QVERIFY(store->take_list(unit_ids(2001, 3), &error));
    const Fleet_job running = take();
    QCOMPARE(store->control("c", Fleet_store::Control::cancel, &error),
             Fleet_store::Control_result::done);
    // A running worker learns of the cancel from its next renewal: the job is still its own, but
    // the campaign's state tells it to stop.
    const auto renewal = store->renew(running.token, QStringLiteral("settings"), &error);
    QVERIFY(renewal && renewal->ours);
    QCOMPARE(renewal->campaign, Fleet_campaign_state::cancelled);
    // The worker reports that it stopped, and the job ends as cancelled although its record says
    // the settings step failed.
    QCOMPARE(end(running, record(false, "settings", "stopped"), Fleet_store::Ending::stopped),
             Fleet_job_state::cancelled);
    const Fleet_summary s = summary("c");
    QCOMPARE(s.state, Fleet_campaign_state::cancelled);
    // The two pending jobs were cancelled without having been taken; the third is the one that was
    // running.
    QCOMPARE(s.count(Fleet_job_state::cancelled), 3);
    QVERIFY(none_to_take());
    // Unlike a pause, a cancel can't be undone by resuming.
    QCOMPARE(store->control("c", Fleet_store::Control::resume, &error),
             Fleet_store::Control_result::not_now);
}

// A target named by IMEI waits until a listed unit's IMEI is known to be it; a unit that turns
// out to be another lets the job look again.
void tst_fleet_store::targets_by_imei()
{
    QString error;
    const QString imei = QStringLiteral("860000004100037");
    QCOMPARE(add(campaign("imei", {imei})), Fleet_store::Add_result::added);
    QVERIFY(store->take_list({"2001", "2002"}, &error));
    // Neither unit's IMEI is known yet, so both are offered for identifying.
    QCOMPARE(store->units_to_identify(&error).value_or(QStringList()),
             (QStringList{"2001", "2002"}));
    QVERIFY(none_to_take());
    // The first unit turns out to have another IMEI, so the job must pass it over although it
    // comes first in the list.
    QVERIFY(store->learn_unit("2001", "860000004100011", 41, &error));
    QVERIFY(store->learn_unit("2002", imei, 41, &error));
    // The list is handed over again now that the IMEIs are known, and then the job can be matched
    // to its unit.
    QVERIFY(store->take_list({"2001", "2002"}, &error));
    const Fleet_job job = take();
    QCOMPARE(job.unit_id, QStringLiteral("2002"));
    // The campaign has no retries, so a counted failure would have ended the job. A wrong unit
    // puts it back to pending instead.
    QCOMPARE(end(job, record(false, "identify", "another IMEI"), Fleet_store::Ending::wrong_unit),
             Fleet_job_state::pending);
    const auto jobs = store->jobs(summary("imei").id, &error);
    // The unit is cleared from the job, which leaves it free to match another one later.
    QVERIFY(jobs && jobs->first().unit_id.isEmpty());
    QCOMPARE(jobs->first().failures, 0);
}

// A campaign for every unit takes each unit the relay lists, once, in the order first seen.
void tst_fleet_store::all_units()
{
    QString error;
    // Without targets the campaign starts with no jobs; they are made as units show up in the
    // lists.
    QCOMPARE(add(campaign("all", {}, {"1", "100%"})), Fleet_store::Add_result::added);
    QVERIFY(store->take_list({"B", "A"}, &error));
    // B is listed a second time and must not get a second job. A is missing, which keeps its job
    // but stops it from starting.
    QVERIFY(store->take_list({"C", "B"}, &error));
    const auto jobs = store->jobs(summary("all").id, &error);
    QVERIFY2(jobs, qPrintable(error));
    QStringList order;
    for (const Fleet_job &job : *jobs)
        order << job.target;
    // Units new in the same list are ordered by id, which puts A before B though the list had them
    // the other way. C came with a later list and follows.
    QCOMPARE(order, (QStringList{"A", "B", "C"}));
    QCOMPARE(summary("all").targets, 3);
    QVERIFY(none_to_take()); // A, the first wave, is not listed now
    QVERIFY(store->take_list({"A", "B", "C"}, &error));
    QCOMPARE(end(take(), record(true)), Fleet_job_state::done);
    QVERIFY(store->sweep(&error));
    QCOMPARE(summary("all").open_wave, 1);
    QCOMPARE(end(take(), record(true)), Fleet_job_state::done);
    QCOMPARE(end(take(), record(true)), Fleet_job_state::done);
    QCOMPARE(summary("all").state, Fleet_campaign_state::active); // more units may show up
}

// Four workers, each with its own connection, take and end jobs as fast as they can: every job
// is taken exactly once.
void tst_fleet_store::workers_never_take_the_same_job()
{
    QString error;
    // 60 units in a single wave, so all the jobs are open to the four workers from the start.
    const QStringList units = unit_ids(5001, 60);
    QCOMPARE(add(campaign("race", units)), Fleet_store::Add_result::added);
    std::mutex taken_lock;
    // A multiset keeps duplicates, so a job taken twice would show in its size.
    std::multiset<qint64> taken;
    // Workers only count what went wrong and the main thread checks it after the join, since a
    // failing QVERIFY returns from the function it stands in and would not stop the case from
    // inside a thread.
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    // The worker's number is captured by value, since the loop goes on changing `w` while the
    // threads run.
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&, w] {
            // Opened inside the thread because a Qt database connection may be used only in the
            // thread that made it.
            std::unique_ptr<Fleet_store> mine = open_store();
            QString why;
            // The lambda returns nothing, so the count is cast to void to fit on the return. A
            // worker that can't start counts as one failure.
            if (!mine || !mine->take_list(units, &why))
                return void(++failures);
            const QString name = QStringLiteral("w%1").arg(w);
            // Ends both when no job is left and when a call fails; the check of `why` after the
            // loop tells the two apart.
            while (const std::optional<Fleet_job> job = mine->take_job(name, {}, &why)) {
                {
                    // Held for the insert alone, so that the calls to the store really run side by
                    // side.
                    std::lock_guard<std::mutex> guard(taken_lock);
                    taken.insert(job->id);
                }
                if (!mine->finish(job->token, record(true), Fleet_store::Ending::finished, &why))
                    ++failures;
            }
            if (!why.isEmpty())
                ++failures;
        });
    // All threads must have ended before `taken` is read below without its lock.
    for (std::thread &t : workers)
        t.join();
    QCOMPARE(failures.load(), 0);
    QCOMPARE(int(taken.size()), 60);
    // The multiset counted 60 takes and the set counts 60 different jobs: together they show that
    // none was taken twice and none left out.
    QCOMPARE(int(std::set<qint64>(taken.begin(), taken.end()).size()), 60);
    QCOMPARE(summary("race").count(Fleet_job_state::done), 60);
}

void tst_fleet_store::definition_keeps_the_steps()
{
    QString error;
    Fleet_campaign c = campaign("def", {"2001"});
    // Larger than 64 KiB, so a column or length field limited to that would cut the image and fail
    // the comparison.
    c.recipe.firmware = QByteArray(70000, '\x5A');
    c.recipe.firmware_file = QStringLiteral("/srv/fw.zbf");
    c.recipe.firmware_version = QStringLiteral("ZV41-4.0.0");
    // One entry without a subid and one with, so both forms have to survive being stored.
    c.recipe.keep.append({3002, std::nullopt});
    c.recipe.keep.append({3005, uint16_t(1)});
    c.parallel = 7;
    c.lease_s = 45;
    // The percentage and the number of ended jobs are stored apart and must come back as one rule,
    // "20% after 10".
    c.stop.percent = 20;
    c.stop.after = 10;
    QCOMPARE(add(c), Fleet_store::Add_result::added);
    // Reads back what add() stored, found by the id in the summary, and does not look at `c` again
    // except to compare.
    const auto d = store->definition(summary("def").id, &error);
    QVERIFY2(d, qPrintable(error));
    QCOMPARE(d->name, c.name);
    QCOMPARE(d->recipe.firmware, c.recipe.firmware);
    QCOMPARE(d->recipe.firmware_version, c.recipe.firmware_version);
    QCOMPARE(d->recipe.patch_stream, c.recipe.patch_stream);
    QCOMPARE(d->recipe.keep.size(), 2);
    QCOMPARE(d->recipe.keep[1].subid, std::optional<uint16_t>(1));
    QCOMPARE(d->parallel, 7);
    QCOMPARE(d->lease_s, 45);
    QCOMPARE(d->stop.text(), QStringLiteral("20% after 10"));
    // The firmware is shown by its version and the patch by its file name, with the firmware
    // first.
    QCOMPARE(summary("def").steps, QStringLiteral("firmware ZV41-4.0.0; settings: patch apn.txt"));
}

QTEST_GUILESS_MAIN(tst_fleet_store)
#include "tst_fleet_store.moc"
