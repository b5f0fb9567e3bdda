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

Provision_run::Provision_run(const Provision_recipe &recipe, Provision_store &store,
                             const Options &options, QObject *parent)
    : QObject(parent), recipe_(recipe), store_(store), options_(options)
{
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &Provision_run::end_on_deadline);
    list_timer_.setSingleShot(true);
    list_timer_.setInterval(options_.list_interval_ms);
    connect(&list_timer_, &QTimer::timeout, this, &Provision_run::fetch_list);
}

// Units still running end with their sessions, each bounded.
Provision_run::~Provision_run() = default;

void Provision_run::add_serial_targets(const QStringList &ports)
{
    for (const QString &port : ports) {
        auto target = std::make_unique<Target>();
        target->slot = port;
        target->where = Unit_session::Target::serial(port);
        targets_.push_back(std::move(target));
    }
}

void Provision_run::set_relay_targets(const TServerAddress &server, const QStringList &units)
{
    relay_ = true;
    server_ = server;
    wanted_units_ = units;
}

void Provision_run::start()
{
    deadline_.start(std::max(recipe_.deadline_s, 1) * 1000);
    if (!relay_)
        return fill();
    list_record_ = std::make_unique<Device_config>();
    list_session_ = std::make_unique<Unit_session>(*list_record_, options_.unit.timing);
    connect(list_session_.get(), &Unit_session::unit_list, this,
            [this](const QList<TDeviceToConfigInfo> &units) { last_list_ = units; });
    connect(list_session_.get(), &Unit_session::finished, this, [this](const Outcome &outcome) {
        if (outcome.kind == Request_kind::unit_list)
            take_list(outcome.ok() ? last_list_ : QList<TDeviceToConfigInfo>(), outcome.ok());
    });
    fetch_list();
}

void Provision_run::stop()
{
    if (stopping_)
        return;
    stopping_ = true;
    list_timer_.stop();
    for (const auto &target : targets_)
        if (target->unit)
            target->unit->stop();
    check_end();
}

void Provision_run::end_on_deadline()
{
    emit problem(tr("срок прогона (%1 с) истёк: новые шаги не начинаются").arg(recipe_.deadline_s));
    stop();
}

// ---- the relay's list

void Provision_run::fetch_list()
{
    last_list_.clear();
    list_session_->fetch_unit_list(server_);
}

// Every wanted unit on the list becomes a target once.
void Provision_run::take_list(const QList<TDeviceToConfigInfo> &units, bool ok)
{
    list_seen_ = true;
    if (!ok)
        emit problem(
            tr("список устройств сервера %1:%2 не получен").arg(server_.address).arg(server_.port));
    for (const TDeviceToConfigInfo &unit : units) {
        const QString id = id_of(unit);
        if (!wanted_units_.isEmpty() && !wanted_units_.contains(id))
            continue;
        if (find(id))
            continue;
        // Each unit's session asks the server for its list itself: a listed entry only opens
        // on the session that fetched it.
        auto target = std::make_unique<Target>();
        target->slot = id;
        target->where = Unit_session::Target::relay_unit(server_, id);
        targets_.push_back(std::move(target));
    }
    if (options_.wait && !stopping_)
        list_timer_.start();
    fill();
}

// ---- starting units

void Provision_run::fill()
{
    int running = int(std::count_if(targets_.begin(), targets_.end(),
                                    [](const auto &t) { return t->state == State::running; }));
    for (const auto &target : targets_) {
        if (stopping_ || running >= std::max(recipe_.parallel, 1))
            break;
        if (target->state == State::waiting && launch(*target))
            ++running;
    }
    check_end();
}

