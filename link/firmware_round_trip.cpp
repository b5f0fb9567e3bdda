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

Firmware_round_trip::Firmware_round_trip(Unit_session &unit_session,
                                         const Unit_session::Target &unit_target,
                                         const Bounds &bounds, QObject *parent)
    : QObject(parent), session(unit_session), target(unit_target), time_bounds(bounds)
{
    // A relay target is looked for on a list fetched now, never on one given earlier.
    target.listed_unit.reset();
    poll.setSingleShot(true);
    connect(&poll, &QTimer::timeout, this, &Firmware_round_trip::look_for_unit);
    connect(&session, &Unit_session::finished, this, &Firmware_round_trip::take_outcome);
    connect(&session, &Unit_session::unit_list, this, &Firmware_round_trip::take_list);
    connect(&session, &Unit_session::progress, this, [this](int percent, Progress_kind) {
        if (running && stage == Stage::uploading && !reading_before)
            emit progress(percent);
    });
}

QString Firmware_round_trip::version_in(Device_config &record)
{
    return record.live_text(live_param::firmware_version).trimmed();
}

void Firmware_round_trip::start(const QString &path)
{
    firmware_path = path;
    result = Result();
    running = true;
    seen_away = false;
    enter(Stage::uploading);
    // The version before comes from the unit now, not from whatever the record held.
    reading_before = true;
    session.read_identity();
}

void Firmware_round_trip::cancel()
{
    if (!running)
        return;
    Outcome cancelled;
    cancelled.kind = Request_kind::firmware;
    cancelled.result = Outcome_result::cancelled;
    end(stage == Stage::uploading ? Ending::not_uploaded : Ending::cancelled, cancelled);
}

qint64 Firmware_round_trip::waited_ms() const
{
    return since_upload.isValid() ? since_upload.elapsed() : 0;
}

void Firmware_round_trip::take_outcome(const Outcome &outcome)
{
    if (!running)
        return;
    switch (outcome.kind) {
    case Request_kind::identity:
        if (stage == Stage::uploading && reading_before)
            take_version_before(outcome);
        else if (stage == Stage::reading_version)
            take_version_after(outcome);
        break;
    case Request_kind::firmware:
        if (stage == Stage::uploading && !reading_before)
            take_upload(outcome);
        break;
    case Request_kind::unit_list:
        if (stage == Stage::waiting_for_return && looking && !outcome.ok()) {
            looking = false; // the server did not answer: look again later
            judge_presence(false);
        }
        break;
    case Request_kind::connect:
        if (stage == Stage::reconnecting)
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
    reading_before = false;
    if (!outcome.ok()) {
        end(Ending::not_uploaded, outcome);
        return;
    }
    result.version_before = version_in(session.record());
    session.upload_firmware(firmware_path);
}

void Firmware_round_trip::take_upload(const Outcome &outcome)
{
    result.outcome = outcome;
    if (!outcome.ok()) {
        end(Ending::not_uploaded, outcome);
        return;
    }
    since_upload.start();
    if (target.via == Unit_session::Target::Via::serial_port)
        port_identity = serial_port_identity();
    enter(Stage::waiting_for_return);
    look_for_unit();
}

// The unit's place is looked at until it has gone and come back: a serial path that vanishes
// and reappears, or a relay unit that drops off the server's list and returns to it. One that
// is never seen gone is taken as restarted once `leave_ms` have passed.
void Firmware_round_trip::look_for_unit()
{
    if (!running || stage != Stage::waiting_for_return)
        return;
    if (since_upload.elapsed() > time_bounds.return_ms) {
        Outcome not_back = result.outcome;
        not_back.result = Outcome_result::unit_not_back;
        end(Ending::not_back, not_back);
        return;
    }
    switch (target.via) {
    case Unit_session::Target::Via::relay:
        looking = true;
        session.fetch_unit_list(target.relay);
        return;
    case Unit_session::Target::Via::serial_port: {
        // A unit back before a look at its path shows up as another node behind it.
        const QString identity = serial_port_identity();
        if (!identity.isEmpty() && identity != port_identity)
            seen_away = true;
        judge_presence(!identity.isEmpty());
        return;
    }
    case Unit_session::Target::Via::usb_search:
        judge_presence(since_upload.elapsed() > time_bounds.leave_ms);
        return;
    }
}

void Firmware_round_trip::take_list(const QList<TDeviceToConfigInfo> &units)
{
    if (!running || stage != Stage::waiting_for_return || !looking)
        return;
    looking = false;
    judge_presence(std::any_of(units.cbegin(), units.cend(), [this](const auto &unit) {
        return id_of(unit) == target.unit_id;
    }));
}

void Firmware_round_trip::judge_presence(bool present)
{
    if (!present || since_upload.elapsed() > time_bounds.leave_ms)
        seen_away = true;
    if (present && seen_away) {
        enter(Stage::reconnecting);
        session.open(target);
        return;
    }
    poll.start(time_bounds.poll_ms);
}

QString Firmware_round_trip::serial_port_path() const
{
    const QString &port = target.serial_port;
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
        poll.start(time_bounds.poll_ms);
        return;
    }
    result.came_back = true;
    enter(Stage::reading_version);
    session.read_identity();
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
    result.version_after = version_in(session.record());
    if (result.version_after.isEmpty()) // nothing reported is no version to judge by
        end(Ending::version_unread, ended);
    else if (result.version_after == result.version_before)
        end(Ending::same_version, ended);
    else
        end(Ending::updated, ended);
}

// A group read ends as cancelled when the window interrupted a poll just before (switching a
// tab): that interruption was not meant for this read, so it is read once more.
bool Firmware_round_trip::read_again_after(const Outcome &outcome)
{
    if (outcome.result != Outcome_result::cancelled || read_again)
        return false;
    read_again = true;
    session.read_identity();
    return true;
}

void Firmware_round_trip::enter(Stage next)
{
    read_again = false;
    stage = next;
    emit stage_changed(next);
}

void Firmware_round_trip::end(Ending ending, Outcome outcome)
{
    running = false;
    looking = false;
    poll.stop();
    result.ending = ending;
    result.outcome = outcome;
    emit finished(result);
}
