#include "fleet_summary.h"

#include <iterator>

namespace
{

const char *const state_names[] = {"active", "paused", "cancelled", "expired", "finished"};
static_assert(std::size(state_names) == size_t(Fleet_campaign_state::count));

} // namespace

QString campaign_state_name(Fleet_campaign_state state)
{
    return QString::fromLatin1(state_names[size_t(state)]);
}

std::optional<Fleet_campaign_state> campaign_state_named(const QString &name)
{
    for (size_t i = 0; i < std::size(state_names); ++i)
        if (name == QLatin1String(state_names[i]))
            return Fleet_campaign_state(i);
    return std::nullopt;
}
