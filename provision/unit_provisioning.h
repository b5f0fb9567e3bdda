#pragma once

#include "provision_recipe.h"
#include "provision_record.h"
#include "provision_step.h"
#include "step_bounds.h"

#include "can_update_round_trip.h"
#include "firmware_round_trip.h"
#include "link_timing.h"
#include "unit_session.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class Device_config;

// One unit through a recipe, in its own Unit_session: connect → identify → firmware →
// settings → CAN → checks → label, each step timed, ending in one finished(record). The record
// is not stored here: the owner stores it (so that the window and the command line decide
// about claims and retries). Lives on its owner's thread; nothing blocks it.
class Unit_provisioning : public QObject
{
    Q_OBJECT
public:
    struct Options {
        QString station;
        Link_timing timing;
        int return_bound_ms = 120000; // how long a unit may stay away after firmware
        int return_poll_ms = 500;     // how often its place is looked at meanwhile
        int leave_bound_ms = 10000;   // how long a unit is given to leave to restart
        // A step is given this much past its worst case before it is given up: what the
        // worker and this thread take besides the link's waits.
        int step_margin_ms = 5000;
        QString pin; // empty: the program settings' PIN
        // The CAN step's bounds past its information read and upload (which follow `timing`):
        // the CAN-LOG exchange, the processor's progress and the whole update.
        Can_update_round_trip::Bounds can;
    };

    Unit_provisioning(const Provision_recipe &recipe, const Unit_session::Target &target,
                      const Options &options, QObject *parent = nullptr);
    ~Unit_provisioning() override;

    void start();
    // Starts no new step, and ends the one under way at once unless it is writing to the unit
    // (the settings step, a firmware or CAN upload), which finishes or fails cleanly first;
    // then finished() tells where the unit stopped.
    void stop();

    // The bounds of the steps for this recipe (Step_bounds); a step still under way at its
    // bound fails.
    const Step_bounds &bounds() const { return time_bounds; }

    // "serial:PATH" or "relay:HOST:PORT/ID": the target as records name it.
    QString target_name() const;
    static QString target_name(const Unit_session::Target &target);

    // Asked once the unit's IMEI is known, before anything is written to it: why this unit must
    // not go on (claimed by another station, provisioned already), or an empty text to go on.
    using Identity_gate = std::function<QString(const QString &imei)>;
    void set_identity_gate(Identity_gate gate) { identity_gate = std::move(gate); }

signals:
    void step_started(Provision_step step);
    void identified(QString imei, int unit_type, QString firmware);
    // A transfer's share done (firmware, settings, CAN), 0-100.
    void progress(int percent);
    void finished(Provision_record record);

private:
    void begin(Provision_step step);
    void step_overran();
    QString unit_gave_no_imei() const;
    bool applies(Provision_step step) const;
    void next();
    // Waits for the outcome of `kind` (the step's bound holds), then hands it to `then`.
    void await(Request_kind kind, std::function<void(const Outcome &)> then);
    void take_outcome(const Outcome &outcome);
    void step_done();
    void fail(const QString &reason);
    // The reason worded again whenever asked: in the language the program speaks then.
    void fail(const std::function<QString()> &reason);
    void fail_with(const Outcome &outcome);
    void finish(bool ok);

    void run_connect();
    void run_identify();
    void take_identity();
    void run_firmware();
    void take_firmware(const Firmware_round_trip::Result &result);
    void run_settings();
    void write_settings();
    void take_write(const Outcome &written);
    void run_can();
    void take_can(const Can_update_outcome &outcome);
    QString can_failure(const Can_update_outcome &outcome) const;
    void run_checks();
    void read_next_check_group();
    void run_label();
    bool write_label_png(const QString &imei, QString &error);

    Provision_recipe recipe;
    Unit_session::Target target;
    Options options;
    std::unique_ptr<Device_config> device;
    std::unique_ptr<Unit_session> session;
    Identity_gate identity_gate;
    Provision_record record;

    Provision_step current_step = Provision_step::connect;
    bool running = false;
    bool stop_asked = false;
    bool step_timed = false; // the current step's time goes into the record when it ends
    QElapsedTimer step_clock;
    QDateTime step_started_at;

    // What the step's last request ended in, and whether the link had ended before it: a
    // failure of the unit going away rather than of something it refused.
    Outcome_result last_result = Outcome_result::done;
    bool link_ended = false;
    bool lost_before_outcome = false;

    Request_kind awaited_kind = Request_kind::connect;
    std::function<void(const Outcome &)> then_do;
    Step_bounds time_bounds;
    QTimer step_bound; // the bound of the step under way
    QList<int> check_groups;

    Firmware_round_trip *firmware = nullptr;
    Can_update_round_trip *can = nullptr;
};
