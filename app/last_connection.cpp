/*
 * Reads and writes the last connection as two keys of an INI file, and finds the remembered unit
 * again in a fresh list of entries. Loading falls back to the defaults for anything but a stored
 * relay connection.
 */
#include "last_connection.h"

#include "program_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace
{

const QString via_key = QStringLiteral("connection/via");
const QString unit_key = QStringLiteral("connection/unit_id");
// Kept by older versions, and put over what "settings.cfg" said: removed on the next save.
const QString stale_keys[] = {QStringLiteral("connection/relay_address"),
                              QStringLiteral("connection/relay_port")};

} // namespace

Last_connection Last_connection::load(const QString &path)
{
    Last_connection last;
    const QSettings ini(path, QSettings::IniFormat);
    // A missing file or key reads as an empty string, so it ends here too, and a stored unit id is
    // then ignored.
    if (ini.value(via_key).toString() != QLatin1String("relay"))
        return last;
    last.via = Via::relay;
    last.unit_id = ini.value(unit_key).toString();
    return last;
}

bool Last_connection::save(const QString &path) const
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(via_key, via == Via::relay ? QStringLiteral("relay") : QStringLiteral("usb"));
    ini.setValue(unit_key, unit_id);
    for (const QString &key : stale_keys)
        ini.remove(key);
    // QSettings may put off writing, so without sync() the status below could miss a failed write.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

QString Last_connection::default_path()
{
    return QDir(Program_settings::instance().data_folder())
        .filePath(QStringLiteral("last_connection.ini"));
}

QString Last_connection::preselected_entry(const QStringList &entries) const
{
    if (via != Via::relay || unit_id.isEmpty())
        return QString();
    // The separator is part of the match, so unit "12" does not pick the entry "123: name".
    const QString prefix = unit_id + QStringLiteral(": ");
    for (const QString &entry : entries)
        if (entry.startsWith(prefix))
            return entry;
    return QString();
}
