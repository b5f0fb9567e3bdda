// configurator-cli fleet against the relay stand-in's sleeping units, each case on SQLite and
// on the test command's throwaway PostgreSQL: worker processes sharing one store, one of them
// killed mid-write; waves that never overlap; the stop rule and resume; a campaign for one unit
// type among others; expiry and cancel; status as JSON against what the stand-in counted.
#include "cli_runner.h"
#include "fleet_store.h"
#include "simulator_process.h"
#include "throwaway_database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

namespace
{

// Limit for one short command run through Cli_runner. Workers run longer and get their own limit
// from each case, in finish().
constexpr int cli_timeout_ms = 30000;
// These two names are the tags of the rows that stores() adds, and init() picks the store by
// comparing the current tag with them.
const char sqlite[] = "sqlite";
const char postgresql[] = "postgresql";
// Written into the patch by initTestCase() and looked for in the units by holds_the_patch(), so
// both sides change together.
const QByteArray apn = "fleet.apn";

// A worker process, its standard output read as it comes.
class Worker_process
{
public:
    explicit Worker_process(const QStringList &args)
    {
        // Standard output must hold the progress lines alone for wait_line(); standard error stays
        // apart until errors() asks for it.
        process.setProcessChannelMode(QProcess::SeparateChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CONFIGURATOR_LINK_TIMEOUT_MS"), QStringLiteral("3000"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(CLI_PROGRAM), args);
    }
    // A failing QVERIFY or QCOMPARE returns from the test function at once, so this is what keeps
    // a worker from outliving its case.
    ~Worker_process()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // The first line from now on (or already read) that matches, within `ms`.
    QString wait_line(const QRegularExpression &pattern, int ms)
    {
        // Stays empty when the time runs out or the process ends without a match, so callers test
        // for an empty string.
        QString found;
        (void)QTest::qWaitFor(
            [&] {
                // Reading comes before the state check below, so the last lines of a process that
                // has just ended are still searched.
                read();
                // The search starts after the last match, not after the last line seen. A match at
                // index 4 sets `checked` to 5, so a later call can't find a line at index 2, while
                // lines that matched nothing are searched again. Successive calls must therefore
                // ask for lines in the order they are printed.
                for (int i = checked; i < lines.size(); ++i)
                    if (pattern.match(lines[i]).hasMatch()) {
                        found = lines[i];
                        checked = i + 1;
                        return true;
                    }
                // An ended process prints nothing more, so the wait stops early here with `found`
                // still empty.
                return process.state() == QProcess::NotRunning;
            },
            ms);
        return found;
    }
    bool finish(int ms)
    {
        // The state is tested first because waitForFinished() returns false for a process that has
        // already ended. The result is false on a timeout or when a signal ended the process; the
        // exit code is left for the caller to check.
        const bool done = process.state() == QProcess::NotRunning || process.waitForFinished(ms);
        read();
        return done && process.exitStatus() == QProcess::NormalExit;
    }
    // SIGKILL can't be caught, so the worker gets no chance to give back its job or note anything
    // in the store. The wait makes sure it is gone before the case goes on. The process must still
    // be running: processId() is 0 after it ends, and kill() takes 0 as the caller's whole process
    // group.
    void kill_hard() { ::kill(pid_t(process.processId()), SIGKILL), process.waitForFinished(5000); }
    // Only sends the signal, to a process that must still be running; finish() then waits for the
    // worker to wind down.
    void stop() { ::kill(pid_t(process.processId()), SIGTERM); }
    int exit_code() const { return process.exitCode(); }
    // Takes what it returns out of the process's buffer, so a second call gives only what was
    // written since.
    QString errors() { return QString::fromUtf8(process.readAllStandardError()); }
    // Complete lines in the order printed, without their line ends; `checked` indexes into this
    // list, so entries are only appended.
    QStringList lines;

private:
    // Output arrives in pieces that may end inside a line or inside a UTF-8 character, so only
    // whole lines are decoded. From "ab\ncd" the line "ab" is added and "cd" waits in `buffer` for
    // its line end.
    void read()
    {
        buffer += process.readAllStandardOutput();
        int end;
        while ((end = buffer.indexOf('\n')) >= 0) {
            lines << QString::fromUtf8(buffer.left(end));
            buffer.remove(0, end + 1);
        }
    }
    QProcess process;
    QByteArray buffer;
    // Index in `lines` where the next wait_line() starts.
    int checked = 0;
};

} // namespace

class tst_cli_fleet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void workers_share_the_fleet_one_killed_mid_write_data() { stores(); }
    void workers_share_the_fleet_one_killed_mid_write();
    void stop_rule_pauses_and_resume_goes_on_data() { stores(); }
    void stop_rule_pauses_and_resume_goes_on();
    void other_unit_types_are_skipped_data() { stores(); }
    void other_unit_types_are_skipped();
    void a_target_named_by_imei_data() { stores(); }
    void a_target_named_by_imei();
    void a_stopped_worker_finishes_its_write_data() { stores(); }
    void a_stopped_worker_finishes_its_write();
    void expiry_and_cancel_data() { stores(); }
    void expiry_and_cancel();
    void mistakes_data();
    void mistakes();

private:
    void stores();
    bool start_fleet(const QStringList &arguments);
    QString write_campaign(const QString &name, const QByteArray &sections);
    Cli_runner::Text_result fleet(const QStringList &args) const;
    QStringList work_args(const QString &worker) const;
    QJsonObject status_of(const QString &name) const;
    int settings_taken(const QString &unit);
    bool holds_the_patch(const QString &unit);

