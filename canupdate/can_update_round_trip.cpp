#include "can_update_round_trip.h"

#include "can_info_text.h"
#include "device_config.h"
#include "program_settings.h"
#include "state_catalogue.h"
#include "transfer_guard.h"
#include "unit_session.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int upload_chunk = 485;
constexpr int header_bytes = 24; // the signature and header the unit's upload puts in front

Outcome no_reply(Request_kind kind)
{
    Outcome outcome;
    outcome.kind = kind;
    outcome.result = Outcome_result::no_reply;
    return outcome;
}

} // namespace

Can_update_round_trip::Can_update_round_trip(Unit_session &session, QObject *parent)
    : QObject(parent), unit(session), poll_timer(this), stage_timer(this), deadline_timer(this)
{
    qRegisterMetaType<Can_update_stage>();
    qRegisterMetaType<Can_update_outcome>();
    poll_timer.setObjectName(QStringLiteral("can_info_timer"));
    poll_timer.setInterval(limits.poll_ms);
    connect(&poll_timer, &QTimer::timeout, this, &Can_update_round_trip::poll);
    stage_timer.setSingleShot(true);
    connect(&stage_timer, &QTimer::timeout, this, &Can_update_round_trip::stage_overran);
    deadline_timer.setSingleShot(true);
    connect(&deadline_timer, &QTimer::timeout, this, &Can_update_round_trip::deadline_reached);
    connect(&unit, &Unit_session::finished, this, &Can_update_round_trip::take_outcome);
    connect(&fetcher, &Can_update_flow::progress, this, [this](int request, qint64 bytes) {
        if (current_stage == Stage::fetching)
            emit fetch_progress(request, bytes);
    });
    connect(&fetcher, &Can_update_flow::finished, this, &Can_update_round_trip::take_firmware);
}

// The fetch (a member) cancels its exchange and waits the fraction of a second it takes.
Can_update_round_trip::~Can_update_round_trip() = default;

void Can_update_round_trip::set_bounds(const Bounds &bounds)
{
    limits = bounds;
    poll_timer.setInterval(limits.poll_ms);
}

bool Can_update_round_trip::start(const Can_firmware_choice &choice, Information information)
{
    if (running() || fetcher.running())
        return false;
    under_way = true;
    firmware_choice = choice;
    stop_asked = false;
    past_deadline = false;
    ending = Can_update_outcome();
    percent_watch.reset();
    current_stage = Stage::idle;
    deadline_timer.start(std::max(limits.deadline_ms, 0));
    if (information == Information::as_read) {
        take_information();
        return true;
    }
    enter(Stage::reading_info, limits.info_ms);
    unit.read_can_info();
    return true;
}

void Can_update_round_trip::stop()
{
    if (!under_way)
        return;
    switch (current_stage) {
    case Stage::uploading: // a write runs to its end
        stop_asked = true;
        return;
    case Stage::finishing: // 100 was seen: only the version after is not read
        return end(Can_update_result::done);
    default:
        return end(Can_update_result::stopped);
    }
}

void Can_update_round_trip::enter(Stage stage, int bound_ms)
{
    current_stage = stage;
    if (bound_ms > 0)
        stage_timer.start(bound_ms);
    else
        stage_timer.stop();
    emit stage_changed(stage);
}

void Can_update_round_trip::take_outcome(const Outcome &outcome)
{
    switch (current_stage) {
    case Stage::reading_info:
        if (outcome.kind != Request_kind::can_info)
            return;
        if (!outcome.ok())
            return end_with(Can_update_result::info_not_read, outcome);
        return take_information();
    case Stage::uploading:
        if (outcome.kind == Request_kind::can_firmware)
            take_upload(outcome);
        return;
    case Stage::watching:
        if (outcome.kind != Request_kind::can_info)
            return;
        if (outcome.result == Outcome_result::link_lost ||
            outcome.result == Outcome_result::not_connected)
            return end_with(Can_update_result::link_lost, outcome);
        if (outcome.ok())
            take_percent(); // a read that failed leaves the watch to the next one
        return;
    case Stage::finishing:
        if (outcome.kind != Request_kind::can_info)
            return;
        if (outcome.ok())
            ending.version_after = Can_info_text::version_text(information());
        return end(Can_update_result::done);
    case Stage::idle:
    case Stage::fetching:
    case Stage::confirming:
        return;
    }
}

// The information names the firmware to fetch; the guard is the worker's own, which it applies
// again before the upload.
void Can_update_round_trip::take_information()
{
    processor_info = information();
    if (const QString refusal = Transfer_guard::can_update_refusal(unit.record());
        !refusal.isEmpty()) {
        ending.reason = refusal;
        return end(Can_update_result::refused);
    }
    ending.version_before = Can_info_text::version_text(processor_info);
    enter(Stage::fetching, limits.canlog.overall_ms + limits.margin_ms);
    fetcher.start(processor_info, Program_settings::instance(), limits.canlog, firmware_choice);
}

