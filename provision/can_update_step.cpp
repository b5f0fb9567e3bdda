/*
 * Runs one firmware update of a unit's CAN processor as a chain of stages: read its info, fetch
 * firmware, upload it, then poll until the update is finished. start() enters the first stage, and
 * the signals of the session and the fetch move the chain on only when they fit the current
 * stage_, so late or unrelated answers are dropped. Every stage has its own time limit in
 * stage_bound_. Success, failure, timeout and stop all leave through end(), which reports the
 * result.
 */
#include "can_update_step.h"

#include "can_info_text.h"
#include "can_loader.h"
#include "device_config.h"
#include "program_settings.h"
#include "state_catalogue.h"
#include "transfer_guard.h"
#include "unit_session.h"

#include <optional>

namespace
{

constexpr int upload_chunk = 485;
// The CAN-LOG exchange ends within its own overall limit; this is for the thread to report.
constexpr int fetch_margin_ms = 10000;
constexpr int header_bytes = 24; // the signature and header the unit's upload puts in front

} // namespace

Can_update_step::Can_update_step(Unit_session &session, Device_config &record, const Bounds &bounds,
                                 QObject *parent)
    : QObject(parent), session_(session), record_(record), bounds_(bounds)
{
    poll_.setInterval(bounds_.poll_ms);
    // Single shot, because take_progress() arms the next poll only after the previous answer has
    // been handled; requests do not pile up behind a slow link.
    poll_.setSingleShot(true);
    connect(&poll_, &QTimer::timeout, this, [this] { session_.read_can_info(); });
    stage_bound_.setSingleShot(true);
    connect(&stage_bound_, &QTimer::timeout, this, &Can_update_step::stage_overran);
    // take_info() passes info_ on to the fetch, so this signal has to arrive before the outcome of
    // the same request.
    connect(&session_, &Unit_session::can_info, this,
            [this](const TCan_boot_inf &info) { info_ = info; });
    connect(&session_, &Unit_session::finished, this, &Can_update_step::take_outcome);
    connect(&session_, &Unit_session::progress, this, [this](int percent, Progress_kind kind) {
        if (kind == Progress_kind::transfer && stage_ == Stage::uploading)
            emit progress(percent);
    });
    connect(&fetch_, &Can_update_flow::finished, this, &Can_update_step::take_firmware);
}

// A fetch still under way is cancelled, and ends within a fraction of a second.
Can_update_step::~Can_update_step() = default;

void Can_update_step::start(Provision_recipe::Can_update choice, int version)
{
    choice_ = choice;
    version_ = version;
    enter(Stage::reading_info, bounds_.info_ms);
    session_.read_can_info();
}

void Can_update_step::stop()
{
    if (stage_ == Stage::idle || stop_asked_)
        return;
    stop_asked_ = true;
    // An upload is not broken off: the flag waits until take_upload() sees the outcome. In the
    // other stages the step ends at once, and an answer still on its way finds the stage idle and
    // is ignored.
    if (stage_ != Stage::uploading)
        end(false, tr("остановлено во время обновления ПО CAN-процессора"));
}

void Can_update_step::enter(Stage stage, int bound_ms)
{
    stage_ = stage;
    // Starting a running timer restarts it, so the limit of the previous stage cannot fire in the
    // new one.
    stage_bound_.start(bound_ms);
}

void Can_update_step::stage_overran()
{
    switch (stage_) {
    case Stage::reading_info:
        return end(
            false,
            tr("информация о CAN-процессоре не прочитана за %1 с").arg(bounds_.info_ms / 1000));
    case Stage::fetching:
        return end(false, tr("ПО CAN-процессора не получено с сервера CAN-LOG за отведённое "
                             "время"));
    case Stage::uploading:
        return end(false, tr("ПО CAN-процессора не передано на устройство за %1 с")
                              .arg(stage_bound_.interval() / 1000));
    case Stage::watching:
        return end(
            false,
            tr("CAN-процессор не завершил обновление за %1 мин").arg(bounds_.overall_ms / 60000));
    case Stage::idle:
        break;
    }
}

