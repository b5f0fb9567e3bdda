#include "station_counters.h"

Station_counters::Station_counters(const QDate &day) : day_(day) {}

void Station_counters::start_day(const QDate &day)
{
    *this = Station_counters(day);
}

void Station_counters::add(const Provision_record &record)
{
    if (!record.finished.isValid() || record.finished.toLocalTime().date() != day_)
        return;
    if (record.ok) {
        ++done_;
        if (record.started.isValid())
            passed_ms_ += record.started.msecsTo(record.finished);
    } else {
        ++failed_;
    }
    if (record.started.isValid() && (!first_start_.isValid() || record.started < first_start_))
        first_start_ = record.started;
    if (!last_finish_.isValid() || record.finished > last_finish_)
        last_finish_ = record.finished;
}

qint64 Station_counters::average_ms() const
{
    return done_ > 0 ? passed_ms_ / done_ : 0;
}

double Station_counters::units_per_hour() const
{
    const int units = done_ + failed_;
    if (units < 2 || !first_start_.isValid())
        return 0;
    const qint64 span_ms = first_start_.msecsTo(last_finish_);
    return span_ms > 0 ? units * 3600000.0 / double(span_ms) : 0;
}