void Can_update_round_trip::take_firmware(Can_loader::Result result, Can_loader::Detail detail,
                                          const QByteArray &firmware, const QStringList &offered)
{
    if (current_stage != Stage::fetching)
        return; // an exchange that was stopped
    ending.offered = offered;
    // The choice is cancelled when the list was all that was asked for, or lacks the version.
    if (result == Can_loader::CANCELLED && !offered.isEmpty()) {
        if (firmware_choice.kind == Can_firmware_choice::Kind::list)
            return end(Can_update_result::listed);
        if (firmware_choice.kind == Can_firmware_choice::Kind::version) {
            ending.version = firmware_choice.version;
            return end(Can_update_result::version_not_offered);
        }
    }
    if (result != Can_loader::DOWNLOADED) {
        ending.fetch = result;
        ending.detail = detail;
        return end(Can_update_result::fetch_failed);
    }
    ending.firmware_size = firmware.size();
    if (!confirmed(firmware))
        return;
    upload(firmware);
}

// Fetching changed nothing yet; writing the processor cannot be undone. The user's answer is
// no part of the deadline.
bool Can_update_round_trip::confirmed(const QByteArray &firmware)
{
    if (!confirmation)
        return true;
    enter(Stage::confirming, 0);
    const int deadline_left = deadline_timer.remainingTime();
    deadline_timer.stop();
    const bool yes = confirmation(processor_info, firmware);
    if (current_stage != Stage::confirming)
        return false; // stopped while the question was open
    deadline_timer.start(std::max(deadline_left, 0));
    if (!yes)
        end(Can_update_result::declined);
    return yes;
}

void Can_update_round_trip::upload(const QByteArray &firmware)
{
    const int chunks = (firmware.size() + header_bytes) / upload_chunk + 1;
    enter(Stage::uploading, chunks * limits.upload_chunk_ms + limits.margin_ms);
    percent_before = percent();
    unit.upload_can_firmware(firmware);
}

void Can_update_round_trip::take_upload(const Outcome &uploaded)
{
    if (!uploaded.ok())
        return end_with(Can_update_result::upload_failed, uploaded);
    ending.uploaded = true;
    if (stop_asked)
        return end(Can_update_result::stopped);
    if (past_deadline) {
        ending.bound_ms = limits.deadline_ms;
        return end(Can_update_result::deadline_passed);
    }
    watch();
}

void Can_update_round_trip::watch()
{
    enter(Stage::watching, limits.update_ms);
    percent_watch.emplace(percent_before);
    watch_state = Can_update_watch::State::running;
    last_percent.reset();
    since_move.start();
    poll_timer.start();
}

void Can_update_round_trip::poll()
{
    if (current_stage != Stage::watching)
        return;
    if (stalled())
        return;
    unit.read_can_info();
}

void Can_update_round_trip::take_percent()
{
    const float now = percent();
    emit percent_read(now);
    if (current_stage != Stage::watching)
        return; // stopped by whoever took the percentage
    if (!last_percent || *last_percent != now) {
        last_percent = now;
        since_move.restart();
    }
    watch_state = percent_watch->take(now);
    if (watch_state == Can_update_watch::State::finished) {
        poll_timer.stop();
        enter(Stage::finishing, limits.info_ms);
        unit.read_can_info();
        return;
    }
    stalled();
}

// Ends the watch when the percentage has stood still for the bound.
bool Can_update_round_trip::stalled()
{
    if (!since_move.hasExpired(limits.stall_ms))
        return false;
    end(watch_state == Can_update_watch::State::stale ? Can_update_result::stale
                                                       : Can_update_result::no_progress);
    return true;
}

void Can_update_round_trip::stage_overran()
{
    ending.bound_ms = stage_timer.interval();
    switch (current_stage) {
    case Stage::reading_info:
        return end_with(Can_update_result::timed_out, no_reply(Request_kind::can_info));
    case Stage::fetching:
        return end(Can_update_result::timed_out);
    case Stage::uploading:
        return end_with(Can_update_result::timed_out, no_reply(Request_kind::can_firmware));
    case Stage::watching:
        return end(Can_update_result::not_finished);
    case Stage::finishing:
        return end(Can_update_result::done);
    case Stage::idle:
    case Stage::confirming:
        return;
    }
}

void Can_update_round_trip::deadline_reached()
{
    switch (current_stage) {
    case Stage::idle:
    case Stage::confirming:
        return;
    case Stage::uploading: // a write runs to its end
        past_deadline = true;
        return;
    case Stage::finishing:
        return end(Can_update_result::done);
    default:
        ending.bound_ms = limits.deadline_ms;
        return end(Can_update_result::deadline_passed);
    }
}

float Can_update_round_trip::percent() const
{
    Device_config &record = unit.record();
    float value = 0;
    record.copy_out(record.live_storage(live_param::can_update_percent), &value, sizeof value);
    return std::isfinite(value) ? value : 0.0f;
}

TCan_boot_inf Can_update_round_trip::information() const
{
    Device_config &record = unit.record();
    TCan_boot_inf info;
    record.copy_out(record.live_storage(live_param::can_info), &info, sizeof info);
    return info;
}

void Can_update_round_trip::end_with(Can_update_result result, const Outcome &link)
{
    ending.link = link;
    end(result);
}

void Can_update_round_trip::end(Can_update_result result)
{
    if (!under_way)
        return;
    under_way = false;
    ending.result = result;
    ending.stage = current_stage;
    current_stage = Stage::idle;
    poll_timer.stop();
    stage_timer.stop();
    deadline_timer.stop();
    fetcher.cancel();
    percent_watch.reset();
    emit finished(ending);
}