float Can_update_step::percent() const
{
    float value = 0;
    record_.copy_out(record_.live_storage(live_param::can_update_percent), &value, sizeof value);
    return value;
}

void Can_update_step::take_outcome(const Outcome &outcome)
{
    // A can_info outcome serves two stages, so the request kind alone does not tell what to do
    // with it.
    if (stage_ == Stage::reading_info && outcome.kind == Request_kind::can_info)
        take_info(outcome);
    else if (stage_ == Stage::uploading && outcome.kind == Request_kind::can_firmware)
        take_upload(outcome);
    else if (stage_ == Stage::watching && outcome.kind == Request_kind::can_info)
        take_progress(outcome);
}

void Can_update_step::take_info(const Outcome &outcome)
{
    if (!outcome.ok())
        return end(false, describe(outcome));
    // Taken before any firmware is sent; the watch later gets it as the reading from before this
    // update.
    percent_before_ = percent();
    if (const QString refusal = Transfer_guard::can_update_refusal(record_); !refusal.isEmpty())
        return end(false, refusal);
    const Canlog_timing timing;
    enter(Stage::fetching, timing.overall_ms + fetch_margin_ms);
    const std::optional<int> version = choice_ == Provision_recipe::Can_update::version
                                           ? std::optional<int>(version_)
                                           : std::nullopt;
    fetch_.start(info_, Program_settings::instance(), timing, version);
}

void Can_update_step::take_firmware(int result, const QByteArray &firmware, const QString &text)
{
    // A stop or an overrun may already have ended the step, and a late download must not start an
    // upload.
    if (stage_ != Stage::fetching)
        return;
    if (result != Can_loader::DOWNLOADED)
        return end(false, text);
    // The added 1 covers a partly filled last chunk: 10000 bytes with the header make 10024, and
    // 10024 / 485 is 20, so time is allowed for 21 chunks.
    const int chunks = (firmware.size() + header_bytes) / upload_chunk + 1;
    enter(Stage::uploading, chunks * bounds_.upload_chunk_ms + fetch_margin_ms);
    session_.upload_can_firmware(firmware);
}

void Can_update_step::take_upload(const Outcome &outcome)
{
    if (!outcome.ok())
        return end(false, outcome.reason.isEmpty() ? describe(outcome) : outcome.reason);
    // The firmware has already been handed over here, so the step ends as not ok and says that the
    // update was not followed.
    if (stop_asked_)
        return end(false, tr("остановлено после передачи ПО CAN-процессору: его обновление не "
                             "отслежено"));
    enter(Stage::watching, bounds_.overall_ms);
    watch_ = std::make_unique<Can_update_watch>(percent_before_);
    since_move_.start();
    poll_.start();
}

void Can_update_step::take_progress(const Outcome &outcome)
{
    // Only a lost link ends the watch at once. Other failed polls are tolerated until the
    // percentage has stood still for stall_ms.
    if (outcome.result == Outcome_result::link_lost ||
        outcome.result == Outcome_result::not_connected)
        return end(false, describe(outcome));
    if (outcome.ok())
        watch();
    // watch() may have just ended the step; going on would arm the poll timer again after end()
    // had stopped it.
    if (stage_ != Stage::watching)
        return;
    if (since_move_.hasExpired(bounds_.stall_ms))
        return end(false, tr("CAN-процессор не сообщает о ходе обновления"));
    poll_.start();
}

void Can_update_step::watch()
{
    const float now = percent();
    // Any change counts as movement, downwards too, and restarts the stall clock.
    if (now != last_percent_) {
        last_percent_ = now;
        since_move_.restart();
        emit progress(int(now));
    }
    if (watch_->take(now) == Can_update_watch::State::finished)
        end(true, QString());
}

void Can_update_step::end(bool ok, const QString &reason)
{
    if (stage_ == Stage::idle)
        return;
    // Set before the cancel and the signal, so that a call coming back in from either finds the
    // step idle and cannot finish it a second time.
    stage_ = Stage::idle;
    poll_.stop();
    stage_bound_.stop();
    fetch_.cancel();
    emit finished(ok, ok ? Can_info_text::version_text(info_) : QString(), reason);
}
