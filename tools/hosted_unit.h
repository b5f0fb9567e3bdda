#pragma once

#include "simulated_unit.h"

#include <QByteArray>

#include <memory>

class Relay_session;

// A unit as the relay server knows it: the identifier and name it lists, whether it is
// reachable, and which configurator holds its link.
struct Hosted_unit {
    QByteArray id;   // at most 15 bytes
    QByteArray name; // at most 39 bytes
    std::unique_ptr<Simulated_unit> unit;
    bool offline = false;
    bool busy = false; // held by a configurator somewhere else
    Relay_session *holder = nullptr;
};
