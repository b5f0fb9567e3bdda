#include "log_file.h"

#include <QDebug>
#include <QSaveFile>

log_file::Result log_file::save(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << "Error file opening";
        return Result::cannot_open;
    }
    const QByteArray utf8 = text.toUtf8();
    if (file.write(utf8) != utf8.size() || !file.commit())
        return Result::cannot_write;
    return Result::ok;
}
