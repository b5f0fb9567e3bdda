#include "fleet_worker.h"

#include "device_config.h"
#include "unit_session.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace
{

QString id_of(const TDeviceToConfigInfo &unit)
{
    return QString::fromLatin1(unit.id_text, int(qstrnlen(unit.id_text, sizeof unit.id_text)));
}

constexpr int shortest_renewal_ms = 200;

} // namespace

Fleet_worker::Fleet_worker(Fleet_store &fleet_store, const Options &worker_options, QObject *parent)
    : QObject(parent), store(fleet_store), options(worker_options)
{
    options.unit.station = options.name;
    pass_timer.setSingleShot(true);
    connect(&pass_timer, &QTimer::timeout, this, &Fleet_worker::pass);
    connect(&renew_timer, &QTimer::timeout, this, &Fleet_worker::renew);
}

// Units still running end with their sessions, each bounded.
Fleet_worker::~Fleet_worker() = default;

void Fleet_worker::start()
{
    started = true;
    lister = std::make_unique<Relay_unit_lister>(options.unit.timing);
    connect(lister.get(), &Relay_unit_lister::listed, this, &Fleet_worker::take_list);
    pass();
}

void Fleet_worker::stop()
{
    if (stopping)
        return;
    stopping = true;
    pass_timer.stop();
    for (auto &[token, run] : jobs) {
        run.stopped = true;
        run.unit->stop();
    }
    for (auto &[id, probe] : probes)
        probe->stop();
    check_stopped();
}

void Fleet_worker::report(const QString &text)
{
    emit problem(text);
}

// ---- one pass: the list, the store, the jobs

void Fleet_worker::pass()
{
    if (stopping)
        return;
    if (store_broken) {
        QString error;
        if (!store.reconnect(&error)) {
            report(error);
            return schedule_pass();
        }
        store_broken = false;
    }
    record_pending_ends();
    lister->fetch(options.relay);
}

void Fleet_worker::schedule_pass()
{
    if (!stopping)
        pass_timer.start(options.poll_ms);
}

void Fleet_worker::take_list(const QList<TDeviceToConfigInfo> &units, bool ok)
{
    if (stopping)
        return;
    if (!ok)
        report(tr("список устройств сервера %1:%2 не получен")
                   .arg(options.relay.address)
                   .arg(options.relay.port));
    QStringList ids;
    for (const TDeviceToConfigInfo &unit : units)
        ids << id_of(unit);
    QString error;
    // Without a list nothing is known to be there: no job starts on an old one.
    if (!store.take_list(ok ? ids : QStringList(), &error) || !store.sweep(&error)) {
        report(error);
        store_broken = true;
        return schedule_pass();
    }
    if (const std::optional<QStringList> unknown = store.units_to_identify(&error))
        identify_units(*unknown);
    fill();
    check_idle();
    schedule_pass();
}

void Fleet_worker::fill()
{
    if (stopping || store_broken)
        return;
    for (;;) {
        QHash<qint64, int> running;
        for (const auto &[token, run] : jobs)
            ++running[run.job.campaign_id];
        QSet<qint64> full;
        for (auto it = running.cbegin(); it != running.cend(); ++it)
            if (it.value() >= parallel.value(it.key(), 1))
                full.insert(it.key());
        QString error;
        const std::optional<Fleet_job> job = store.take_job(options.name, full, &error);
        if (!job) {
            if (!error.isEmpty()) {
                report(error);
                store_broken = true;
            }
            return;
        }
        if (!start_job(*job))
            return;
    }
}

