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
    : QObject(parent), session_(session), poll_(this), stage_bound_(this), deadline_(this)
{
    qRegisterMetaType<Can_update_stage>();
    qRegisterMetaType<Can_update_outcome>();
    poll_.setObjectName(QStringLiteral("can_info_timer"));
    poll_.setInterval(bounds_.poll_ms);
    connect(&poll_, &QTimer::timeout, this, &Can_update_round_trip::poll);
    stage_bound_.setSingleShot(true);
    connect(&stage_bound_, &QTimer::timeout, this, &Can_update_round_trip::stage_overran);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &Can_update_round_trip::deadline_reached);
    connect(&session_, &Unit_session::finished, this, &Can_update_round_trip::take_outcome);
    connect(&fetch_, &Can_update_flow::progress, this, [this](int request, qint64 bytes) {
        if (stage_ == Stage::fetching)
            emit fetch_progress(request, bytes);
    });
    connect(&fetch_, &Can_update_flow::finished, this, &Can_update_round_trip::take_firmware);
}

// The fetch (a member) cancels its exchange and waits the fraction of a second it takes.
Can_update_round_trip::~Can_update_round_trip() = default;

void Can_update_round_trip::set_bounds(const Bounds &bounds)
{
    bounds_ = bounds;
    poll_.setInterval(bounds_.poll_ms);
}

bool Can_update_round_trip::start(const Can_firmware_choice &choice, Information information)
{
    if (running() || fetch_.running())
        return false;
    running_ = true;
    choice_ = choice;
    stop_asked_ = false;
    deadline_passed_ = false;
    outcome_ = Can_update_outcome();
    watch_.reset();
    stage_ = Stage::idle;
    deadline_.start(std::max(bounds_.deadline_ms, 0));
    if (information == Information::as_read) {
        take_information();
        return true;
    }
    enter(Stage::reading_info, bounds_.info_ms);
    session_.read_can_info();
    return true;
}

void Can_update_round_trip::stop()
{
    if (!running_)
        return;
    switch (stage_) {
    case Stage::uploading: // a write runs to its end
        stop_asked_ = true;
        return;
    case Stage::finishing: // 100 was seen: only the version after is not read
        return end(Can_update_result::done);
    default:
        return end(Can_update_result::stopped);
    }
}

void Can_update_round_trip::enter(Stage stage, int bound_ms)
{
    stage_ = stage;
    if (bound_ms > 0)
        stage_bound_.start(bound_ms);
    else
        stage_bound_.stop();
    emit stage_changed(stage);
}

