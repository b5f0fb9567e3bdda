#include "provision_run.h"

#include "device_config.h"
#include "provision_store.h"

#include <algorithm>

namespace
{

QString id_of(const TDeviceToConfigInfo &unit)
{
    return QString::fromLatin1(unit.id_text, int(qstrnlen(unit.id_text, sizeof unit.id_text)));
}

} // namespace

Provision_run::Provision_run(const Provision_recipe &run_recipe, Provision_store &record_store,
                             const Options &run_options, QObject *parent)
    : QObject(parent), recipe(run_recipe), store(record_store), options(run_options),
      journal(run_options.journal_path.isEmpty() ? Record_journal::default_path()
                                              : run_options.journal_path)
{
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, &Provision_run::end_on_deadline);
    list_timer.setSingleShot(true);
    list_timer.setInterval(options.list_interval_ms);
    connect(&list_timer, &QTimer::timeout, this, &Provision_run::fetch_list);
    renew_timer.setInterval(Lease::renew_interval_ms(recipe.lease_s));
    connect(&renew_timer, &QTimer::timeout, this, &Provision_run::renew_leases);
    store_timer.setSingleShot(true);
    store_timer.setInterval(options.store_retry_ms);
    connect(&store_timer, &QTimer::timeout, this, &Provision_run::try_store_again);
}

// Units still running end with their sessions, each bounded; the claims of finished units
// go once their links are closed.
Provision_run::~Provision_run()
{
    purge_retired();
}

QDateTime Provision_run::now() const
{
    return options.clock ? options.clock() : QDateTime::currentDateTimeUtc();
}

QString Provision_run::identity_of(const Unit_session::Target &target)
{
    if (target.via == Unit_session::Target::Via::relay)
        return QStringLiteral("relay-unit:") + target.unit_id;
    return Unit_provisioning::target_name(target);
}

void Provision_run::add_serial_targets(const QStringList &ports)
{
    for (const QString &port : ports) {
        auto target = std::make_unique<Target>();
        target->slot = port;
        target->where = Unit_session::Target::serial(port);
        target->identity = identity_of(target->where);
        targets.push_back(std::move(target));
    }
}

void Provision_run::set_relay_targets(const TServerAddress &relay_server, const QStringList &units)
{
    relay = true;
    server = relay_server;
    wanted_units = units;
}

void Provision_run::start()
{
    deadline.start(std::max(recipe.deadline_s, 1) * 1000);
    renew_timer.start();
    QString error;
    if (!flush_journal(&error)) // records an earlier run could not store
        store_failed(error);
    if (!relay)
        return fill();
    lister = std::make_unique<Relay_unit_lister>(options.unit.timing);
    connect(lister.get(), &Relay_unit_lister::listed, this, &Provision_run::take_list);
    fetch_list();
}

void Provision_run::stop()
{
    if (stopping)
        return;
    stopping = true;
    list_timer.stop();
    store_timer.stop();
    for (const auto &target : targets)
        if (target->unit)
            target->unit->stop();
    check_end();
}

void Provision_run::end_on_deadline()
{
    emit problem(tr("срок прогона (%1 с) истёк: новые шаги не начинаются").arg(recipe.deadline_s));
    stop();
}

// ---- the relay's list

void Provision_run::fetch_list()
{
    lister->fetch(server);
}

// Every wanted unit on the list becomes a target once.
void Provision_run::take_list(const QList<TDeviceToConfigInfo> &units, bool ok)
{
    list_seen = true;
    if (!ok)
        emit problem(
            tr("список устройств сервера %1:%2 не получен").arg(server.address).arg(server.port));
    for (const TDeviceToConfigInfo &unit : units) {
        const QString id = id_of(unit);
        if (!wanted_units.isEmpty() && !wanted_units.contains(id))
            continue;
        if (find(id))
            continue;
        // Each unit's session asks the server for its list itself: a listed entry only opens
        // on the session that fetched it.
        auto target = std::make_unique<Target>();
        target->slot = id;
        target->where = Unit_session::Target::relay_unit(server, id);
        target->identity = identity_of(target->where);
        targets.push_back(std::move(target));
    }
    if (options.wait && !stopping)
        list_timer.start();
    fill();
}

