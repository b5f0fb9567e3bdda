#include "can_update_step.h"

#include "can_info_text.h"
#include "can_loader.h"
#include "can_update_flow.h"
#include "canlog_service.h"
#include "device_config.h"
#include "program_settings.h"
#include "state_catalogue.h"
#include "transfer_guard.h"
#include "unit_session.h"

#include <QThread>

namespace
{
constexpr int fetch_wait_ms = 30000;
}

Can_update_step::Can_update_step(Unit_session &session, Device_config &record, const Bounds &bounds,
                                 QObject *parent)
    : QObject(parent), session_(session), record_(record), bounds_(bounds)
{
    poll_.setInterval(bounds_.poll_ms);
    poll_.setSingleShot(true);
    connect(&poll_, &QTimer::timeout, this, [this] { session_.read_can_info(); });
    connect(&session_, &Unit_session::can_info, this,
            [this](const TCan_boot_inf &info) { info_ = info; });
    connect(&session_, &Unit_session::finished, this, &Can_update_step::take_outcome);
}

// A fetch still under way ends within the loader's own bounds.
Can_update_step::~Can_update_step()
{
    if (fetcher_)
        fetcher_->wait(fetch_wait_ms);
}

void Can_update_step::start(Provision_recipe::Can_update choice, int version)
{
    choice_ = choice;
    version_ = version;
    stage_ = Stage::reading_info;
    session_.read_can_info();
}

float Can_update_step::percent() const
{
    float value = 0;
    record_.copy_out(record_.live_storage(live_param::can_update_percent), &value, sizeof value);
    return value;
}

void Can_update_step::take_outcome(const Outcome &outcome)
{
    if (stage_ == Stage::reading_info && outcome.kind == Request_kind::can_info) {
        if (!outcome.ok())
            return end(false, describe(outcome));
        percent_before_ = percent();
        if (const QString refusal = Transfer_guard::can_update_refusal(record_); !refusal.isEmpty())
            return end(false, refusal);
        fetch_firmware();
    } else if (stage_ == Stage::uploading && outcome.kind == Request_kind::can_firmware) {
        if (!outcome.ok())
            return end(false, outcome.reason.isEmpty() ? describe(outcome) : outcome.reason);
        stage_ = Stage::watching;
        watch_ = std::make_unique<Can_update_watch>(percent_before_);
        overall_.start();
        since_move_.start();
        poll_.start();
    } else if (stage_ == Stage::watching && outcome.kind == Request_kind::can_info) {
        if (outcome.result == Outcome_result::link_lost ||
            outcome.result == Outcome_result::not_connected)
            return end(false, describe(outcome));
        if (outcome.ok())
            watch();
        if (stage_ != Stage::watching)
            return;
        if (since_move_.hasExpired(bounds_.stall_ms) || overall_.hasExpired(bounds_.overall_ms))
            return end(false, tr("CAN-процессор не сообщает о ходе обновления"));
        poll_.start();
    }
}

// The service is asked on a thread of its own; the answer comes back to this one.
void Can_update_step::fetch_firmware()
{
    stage_ = Stage::fetching;
    const TCan_boot_inf info = info_;
    const bool choose = choice_ == Provision_recipe::Can_update::version;
    const int wanted = version_;
    fetcher_ = QThread::create([this, info, choose, wanted] {
        const Program_settings &settings = Program_settings::instance();
        Can_loader loader(Canlog_service::from_settings(settings));
        loader.set_credentials(settings.canlog_login, settings.canlog_password);
        loader.set_chooser([&loader, wanted](const QStringList &) -> std::optional<int> {
            const QVector<Can_firmware_entry> entries = loader.firmware_list();
            for (int i = 0; i < entries.size(); ++i)
                if (entries[i].version == wanted)
                    return i;
            return std::nullopt;
        });
        QByteArray firmware;
        const int result = loader.fetch_can_firmware(info, firmware, choose);
        const QString text = Can_update_flow::result_text(result, loader.detail());
        // Dropped with the queue when this object is gone; the destructor waits for the thread.
        from_fetcher_.post(
            [this, result, firmware, text] { take_firmware(result, firmware, text); });
    });
    fetcher_->setParent(this);
    fetcher_->start();
}

void Can_update_step::take_firmware(int result, const QByteArray &firmware, const QString &text)
{
    if (stage_ != Stage::fetching)
        return;
    if (result != Can_loader::DOWNLOADED)
        return end(false, text);
    stage_ = Stage::uploading;
    connect(&session_, &Unit_session::progress, this, [this](int percent, Progress_kind kind) {
        if (kind == Progress_kind::transfer && stage_ == Stage::uploading)
            emit progress(percent);
    });
    session_.upload_can_firmware(firmware);
}

void Can_update_step::watch()
{
    const float now = percent();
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
    stage_ = Stage::idle;
    poll_.stop();
    emit finished(ok, ok ? Can_info_text::version_text(info_) : QString(), reason);
}
