#pragma once

#include "device_config.h"
#include "link_timing.h"
#include "tdevicetoconfiginfo.h"
#include "tserveraddress.h"
#include "unit_session.h"

#include <QList>
#include <QObject>

// The relay server's list of units, fetched on a session of its own that no unit is behind
// (its record stays apart from every unit's).
class Relay_unit_lister : public QObject
{
    Q_OBJECT

public:
    explicit Relay_unit_lister(const Link_timing &timing, QObject *parent = nullptr);

    void fetch(const TServerAddress &server);

signals:
    // The list the server gave, or an empty one with ok false when it gave none.
    void listed(const QList<TDeviceToConfigInfo> &units, bool ok);

private:
    Device_config list_record;
    Unit_session list_session;
    QList<TDeviceToConfigInfo> last_list;
};
