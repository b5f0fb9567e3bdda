#pragma once

#include "fault_plan.h"
#include "hosted_unit.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <vector>

class Relay_session;

// A relay server on loopback: lists its units, connects a configurator to one of them and
// relays device messages to it unchanged. One session per configurator connection.
class Relay_server : public QObject
{
    Q_OBJECT
public:
    Relay_server(std::vector<Hosted_unit> &units, Fault_plan &faults, QObject *parent = nullptr);

    bool listen(const QHostAddress &address, quint16 port, QString *why);
    quint16 port() const { return server.serverPort(); }
    void set_ping_interval(int ms);

    void ping_all();
    // Tells the configurator holding the unit that the link is closed; false if none holds it.
    bool close_link(Hosted_unit &unit);

    std::vector<Hosted_unit> &units() { return hosted; }
    Hosted_unit *find(const QByteArray &id);
    void note_pong() { ++pongs; }
    void note_close() { ++closes; }
    // A unit took a firmware update and restarts once its answer is out.
    void note_restart(Hosted_unit &unit) { emit restarting(&unit); }
    int pong_count() const { return pongs; }
    int close_count() const { return closes; }

signals:
    void restarting(Hosted_unit *unit);

private:
    void accept_connections();

    std::vector<Hosted_unit> &hosted;
    Fault_plan &faults;
    QTcpServer server;
    QTimer ping_timer;
    int pongs = 0;
    int closes = 0;
};
