#pragma once

#include "simulated_unit.h"

#include <QByteArray>

#include <memory>
#include <utility>
#include <vector>

class Relay_session;

// What a unit does after a firmware update: it restarts and comes back after a while (or
// never), reporting the new firmware text, with some settings back at their defaults.
struct Update_return {
    int after_ms = 1500;
    bool never = false;
    bool stays = false; // it does not restart at all (the update only checked for its bytes)
    QByteArray firmware; // empty: the text it reported before
    std::vector<std::pair<uint16_t, uint16_t>> reset;
};

// A unit as the relay server knows it: the identifier and name it lists, whether it is
// reachable, and which configurator holds its link.
struct Hosted_unit {
    QByteArray id;   // at most 15 bytes
    QByteArray name; // at most 39 bytes
    std::unique_ptr<Simulated_unit> unit;
    bool offline = false;
    bool busy = false; // held by a configurator somewhere else
    bool away = false; // restarting, or unplugged: not on the list, not reachable
    // A unit in a vehicle wakes now and then: asleep, it is neither listed nor reachable.
    bool asleep = false;
    bool kept_asleep = false; // told to sleep: it stays asleep whatever its cycle says
    double sleep_phase_s = 0; // where in its cycle the unit was when the relay started
    Update_return update_return;
    Relay_session *holder = nullptr;

    bool listed() const { return !away && !asleep; }
};
