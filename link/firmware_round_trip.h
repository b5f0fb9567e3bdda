#pragma once

#include "outcome.h"
#include "tdevicetoconfiginfo.h"
#include "unit_session.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

// A firmware update as a unit goes through it: the upload, the unit leaving to restart, its
// return at the same place (the same serial path, or the same unit on the relay's list), the
// reconnection with the same PIN and the firmware version it reports then. Runs on the owner's
// thread over the owner's session; one finished() ends it.
class Firmware_round_trip : public QObject
{
    Q_OBJECT
public:
    enum class Stage : uint8_t { uploading, waiting_for_return, reconnecting, reading_version };
    // How the round trip ended: what every front end says and decides by. Only `updated` is an
    // update: a unit back with the version it had, or whose version could not be read, has not
    // been seen to run the new firmware.
    enum class Ending : uint8_t {
        updated,         // back, reporting another version than before the upload
        same_version,    // back, reporting the very version it had
        version_unread,  // back and reconnected, but its version could not be read
        not_reconnected, // back at its place, but the connection was refused (its PIN)
        not_back,        // uploaded; not back within the bound
        not_uploaded,    // the version before or the upload failed: the unit kept its firmware
        cancelled,       // stopped while waiting for the unit
    };
    struct Result {
        Ending ending = Ending::not_uploaded;
        Outcome outcome;        // of the step that ended it; done when the unit is back
        bool came_back = false; // the unit returned and was reconnected
        QString version_before; // live parameter 2 before the upload
        QString version_after;  // and after the return; empty when not read
    };
    struct Bounds {
        int return_ms = 120000; // the unit must be back within this
        int poll_ms = 500;      // how often its place is looked at while it is away
        int leave_ms = 10000;   // how long a unit that does not leave by itself is waited for
    };

    // `unit_target` is where the unit is reached again; `unit_session` must be open to it.
    Firmware_round_trip(Unit_session &unit_session, const Unit_session::Target &unit_target,
                        const Bounds &bounds, QObject *parent = nullptr);

    void start(const QString &path);
    void cancel(); // stops waiting; the upload itself runs to its own end
    // Since the upload ended (the return bound counts from there); 0 before.
    qint64 waited_ms() const;
    const Bounds &bounds() const { return time_bounds; }

    // The firmware version text in the session's record (live parameter 2).
    static QString version_in(Device_config &record);

signals:
    void stage_changed(Stage stage);
    void progress(int percent);                        // of the upload
    void finished(Firmware_round_trip::Result result); // qualified: the name queued signals know

private:
    void take_outcome(const Outcome &outcome);
    void take_version_before(const Outcome &outcome);
    void take_upload(const Outcome &outcome);
    void take_list(const QList<TDeviceToConfigInfo> &units);
    void take_reconnection(const Outcome &outcome);
    void take_version_after(const Outcome &outcome);
    void look_for_unit();
    bool read_again_after(const Outcome &outcome);
    void judge_presence(bool present);
    QString serial_port_path() const;
    // What tells the port's device apart from the one before it: the node (or link) and where
    // it leads. Empty while the path is not there.
    QString serial_port_identity() const;
    void enter(Stage next);
    void end(Ending ending, Outcome outcome);

    Unit_session &session;
    Unit_session::Target target;
    Bounds time_bounds;
    QString firmware_path;
    bool running = false;
    Stage stage = Stage::uploading;
    bool reading_before = false;
    bool read_again = false; // a cancelled version read was asked again in this stage
    bool looking = false;    // a list of the relay is being fetched
    bool seen_away = false;  // the unit was seen gone since the upload
    QElapsedTimer since_upload;
    QString port_identity; // of the serial port the firmware went through
    QTimer poll;
    Result result;
};

Q_DECLARE_METATYPE(Firmware_round_trip::Result)
