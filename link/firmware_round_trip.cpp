#include "firmware_round_trip.h"

#include "cp1251_codec.h"
#include "device_config.h"
#include "state_catalogue.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace
{

QString id_of(const TDeviceToConfigInfo &unit)
{
    const char *id = unit.id_text;
    return QString::fromLatin1(id, int(strnlen(id, sizeof unit.id_text)));
}

} // namespace

Firmware_round_trip::Firmware_round_trip(Unit_session &session, const Unit_session::Target &target,
                                         const Bounds &bounds, QObject *parent)
    : QObject(parent), session_(session), target_(target), bounds_(bounds)
{
    // A relay target is looked for on a list fetched now, never on one given earlier.
    target_.listed_unit.reset();
    poll_.setSingleShot(true);
    connect(&poll_, &QTimer::timeout, this, &Firmware_round_trip::look_for_unit);
    connect(&session_, &Unit_session::finished, this, &Firmware_round_trip::take_outcome);
    connect(&session_, &Unit_session::unit_list, this, &Firmware_round_trip::take_list);
    connect(&session_, &Unit_session::progress, this, [this](int percent, Progress_kind) {
        if (running_ && stage_ == Stage::uploading && !reading_before_)
            emit progress(percent);
    });
}

QString Firmware_round_trip::version_in(Device_config &record)
{
    return record.live_text(live_param::firmware_version).trimmed();
}

void Firmware_round_trip::start(const QString &firmware_path)
{
    firmware_path_ = firmware_path;
    result_ = Result();
    running_ = true;
    seen_away_ = false;
    enter(Stage::uploading);
    // The version before comes from the unit now, not from whatever the record held.
    reading_before_ = true;
    session_.read_identity();
}

void Firmware_round_trip::cancel()
{
    if (!running_)
        return;
    Outcome cancelled;
    cancelled.kind = Request_kind::firmware;
    cancelled.result = Outcome_result::cancelled;
    end(stage_ == Stage::uploading ? Ending::not_uploaded : Ending::cancelled, cancelled);
}

qint64 Firmware_round_trip::waited_ms() const
{
    return since_upload_.isValid() ? since_upload_.elapsed() : 0;
}

void Firmware_round_trip::take_outcome(const Outcome &outcome)
{
    if (!running_)
        return;
    switch (outcome.kind) {
    case Request_kind::identity:
        if (stage_ == Stage::uploading && reading_before_)
            take_version_before(outcome);
        else if (stage_ == Stage::reading_version)
            take_version_after(outcome);
        break;
    case Request_kind::firmware:
        if (stage_ == Stage::uploading && !reading_before_)
            take_upload(outcome);
        break;
    case Request_kind::unit_list:
        if (stage_ == Stage::waiting_for_return && looking_ && !outcome.ok()) {
            looking_ = false; // the server did not answer: look again later
            judge_presence(false);
        }
        break;
    case Request_kind::connect:
        if (stage_ == Stage::reconnecting)
            take_reconnection(outcome);
        break;
    default:
        break;
    }
}

void Firmware_round_trip::take_version_before(const Outcome &outcome)
{
    if (read_again_after(outcome))
        return;
    reading_before_ = false;
    if (!outcome.ok()) {
        end(Ending::not_uploaded, outcome);
        return;
    }
    result_.version_before = version_in(session_.record());
    session_.upload_firmware(firmware_path_);
}

void Firmware_round_trip::take_upload(const Outcome &outcome)
{
    result_.outcome = outcome;
    if (!outcome.ok()) {
        end(Ending::not_uploaded, outcome);
        return;
    }
    since_upload_.start();
    if (target_.via == Unit_session::Target::Via::serial_port)
        port_identity_ = serial_port_identity();
    enter(Stage::waiting_for_return);
    look_for_unit();
}

