/*
 * Checks whether a path may be written and replaces the file there in one step. Pictures are
 * encoded to PNG in memory first and then take the same path as other bytes, so an encoding
 * failure never reaches the disk.
 */
#include "output_file.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

QString Output_file::problem(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return QStringLiteral("%1 is not a regular file; it is left as it is").arg(path);
    if (!info.exists() && !info.absoluteDir().exists())
        return QStringLiteral("the folder of %1 does not exist").arg(path);
    return QString();
}

bool Output_file::write(const QString &path, const QByteArray &bytes, QString &error)
{
    if (error = problem(path); !error.isEmpty())
        return false; // the name may have changed hands since it was first checked
    // QSaveFile writes to a temporary file and renames it over `path` in commit(); returning
    // before that leaves the old file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool Output_file::write_png(const QString &path, const QImage &image, QString &error)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        error = QStringLiteral("cannot write %1: %2").arg(path, writer.errorString());
        return false;
    }
    return write(path, png, error);
}