bool Provision_run::launch(Target &target)
{
    ++target.attempts;
    target.gate_skipped = false;
    QString why;
    bool done = false;
    if (relay_ && !claim(target, Unit_provisioning::target_name(target.where), why, done)) {
        if (!target.gate_skipped) { // the store failed
            target.state = State::failed;
            failed_any_ = true;
            emit problem(why);
            return false;
        }
        target.state = State::skipped;
        if (!done)
            release(target);
        emit unit_skipped(target.slot, why, done);
        return false;
    }
    target.unit = std::make_unique<Unit_provisioning>(recipe_, target.where, options_.unit);
    Unit_provisioning *unit = target.unit.get();
    const QString slot = target.slot;
    unit->set_identity_gate([this, &target](const QString &imei) {
        QString refusal;
        bool already = false;
        if (claim(target, imei, refusal, already))
            return QString();
        target.gate_done = already;
        return refusal;
    });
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

// True when this station holds `key` and the unit is to be provisioned; otherwise `why` says
// why not and `done` whether it is provisioned already.
bool Provision_run::claim(Target &target, const QString &key, QString &why, bool &done)
{
    QString error;
    if (!store_.claim(key, options_.unit.station, &error)) {
        target.gate_skipped = error.isEmpty();
        why = error.isEmpty() ? tr("%1 занято другой станцией").arg(key)
                              : tr("хранилище записей: %1").arg(error);
        return false;
    }
    if (!target.claims.contains(key))
        target.claims << key;
    if (!options_.again && store_.is_done(key)) {
        target.gate_skipped = true;
        done = true;
        why = tr("%1 уже подготовлено (--again готовит снова)").arg(key);
        return false;
    }
    return true;
}

void Provision_run::release(Target &target)
{
    for (const QString &key : qAsConst(target.claims))
        store_.release(key, options_.unit.station);
    target.claims.clear();
}

// ---- a unit's end

void Provision_run::take_record(Target &target, Provision_record record)
{
    target.unit.release()->deleteLater(); // it is still emitting
    if (target.gate_skipped) {
        target.state = State::skipped;
        if (!target.gate_done)
            release(target);
        emit unit_skipped(target.slot, record.reason, target.gate_done);
        return fill();
    }
    const QString key = record.imei.isEmpty() ? record.target : record.imei;
    QString error;
    const bool saved = store_.save(key, record, &error);
    if (!saved) {
        emit problem(tr("запись устройства %1 не сохранена: %2").arg(key, error));
        if (record.ok) {
            record.ok = false;
            record.failed_step = step_name(Provision_step::record);
            record.reason = error;
        }
    }
    emit unit_finished(target.slot, record);
    if (record.ok) {
        target.state = State::done;
    } else if (saved && target.attempts <= recipe_.retries && !stopping_ &&
               (record.unit_type == 0 || record.unit_type == recipe_.unit_type)) {
        // (a unit of another type would fail the same way again, and one provisioned whose
        // record the store refused must not be written twice)
        target.state = State::waiting; // again from its first step, claims kept
    } else {
        target.state = State::failed;
        failed_any_ = true;
        release(target);
    }
    fill();
}

// ---- the run's end

Provision_run::Target *Provision_run::find(const QString &slot)
{
    for (const auto &target : targets_)
        if (target->slot == slot)
            return target.get();
    return nullptr;
}

bool Provision_run::ends_now() const
{
    const auto any = [this](State state) {
        return std::any_of(targets_.begin(), targets_.end(),
                           [state](const auto &t) { return t->state == state; });
    };
    if (any(State::running))
        return false;
    if (stopping_)
        return true;
    if (any(State::waiting))
        return false;
    if (!relay_)
        return true;
    if (!list_seen_)
        return false;
    if (!options_.wait)
        return true;
    if (wanted_units_.isEmpty())
        return false; // every unit that shows up, until the deadline or stop()
    return std::all_of(wanted_units_.begin(), wanted_units_.end(), [this](const QString &id) {
        const auto known = std::find_if(targets_.begin(), targets_.end(),
                                        [&id](const auto &t) { return t->slot == id; });
        return known != targets_.end() && (*known)->state != State::waiting;
    });
}

void Provision_run::check_end()
{
    if (ended_ || !ends_now())
        return;
    ended_ = true;
    deadline_.stop();
    list_timer_.stop();
    bool all_ok = !failed_any_ && !targets_.empty();
    for (const auto &target : targets_) {
        if (target->state != State::waiting)
            continue;
        all_ok = false;
        emit unit_not_started(target->slot,
                              stopping_ ? tr("остановлено до начала") : tr("не начато"));
    }
    for (const QString &id : qAsConst(wanted_units_)) {
        if (find(id))
            continue;
        all_ok = false;
        emit unit_not_started(id, tr("нет в списке сервера"));
    }
    if (targets_.empty() && wanted_units_.isEmpty())
        emit problem(tr("нет ни одного устройства для подготовки"));
    emit finished(all_ok);
}