// ---- starting units

void Provision_run::fill()
{
    int running = int(std::count_if(targets.begin(), targets.end(),
                                    [](const auto &t) { return t->state == State::running; }));
    for (const auto &target : targets) {
        if (stopping || store_lost || store_gone || running >= std::max(recipe.parallel, 1))
            break;
        if (target->state == State::waiting && launch(*target))
            ++running;
    }
    check_end();
}

Provision_store::Claim Provision_run::claim(Target &target, const QString &key)
{
    const Provision_store::Claim claimed =
        store.take_claim(key, options.unit.station, now(), recipe.lease_s);
    if (claimed.ok() && !target.claims.contains(key))
        target.claims << key;
    if (claimed.ok() && !claimed.taken_from.isEmpty())
        emit unit_note(
            target.slot,
            tr("%1: заявка станции %2 просрочена и перенята").arg(key, claimed.taken_from));
    if (claimed.result == Provision_store::Claim::Result::failed)
        store_failed(claimed.error);
    return claimed;
}

QString Provision_run::held_text(const QString &key, const Lease &lease) const
{
    return tr("%1 занято станцией %2 (на связи %3 с назад)")
        .arg(key, lease.holder())
        .arg(lease.seen_ago_s(now()));
}

// A relay unit is claimed by its identity before it is reached: a unit another station is on
// is not even connected to (the relay would call it busy). A fixture's slot is this station's
// own (another station's fixture may have slots of the same names): its unit is claimed by
// its IMEI alone. Either way no unit starts while the store does not answer.
bool Provision_run::launch(Target &target)
{
    if (target.where.via == Unit_session::Target::Via::relay) {
        const Provision_store::Claim claimed = claim(target, target.identity);
        if (claimed.result == Provision_store::Claim::Result::failed)
            return false; // it waits for the store
        if (claimed.result == Provision_store::Claim::Result::held) {
            leave_to_holder(target, claimed.lease, held_text(target.identity, claimed.lease));
            return false;
        }
    } else if (QString error; !store.reachable(&error)) {
        store_failed(error);
        return false;
    }
    ++target.attempts;
    if (!target.first_start.isValid())
        target.first_start = now();
    target.gate = Target::Gate::open;
    target.unit = std::make_unique<Unit_provisioning>(recipe, target.where, options.unit);
    Unit_provisioning *unit = target.unit.get();
    const QString slot = target.slot;
    unit->set_identity_gate(
        [this, &target](const QString &imei) { return pass_identity(target, imei); });
    connect(unit, &Unit_provisioning::step_started, this,
            [this, slot](Provision_step step) { emit unit_step(slot, step); });
    connect(unit, &Unit_provisioning::identified, this,
            [this, slot](const QString &imei) { emit unit_identified(slot, imei); });
    connect(unit, &Unit_provisioning::progress, this,
            [this, slot](int percent) { emit unit_progress(slot, percent); });
    connect(unit, &Unit_provisioning::finished, this,
            [this, &target](const Provision_record &record) { take_record(target, record); });
    target.state = State::running;
    unit->start();
    return true;
}

void Provision_run::leave_to_holder(Target &target, const Lease &lease, const QString &why)
{
    target.state = State::held;
    target.holder = lease;
    release(target.claims);
    target.claims.clear();
    emit unit_skipped(target.slot, why, false);
}

// Asked once the unit's IMEI is known, before anything is written: an empty text lets it go
// on, else why not (and target.gate says what to make of it).
QString Provision_run::pass_identity(Target &target, const QString &imei)
{
    for (const auto &other : targets) {
        if (other.get() != &target && other->imei == imei) {
            target.gate = Target::Gate::duplicate;
            return tr("IMEI %1 уже есть в этом прогоне: %2").arg(imei, other->slot);
        }
    }
    const Provision_store::Claim claimed = claim(target, imei);
    if (claimed.result == Provision_store::Claim::Result::failed) {
        target.gate = Target::Gate::store_failed;
        return tr("хранилище записей: %1").arg(claimed.error);
    }
    if (claimed.result == Provision_store::Claim::Result::held) {
        target.gate = Target::Gate::held;
        target.holder = claimed.lease;
        return tr("IMEI %1").arg(held_text(imei, claimed.lease));
    }
    if (target.imei.isEmpty() && target.attempts > 1) {
        // Earlier attempts that never read the IMEI belong to this unit.
        QString error;
        store.rekey(target.identity, imei, options.unit.station, target.first_start, &error);
        journal.rekey(store.description(), target.identity, imei, &error);
    }
    target.imei = imei;
    if (options.again)
        return QString();
    QString error;
    const bool done = store.is_done(imei, &error);
    if (!error.isEmpty()) {
        store_failed(error);
        target.gate = Target::Gate::store_failed;
        return tr("хранилище записей: %1").arg(error);
    }
    if (done) {
        target.gate = Target::Gate::done_before;
        return tr("%1 уже подготовлено (--again готовит снова)").arg(imei);
    }
    return QString();
}

