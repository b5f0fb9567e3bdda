/*
 * Translates job states and attempt outcomes to the names stored in the database and back, through
 * two tables whose index is the enum's value.
 */
#include "fleet_job.h"

namespace
{

// The order must follow the enumerators: a swapped pair still compiles, but gives stored rows
// another meaning.
const char *const state_names[] = {"pending", "running",   "done",   "failed",
                                   "expired", "cancelled", "skipped"};
const char *const outcome_names[] = {"running", "ok", "failed", "stopped", "abandoned"};

// Catches an enumerator added without a name.
static_assert(std::size(state_names) == size_t(Fleet_job_state::count));
static_assert(std::size(outcome_names) == size_t(Fleet_attempt_outcome::count));

} // namespace

QString job_state_name(Fleet_job_state state)
{
    return QString::fromLatin1(state_names[size_t(state)]);
}

std::optional<Fleet_job_state> job_state_named(const QString &name)
{
    for (size_t i = 0; i < std::size(state_names); ++i)
        if (name == QLatin1String(state_names[i]))
            return Fleet_job_state(i);
    return std::nullopt;
}

bool job_state_is_final(Fleet_job_state state)
{
    // Written by exclusion, so a state added later counts as ended by default.
    return state != Fleet_job_state::pending && state != Fleet_job_state::running;
}

QString attempt_outcome_name(Fleet_attempt_outcome outcome)
{
    return QString::fromLatin1(outcome_names[size_t(outcome)]);
}

std::optional<Fleet_attempt_outcome> attempt_outcome_named(const QString &name)
{
    for (size_t i = 0; i < std::size(outcome_names); ++i)
        if (name == QLatin1String(outcome_names[i]))
            return Fleet_attempt_outcome(i);
    return std::nullopt;
}
