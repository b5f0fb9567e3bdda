#pragma once

#include "fault_plan.h"
#include "frame_assembler.h"

#include <QByteArray>
#include <QObject>

class Answer_writer;
class QTcpSocket;
class Relay_server;
struct Hosted_unit;

// One configurator connected to the relay server, and the unit it is linked to (if any).
class Relay_session : public QObject
{
    Q_OBJECT
public:
    Relay_session(QTcpSocket *socket, Relay_server &server, Fault_plan &faults);
    ~Relay_session() override;

    void send_ping();
    // Ends the link to the unit from the server's side: the configurator gets the notice.
    void close_unit_link();

private:
    void read_socket();
    void take_packet(const QByteArray &packet);
    void take_pong(const QByteArray &payload);
    void send_list();
    void connect_unit(const QByteArray &payload);
    uint8_t connect_result(Hosted_unit *unit) const;
    void relay_to_unit(const QByteArray &frame);
    void release_unit();

    QTcpSocket *socket;
    Relay_server &server;
    Fault_plan &faults;
    Frame_assembler assembler;
    Answer_writer *writer;
    Hosted_unit *linked = nullptr;
};
