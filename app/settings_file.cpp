#include "settings_file.h"

#include "device_config.h"
#include "settings_image.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>

settings_file::Result settings_file::save(const QString &path, Device_config &record,
                                          const std::optional<Signing_key> &key)
{
    if (!key)
        return Result::no_signing_key;
    // Written beside the target and renamed over it, so a failed write never leaves a cut file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << "Error file opening";
        return Result::cannot_open;
    }
    const QByteArray image = settings_image::build(record, *key);
    if (file.write(image) != image.size() || !file.commit())
        return Result::cannot_write;
    return Result::ok;
}

settings_file::Result settings_file::load(const QString &path, Device_config &record)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "Error file opening";
        return Result::cannot_open;
    }
    const QByteArray image = file.readAll();
    for (const Rejected_record &rejected : settings_image::apply(record, image)) {
        // A record whose length matches but whose value was cut short ends the file silently.
        if (rejected.registry_size != rejected.length)
            qDebug().noquote().nospace()
                << "Error setting size, ID = " << rejected.id << " SIZE = " << rejected.length;
    }
    return Result::ok;
}