// ---- a unit's end

void Provision_run::take_record(Target &target, Provision_record record)
{
    const Target::Gate gate = target.gate;
    switch (gate) {
    case Target::Gate::done_before:
        target.state = State::done_before;
        retire_unit(target, true);
        emit unit_skipped(target.slot, record.reason, true);
        return fill();
    case Target::Gate::held:
        retire_unit(target, false);
        leave_to_holder(target, target.holder, record.reason);
        return fill();
    case Target::Gate::store_failed:
        // Nothing was written; the unit starts again once the store answers.
        --target.attempts;
        target.state = State::waiting;
        retire_unit(target, false);
        emit unit_note(target.slot, record.reason);
        return fill();
    case Target::Gate::open:
    case Target::Gate::duplicate:
        break;
    }
    // A second unit of one IMEI is its own row: it must not pass for the first one's run.
    const QString key =
        gate == Target::Gate::duplicate || target.imei.isEmpty() ? target.identity : target.imei;
    const bool stored = keep_record(target, key, record);
    emit unit_finished(target.slot, record);
    if (!stored)
        emit unit_note(target.slot, tr("запись не сохранена в хранилище и оставлена в журнале %1 "
                                       "до его возвращения")
                                        .arg(journal.path()));
    const bool retry = !record.ok && gate == Target::Gate::open && !stopping &&
                       target.attempts <= recipe.retries &&
                       (record.unit_type == 0 || record.unit_type == recipe.unit_type);
    // (a unit of another type would fail the same way again)
    target.state = record.ok ? State::done : retry ? State::waiting : State::failed;
    retire_unit(target, !retry);
    fill();
}

// The record goes to the store, else to the journal; false when it is not in the store.
bool Provision_run::keep_record(Target &target, const QString &key, const Provision_record &record)
{
    QString error;
    if (!store_lost && store.save(key, record, &error))
        return true;
    if (!store_lost)
        store_failed(error);
    QString journal_error;
    if (!journal.add(store.description(), key, record, &journal_error))
        emit problem(tr("запись устройства %1 потеряна: %2").arg(target.slot, journal_error));
    ++not_stored;
    return false;
}

// The unit's object ends once it has emitted; its claims go with it when it is finished here,
// once its session (and with it the link to the unit) is closed, so that the next station
// never finds the unit still busy.
void Provision_run::retire_unit(Target &target, bool final)
{
    Retired leaving;
    leaving.unit = std::move(target.unit);
    if (final) {
        leaving.claims = target.claims;
        target.claims.clear();
    }
    retired.push_back(std::move(leaving));
    QTimer::singleShot(0, this, &Provision_run::purge_retired); // it is still emitting
}

void Provision_run::purge_retired()
{
    std::vector<Retired> leaving;
    leaving.swap(retired);
    for (Retired &done : leaving) {
        done.unit.reset();
        release(done.claims);
    }
}

void Provision_run::release(const QStringList &keys)
{
    for (const QString &key : keys)
        store.release(key, options.unit.station);
}

// ---- leases and the store

void Provision_run::renew_leases()
{
    if (store_lost)
        return;
    QString error;
    if (!store.renew(options.unit.station, now(), recipe.lease_s, &error))
        store_failed(error);
}

void Provision_run::store_failed(const QString &error)
{
    if (store_lost || store_gone)
        return;
    store_lost = true;
    store_tries = 0;
    emit problem(tr("хранилище записей не отвечает (%1): новые устройства не начинаются, "
                    "повтор через %2 с")
                     .arg(error)
                     .arg(options.store_retry_ms / 1000.0));
    store_timer.start();
}

