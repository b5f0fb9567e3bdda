/*
 * Accepts configurator connections and keeps what their sessions share: the hosted units, the
 * fault plan and the counts of pongs and closes. Each session makes itself a child of the server,
 * which is how the ping timer reaches them all without a separate list.
 */
#include "relay_server.h"

#include "relay_session.h"

#include <QTcpSocket>

Relay_server::Relay_server(std::vector<Hosted_unit> &units, Fault_plan &fault_plan, QObject *parent)
    : QObject(parent), hosted(units), faults(fault_plan)
{
    connect(&server, &QTcpServer::newConnection, this, &Relay_server::accept_connections);
    connect(&ping_timer, &QTimer::timeout, this, &Relay_server::ping_all);
}

bool Relay_server::listen(const QHostAddress &address, quint16 port, QString *why)
{
    if (server.listen(address, port))
        return true;
    *why = server.errorString();
    return false;
}

void Relay_server::set_ping_interval(int ms)
{
    if (ms > 0)
        ping_timer.start(ms);
    else
        ping_timer.stop();
}

void Relay_server::accept_connections()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *socket = server.nextPendingConnection())
        new Relay_session(socket, *this, faults);
}

void Relay_server::ping_all()
{
    for (Relay_session *session :
         findChildren<Relay_session *>(QString(), Qt::FindDirectChildrenOnly))
        session->send_ping();
}

bool Relay_server::close_link(Hosted_unit &unit)
{
    if (!unit.holder)
        return false;
    unit.holder->close_unit_link();
    return true;
}

Hosted_unit *Relay_server::find(const QByteArray &id)
{
    // The result points into the vector and sessions keep it, so the vector must not grow or move
    // its elements while one is linked.
    for (Hosted_unit &unit : hosted)
        if (unit.id == id)
            return &unit;
    return nullptr;
}
