#pragma once

#include "provision_record.h"

#include <QDate>
#include <QDateTime>

// The figures a production line watches over one day: units done and failed, the average time
// a unit that passed took, and the pace in units per hour. A record of another day than the
// counters' own is not counted; a new day starts them afresh.
class Station_counters
{
public:
    explicit Station_counters(const QDate &day = QDate::currentDate());

    // Counts a finished record (taken by its local finishing day).
    void add(const Provision_record &record);
    void start_day(const QDate &day);

    QDate day() const { return day_; }
    int done() const { return done_; }
    int failed() const { return failed_; }
    // 0 while nothing passed.
    qint64 average_ms() const;
    // Units finished per hour between the first start and the last finish of the day; 0 with
    // fewer than two units, when a pace means nothing yet.
    double units_per_hour() const;

private:
    QDate day_;
    int done_ = 0;
    int failed_ = 0;
    qint64 passed_ms_ = 0;
    QDateTime first_start_;
    QDateTime last_finish_;
};
