/*
 * Works out a lease's end, liveness, age and renewal interval from times the caller passes in,
 * reading no clock itself.
 */
#include "lease.h"

#include <algorithm>

Lease::Lease(const QString &holder, const QDateTime &renewed, const QDateTime &expires)
    : holder_name(holder), last_renewal(renewed), expiry(expires)
{
}

Lease Lease::renewed_at(const QString &holder, const QDateTime &now, int term_s)
{
    return Lease(holder, now, now.addSecs(std::clamp(term_s, 1, max_term_s)));
}

bool Lease::is_live(const QDateTime &now) const
{
    return expiry.isValid() && expiry >= now;
}

qint64 Lease::seen_ago_s(const QDateTime &now) const
{
    if (!last_renewal.isValid())
        return 0;
    return std::max<qint64>(last_renewal.secsTo(now), 0);
}

int Lease::renew_interval_ms(int term_s)
{
    // Clamping before multiplying keeps the product within int; a term of 120 gives 40000 ms.
    return std::clamp(term_s, 1, max_term_s) * 1000 / 3;
}
