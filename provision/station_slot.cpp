#include "station_slot.h"

Station_slot::Station_slot(const QString &name, bool autostart, QObject *parent)
    : QObject(parent), name_(name), autostart_(autostart)
{
}

void Station_slot::observe(const QString &identity)
{
    if (identity == identity_)
        return;
    const bool swapped = !identity_.isEmpty() && !identity.isEmpty();
    identity_ = identity;
    switch (state_) {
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
            removed_ = true;
        if (removed_ && present())
            take_new_unit();
        else
            emit changed();
        return;
    }
}

bool Station_slot::start()
{
    const bool may = (state_ == State::ready || state_ == State::failed) && present() && !removed_;
    if (may)
        emit start_wanted();
    return may;
}

void Station_slot::run_started()
{
    removed_ = false;
    enter(State::running);
}

void Station_slot::run_finished(bool ok)
{
    removed_ = !present(); // a unit that never came back is gone already
    enter(ok ? State::passed : State::failed);
}

void Station_slot::take_new_unit()
{
    removed_ = false;
    enter(State::ready);
    if (autostart_)
        emit start_wanted();
}

void Station_slot::enter(State state)
{
    state_ = state;
    emit changed();
}
