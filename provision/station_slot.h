#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

// One slot of a production fixture (a serial port by its stable path, or a relay unit) and
// what it may do next. A unit arriving makes the slot ready; it starts by itself when the
// station autostarts, else when asked. A finished slot keeps its outcome and takes no new unit
// until the one it finished was removed, so that a unit left in place is never run twice and
// a freshly plugged one is never mistaken for it.
//
// Presence is given as an identity: empty when no unit is there, else something that changes
// when a unit is swapped (a serial link's inode, "listed" for a relay unit). While a unit runs
// its comings and goings are its run's business (a firmware update restarts it).
class Station_slot : public QObject
{
    Q_OBJECT
public:
    enum class State : uint8_t {
        empty,   // waiting for a unit
        ready,   // a unit is there, waiting for "start"
        running, // its run is going
        passed,  // finished well; waiting for the unit to be removed
        failed,  // finished badly; may be retried while the unit is there
    };

    Station_slot(const QString &name, bool autostart, QObject *parent = nullptr);

    QString name() const { return slot_name; }
    State state() const { return slot_state; }
    bool present() const { return !seen_identity.isEmpty(); }
    // Finished and its unit was taken away: the next unit plugged in starts a new run.
    bool removed_since_finish() const { return removed; }

    void observe(const QString &identity);
    // "Старт" on a ready slot, "Повторить" on a failed one whose unit is still there.
    bool start();
    void run_started();
    void run_finished(bool ok);

signals:
    // The owner starts a run for this slot's unit now.
    void start_wanted();
    void changed();

private:
    void take_new_unit();
    void enter(State state);

    QString slot_name;
    bool autostart = false;
    State slot_state = State::empty;
    QString seen_identity;
    bool removed = false;
};
