#include "station_slot.h"

Station_slot::Station_slot(const QString &name, bool auto_start, QObject *parent)
    : QObject(parent), slot_name(name), autostart(auto_start)
{
}

void Station_slot::observe(const QString &identity)
{
    if (identity == seen_identity)
        return;
    const bool swapped = !seen_identity.isEmpty() && !identity.isEmpty();
    seen_identity = identity;
    switch (slot_state) {
    case State::running:
        return;
    case State::empty:
        if (present())
            take_new_unit();
        return;
    case State::ready:
        if (!present())
            enter(State::empty);
        else // another unit in its place before it was started
            emit changed();
        return;
    case State::passed:
    case State::failed:
        if (!present() || swapped)
            removed = true;
        if (removed && present())
            take_new_unit();
        else
            emit changed();
        return;
    }
}

bool Station_slot::start()
{
    const bool may = (slot_state == State::ready || slot_state == State::failed) && present() && !removed;
    if (may)
        emit start_wanted();
    return may;
}

void Station_slot::run_started()
{
    removed = false;
    enter(State::running);
}

void Station_slot::run_finished(bool ok)
{
    removed = !present(); // a unit that never came back is gone already
    enter(ok ? State::passed : State::failed);
}

void Station_slot::take_new_unit()
{
    removed = false;
    enter(State::ready);
    if (autostart)
        emit start_wanted();
}

void Station_slot::enter(State state)
{
    slot_state = state;
    emit changed();
}
