/*
 * Plays a relay server on the loopback address, with one unit in its list from the start. Each
 * client has its own buffer from which whole packets are cut; relay packets are counted and
 * handled here, and the other types go to the scripted unit. Replies return to the client that
 * asked, while send_to_client pushes bytes to the one accepted last.
 */
#include "scripted_relay.h"

#include "device_message.h"
#include "whole_frame.h"

#include <QTcpSocket>

#include <cstring>

namespace dm = device_message;

Scripted_relay::Scripted_relay(QObject *parent) : QObject(parent)
{
    TDeviceToConfigInfo info;
    std::memcpy(info.id_text, "860000000000001", 15);
    std::memcpy(info.name_text, "scripted unit", 13);
    info.tail_byte = 0x42;
    units.append(info);
    connect(&server, &QTcpServer::newConnection, this, &Scripted_relay::accept_connection);
    // Port 0 lets the system pick a free port.
    server.listen(QHostAddress::LocalHost, 0);
}

void Scripted_relay::accept_connection()
{
    // One signal may stand for several waiting clients, so the queue is emptied.
    while (QTcpSocket *client = server.nextPendingConnection()) {
        client->setParent(this);
        // Small writes leave at once instead of being held back to be merged.
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        latest_client = client;
        connect(client, &QTcpSocket::readyRead, this, [this, client] { read_client(client); });
        connect(client, &QTcpSocket::disconnected, this, [this, client] {
            buffers.remove(client);
            // Deletion waits for the event loop because the socket is still emitting this signal.
            client->deleteLater();
        });
    }
}

void Scripted_relay::read_client(QTcpSocket *client)
{
    QByteArray &buffer = buffers[client];
    buffer.append(client->readAll());
    while (const std::optional<QByteArray> packet = take_whole_frame(buffer))
        handle_packet(*client, *packet);
}

void Scripted_relay::handle_packet(QTcpSocket &client, const QByteArray &packet)
{
    switch (uint8_t(packet.at(2))) {
    case dm::TYPE_RELAY_LIST_REQUEST: {
        ++list_requests;
        QByteArray payload;
        dm::append_u16(payload, uint16_t(units.size()));
        // Each entry goes out as the raw bytes of the struct, so its memory layout is the packet
        // format.
        for (const TDeviceToConfigInfo &info : units)
            payload.append(reinterpret_cast<const char *>(&info), int(sizeof info));
        client.write(dm::build(dm::TYPE_RELAY_LIST, payload));
        return;
    }
    case dm::TYPE_RELAY_CONNECT:
        ++connect_requests;
        // ANSWER_PING_THEN_CONNECTED sends the ping and then result 0 at once, without waiting for
        // the ping reply. Otherwise a connect_result of 0 or more is itself the result byte, and a
        // negative one sends no result.
        if (connect_result == ANSWER_PING || connect_result == ANSWER_PING_THEN_CONNECTED)
            client.write(dm::build(dm::TYPE_RELAY_PING, {}));
        if (connect_result == ANSWER_PING_THEN_CONNECTED)
            client.write(dm::build(dm::TYPE_RELAY_CONNECT_RESULT, QByteArray(1, '\0')));
        else if (connect_result >= 0)
            client.write(
                dm::build(dm::TYPE_RELAY_CONNECT_RESULT, QByteArray(1, char(connect_result))));
        return;
    case dm::TYPE_RELAY_LINK_CLOSED:
        ++link_closed_notices;
        return;
    case dm::TYPE_RELAY_PING_REPLY:
        ++ping_replies;
        return;
    default:
        break;
    }
    const QByteArray reply = unit.answer(packet);
    if (reply.isEmpty())
        return;
    if (write_reply)
        write_reply(client, reply);
    else
        client.write(reply);
}

void Scripted_relay::send_to_client(const QByteArray &bytes)
{
    if (latest_client)
        latest_client->write(bytes);
}
