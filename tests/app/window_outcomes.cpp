/*
 * Collects the outcomes of ended requests in the order they arrive, so that a test can wait for
 * the newest one of a kind and compare its result.
 */
#include "window_outcomes.h"

#include "connection_controller.h"

#include <QTest>

Window_outcomes::Window_outcomes(Connection_controller *connection)
{
    connect(connection, &Connection_controller::request_finished, this,
            [this](const Outcome &outcome) { heard << outcome; });
}

bool Window_outcomes::wait_for(Request_kind kind, int timeout_ms, Outcome_result result)
{
    if (!QTest::qWaitFor([&] { return last_of(kind) != nullptr; }, timeout_ms))
        return false;
    // A request that ended otherwise gives false at once; a later one is not waited for.
    return last_of(kind)->result == result;
}

const Outcome *Window_outcomes::last_of(Request_kind kind) const
{
    for (auto it = heard.crbegin(); it != heard.crend(); ++it)
        if (it->kind == kind)
            return &*it;
    return nullptr;
}