    // Shared by all cases and removed at the end. Campaign files of the same name are overwritten
    // from one row to the next.
    QTemporaryDir dir;
    // Null when no PostgreSQL server is available; init() then skips or fails the rows that need
    // it.
    std::unique_ptr<Throwaway_database> server;
    // Replaced by each start_fleet(), so upload counts never carry over from one case to the next.
    std::unique_ptr<Simulator_process> relay;
    // A SQLite path or the database's address, passed to the program as --store either way.
    QString store;
};

void tst_cli_fleet::stores()
{
    // Qt Test wants a column before it takes rows. The cases don't fetch it, as the tag alone
    // tells init() which store to set up.
    QTest::addColumn<QString>("kind");
    QTest::newRow(sqlite) << QString::fromLatin1(sqlite);
    QTest::newRow(postgresql) << QString::fromLatin1(postgresql);
}

void tst_cli_fleet::initTestCase()
{
    QVERIFY(dir.isValid());
    if (Throwaway_database::available()) {
        server = std::make_unique<Throwaway_database>();
        QVERIFY2(server->made(), qPrintable(server->error()));
    }
    // The APN of the first SIM card, and nothing else.
    QFile patch(dir.filePath(QStringLiteral("apn.txt")));
    // The patch lies in the same directory as the campaign files, which name it as plain apn.txt.
    QVERIFY(patch.open(QIODevice::WriteOnly));
    patch.write("unit-type 41\n3002/0 = \"" + apn + "\"\n3002/0+30 = \"\"\n3002/0+46 = \"\"\n");
}

// Each case has its own store: a SQLite file, or the database with its fleet tables dropped.
void tst_cli_fleet::init()
{
    // In mistakes() the tag is that of a mistake row, so the SQLite branch below is taken; that
    // case never uses `store`.
    const QByteArray tag = QTest::currentDataTag();
    // A missing server fails the row only where PostgreSQL is required; elsewhere the row is
    // skipped and its SQLite twin still runs.
    if (tag == postgresql && !server) {
        if (Throwaway_database::required())
            QFAIL("CONFIGURATOR_REQUIRE_POSTGRESQL=1 but PGHOST names no PostgreSQL server");
        QSKIP("no PostgreSQL server: set PGHOST and the other libpq variables");
    }
    if (tag == postgresql) {
        // The database lives through all cases, and workers are started without naming a campaign.
        // Jobs left over, such as the pending one of a_stopped_worker_finishes_its_write(), must
        // not reach the next case.
        for (const char *table : {"fleet_campaigns", "fleet_jobs", "fleet_attempts", "fleet_units"})
            server->exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)));
        store = server->address();
    } else {
        // Function name and tag together make the path unique, so each row starts with no store
        // file.
        store = dir.filePath(QStringLiteral("%1-%2.sqlite")
                                 .arg(QTest::currentTestFunction(), QString::fromLatin1(tag)));
    }
}

