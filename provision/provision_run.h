#pragma once

#include "lease.h"
#include "provision_recipe.h"
#include "provision_record.h"
#include "provision_step.h"
#include "relay_unit_lister.h"
#include "provision_store.h"
#include "record_journal.h"
#include "unit_provisioning.h"

#include "tserveraddress.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class Device_config;

// A run of the command line: every target through the recipe, up to `parallel` at once, each
// in its own Unit_provisioning; a failed unit retried from its first step up to `retries`
// times; nothing new started past the deadline or after stop().
//
// Claims keep other stations off the units this one works on: a unit is claimed by its
// identity (the relay unit's id as the server lists it; then its IMEI, which is all a fixture
// slot's unit is claimed by) as a lease this run renews while it works and lets go when the
// unit is finished. A unit whose lease another live station holds is left to it; one whose
// holder stopped renewing is taken over. An IMEI is one unit: a second unit reporting an IMEI already in this run gets nothing
// written.
//
// Records go to the store. While the store does not answer, no unit is started; the store is
// tried again a bounded number of times, and a record it did not take is kept in the local
// journal until it does.
class Provision_run : public QObject
{
    Q_OBJECT
public:
    struct Options {
        Unit_provisioning::Options unit;
        bool again = false; // provision units the store already has as done
        bool wait = false;  // relay: watch the server's list until every target was seen
        int list_interval_ms = 5000;
        int store_retry_ms = 2000;        // a store that did not answer is tried again this often
        int store_retries = 30;           // this many times before the run gives up on it
        QString journal_path;             // empty: Record_journal::default_path()
        std::function<QDateTime()> clock; // empty: the current UTC time (tests choose it)
    };

    Provision_run(const Provision_recipe &recipe, Provision_store &store, const Options &options,
                  QObject *parent = nullptr);
    ~Provision_run() override;

    void add_serial_targets(const QStringList &ports);
    // `units` empty: every unit on the server's list.
    void set_relay_targets(const TServerAddress &server, const QStringList &units);

    void start();
    void stop(); // Ctrl-C, SIGTERM, the deadline

    // How the run ended, for its summary: the stations holding units left to them ("line-2,
    // seen 3 s ago"), and the records of this run the store has not taken yet.
    QStringList holders() const;
    int records_not_stored() const { return not_stored; }
    QString journal_path() const { return journal.path(); }

    // The claim key of a target before its IMEI is known: "relay-unit:ID" (the unit as the
    // server lists it, however the server's address was written) or "serial:PATH".
    static QString identity_of(const Unit_session::Target &target);

signals:
    // `slot` is the target's name (port path or relay unit).
    void unit_step(QString slot, Provision_step step);
    void unit_identified(QString slot, QString imei);
    void unit_progress(QString slot, int percent);
    void unit_finished(QString slot, Provision_record record);
    // A target left alone: provisioned already (`done`), or held by another station.
    void unit_skipped(QString slot, QString why, bool done);
    // A target never started (the deadline passed, stop(), the store lost, or it never showed
    // on the list).
    void unit_not_started(QString slot, QString why);
    // Something worth a line about one unit (a lease taken over, a record kept in the journal).
    void unit_note(QString slot, QString text);
    // The run's own trouble (the relay's list could not be fetched, the store lost).
    void problem(QString text);
    // Every target done (or the deadline or stop()): whether every one was provisioned and its
    // record stored.
    void finished(bool all_ok);

private:
    enum class State : uint8_t {
        waiting,
        running,
        done,        // provisioned here
        done_before, // the store has it as provisioned
        held,        // another live station holds it
        failed,
    };
    struct Target {
        QString slot;
        Unit_session::Target where;
        QString identity; // the claim key until the IMEI is known
        State state = State::waiting;
        int attempts = 0;
        QString imei;           // once an attempt read it
        QDateTime first_start;  // of this run's first attempt
        QStringList claims;     // the keys this station holds for it
        Lease holder;           // held: the other station's lease
        bool rechecked = false; // held: claimed once more before the run ended
        // What the identity gate decided for the attempt under way.
        enum class Gate : uint8_t { open, done_before, held, duplicate, store_failed } gate{};
        QString gate_reason;
        std::unique_ptr<Unit_provisioning> unit;
    };

    QDateTime now() const;
    void fetch_list();
    void take_list(const QList<TDeviceToConfigInfo> &units, bool ok);
    void fill();
    bool launch(Target &target);
    Provision_store::Claim claim(Target &target, const QString &key);
    QString held_text(const QString &key, const Lease &lease) const;
    QString pass_identity(Target &target, const QString &imei);
    void leave_to_holder(Target &target, const Lease &lease, const QString &why);
    void take_record(Target &target, Provision_record record);
    bool keep_record(Target &target, const QString &key, const Provision_record &record);
    void retire_unit(Target &target, bool final);
    void purge_retired();
    void release(const QStringList &keys);
    void renew_leases();
    void store_failed(const QString &error);
    void try_store_again();
    bool flush_journal(QString *error);
    bool recheck_held();
    bool ends_now() const;
    void check_end();
    void end_on_deadline();
    Target *find(const QString &slot);

    Provision_recipe recipe;
    Provision_store &store;
    Options options;
    Record_journal journal;
    std::vector<std::unique_ptr<Target>> targets;
    // Units that have ended, destroyed (and their claims let go) once they have emitted.
    struct Retired {
        std::unique_ptr<Unit_provisioning> unit;
        QStringList claims;
    };
    std::vector<Retired> retired;

    bool relay = false;
    TServerAddress server;
    QStringList wanted_units; // empty: all
    bool list_seen = false;
    std::unique_ptr<Relay_unit_lister> lister; // made on start, for a relay only
    QTimer list_timer;

    QTimer deadline;
    QTimer renew_timer;
    QTimer store_timer;
    bool store_lost = false; // no unit starts until it answers again
    bool store_gone = false; // it did not answer within its retries
    int store_tries = 0;
    int not_stored = 0; // records of this run kept in the journal
    bool stopping = false;
    bool ended = false;
};
