#include "can_update_watch.h"

namespace
{

constexpr float finished_percent = 100.0f;

} // namespace

Can_update_watch::Can_update_watch(float percent_before)
    : before_was_finished(percent_before == finished_percent)
{
}

Can_update_watch::State Can_update_watch::take(float percent)
{
    if (percent != finished_percent) {
        seen_progress = true; // anything else, even a value the unit should never send
        return State::running;
    }
    return before_was_finished && !seen_progress ? State::stale : State::finished;
}
