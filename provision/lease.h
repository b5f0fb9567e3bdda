#pragma once

#include <QDateTime>
#include <QString>

// A station's hold on a piece of work (a unit to provision) that lasts only while the station
// keeps renewing it. A holder that stops renewing (killed, its machine off, its store lost)
// loses the work once its term has run out, and another station may take it over; a live
// holder keeps it. Terms are the holder's own: the lease carries when it runs out.
//
// Times are UTC from the stations' own clocks, so the stations sharing a store keep their
// clocks set (NTP): a clock that is off by more than the term shortens or lengthens a lease.
class Lease
{
public:
    static constexpr int default_term_s = 120;
    static constexpr int max_term_s = 24 * 60 * 60;

    Lease() = default;
    Lease(const QString &holder, const QDateTime &renewed, const QDateTime &expires);
    // A lease that `holder` renews at `now` for `term_s` seconds.
    static Lease renewed_at(const QString &holder, const QDateTime &now, int term_s);

    const QString &holder() const { return holder_name; }
    const QDateTime &renewed() const { return last_renewal; }
    const QDateTime &expires() const { return expiry; }

    // Not yet run out at `now`. A lease without an end (written before leases had one) has run
    // out.
    bool is_live(const QDateTime &now) const;
    // Whole seconds since the holder last renewed it; 0 for a renewal "in the future" (another
    // station's clock ahead of ours).
    qint64 seen_ago_s(const QDateTime &now) const;

    // How often a holder renews: a third of its term, so that one or two renewals may be late
    // or lost without the lease running out.
    static int renew_interval_ms(int term_s);

private:
    QString holder_name;
    QDateTime last_renewal;
    QDateTime expiry;
};
