#pragma once

#include "can_loader.h"
#include "outcome.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <cstdint>

// Where a CAN processor update is (and where it ended).
enum class Can_update_stage : uint8_t {
    idle,
    reading_info, // the processor's information read from the unit
    fetching,     // the firmware fetched from the CAN-LOG service
    confirming,   // the user asked before anything is written
    uploading,    // the firmware going up to the unit, signed, as CANPRO
    watching,     // the processor's update percentage read until it reaches 100
    finishing,    // one more read of the information: the processor's version after the update
};

// How a CAN processor update ended. Callers switch on this; the text is describe()'s.
enum class Can_update_result : uint8_t {
    done,                // the processor reached 100 after the upload
    listed,              // the service's list was read (a list was asked for); nothing written
    refused,             // nothing fetched: the unit has no CAN processor, or its information
                         // was not read (reason holds the words)
    info_not_read,       // the information read failed (link holds the request's outcome)
    fetch_failed,        // the CAN-LOG exchange gave no file (fetch and detail say why)
    version_not_offered, // the service's list has no entry of the version asked for
    declined,            // the user said No to writing the firmware: nothing written
    upload_failed,       // the upload failed or was refused (link)
    link_lost,           // the link ended while the processor's update was watched (link)
    stale,               // the processor still shows the 100 from before the upload
    no_progress,         // the percentage stood still for the bound
    not_finished,        // it did not reach 100 within the bound of the update
    timed_out,           // the stage's bound passed (link: a no_reply of its request, if any)
    deadline_passed,     // the whole update's bound passed
    stopped,             // stopped by its owner (a cancel, Ctrl-C, a run's end)
};

struct Can_update_outcome {
    Can_update_result result = Can_update_result::done;
    Can_update_stage stage = Can_update_stage::idle; // the stage it ended in
    Outcome link; // the unit's request that ended it (info_not_read, upload_failed, link_lost)
    Can_loader::Result fetch = Can_loader::DOWNLOADED; // fetch_failed
    Can_loader::Detail detail = Can_loader::Detail::none;
    QString reason;      // refused: the guard's words
    QStringList offered; // the service's list, as far as it was read ("X3-10-32")
    int version = 0;     // version_not_offered: the version asked for
    int bound_ms = 0;    // timed_out, not_finished, deadline_passed: the bound that passed
    int firmware_size = 0;
    bool uploaded = false;  // the unit took the firmware: its processor may be updating
    QString version_before; // the processor's version when the update started ("X03-0a-1f")
    QString version_after;  // and once it had finished; empty: not read
    bool ok() const { return result == Can_update_result::done; }
};

// The translated status text of the outcome, as the window's status bar shows it.
QString describe(const Can_update_outcome &outcome);

Q_DECLARE_METATYPE(Can_update_stage)
Q_DECLARE_METATYPE(Can_update_outcome)
