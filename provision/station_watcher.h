#pragma once

#include "tdevicetoconfiginfo.h"
#include "tserveraddress.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class Device_config;
struct Outcome;
class Unit_session;

// Looks at a fixture's slots now and then and says when what is in one changed: a serial
// slot's stable path appearing, going or pointing at a new port (a unit swapped), a relay unit
// coming onto the server's list or leaving it. Only changes are reported; the identity is empty
// when nothing is there.
class Station_watcher : public QObject
{
    Q_OBJECT
public:
    explicit Station_watcher(int poll_ms, QObject *parent = nullptr);
    ~Station_watcher() override;

    void watch_serial(const QStringList &paths);
    // `units` empty: every unit on the list, each reported by unit_listed() when first seen.
    void watch_relay(const TServerAddress &server, const QStringList &units);
    void stop();

    // What is at a serial path now: empty when nothing, else the link's own identity (a new
    // unit makes a new link, even at the same port).
    static QString serial_identity(const QString &path);

signals:
    void presence(QString slot, QString identity);
    void unit_listed(QString unit_id); // relay, every unit: one not seen before
    void list_failed(QString reason);  // relay: the server could not be asked

private:
    void look();
    void take_list(const QList<TDeviceToConfigInfo> &units);
    void take_outcome(const Outcome &outcome);
    void report(const QString &slot, const QString &identity);

    QTimer poll;
    QStringList serial_paths;
    QHash<QString, QString> last_reported; // slot -> identity last reported
    // relay
    TServerAddress relay_server;
    QStringList relay_units;
    bool all_units = false;
    QSet<QString> listed_units;
    std::unique_ptr<Device_config> list_record;
    std::unique_ptr<Unit_session> list_session;
    bool asking = false;
};
