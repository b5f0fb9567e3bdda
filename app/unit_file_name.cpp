/*
 * Joins the digits of the IMEI, the day and a suffix into a file name; for_unit reads the IMEI
 * from the record and leaves the joining to suggest.
 */
#include "unit_file_name.h"

#include "device_config.h"
#include "state_catalogue.h"

#include <QRegularExpression>

#include <cstring>

QString Unit_file_name::suggest(const QString &imei, const QString &suffix, const QDate &day)
{
    const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
    const QString stem = imei.isEmpty() ? date : imei + QLatin1Char('_') + date;
    return stem + QLatin1Char('.') + suffix;
}

QString Unit_file_name::for_unit(Device_config &record, const QString &suffix)
{
    // The extra byte stays zero, so strlen stops even when the IMEI fills the whole field.
    char text[live_param::imei_size + 1] = {};
    {
        // One hold covers both the mark test and the copy, so no thread taking this lock can
        // change the IMEI between them.
        const std::lock_guard<std::recursive_mutex> hold(record.lock());
        const uint8_t *storage = record.live_storage(live_param::imei);
        if (!*record.read_mark(storage)) // another unit's, or none read yet
            return suggest(QString(), suffix);
        record.copy_out(storage, text, live_param::imei_size);
    }
    // If no digit survives the filter below, suggest gets an empty string and the name is the day
    // alone.
    QString imei = QString::fromLatin1(text, int(std::strlen(text)));
    // Only the digits go into a file name, whatever the unit reported.
    imei.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    return suggest(imei, suffix);
}