// Must come before work_args(), settings_taken() and holds_the_patch(), which all use `relay`. A
// failed start prints its reason and returns false for the case to check.
bool tst_cli_fleet::start_fleet(const QStringList &arguments)
{
    relay = std::make_unique<Simulator_process>(10000);
    if (!relay->start(QStringList{QStringLiteral("--relay")} + arguments)) {
        qWarning("%s", qPrintable(relay->error_string()));
        return false;
    }
    return true;
}

// `name` serves as both file name and campaign name. `sections` is appended right after the name
// line, still inside [campaign], so it may open with more keys of that section, as "expires = 2s"
// does in expiry_and_cancel(). An empty path comes back when the file can't be opened.
QString tst_cli_fleet::write_campaign(const QString &name, const QByteArray &sections)
{
    const QString path = dir.filePath(name + QStringLiteral(".ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("[unit]\ntype = 41\n[settings]\npatch = apn.txt\n[campaign]\nname = " +
               name.toUtf8() + "\n" + sections);
    return path;
}

Cli_runner::Text_result tst_cli_fleet::fleet(const QStringList &args) const
{
    return Cli_runner(cli_timeout_ms)
        .run_text(QStringList{QStringLiteral("fleet")} + args + QStringList{"--store", store},
                  Cli_runner::Err_encoding::utf8);
}

// English is asked for because the cases match the worker's lines as English text. With
// --until-idle the worker ends by itself once nothing is left to do, which is what finish() waits
// for.
QStringList tst_cli_fleet::work_args(const QString &worker) const
{
    return {"--lang", "en", "--relay", QStringLiteral("127.0.0.1:%1").arg(relay->relay_port()),
            "fleet", "work", "--store", store, "--worker", worker, "--poll", "0.2", "--until-idle"};
}

QJsonObject tst_cli_fleet::status_of(const QString &name) const
{
    // A failed status gives an empty object, in which every count reads as 0. Cases therefore also
    // compare a state or a count other than 0.
    const Cli_runner::Text_result status = fleet({"status", name, "--json"});
    if (status.exit_code != 0)
        qWarning("status: %s", qPrintable(status.err_lines.join('\n')));
    return QJsonDocument::fromJson(status.out.toUtf8())
        .object()
        .value(QStringLiteral("campaigns"))
        .toArray()
        .first()
        .toObject();
}

int tst_cli_fleet::settings_taken(const QString &unit)
{
    return relay->query(QStringLiteral("@%1 count settings").arg(unit)).toInt();
}

bool tst_cli_fleet::holds_the_patch(const QString &unit)
{
    // The reply is hex text. The zero byte after the APN is part of the comparison, so a longer
    // value such as "fleet.apn2" doesn't pass; whatever follows the zero is ignored.
    return QByteArray::fromHex(relay->query(QStringLiteral("@%1 get 3002 0").arg(unit)).toLatin1())
        .startsWith(apn + '\0');
}

// Three workers on sixty units that sleep half the time; one is killed while it writes. Every
// unit gets the change exactly once (one settings upload taken, as the stand-in counts), the
// killed worker's job is taken over, and no wave starts before the one before it ended.
void tst_cli_fleet::workers_share_the_fleet_one_killed_mid_write()
{
    // Sixty units of type 41, with ids from 2001 to 2060.
    QVERIFY(start_fleet({"--fleet", "60:41", "--sleep", "1:1", "--seed", "11"}));
    // Writes take a while, so that one can be caught in the middle.
    QVERIFY(relay->send(QStringLiteral("fault delay 20 on upload always")));
    QFile units(dir.filePath(QStringLiteral("units.txt")));
    QVERIFY(units.open(QIODevice::WriteOnly));
    for (int id = 2001; id <= 2060; ++id)
        units.write(QByteArray::number(id) + '\n');
    // Closed here so that the list is on disk before another process reads it.
    units.close();
    // Three sizes make the three waves checked at the end, numbered 0 to 2 in the store. With
    // retries = 0 the killed worker's unit must still end as done, so an abandoned attempt may not
    // use up the unit's only try. The short lease keeps the wait for the takeover short.
    const QString campaign = write_campaign(
        QStringLiteral("apn"), "[targets]\nunits = @units.txt\n[waves]\nsizes = 1, 10%, 100%\n"
                               "[run]\nparallel = 4\nretries = 0\nbackoff = 0.2..1\nlease = 1\n");
    Cli_runner::Text_result added = fleet({"add", campaign});
    QVERIFY2(added.exit_code == 0, qPrintable(added.err_lines.join('\n')));

    // The first worker runs alone, so the job caught in the middle of its write is certainly its
    // own.
    Worker_process doomed(work_args(QStringLiteral("w1")));
    const QString writing = doomed.wait_line(QRegularExpression(QStringLiteral(": settings$")), 20000);
    QVERIFY2(!writing.isEmpty(), qPrintable(doomed.lines.join('\n') + doomed.errors()));
    // The fourth word of the line is the unit's id with a colon: "2001:" loses its last character
    // and gives "2001".
    const QString unit = writing.split(' ').value(3).chopped(1);
    // The unit's last request is an upload chunk (frame type 3): the write is under way.
    QVERIFY(QTest::qWaitFor(
        [&] { return relay->query(QStringLiteral("@%1 last-request").arg(unit)).mid(4, 2) == "03"; },
        10000));
    // Killed before the other two start, so they find a job still held by a worker that no longer
    // exists.
    doomed.kill_hard();
    Worker_process second(work_args(QStringLiteral("w2")));
    Worker_process third(work_args(QStringLiteral("w3")));
    QVERIFY2(second.finish(90000), qPrintable(second.errors()));
    QVERIFY2(third.finish(90000), qPrintable(third.errors()));
    QCOMPARE(second.exit_code(), 0);

    // This includes the unit that was cut off: its broken upload must not count as taken, and the
    // takeover must add exactly one.
    for (int id = 2001; id <= 2060; ++id) {
        const QString unit_id = QString::number(id);
        QVERIFY2(holds_the_patch(unit_id), qPrintable(unit_id));
        QCOMPARE(settings_taken(unit_id), 1);
    }
    QString error;
    // The store is opened directly because the check needs each attempt's worker, outcome and
    // times.
    const std::unique_ptr<Fleet_store> fleet_store = Fleet_store::open(store, &error);
    QVERIFY2(fleet_store, qPrintable(error));
    const auto summaries = fleet_store->summaries(QStringLiteral("apn"), &error);
    QVERIFY2(summaries && summaries->size() == 1, qPrintable(error));
    QCOMPARE(summaries->first().count(Fleet_job_state::done), 60);
    const auto jobs = fleet_store->jobs(summaries->first().id, &error);
    QVERIFY2(jobs, qPrintable(error));
    // Waves: every attempt of a wave starts after the last attempt of the one before ended.
    QHash<int, QDateTime> first_start, last_end;
    bool taken_over = false;
    for (const Fleet_job &job : *jobs) {
        const auto attempts = fleet_store->attempts(job.id, &error);
        QVERIFY2(attempts, qPrintable(error));
        for (const Fleet_attempt &a : *attempts) {
            // The contains() test lets the first attempt of a wave set the value; without it the
            // comparison would be with an invalid QDateTime. After that the earliest start is
            // kept.
            if (!first_start.contains(job.wave) || a.started < first_start[job.wave])
                first_start[job.wave] = a.started;
            // Likewise the latest end: ends at 10:05 and 10:07 leave 10:07. Abandoned attempts
            // count too, so the next wave has to wait for the killed worker's one to be closed.
            if (!last_end.contains(job.wave) || a.ended > last_end[job.wave])
                last_end[job.wave] = a.ended;
            // Stays true once one attempt fits. With all 60 jobs done, an abandoned attempt of w1
            // on this unit means that another attempt finished it.
            taken_over |= job.unit_id == unit && a.worker == QLatin1String("w1") &&
                          a.outcome == Fleet_attempt_outcome::abandoned;
        }
    }
    QVERIFY(taken_over);
    QCOMPARE(first_start.size(), 3);
    // Equal times pass, since one wave may end and the next begin within the resolution of the
    // stored times.
    QVERIFY(first_start[1] >= last_end[0]);
    QVERIFY(first_start[2] >= last_end[1]);
}

// Two of ten units refuse their settings: the stop rule pauses the campaign, the workers go
// idle, `resume` goes on with the rest. The JSON counts are what the stand-in took.
void tst_cli_fleet::stop_rule_pauses_and_resume_goes_on()
{
    QVERIFY(start_fleet({"--fleet", "10:41", "--refuse-settings", "2002,2003"}));
    // The first wave is 2001 to 2003: one success and two refusals, which meets failures = 2. With
    // retries = 0 each refusal fails its job at once, so two failures are two units.
    const QString campaign = write_campaign(
        QStringLiteral("stop"), "[targets]\nunits = 2001,2002,2003,2004,2005,2006,2007,2008,2009,"
                                "2010\n[waves]\nsizes = 3, 100%\n[stop]\nfailures = 2\n"
                                "[run]\nparallel = 1\nretries = 0\n");
    QCOMPARE(fleet({"add", campaign}).exit_code, 0);
    Worker_process first(work_args(QStringLiteral("w1")));
    // A paused campaign offers no work, so --until-idle lets the worker end although seven jobs
    // are pending.
    QVERIFY2(first.finish(30000), qPrintable(first.errors()));
    QJsonObject status = status_of(QStringLiteral("stop"));
    QCOMPARE(status.value("state").toString(), QStringLiteral("paused"));
    // The text counts waves from 1, while the store numbers them from 0.
    QCOMPARE(status.value("reason").toString(),
             QStringLiteral("the stop rule (2) paused it: 2 failed of 3 ended in wave 1"));
    QJsonObject jobs = status.value("jobs").toObject();
    QCOMPARE(jobs.value("done").toInt(), 1);
    QCOMPARE(jobs.value("failed").toInt(), 2);
    QCOMPARE(jobs.value("pending").toInt(), 7);
    // Both refusals are grouped in one entry with a count of 2.
    QCOMPARE(status.value("failures").toArray().first().toObject().value("count").toInt(), 2);
    // Index 1 is the second wave, which must stay shut while the campaign is paused.
    QCOMPARE(status.value("waves").toArray().at(1).toObject().value("open").toBool(), false);
    int taken = 0;
    for (int id = 2001; id <= 2010; ++id)
        taken += settings_taken(QString::number(id));
    // Summed over all ten units, so an upload to a unit of the second wave would show here too.
    QCOMPARE(taken, jobs.value("done").toInt());

    QCOMPARE(fleet({"resume", "stop"}).exit_code, 0);
    Worker_process second(work_args(QStringLiteral("w2")));
    QVERIFY2(second.finish(30000), qPrintable(second.errors()));
    status = status_of(QStringLiteral("stop"));
    // The two earlier failures must not pause the campaign again after `resume`.
    QCOMPARE(status.value("state").toString(), QStringLiteral("finished"));
    jobs = status.value("jobs").toObject();
    // One job from before the pause and the seven that were pending make 8. The two failed ones
    // stay failed and are not tried again.
    QCOMPARE(jobs.value("done").toInt(), 8);
    QCOMPARE(jobs.value("failed").toInt(), 2);
    taken = 0;
    for (int id = 2001; id <= 2010; ++id)
        taken += settings_taken(QString::number(id));
    QCOMPARE(taken, 8);
    QCOMPARE(settings_taken(QStringLiteral("2002")), 0);
}

// A campaign for type 41 on a relay with units of other types: they are skipped, with nothing
// written to them.
void tst_cli_fleet::other_unit_types_are_skipped()
{
    // Each --fleet gives count, type and, where needed, the first id: "2:40:3001" is units 3001
    // and 3002 of type 40. Without an id the numbers start at 2001.
    QVERIFY(start_fleet({"--fleet", "3:41", "--fleet", "2:40:3001", "--fleet", "1:36:3601"}));
    // Compared with the same query after the run, which would show a change that the upload count
    // misses.
    const QByteArray before = relay->query(QStringLiteral("@3001 settings")).toLatin1();
    const QString campaign =
        write_campaign(QStringLiteral("t41"), "[targets]\nunits = all\n[run]\nparallel = 3\n");
    QCOMPARE(fleet({"add", campaign}).exit_code, 0);
    Worker_process worker(work_args(QStringLiteral("w1")));
    QVERIFY2(worker.finish(30000), qPrintable(worker.errors()));
    const QJsonObject jobs = status_of(QStringLiteral("t41")).value("jobs").toObject();
    QCOMPARE(jobs.value("done").toInt(), 3);
    // Two units of type 40 and one of type 36.
    QCOMPARE(jobs.value("skipped").toInt(), 3);
    for (const char *unit : {"3001", "3002", "3601"})
        QCOMPARE(settings_taken(QString::fromLatin1(unit)), 0);
    QCOMPARE(relay->query(QStringLiteral("@3001 settings")).toLatin1(), before);
    // The worker has ended and finish() has read its output, so this searches the stored lines and
    // doesn't wait.
    QVERIFY(worker.wait_line(QRegularExpression(
                                 QStringLiteral("3601: skipped: unit type 36, the campaign is for "
                                                "type 41; nothing was written$")),
                             1000) != QString());
}

// The relay lists ids; a target named by IMEI is found by reading the listed units' IMEIs
// (nothing written to them), and only that unit gets the change.
void tst_cli_fleet::a_target_named_by_imei()
{
    QVERIFY(start_fleet({"--fleet", "3:41"}));
    // constData() makes fromLatin1() stop at the first zero byte, so padding after the IMEI stays
    // out of the campaign file.
    const QString imei = QString::fromLatin1(
        QByteArray::fromHex(relay->query(QStringLiteral("@2002 get 5")).toLatin1()).constData());
    const QString campaign = write_campaign(
        QStringLiteral("imei"), "[targets]\nunits = " + imei.toLatin1() + "\n");
    QCOMPARE(fleet({"add", campaign}).exit_code, 0);
    Worker_process worker(work_args(QStringLiteral("w1")));
    QVERIFY2(worker.finish(30000), qPrintable(worker.errors()));
    QCOMPARE(status_of(QStringLiteral("imei")).value("jobs").toObject().value("done").toInt(), 1);
    QCOMPARE(settings_taken(QStringLiteral("2002")), 1);
    QCOMPARE(settings_taken(QStringLiteral("2001")) + settings_taken(QStringLiteral("2003")), 0);
}

// SIGTERM in the middle of a write: the write ends and is verified, no new job starts, and the
// worker says so and exits 0.
void tst_cli_fleet::a_stopped_worker_finishes_its_write()
{
    QVERIFY(start_fleet({"--fleet", "2:41"}));
    // Slows the upload so that SIGTERM arrives while the write is still going on.
    QVERIFY(relay->send(QStringLiteral("fault delay 30 on upload always")));
    const QString campaign = write_campaign(
        QStringLiteral("stopped"), "[targets]\nunits = 2001, 2002\n[run]\nparallel = 1\n");
    QCOMPARE(fleet({"add", campaign}).exit_code, 0);
    QStringList args = work_args(QStringLiteral("w1"));
    // Without this option only the signal can end the worker, so its exit shows that SIGTERM was
    // obeyed.
    args.removeAll(QStringLiteral("--until-idle"));
    Worker_process worker(args);
    QVERIFY(!worker.wait_line(QRegularExpression(QStringLiteral(" 2001: settings$")), 20000).isEmpty());
    worker.stop();
    QVERIFY2(worker.finish(20000), qPrintable(worker.errors()));
    QCOMPARE(worker.exit_code(), 0);
    // This line must be asked for before the "stopped" one: wait_line() goes on after its last
    // match, and the other order would skip past it.
    QVERIFY(!worker.wait_line(QRegularExpression(QStringLiteral(" 2001: done$")), 100).isEmpty());
    QVERIFY(!worker.wait_line(QRegularExpression(QStringLiteral(" worker w1 stopped: 1 attempts ended$")),
                              100)
                 .isEmpty());
    QVERIFY(holds_the_patch(QStringLiteral("2001")));
    const QJsonObject jobs = status_of(QStringLiteral("stopped")).value("jobs").toObject();
    QCOMPARE(jobs.value("done").toInt(), 1);
    QCOMPARE(jobs.value("pending").toInt(), 1); // 2002 was never started
    QCOMPARE(settings_taken(QStringLiteral("2002")), 0);
}

// A unit asleep until the campaign expires ends as expired; a cancelled campaign's jobs end as
// cancelled and its units get nothing.
void tst_cli_fleet::expiry_and_cancel()
{
    QVERIFY(start_fleet({"--fleet", "2:41"}));
    // Unit 2002 can't be reached, so its job in "soon" has to run into the expiry, while 2001 is
    // done in time.
    QVERIFY(relay->send(QStringLiteral("@2002 sleep")));
    const QString expiring = write_campaign(
        QStringLiteral("soon"), "expires = 2s\n[targets]\nunits = 2001, 2002\n");
    // Both campaigns name the same units, so an upload sent for the cancelled one would raise the
    // counts checked below.
    const QString cancelled =
        write_campaign(QStringLiteral("never"), "[targets]\nunits = 2001, 2002\n");
    QCOMPARE(fleet({"add", expiring}).exit_code, 0);
    QCOMPARE(fleet({"add", cancelled}).exit_code, 0);
    // No worker has run yet, so both jobs are cancelled before they start.
    const Cli_runner::Text_result cancel = fleet({"cancel", "never"});
    QCOMPARE(cancel.exit_code, 0);
    QCOMPARE(cancel.out.trimmed(), QStringLiteral("campaign \"never\" cancelled: its jobs not "
                                                  "started end as cancelled, running ones at "
                                                  "their next step"));
    // A cancelled campaign can't be paused; the command has to fail.
    QCOMPARE(fleet({"pause", "never"}).exit_code, 1);

    // The worker stays while 2002's job waits; the expiry ends it.
    Worker_process worker(work_args(QStringLiteral("w1")));
    QVERIFY2(worker.finish(20000), qPrintable(worker.errors()));
    QJsonObject soon = status_of(QStringLiteral("soon"));
    QCOMPARE(soon.value("state").toString(), QStringLiteral("expired"));
    QCOMPARE(soon.value("jobs").toObject().value("done").toInt(), 1);
    QCOMPARE(soon.value("jobs").toObject().value("expired").toInt(), 1);
    QJsonObject never = status_of(QStringLiteral("never"));
    QCOMPARE(never.value("state").toString(), QStringLiteral("cancelled"));
    QCOMPARE(never.value("jobs").toObject().value("cancelled").toInt(), 2);
    // The single upload belongs to "soon".
    QCOMPARE(settings_taken(QStringLiteral("2001")), 1);
    QCOMPARE(settings_taken(QStringLiteral("2002")), 0);

    const QString csv = dir.filePath(QStringLiteral("soon.csv"));
    QCOMPARE(fleet({"report", "soon", "--csv", csv}).exit_code, 0);
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Rows end in CR LF. Splitting at the line feed leaves the carriage return, which is why the
    // expected row ends below have "\r".
    const QList<QByteArray> rows = file.readAll().split('\n');
    QVERIFY(rows.at(0).startsWith("campaign,campaign_target,unit_id,wave,state,job_reason,imei,"));
    QVERIFY(rows.at(0).endsWith(",reason,attempts\r"));
    // Only the start of the IMEI is compared. The wave is 1 here, counted from 1 as in the status
    // text.
    QVERIFY2(rows.at(1).startsWith("soon,2001,2001,1,done,,8600000041"), rows.at(1).constData());
    QVERIFY2(rows.at(1).endsWith(",ok,,,1\r"), rows.at(1).constData());
    // The whole row is compared. The comma after the job reason and the 17 that follow enclose 17
    // empty fields, as there was no attempt to describe, and the last field is 0 attempts.
    QVERIFY2(rows.at(2) == "soon,2002,2002,1,expired,not reached before the campaign expired," +
                               QByteArray(17, ',') + "0\r",
             rows.at(2).constData());
}

// Exit code 2 stands for a command line that is wrong in itself, 1 for a well-formed command that
// fails. BAD and STORE are placeholders that mistakes() replaces with paths.
void tst_cli_fleet::mistakes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QString>("first_error");
    QTest::newRow("no fleet command") << QStringList{"fleet"} << 2
                                      << "configurator-cli fleet: no fleet command given";
    QTest::newRow("unknown fleet command")
        << QStringList{"fleet", "start"} << 2
        << "configurator-cli fleet: unknown fleet command \"start\"";
    QTest::newRow("add without a file") << QStringList{"fleet", "add"} << 2
                                        << "configurator-cli fleet add: needs CAMPAIGN.ini";
    QTest::newRow("work without the relay")
        << QStringList{"fleet", "work"} << 2 << "configurator-cli fleet work: needs --relay HOST:PORT";
    QTest::newRow("a unit for status")
        << QStringList{"--relay", "127.0.0.1:1", "fleet", "status"} << 2
        << "configurator-cli fleet status: --serial, --relay, --unit and --pin go with fleet work "
           "only";
    QTest::newRow("report nowhere") << QStringList{"fleet", "report", "x"} << 2
                                    << "configurator-cli fleet report: nowhere to write: give --csv FILE";
    // A relay is named so that the complaint of the "work without the relay" row can't come up
    // instead.
    QTest::newRow("poll too short")
        << QStringList{"--relay", "127.0.0.1:1", "fleet", "work", "--poll", "0"} << 2
        << "configurator-cli fleet work: --poll takes seconds from 0.1 to 86400, not \"0\"";
    // The 2 after BAD is the line in the campaign file where mistakes() writes "type = 44".
    QTest::newRow("a refused campaign")
        << QStringList{"--lang", "en", "fleet", "add", "BAD"} << 1
        << "BAD:2: [unit] type: unknown unit type \"44\" (known: 36, 37, 38, 39, 40, 41, 42, 45)";
    // The same command without --lang is expected to answer in Russian.
    QTest::newRow("a refused campaign, in Russian")
        << QStringList{"fleet", "add", "BAD"} << 1
        << "BAD:2: [unit] type: неизвестный тип устройства «44» (известны: 36, 37, 38, 39, 40, "
           "41, 42, 45)";
    QTest::newRow("status of a store that is not there")
        << QStringList{"fleet", "status", "--store", "STORE"} << 1
        << "configurator-cli fleet status: no store at STORE (fleet add makes one)";
}

