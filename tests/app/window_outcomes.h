#pragma once

#include "outcome.h"

#include <QObject>
#include <QVector>

class Connection_controller;

// The outcomes of the window's requests, heard after the window's own controllers took them.
// A request's status text and its outcome reach the window apart, in either order: a test that
// goes on with what the window made of a read or a write (change marks, history, the firmware
// guard) waits for the outcome, not for the text.
class Window_outcomes : public QObject
{
public:
    explicit Window_outcomes(Connection_controller *connection);

    // Forgets what was heard so far.
    void clear() { heard.clear(); }
    // Waits, at most `timeout_ms`, until a request of `kind` has ended since the last clear();
    // true when one did and ended as `result`.
    bool wait_for(Request_kind kind, int timeout_ms,
                  Outcome_result result = Outcome_result::done);

private:
    const Outcome *last_of(Request_kind kind) const;

    QVector<Outcome> heard;
};
