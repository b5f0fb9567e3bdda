/*
 * Feeds Station_counters records with fixed start times and lengths, then compares the figures it
 * derives, so no clock or unit takes part. A counters object belongs to one date: records go in
 * through add(), and start_day() moves it to another date and empties it.
 */
#include "station_counters.h"

#include <QTest>

// The counter row of the production view: a day's units, failures, time per unit and pace.
class Tst_station_counters : public QObject
{
    Q_OBJECT
private slots:
    void counts_one_day();
    void nothing_yet_means_no_figures();
};

namespace
{

Provision_record record(const QDateTime &started, int seconds, bool ok)
{
    Provision_record result;
    result.started = started;
    result.finished = started.addSecs(seconds);
    result.ok = ok;
    return result;
}

} // namespace

void Tst_station_counters::counts_one_day()
{
    const QDateTime morning(QDate(2026, 12, 16), QTime(8, 0));
    Station_counters counters(morning.date());
    counters.add(record(morning, 60, true));
    counters.add(record(morning.addSecs(60), 120, true));
    counters.add(record(morning.addSecs(180), 30, false));
    counters.add(record(morning.addDays(-1), 60, true)); // yesterday's
    QCOMPARE(counters.done(), 2);
    QCOMPARE(counters.failed(), 1);
    // Units of 60 s and 120 s passed, so (60 + 120) / 2 = 90 s; counting the failed 30 s as well
    // would give 70000.
    QCOMPARE(counters.average_ms(), qint64(90000)); // the passed ones only
    // 3 units from 8:00:00 to 8:03:30
    QCOMPARE(counters.units_per_hour(), 3 * 3600.0 / 210.0);

    counters.start_day(morning.date().addDays(1));
    QCOMPARE(counters.done() + counters.failed(), 0);
}

void Tst_station_counters::nothing_yet_means_no_figures()
{
    const QDateTime morning(QDate(2026, 12, 16), QTime(8, 0));
    Station_counters counters(morning.date());
    QCOMPARE(counters.average_ms(), qint64(0));
    counters.add(record(morning, 30, false));
    QCOMPARE(counters.average_ms(), qint64(0));
    // The lone failed unit must not yield a pace of 3600 / 30 = 120.
    QCOMPARE(counters.units_per_hour(), 0.0);
}

QTEST_GUILESS_MAIN(Tst_station_counters)
#include "tst_station_counters.moc"