// The unit's place is looked at until it has gone and come back: a serial path that vanishes
// and reappears, or a relay unit that drops off the server's list and returns to it. One that
// is never seen gone is taken as restarted once `leave_ms` have passed.
void Firmware_round_trip::look_for_unit()
{
    if (!running_ || stage_ != Stage::waiting_for_return)
        return;
    if (since_upload_.elapsed() > bounds_.return_ms) {
        Outcome not_back = result_.outcome;
        not_back.result = Outcome_result::unit_not_back;
        end(Ending::not_back, not_back);
        return;
    }
    switch (target_.via) {
    case Unit_session::Target::Via::relay:
        looking_ = true;
        session_.fetch_unit_list(target_.relay);
        return;
    case Unit_session::Target::Via::serial_port: {
        // A unit back before a look at its path shows up as another node behind it.
        const QString identity = serial_port_identity();
        if (!identity.isEmpty() && identity != port_identity_)
            seen_away_ = true;
        judge_presence(!identity.isEmpty());
        return;
    }
    case Unit_session::Target::Via::usb_search:
        judge_presence(since_upload_.elapsed() > bounds_.leave_ms);
        return;
    }
}

void Firmware_round_trip::take_list(const QList<TDeviceToConfigInfo> &units)
{
    if (!running_ || stage_ != Stage::waiting_for_return || !looking_)
        return;
    looking_ = false;
    judge_presence(std::any_of(units.cbegin(), units.cend(), [this](const auto &unit) {
        return id_of(unit) == target_.unit_id;
    }));
}

void Firmware_round_trip::judge_presence(bool present)
{
    if (!present || since_upload_.elapsed() > bounds_.leave_ms)
        seen_away_ = true;
    if (present && seen_away_) {
        enter(Stage::reconnecting);
        session_.open(target_);
        return;
    }
    poll_.start(bounds_.poll_ms);
}

QString Firmware_round_trip::serial_port_path() const
{
    const QString &port = target_.serial_port;
    return port.startsWith(QLatin1Char('/')) ? port : QStringLiteral("/dev/") + port;
}

QString Firmware_round_trip::serial_port_identity() const
{
    const QString path = serial_port_path();
    struct stat link {
    };
    if (!QFileInfo::exists(path) || ::lstat(QFile::encodeName(path).constData(), &link) != 0)
        return QString();
    return QStringLiteral("%1 %2.%3 %4")
        .arg(quint64(link.st_ino))
        .arg(qint64(link.st_ctim.tv_sec))
        .arg(qint64(link.st_ctim.tv_nsec))
        .arg(QFileInfo(path).canonicalFilePath());
}

void Firmware_round_trip::take_reconnection(const Outcome &outcome)
{
    if (!outcome.ok()) {
        // Back in its place but not answering yet (still starting): try again while the bound
        // lasts. A refused PIN is final.
        const bool final = outcome.result == Outcome_result::pin_refused ||
                           outcome.result == Outcome_result::pin_missing ||
                           outcome.result == Outcome_result::unknown_unit_type;
        if (final) {
            end(Ending::not_reconnected, outcome);
            return;
        }
        enter(Stage::waiting_for_return);
        poll_.start(bounds_.poll_ms);
        return;
    }
    result_.came_back = true;
    enter(Stage::reading_version);
    session_.read_identity();
}

void Firmware_round_trip::take_version_after(const Outcome &outcome)
{
    if (read_again_after(outcome))
        return;
    Outcome ended = outcome;
    ended.kind = Request_kind::firmware;
    if (!outcome.ok()) {
        end(Ending::version_unread, ended);
        return;
    }
    result_.version_after = version_in(session_.record());
    if (result_.version_after.isEmpty()) // nothing reported is no version to judge by
        end(Ending::version_unread, ended);
    else if (result_.version_after == result_.version_before)
        end(Ending::same_version, ended);
    else
        end(Ending::updated, ended);
}

// A group read ends as cancelled when the window interrupted a poll just before (switching a
// tab): that interruption was not meant for this read, so it is read once more.
bool Firmware_round_trip::read_again_after(const Outcome &outcome)
{
    if (outcome.result != Outcome_result::cancelled || read_again_)
        return false;
    read_again_ = true;
    session_.read_identity();
    return true;
}

void Firmware_round_trip::enter(Stage stage)
{
    read_again_ = false;
    stage_ = stage;
    emit stage_changed(stage);
}

void Firmware_round_trip::end(Ending ending, Outcome outcome)
{
    running_ = false;
    looking_ = false;
    poll_.stop();
    result_.ending = ending;
    result_.outcome = outcome;
    emit finished(result_);
}
