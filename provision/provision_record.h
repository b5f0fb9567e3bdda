#pragma once

#include "provision_step.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// One live value checked after configuration.
struct Provision_check {
    uint16_t id = 0;
    QString expected; // as the recipe gives it: "11.5..14.5" or a text
    QString value;    // as the unit reported it; empty when it could not be read
    bool passed = false;
};

// One step as it went: when it started, how long it took, whether it ended well.
struct Provision_step_time {
    Provision_step step = Provision_step::connect;
    QDateTime started;
    qint64 duration_ms = 0;
    bool ok = false;
};

// Everything kept about one unit's run: one record per run, the latest per unit reported.
struct Provision_record {
    QString imei;       // empty when the unit failed before it was identified
    int unit_type = 0;  // 0: not identified
    QString station;    // the station name (the host's name unless given)
    QString target;     // "serial:/dev/serial/by-path/…" or "relay:HOST:PORT/ID"
    QDateTime started;  // UTC
    QDateTime finished; // UTC
    QString firmware_before;
    QString firmware_after;
    QString settings_sha256; // of the settings image written; empty when none was written
    QString verified;        // "yes", "no" (the read-back differed) or "" (not written)
    bool settings_held = false; // the unit held these settings already: verified, not written
    QStringList kept;        // "3005/0", "3007/1", … as they stayed on the unit
    QString can_version;     // the CAN processor's version after the run; empty: none
    QList<Provision_check> checks;
    QString label; // the label file written or "printer:NAME"; empty: none
    bool ok = false;
    QString failed_step; // step_name() of the step that failed; empty when ok
    QString reason;      // the failure in words
    // The reason worded anew, in the language the program speaks when it is called: a view
    // follows a language switch with it. Not stored; a record read from a store has none.
    std::function<QString()> reason_words;
    bool unit_lost = false; // the failure was the unit going away (the link lost, no reply, not
                            // reachable), not something it refused
    QList<Provision_step_time> steps;
    int attempts = 0; // the unit's runs in the store, as a report counts them; 0: not counted
};
