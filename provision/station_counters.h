#pragma once

#include "provision_record.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>

// The figures a production line watches over one day: units done and failed, the average time
// a unit that passed took, and the pace in units done per hour. Each unit counts once, by its
// latest record of the day: a unit that failed and passed on a retry is done, one retried and
// failed again is one reject. A record of another day than the counters' own is not counted;
// a new day starts them afresh.
class Station_counters
{
public:
    explicit Station_counters(const QDate &day = QDate::currentDate());

    // Counts a finished record (taken by its local finishing day).
    void add(const Provision_record &record);
    void start_day(const QDate &day);

    // What a record's unit goes by: its IMEI, else where it stood (not identified).
    static QString unit_key(const Provision_record &record);

    QDate day() const { return counted_day; }
    int done() const;
    int failed() const;
    // 0 while nothing passed.
    qint64 average_ms() const;
    // Units done per hour between the first start and the last finish of the day; 0 with
    // fewer than two done, when a pace means nothing yet.
    double units_per_hour() const;

private:
    struct Unit {
        bool ok = false;
        qint64 ms = 0; // its latest run's
        QDateTime finished;
    };

    QDate counted_day;
    QHash<QString, Unit> units; // by unit_key(), its latest record
    QDateTime first_start;
    QDateTime last_finish;
};
