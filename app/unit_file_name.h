#pragma once

#include <QDate>
#include <QString>

class Device_config;

// The name a save dialog suggests for what belongs to one unit (its settings, their text, its
// LOG): the unit's IMEI and the day, "861234567890123_2026-12-15.zsf", so that files of several
// units sort by unit and then by day. Only the day while no IMEI has been read.
class Unit_file_name
{
public:
    // `suffix` without its dot.
    static QString suggest(const QString &imei, const QString &suffix,
                           const QDate &day = QDate::currentDate());
    // The same, with the IMEI read from the connected unit into the record.
    static QString for_unit(Device_config &record, const QString &suffix);
};