// The store is back when it answers a read and takes this station's leases and the records
// the journal kept (a full disk reads well and writes nothing).
void Provision_run::try_store_again()
{
    QString error;
    if (store.reachable(&error) &&
        store.renew(options.unit.station, now(), recipe.lease_s, &error) &&
        flush_journal(&error)) {
        store_lost = false;
        emit problem(tr("хранилище записей снова отвечает"));
        return fill();
    }
    if (++store_tries < options.store_retries && !stopping)
        return store_timer.start();
    store_lost = false;
    store_gone = true;
    emit problem(
        tr("хранилище записей не отвечает после %n попыток: %1", nullptr, store_tries).arg(error));
    check_end();
}

// The records kept for this store go to it; false when some stay.
bool Provision_run::flush_journal(QString *error)
{
    const int kept = journal.count(store.description());
    if (kept == 0)
        return true;
    const int stored = journal.flush(store, error);
    not_stored = std::max(0, std::min(not_stored, kept - stored));
    if (stored > 0)
        emit problem(
            tr("записей из журнала %1 сохранено в хранилище: %2").arg(journal.path()).arg(stored));
    return stored == kept;
}

// ---- the run's end

Provision_run::Target *Provision_run::find(const QString &slot)
{
    for (const auto &target : targets)
        if (target->slot == slot)
            return target.get();
    return nullptr;
}

// A unit left to another station is claimed once more at the end: a holder that has finished
// meanwhile has let it go, and the unit then shows as provisioned (or is provisioned here).
bool Provision_run::recheck_held()
{
    if (stopping || store_lost || store_gone)
        return false;
    bool again = false;
    for (const auto &target : targets) {
        if (target->state != State::held || target->rechecked)
            continue;
        target->rechecked = true;
        target->state = State::waiting;
        again = true;
    }
    return again;
}

bool Provision_run::ends_now() const
{
    const auto any = [this](State state) {
        return std::any_of(targets.begin(), targets.end(),
                           [state](const auto &t) { return t->state == state; });
    };
    if (any(State::running))
        return false;
    if (stopping || store_gone)
        return true;
    if (store_lost || any(State::waiting))
        return false;
    if (!relay)
        return true;
    if (!list_seen)
        return false;
    if (!options.wait)
        return true;
    if (wanted_units.isEmpty())
        return false; // every unit that shows up, until the deadline or stop()
    return std::all_of(wanted_units.begin(), wanted_units.end(), [this](const QString &id) {
        const auto known = std::find_if(targets.begin(), targets.end(),
                                        [&id](const auto &t) { return t->slot == id; });
        return known != targets.end() && (*known)->state != State::waiting;
    });
}

void Provision_run::check_end()
{
    if (ended || !ends_now())
        return;
    if (recheck_held())
        return fill();
    ended = true;
    deadline.stop();
    list_timer.stop();
    renew_timer.stop();
    store_timer.stop();
    bool all_ok = !targets.empty() && not_stored == 0;
    for (const auto &target : targets) {
        if (target->state != State::done && target->state != State::done_before)
            all_ok = false;
        if (target->state != State::waiting)
            continue;
        emit unit_not_started(target->slot, store_gone ? tr("хранилище записей не отвечает")
                                            : stopping ? tr("остановлено до начала")
                                                        : tr("не начато"));
    }
    for (const QString &id : qAsConst(wanted_units)) {
        if (find(id))
            continue;
        all_ok = false;
        emit unit_not_started(id, tr("нет в списке сервера"));
    }
    if (targets.empty() && wanted_units.isEmpty())
        emit problem(tr("нет ни одного устройства для подготовки"));
    emit finished(all_ok);
}

QStringList Provision_run::holders() const
{
    QStringList holders;
    for (const auto &target : targets) {
        if (target->state != State::held)
            continue;
        const QString holder = tr("%1, на связи %2 с назад")
                                   .arg(target->holder.holder())
                                   .arg(target->holder.seen_ago_s(now()));
        if (!holders.contains(holder))
            holders << holder;
    }
    return holders;
}
