#pragma once

#include "can_firmware_choice.h"
#include "can_update_flow.h"
#include "can_update_outcome.h"
#include "can_update_watch.h"
#include "canlog_timing.h"
#include "tcan_boot_inf.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class Unit_session;

// A CAN processor update as every front end runs it, over an open session: the processor's
// information (read now, or as the record holds it), the guard, the firmware fetched from the
// CAN-LOG service of the program settings (on a thread of its own: the exchange blocks), the
// owner's question if it has one, the upload through the unit (signed, as CANPRO), and the
// processor's percentage read until it reaches 100 (however it got there; only a 100 shown
// before the upload and never left does not count), then its information once more for the
// version it has after the update.
//
// Every stage has a bound and the whole update a deadline (the user's answer not counted);
// stop() ends every stage but the upload at once. Runs on the owner's thread; one finished()
// ends each start().
class Can_update_round_trip : public QObject
{
    Q_OBJECT
public:
    using Stage = Can_update_stage;
    // Where the processor's information comes from.
    enum class Information : uint8_t {
        read_now, // read from the unit first
        as_read,  // as the record holds it (the window reads it with every connection)
    };
    struct Bounds {
        int info_ms = 2 * 60 * 1000;      // a read of the processor's information
        Canlog_timing canlog;             // the CAN-LOG exchange's waits and its overall limit
        int upload_chunk_ms = 10000;      // the upload: this for every chunk of the file
        int poll_ms = 1000;               // the processor's percentage is read this often
        int stall_ms = 60 * 1000;         // it must move within this
        int update_ms = 15 * 60 * 1000;   // and reach 100 within this
        int deadline_ms = 30 * 60 * 1000; // the whole update
        // Past their own bounds, what the exchange's thread and the worker take to report.
        int margin_ms = 10000;
    };
    // Asked with the file in hand, before anything is written: true writes it.
    using Confirm = std::function<bool(const TCan_boot_inf &info, const QByteArray &firmware)>;

    explicit Can_update_round_trip(Unit_session &session, QObject *parent = nullptr);
    ~Can_update_round_trip() override; // a fetch under way is cancelled

    void set_bounds(const Bounds &bounds);
    const Bounds &bounds() const { return limits; }
    void set_confirm(Confirm confirm) { confirmation = std::move(confirm); }

    // Starts an update; false while one is under way (or its fetch still winds down). A
    // refusal ends it before this returns.
    bool start(const Can_firmware_choice &choice = {},
               Information information = Information::read_now);
    // Ends the update now, unless the firmware is going up to the unit: then it ends as soon
    // as the upload has, without following the processor's update.
    void stop();
    bool running() const { return under_way; }
    Stage stage() const { return current_stage; }

signals:
    void stage_changed(Can_update_stage stage);
    // A request to the CAN-LOG service has started (`file_bytes` 0), or its file has grown.
    // The upload's share is the session's progress (a transfer's).
    void fetch_progress(int request, qint64 file_bytes);
    // The processor's update percentage, as each read after the upload gives it.
    void percent_read(float percent);
    void finished(Can_update_outcome outcome);

private:
    void enter(Stage stage, int bound_ms);
    void take_outcome(const Outcome &outcome);
    void take_information();
    void take_firmware(Can_loader::Result result, Can_loader::Detail detail,
                       const QByteArray &firmware, const QStringList &offered);
    bool confirmed(const QByteArray &firmware);
    void upload(const QByteArray &firmware);
    void take_upload(const Outcome &uploaded);
    void watch();
    void poll();
    void take_percent();
    bool stalled();
    void stage_overran();
    void deadline_reached();
    float percent() const;
    TCan_boot_inf information() const;
    void end(Can_update_result result);
    void end_with(Can_update_result result, const Outcome &link);

    Unit_session &unit;
    Bounds limits;
    Confirm confirmation;
    Can_firmware_choice firmware_choice;
    bool under_way = false;
    Stage current_stage = Stage::idle;
    bool stop_asked = false;
    bool past_deadline = false;
    TCan_boot_inf processor_info;
    float percent_before = 0;
    std::optional<float> last_percent;
    std::optional<Can_update_watch> percent_watch;
    Can_update_watch::State watch_state = Can_update_watch::State::running;
    Can_update_outcome ending;
    Can_update_flow fetcher;
    // Children, so that the window's tests find "can_info_timer" (one read per tick).
    QTimer poll_timer;
    QTimer stage_timer; // the bound of the stage under way
    QTimer deadline_timer;    // the whole update's
    QElapsedTimer since_move;
};
