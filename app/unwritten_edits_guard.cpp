/*
 * Decides whether a step that would lose edited settings may run now, and keeps at most one such
 * step waiting for a write. When allow returns false after a started write, the step is stored
 * here; follow_outcome later queues it on success or drops it on failure.
 */
#include "unwritten_edits_guard.h"

#include "outcome.h"
#include "user_dialogs.h"

#include <QTimer>

Unwritten_edits_guard::Unwritten_edits_guard(QWidget *parent_window, Count changed_settings,
                                             Flag unit_connected, Dialogs user_dialogs_now,
                                             Write start_write)
    : QObject(parent_window), window(parent_window), changed(std::move(changed_settings)),
      connected(std::move(unit_connected)), dialogs(std::move(user_dialogs_now)),
      write(std::move(start_write))
{
}

bool Unwritten_edits_guard::allow(Step go_on)
{
    const int count = changed();
    if (count == 0)
        return true;
    switch (dialogs().unwritten_edits(window, count, connected())) {
    case Unwritten_edits_answer::discard:
        // Directly connected slots have finished with the edits before the caller is told to go
        // on.
        emit discard_wanted();
        return true;
    case Unwritten_edits_answer::write:
        if (write())
            after_write = std::move(go_on);
        return false;
    case Unwritten_edits_answer::cancel:
        break;
    }
    return false;
}

void Unwritten_edits_guard::follow_outcome(const Outcome &outcome)
{
    if (outcome.kind != Request_kind::write_settings || !after_write)
        return;
    Step go_on = std::move(after_write);
    // A moved-from std::function has no guaranteed state, so it is cleared explicitly for the
    // emptiness test above.
    after_write = nullptr;
    // After everyone else has heard of the write (the markers clear first).
    if (outcome.ok())
        QTimer::singleShot(0, this, std::move(go_on));
}
