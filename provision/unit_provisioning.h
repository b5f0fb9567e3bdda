#pragma once

#include "provision_recipe.h"
#include "provision_record.h"
#include "provision_step.h"

#include "link_timing.h"
#include "unit_session.h"

#include <QObject>
#include <QString>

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
        QString pin;                  // empty: the program settings' PIN
    };

    Unit_provisioning(const Provision_recipe &recipe, const Unit_session::Target &target,
                      const Options &options, QObject *parent = nullptr);
    ~Unit_provisioning() override;

    void start();
    // Starts no new step; a running write finishes or fails cleanly, then finished() tells
    // where the unit stopped.
    void stop();

    // "serial:PATH" or "relay:HOST:PORT/ID": the target as records name it.
    QString target_name() const;

signals:
    void step_started(Provision_step step);
    void identified(QString imei, int unit_type, QString firmware);
    // A transfer's share done (firmware, settings, CAN), 0-100.
    void progress(int percent);
    void finished(Provision_record record);
};
