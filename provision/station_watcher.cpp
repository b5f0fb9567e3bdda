#include "station_watcher.h"

#include "device_config.h"
#include "outcome.h"
#include "unit_session.h"

#include <QFile>

#include <sys/stat.h>

namespace
{

// A relay unit's identity while it is on the list: its record there cannot tell a swap.
const QString listed = QStringLiteral("listed");

QString id_of(const TDeviceToConfigInfo &unit)
{
    return QString::fromLatin1(unit.id_text, int(qstrnlen(unit.id_text, sizeof unit.id_text)));
}

} // namespace

Station_watcher::Station_watcher(int poll_ms, QObject *parent) : QObject(parent)
{
    poll.setInterval(poll_ms);
    connect(&poll, &QTimer::timeout, this, &Station_watcher::look);
}

Station_watcher::~Station_watcher() = default;

void Station_watcher::watch_serial(const QStringList &paths)
{
    serial_paths = paths;
    look();
    poll.start();
}

void Station_watcher::watch_relay(const TServerAddress &server, const QStringList &units)
{
    relay_server = server;
    relay_units = units;
    all_units = units.isEmpty();
    list_record = std::make_unique<Device_config>();
    list_session = std::make_unique<Unit_session>(*list_record);
    connect(list_session.get(), &Unit_session::unit_list, this, &Station_watcher::take_list);
    connect(list_session.get(), &Unit_session::finished, this, &Station_watcher::take_outcome);
    look();
    poll.start();
}

void Station_watcher::stop()
{
    poll.stop();
}

QString Station_watcher::serial_identity(const QString &path)
{
    struct stat link_stat {
    };
    struct stat port_stat {
    };
    const QByteArray name = QFile::encodeName(path);
    // The port itself must be there: a link left pointing at nothing is no unit.
    if (::lstat(name.constData(), &link_stat) != 0 || ::stat(name.constData(), &port_stat) != 0)
        return {};
    return QStringLiteral("%1:%2.%3")
        .arg(link_stat.st_ino)
        .arg(link_stat.st_ctim.tv_sec)
        .arg(link_stat.st_ctim.tv_nsec);
}

void Station_watcher::look()
{
    for (const QString &path : qAsConst(serial_paths))
        report(path, serial_identity(path));
    if (list_session && !asking) {
        asking = true;
        list_session->fetch_unit_list(relay_server);
    }
}

void Station_watcher::take_list(const QList<TDeviceToConfigInfo> &units)
{
    QSet<QString> now;
    for (const TDeviceToConfigInfo &unit : units)
        now.insert(id_of(unit));
    if (all_units) {
        for (const TDeviceToConfigInfo &unit : units) { // in the list's order: the tiles follow it
            const QString id = id_of(unit);
            if (!listed_units.contains(id)) {
                listed_units.insert(id);
                emit unit_listed(id);
            }
        }
    }
    const QStringList watched = all_units ? QStringList(listed_units.values()) : relay_units;
    for (const QString &id : watched)
        report(id, now.contains(id) ? listed : QString());
}

void Station_watcher::take_outcome(const Outcome &outcome)
{
    if (outcome.kind != Request_kind::unit_list)
        return;
    asking = false;
    if (!outcome.ok())
        emit list_failed(describe(outcome));
}

void Station_watcher::report(const QString &slot, const QString &identity)
{
    const auto known = last_reported.constFind(slot);
    if (known != last_reported.constEnd() && *known == identity)
        return;
    if (known == last_reported.constEnd() && identity.isEmpty()) {
        last_reported.insert(slot, identity); // nothing there from the start: nothing changed
        return;
    }
    last_reported.insert(slot, identity);
    emit presence(slot, identity);
}