// The campaign's steps as its definition in the store gives them; its firmware goes to a file
// of this worker's own, which the upload reads.
std::optional<Provision_recipe> Fleet_worker::recipe_of(qint64 campaign_id)
{
    if (recipes.contains(campaign_id))
        return recipes.value(campaign_id);
    QString error;
    const std::optional<Fleet_campaign> campaign = store.definition(campaign_id, &error);
    if (!campaign) {
        report(error);
        return std::nullopt;
    }
    Provision_recipe recipe = campaign->recipe;
    if (!recipe.firmware.isEmpty()) {
        const QString path =
            QDir(firmware_folder.path()).filePath(QStringLiteral("campaign-%1.zbf").arg(campaign_id));
        QSaveFile file(path);
        if (!firmware_folder.isValid() || !file.open(QIODevice::WriteOnly) ||
            file.write(recipe.firmware) != recipe.firmware.size() || !file.commit()) {
            report(tr("прошивка кампании «%1» не записана во временный файл: %2")
                       .arg(campaign->name, file.errorString()));
            return std::nullopt;
        }
        recipe.firmware_file = path;
    }
    recipes.insert(campaign_id, recipe);
    parallel.insert(campaign_id, campaign->parallel);
    return recipe;
}

bool Fleet_worker::start_job(const Fleet_job &job)
{
    const std::optional<Provision_recipe> recipe = recipe_of(job.campaign_id);
    if (!recipe) {
        // Its lease goes back at once: another worker may be able to run it.
        Provision_record none;
        none.reason = tr("кампания не прочитана из хранилища");
        none.unit_lost = true;
        QString error;
        store.finish(job.token, none, Fleet_store::Ending::stopped, &error);
        return false;
    }
    Running &run = jobs[job.token];
    run.job = job;
    run.unit = std::make_unique<Unit_provisioning>(
        *recipe, Unit_session::Target::relay_unit(options.relay, job.unit_id), options.unit);
    Unit_provisioning *unit = run.unit.get();
    const QString token = job.token;
    unit->set_identity_gate([this, token](const QString &imei) {
        auto it = jobs.find(token);
        return it == jobs.end() ? QString() : identity_refusal(it->second, imei);
    });
    connect(unit, &Unit_provisioning::identified, this,
            [this, token](const QString &imei, int unit_type) {
                auto it = jobs.find(token);
                if (it == jobs.end())
                    return;
                QString error;
                if (!store.learn_unit(it->second.job.unit_id, imei, unit_type, &error))
                    report(error);
                it->second.job.imei = imei;
                emit job_identified(it->second.job, imei);
            });
    connect(unit, &Unit_provisioning::step_started, this, [this, token](Provision_step step) {
        auto it = jobs.find(token);
        if (it == jobs.end())
            return;
        it->second.step = step;
        emit job_step(it->second.job, step);
    });
    connect(unit, &Unit_provisioning::finished, this,
            [this, token](const Provision_record &record) { end_job(token, record); });
    // A lease is renewed three times within its length (the shortest of those running).
    const int every = std::max(shortest_renewal_ms, job.lease_ms / 3);
    if (!renew_timer.isActive() || every < renew_timer.interval())
        renew_timer.start(every);
    emit job_started(job);
    unit->start();
    return true;
}

// A target named by IMEI must be that unit, else the job looks for its unit again.
QString Fleet_worker::identity_refusal(Running &run, const QString &imei)
{
    if (Fleet_campaign::may_be_imei(run.job.target) && run.job.target != run.job.unit_id &&
        imei != run.job.target) {
        run.wrong_unit = true;
        return tr("устройство %1 сообщило IMEI %2, а не %3; на устройство ничего не записано")
            .arg(run.job.unit_id, imei, run.job.target);
    }
    return QString();
}