void tst_cli_fleet::mistakes()
{
    QFETCH(QStringList, args);
    QFETCH(int, exit_code);
    QFETCH(QString, first_error);
    const QString bad = dir.filePath(QStringLiteral("bad.ini"));
    QFile file(bad);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[unit]\ntype = 44\n[campaign]\nname = b\n[targets]\nunits = all\n");
    file.close();
    const QString empty_store = dir.filePath(QStringLiteral("not-made.sqlite"));
    // The same paths go into the arguments here and into the expected text below, so the two agree
    // wherever the temporary directory is.
    args.replaceInStrings(QStringLiteral("BAD"), bad);
    args.replaceInStrings(QStringLiteral("STORE"), empty_store);
    // Run without fleet(), which would add --store and alter the command lines under test.
    const Cli_runner::Text_result result =
        Cli_runner(cli_timeout_ms).run_text(args, Cli_runner::Err_encoding::utf8);
    QCOMPARE(result.exit_code, exit_code);
    // value(0) gives an empty string when nothing was written to standard error, so that shows as
    // a failed comparison.
    QCOMPARE(result.err_lines.value(0), first_error.replace(QStringLiteral("BAD"), bad)
                                            .replace(QStringLiteral("STORE"), empty_store));
    // Asking for the status of a missing store must report it and not create the file.
    QVERIFY(!QFile::exists(empty_store));
}

// Runs with a QCoreApplication: there is an event loop for QProcess, but no display is needed.
QTEST_GUILESS_MAIN(tst_cli_fleet)
#include "tst_cli_fleet.moc"
