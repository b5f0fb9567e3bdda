/*
 * Keeps the last way to a unit in an INI file. Loading takes a relay entry whole or not at all,
 * and USB stands for everything else; saving writes all four keys and reports whether they reached
 * the file. preselected_entry() then finds the stored unit again in a server's list.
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
const QString address_key = QStringLiteral("connection/relay_address");
const QString port_key = QStringLiteral("connection/relay_port");
const QString unit_key = QStringLiteral("connection/unit_id");

} // namespace

Last_connection Last_connection::load(const QString &path)
{
    Last_connection last;
    const QSettings ini(path, QSettings::IniFormat);
    if (ini.value(via_key).toString() != QLatin1String("relay"))
        return last;
    bool port_ok = false;
    const uint port = ini.value(port_key).toUInt(&port_ok);
    last.relay_address = ini.value(address_key).toString();
    // Checked while still a uint: cast to uint16_t, 65536 would turn into 0 and 65537 into port 1.
    if (!port_ok || port == 0 || port > 65535 || last.relay_address.isEmpty())
        return Last_connection(); // half a relay is no way to reach a unit
    last.via = Via::relay;
    last.relay_port = uint16_t(port);
    last.unit_id = ini.value(unit_key).toString();
    return last;
}

bool Last_connection::save(const QString &path) const
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(via_key, via == Via::relay ? QStringLiteral("relay") : QStringLiteral("usb"));
    ini.setValue(address_key, relay_address);
    ini.setValue(port_key, relay_port);
    ini.setValue(unit_key, unit_id);
    // status() tells of a failed write only once sync() has tried it.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

QString Last_connection::default_path()
{
    return QDir(Program_settings::instance().data_folder())
        .filePath(QStringLiteral("last_connection.ini"));
}

QString Last_connection::preselected_entry(const QString &address, uint16_t port,
                                           const QStringList &entries) const
{
    if (via != Via::relay || unit_id.isEmpty() || address != relay_address || port != relay_port)
        return QString();
    // The colon ends the id, so unit 12 finds "12: van" and not "123: van".
    const QString prefix = unit_id + QStringLiteral(": ");
    for (const QString &entry : entries)
        if (entry.startsWith(prefix))
            return entry;
    return QString();
}
