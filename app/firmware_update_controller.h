#pragma once

#include "firmware_round_trip.h"
#include "outcome.h"
#include "settings_diff.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class Connection_controller;
class Firmware_wait_panel;
class QTimer;
class QMainWindow;
class Settings_history_controller;
class Status_line;
class user_dialogs;

// A firmware update that keeps the unit's settings: they are read and kept in the history
// first, the firmware goes up, the unit is waited for and reconnected with the same PIN, its
// new firmware version is shown beside the old one, and its settings are read again. Those the
// update changed are offered in the comparison, ticked, to be restored. Every step and outcome
// goes to the status line; a unit that does not come back keeps its copy in the history.
class Firmware_update_controller : public QObject
{
    Q_OBJECT
public:
    using Dialogs = std::function<user_dialogs &()>;
    using Language = std::function<int()>;

    // How the update ended, for the window's tests and pictures.
    enum class Ending : uint8_t {
        copy_not_read,   // the settings could not be read first: nothing was sent
        not_back,        // uploaded, but the unit did not come back (or not reachable)
        failed,          // the upload itself failed
        settings_kept,   // back with the new firmware, and every setting as before
        changes_offered, // back with the new firmware and some settings changed: the comparison
        not_confirmed,   // back with the version it had, or an unread one: no update seen (the
                         // settings are compared all the same)
        cancelled        // the user stopped waiting for the unit
    };

    Firmware_update_controller(QMainWindow *window, Connection_controller *connection,
                               Settings_history_controller *history, Status_line *status_line,
                               Dialogs dialogs, Language language);

    void set_bounds(const Firmware_round_trip::Bounds &bounds) { round_trip_bounds = bounds; }
    bool running() const { return step != Step::idle; }
    // Starts with the user's confirmed choice of file.
    void start(const QString &firmware_path);
    // Stops waiting for the unit; its copy stays in the history.
    void cancel_wait();
    // Shown while the unit is waited for.
    Firmware_wait_panel *wait_panel() const { return panel; }

signals:
    void finished(Firmware_update_controller::Ending ending, QString status_text);

private:
    enum class Step : uint8_t { idle, reading_before, round_trip, reading_after };

    void take_outcome(const Outcome &outcome);
    void take_copy(const Outcome &outcome);
    void start_round_trip();
    void show_stage(Firmware_round_trip::Stage stage);
    void take_round_trip(const Firmware_round_trip::Result &result);
    void take_settings_after(const Outcome &outcome);
    void offer_restore(const QVector<Settings_difference> &rows);
    void end(Ending ending, const QString &text);
    void show_wait();
    void stop_wait();
    // What the unit said about its firmware on its return: an update, or none seen.
    QString firmware_text() const;
    QString copy_text() const;    // where the copy before the upload is kept
    QString restore_text() const; // how to put the copy back later
    Unit_session::Target return_target() const;

    QMainWindow *window;
    Connection_controller *connection;
    Settings_history_controller *history;
    Status_line *status_line;
    Dialogs dialogs;
    Language language;
    Firmware_round_trip::Bounds round_trip_bounds;

    Firmware_wait_panel *panel = nullptr;
    QTimer *wait_clock = nullptr; // the panel's time, once a second
    Firmware_round_trip::Stage stage = Firmware_round_trip::Stage::uploading;

    Step step = Step::idle;
    Firmware_round_trip::Ending round_trip_ending = Firmware_round_trip::Ending::not_uploaded;
    QString firmware;
    QByteArray copy_before; // the unit's settings as read before the upload
    QString copy_path;      // where the history keeps them; empty when it could not
    QDateTime copy_kept_at;
    QString version_before;
    QString version_after;
    QPointer<Firmware_round_trip> trip;
};

Q_DECLARE_METATYPE(Firmware_update_controller::Ending)
