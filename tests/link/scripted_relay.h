#pragma once

#include "scripted_unit.h"
#include "tdevicetoconfiginfo.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

// A relay server on loopback (ephemeral port) with one scripted unit behind it. It answers
// the device-list and connect requests and passes device messages to `unit`.
class Scripted_relay : public QObject
{
    Q_OBJECT
public:
    enum Connect_answer { ANSWER_PING = -1, ANSWER_NOTHING = -2, ANSWER_PING_THEN_CONNECTED = -3 };

    explicit Scripted_relay(QObject *parent = nullptr);

    uint16_t port() const { return server.serverPort(); }
    TDeviceToConfigInfo listed_unit() const { return units.first(); }

    Scripted_unit unit;
    QList<TDeviceToConfigInfo> units;
    int connect_result = 0; // or a Connect_answer
    int list_requests = 0;
    int connect_requests = 0;
    int link_closed_notices = 0;
    int ping_replies = 0;
    // How a reply goes out; the default writes it in one piece.
    std::function<void(QTcpSocket &client, const QByteArray &reply)> write_reply;

    void send_to_client(const QByteArray &bytes);

private:
    void accept_connection();
    void read_client(QTcpSocket *client);
    void handle_packet(QTcpSocket &client, const QByteArray &packet);

    QTcpServer server;
    QPointer<QTcpSocket> latest_client;
    QHash<QTcpSocket *, QByteArray> buffers;
};
