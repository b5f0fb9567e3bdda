#pragma once

#include "can_update_flow.h"
#include "can_update_watch.h"
#include "outcome.h"
#include "provision_recipe.h"
#include "tcan_boot_inf.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class Device_config;
class Unit_session;

// The CAN processor's update over an open session: its information read, the firmware fetched
// from the CAN-LOG service of the program settings (on a thread of its own: the fetch blocks),
// uploaded through the unit, and the processor's percentage followed until it reaches 100.
// Every stage has a bound, and stop() ends every stage but the upload at once. Runs on the
// owner's thread; one finished() ends it.
class Can_update_step : public QObject
{
    Q_OBJECT
public:
    struct Bounds {
        int info_ms = 2 * 60 * 1000;     // the processor's information read
        int upload_chunk_ms = 10000;     // the upload: this for every chunk of the file
        int poll_ms = 1000;              // the processor's progress is read this often
        int stall_ms = 60 * 1000;        // it must move within this
        int overall_ms = 15 * 60 * 1000; // and reach 100 within this
    };

    Can_update_step(Unit_session &session, Device_config &record, const Bounds &bounds,
                    QObject *parent = nullptr);
    ~Can_update_step() override;

    // `choice`: latest, or `version` of the service's list.
    void start(Provision_recipe::Can_update choice, int version);
    // Ends the step now, unless the firmware is going up to the unit: then it ends as soon as
    // the upload has, without following the processor's update.
    void stop();

signals:
    void progress(int percent);
    // `version`: the processor's software version after the update; `reason` when it failed.
    void finished(bool ok, QString version, QString reason);

private:
    enum class Stage : uint8_t { idle, reading_info, fetching, uploading, watching };

    void enter(Stage stage, int bound_ms);
    void stage_overran();
    void take_outcome(const Outcome &outcome);
    void take_info(const Outcome &outcome);
    void take_upload(const Outcome &outcome);
    void take_progress(const Outcome &outcome);
    void take_firmware(int result, const QByteArray &firmware, const QString &text);
    void watch();
    void end(bool ok, const QString &reason);
    float percent() const;

    Unit_session &session_;
    Device_config &record_;
    Bounds bounds_;
    Provision_recipe::Can_update choice_ = Provision_recipe::Can_update::latest;
    int version_ = 0;
    Stage stage_ = Stage::idle;
    bool stop_asked_ = false;
    TCan_boot_inf info_;
    float percent_before_ = 0;
    Can_update_flow fetch_;
    QTimer poll_;
    QTimer stage_bound_;
    QElapsedTimer since_move_;
    float last_percent_ = -1;
    std::unique_ptr<Can_update_watch> watch_;
};
