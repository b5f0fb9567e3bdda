#include "station_counters.h"

Station_counters::Station_counters(const QDate &day) : counted_day(day) {}

void Station_counters::start_day(const QDate &day)
{
    *this = Station_counters(day);
}

QString Station_counters::unit_key(const Provision_record &record)
{
    return record.imei.isEmpty() ? record.target : record.imei;
}

void Station_counters::add(const Provision_record &record)
{
    if (!record.finished.isValid() || record.finished.toLocalTime().date() != counted_day)
        return;
    Unit &unit = units[unit_key(record)];
    // An earlier run of the same unit is older news.
    if (!unit.finished.isValid() || record.finished >= unit.finished)
        unit = {record.ok, record.started.isValid() ? record.started.msecsTo(record.finished) : 0,
                record.finished};
    if (record.started.isValid() && (!first_start.isValid() || record.started < first_start))
        first_start = record.started;
    if (!last_finish.isValid() || record.finished > last_finish)
        last_finish = record.finished;
}

int Station_counters::done() const
{
    int count = 0;
    for (const Unit &unit : units)
        count += unit.ok;
    return count;
}

int Station_counters::failed() const
{
    return units.size() - done();
}

qint64 Station_counters::average_ms() const
{
    qint64 total = 0;
    for (const Unit &unit : units)
        total += unit.ok ? unit.ms : 0;
    const int passed = done();
    return passed > 0 ? total / passed : 0;
}

double Station_counters::units_per_hour() const
{
    const int passed = done();
    if (passed < 2 || !first_start.isValid())
        return 0;
    const qint64 span_ms = first_start.msecsTo(last_finish);
    return span_ms > 0 ? passed * 3600000.0 / double(span_ms) : 0;
}
