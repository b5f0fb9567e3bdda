/*
 * Writes a unit record to disk as a signed settings image and puts the records of such an image
 * back into a unit record. The image format is left to settings_image.
 */
#include "settings_file.h"

#include "device_config.h"
#include "settings_image.h"
#include "user_file.h"

#include <QDebug>

settings_file::Result settings_file::save(const QString &path, Device_config &record,
                                          const std::optional<Signing_key> &key)
{
    if (!key)
        return Result::no_signing_key;
    // Written beside the target and renamed over it, so a failed write never leaves a cut file.
    switch (User_file::write(path, settings_image::build(record, *key))) {
    case User_file::Problem::none:
        return Result::ok;
    case User_file::Problem::not_regular:
        return Result::not_regular;
    case User_file::Problem::no_folder:
        qDebug() << "Error file opening";
        return Result::cannot_open;
    // Catches the remaining write problems, so one added to User_file reports a failed write until
    // it gets its own case.
    default:
        return Result::cannot_write;
    }
}

void settings_file::apply(const QByteArray &image, Device_config &record)
{
    for (const Rejected_record &rejected : settings_image::apply(record, image))
        qDebug().noquote().nospace()
            << "Error setting size, ID = " << rejected.id << " SIZE = " << rejected.length;
}