void Can_update_round_trip::take_outcome(const Outcome &outcome)
{
    switch (stage_) {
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
            outcome_.version_after = Can_info_text::version_text(information());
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
    info_ = information();
    if (const QString refusal = Transfer_guard::can_update_refusal(session_.record());
        !refusal.isEmpty()) {
        outcome_.reason = refusal;
        return end(Can_update_result::refused);
    }
    outcome_.version_before = Can_info_text::version_text(info_);
    enter(Stage::fetching, bounds_.canlog.overall_ms + bounds_.margin_ms);
    fetch_.start(info_, Program_settings::instance(), bounds_.canlog, choice_);
}

void Can_update_round_trip::take_firmware(Can_loader::Result result, Can_loader::Detail detail,
                                          const QByteArray &firmware, const QStringList &offered)
{
    if (stage_ != Stage::fetching)
        return; // an exchange that was stopped
    outcome_.offered = offered;
    // The choice is cancelled when the list was all that was asked for, or lacks the version.
    if (result == Can_loader::CANCELLED && !offered.isEmpty()) {
        if (choice_.kind == Can_firmware_choice::Kind::list)
            return end(Can_update_result::listed);
        if (choice_.kind == Can_firmware_choice::Kind::version) {
            outcome_.version = choice_.version;
            return end(Can_update_result::version_not_offered);
        }
    }
    if (result != Can_loader::DOWNLOADED) {
        outcome_.fetch = result;
        outcome_.detail = detail;
        return end(Can_update_result::fetch_failed);
    }
    outcome_.firmware_size = firmware.size();
    if (!confirmed(firmware))
        return;
    upload(firmware);
}

// Fetching changed nothing yet; writing the processor cannot be undone. The user's answer is
// no part of the deadline.
bool Can_update_round_trip::confirmed(const QByteArray &firmware)
{
    if (!confirm_)
        return true;
    enter(Stage::confirming, 0);
    const int deadline_left = deadline_.remainingTime();
    deadline_.stop();
    const bool yes = confirm_(info_, firmware);
    if (stage_ != Stage::confirming)
        return false; // stopped while the question was open
    deadline_.start(std::max(deadline_left, 0));
    if (!yes)
        end(Can_update_result::declined);
    return yes;
}

void Can_update_round_trip::upload(const QByteArray &firmware)
{
    const int chunks = (firmware.size() + header_bytes) / upload_chunk + 1;
    enter(Stage::uploading, chunks * bounds_.upload_chunk_ms + bounds_.margin_ms);
    percent_before_ = percent();
    session_.upload_can_firmware(firmware);
}

void Can_update_round_trip::take_upload(const Outcome &uploaded)
{
    if (!uploaded.ok())
        return end_with(Can_update_result::upload_failed, uploaded);
    outcome_.uploaded = true;
    if (stop_asked_)
        return end(Can_update_result::stopped);
    if (deadline_passed_) {
        outcome_.bound_ms = bounds_.deadline_ms;
        return end(Can_update_result::deadline_passed);
    }
    watch();
}

void Can_update_round_trip::watch()
{
    enter(Stage::watching, bounds_.update_ms);
    watch_.emplace(percent_before_);
    watch_state_ = Can_update_watch::State::running;
    last_percent_.reset();
    since_move_.start();
    poll_.start();
}

void Can_update_round_trip::poll()
{
    if (stage_ != Stage::watching)
        return;
    if (stalled())
        return;
    session_.read_can_info();
}

void Can_update_round_trip::take_percent()
{
    const float now = percent();
    emit percent_read(now);
    if (stage_ != Stage::watching)
        return; // stopped by whoever took the percentage
    if (!last_percent_ || *last_percent_ != now) {
        last_percent_ = now;
        since_move_.restart();
    }
    watch_state_ = watch_->take(now);
    if (watch_state_ == Can_update_watch::State::finished) {
        poll_.stop();
        enter(Stage::finishing, bounds_.info_ms);
        session_.read_can_info();
        return;
    }
    stalled();
}

// Ends the watch when the percentage has stood still for the bound.
bool Can_update_round_trip::stalled()
{
    if (!since_move_.hasExpired(bounds_.stall_ms))
        return false;
    end(watch_state_ == Can_update_watch::State::stale ? Can_update_result::stale
                                                       : Can_update_result::no_progress);
    return true;
}

void Can_update_round_trip::stage_overran()
{
    outcome_.bound_ms = stage_bound_.interval();
    switch (stage_) {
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
    switch (stage_) {
    case Stage::idle:
    case Stage::confirming:
        return;
    case Stage::uploading: // a write runs to its end
        deadline_passed_ = true;
        return;
    case Stage::finishing:
        return end(Can_update_result::done);
    default:
        outcome_.bound_ms = bounds_.deadline_ms;
        return end(Can_update_result::deadline_passed);
    }
}

float Can_update_round_trip::percent() const
{
    Device_config &record = session_.record();
    float value = 0;
    record.copy_out(record.live_storage(live_param::can_update_percent), &value, sizeof value);
    return std::isfinite(value) ? value : 0.0f;
}

TCan_boot_inf Can_update_round_trip::information() const
{
    Device_config &record = session_.record();
    TCan_boot_inf info;
    record.copy_out(record.live_storage(live_param::can_info), &info, sizeof info);
    return info;
}

void Can_update_round_trip::end_with(Can_update_result result, const Outcome &link)
{
    outcome_.link = link;
    end(result);
}

void Can_update_round_trip::end(Can_update_result result)
{
    if (!running_)
        return;
    running_ = false;
    outcome_.result = result;
    outcome_.stage = stage_;
    stage_ = Stage::idle;
    poll_.stop();
    stage_bound_.stop();
    deadline_.stop();
    fetch_.cancel();
    watch_.reset();
    emit finished(outcome_);
}