void Fleet_worker::end_job(const QString &token, const Provision_record &record)
{
    auto it = jobs.find(token);
    if (it == jobs.end())
        return;
    it->second.unit.release()->deleteLater(); // it is still emitting
    const Fleet_job job = it->second.job;
    const Fleet_store::Ending how = it->second.wrong_unit ? Fleet_store::Ending::wrong_unit
                                    : it->second.stopped  ? Fleet_store::Ending::stopped
                                                          : Fleet_store::Ending::finished;
    jobs.erase(it);
    QString error;
    const std::optional<Fleet_store::Finished> finished =
        store_broken ? std::nullopt : store.finish(token, record, how, &error);
    if (!finished) {
        // Nothing is lost: the end is offered again at every pass until the store takes it.
        unrecorded.push_back({token, job, record, how});
        report(error.isEmpty() ? tr("хранилище недоступно: итог задания сохранится позже")
                               : error);
        store_broken = true;
        emit job_ended(job, record, Fleet_job_state::running, false);
    } else if (!finished->ours) {
        emit job_lost(job);
    } else {
        Fleet_job ended_job = job;
        ended_job.state = finished->state;
        ended_job.reason = finished->reason;
        ended_job.next_start = finished->next_start;
        emit job_ended(ended_job, record, finished->state, true);
    }
    if (jobs.empty())
        renew_timer.stop();
    if (stopping)
        return check_stopped();
    fill();
    check_idle();
}

void Fleet_worker::record_pending_ends()
{
    std::vector<Unrecorded> still;
    for (const Unrecorded &end : unrecorded) {
        QString error;
        const std::optional<Fleet_store::Finished> finished =
            store.finish(end.token, end.record, end.how, &error);
        if (!finished) {
            still.push_back(end);
            continue;
        }
        Fleet_job ended_job = end.job;
        ended_job.state = finished->state;
        ended_job.reason = finished->reason;
        ended_job.next_start = finished->next_start;
        if (finished->ours)
            emit job_ended(ended_job, end.record, finished->state, true);
        else
            emit job_lost(end.job);
    }
    unrecorded = std::move(still);
}

// Leases are renewed well before they run out; a job whose campaign was cancelled starts no
// new step, and one whose lease went to another worker is stopped.
void Fleet_worker::renew()
{
    if (store_broken)
        return;
    for (auto &[token, run] : jobs) {
        QString error;
        const std::optional<Fleet_store::Renewal> renewal =
            store.renew(token, step_name(run.step), &error);
        if (!renewal) {
            report(error);
            store_broken = true;
            return;
        }
        if ((!renewal->ours || renewal->campaign == Fleet_campaign_state::cancelled) &&
            !run.stopped) {
            run.stopped = true;
            run.unit->stop();
        }
    }
}

// Units whose IMEI a campaign needs are read once: connect and identify, nothing written.
void Fleet_worker::identify_units(const QStringList &unit_ids)
{
    Provision_recipe probe; // no steps, and no unit type: identify ends every probe
    for (const QString &id : unit_ids) {
        if (int(probes.size()) >= options.probes || stopping)
            return;
        if (probes.count(id))
            continue;
        auto unit = std::make_unique<Unit_provisioning>(
            probe, Unit_session::Target::relay_unit(options.relay, id), options.unit);
        connect(unit.get(), &Unit_provisioning::finished, this,
                [this, id](const Provision_record &record) {
                    auto it = probes.find(id);
                    if (it == probes.end())
                        return;
                    it->second.release()->deleteLater();
                    probes.erase(it);
                    QString error;
                    if (!record.imei.isEmpty() &&
                        !store.learn_unit(id, record.imei, record.unit_type, &error))
                        report(error);
                    if (stopping)
                        check_stopped();
                });
        Unit_provisioning *started_unit = unit.get();
        probes[id] = std::move(unit);
        started_unit->start();
    }
}

void Fleet_worker::check_idle()
{
    if (!options.until_idle || stopping || !jobs.empty() || !probes.empty() ||
        !unrecorded.empty())
        return;
    QString error;
    const std::optional<bool> work = store.has_work(&error);
    if (!work) {
        report(error);
        return;
    }
    if (*work)
        return;
    stopping = true;
    pass_timer.stop();
    check_stopped();
}

void Fleet_worker::check_stopped()
{
    if (ended || !stopping || !jobs.empty() || !probes.empty())
        return;
    record_pending_ends();
    ended = true;
    renew_timer.stop();
    emit finished(unrecorded.empty());
}
