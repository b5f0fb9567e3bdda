/*
 * Serves one configurator connection: bytes from the socket are assembled into packets, relay
 * packets are handled here, and other types go to the linked unit, whose answer returns through
 * the shared writer. The link is a pair of pointers, linked here and holder in the unit, set
 * together in connect_unit and cleared together in release_unit. Fault_plan is consulted along the
 * way and can replace results, reshape packets or cut the link. Messages for a unit need a
 * successful connect first; without one they are dropped.
 */
#include "relay_session.h"

#include "answer_writer.h"
#include "relay_server.h"
#include "sim_frame.h"
#include "trace.h"

#include <QTcpSocket>

namespace
{

constexpr uint8_t type_ping = 10, type_pong = 11, type_list_request = 12, type_list = 13,
                  type_connect = 14, type_connect_result = 15, type_link_closed = 16;
constexpr uint8_t connected = 0, not_connected = 1, not_found = 2, held_elsewhere = 3;
// A record is id, name and one more byte: 16 + 40 + 1 = 57. A connect request must have exactly
// this size too.
constexpr int id_field = 16, name_field = 40, record_size = 57;
constexpr int pong_size = 21, pong_mark_at = 16;
constexpr char pong_mark = char(0xFE);

// Cuts to field - 1 bytes so that at least one zero ends the text: a 20-byte id in a 16-byte field
// keeps 15 bytes.
QByteArray zero_padded(const QByteArray &text, int field)
{
    return text.left(field - 1).leftJustified(field, '\0');
}

} // namespace

Relay_session::Relay_session(QTcpSocket *tcp_socket, Relay_server &relay, Fault_plan &fault_plan)
    : QObject(&relay), socket(tcp_socket), server(relay), faults(fault_plan),
      writer(new Answer_writer(
          [this](const QByteArray &bytes) {
              // Bytes handed over after the connection has gone are discarded.
              if (socket->state() != QAbstractSocket::ConnectedState)
                  return;
              Trace::frame("relay tx", bytes);
              socket->write(bytes);
              socket->flush();
          },
          this))
{
    socket->setParent(this);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, &Relay_session::read_socket);
    // Releasing the unit lets another session take it. Deletion is deferred because this runs
    // inside a signal of the socket, which is a child of the session.
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        writer->cancel();
        release_unit();
        deleteLater();
    });
}

Relay_session::~Relay_session()
{
    // Covers deletion without a disconnect, such as with the parent server; after a disconnect it
    // finds nothing linked.
    release_unit();
}

void Relay_session::send_ping()
{
    writer->send(Fault_plan::ping_packet());
}

void Relay_session::close_unit_link()
{
    if (!linked)
        return;
    writer->cancel(); // the unit is gone: nothing more of it reaches the configurator
    // Sent after the cancel, since the notice uses the same writer.
    writer->send(Sim_frame::build(type_link_closed, QByteArray()));
    release_unit();
}

void Relay_session::read_socket()
{
    // The counter is compared around the whole read, so several bad packets in one read give one
    // note.
    const int dropped_before = assembler.dropped_frames();
    for (const QByteArray &packet : assembler.feed(socket->readAll()))
        take_packet(packet);
    if (assembler.dropped_frames() != dropped_before)
        Trace::note(QStringLiteral("packet with a wrong CRC dropped"));
}

void Relay_session::take_packet(const QByteArray &packet)
{
    Trace::frame("relay rx", packet);
    const QByteArray payload = Sim_frame::payload(packet);
    switch (Sim_frame::type(packet)) {
    case type_ping: // only the server pings
        break;
    case type_pong:
        take_pong(payload);
        break;
    case type_list_request:
        send_list();
        break;
    case type_connect:
        connect_unit(payload);
        break;
    case type_link_closed:
        server.note_close();
        release_unit();
        break;
    default:
        relay_to_unit(packet);
    }
}

void Relay_session::take_pong(const QByteArray &payload)
{
    QByteArray expected(pong_size, '\0');
    expected[pong_mark_at] = pong_mark;
    if (payload == expected)
        server.note_pong();
    else
        Trace::warning(
            QStringLiteral("malformed ping reply: %1").arg(QString::fromLatin1(payload.toHex())));
}

void Relay_session::send_list()
{
    QByteArray payload, count;
    int listed = 0;
    for (const Hosted_unit &unit : server.units()) {
        if (!unit.listed())
            continue;
        payload += zero_padded(unit.id, id_field) + zero_padded(unit.name, name_field) + '\0';
        ++listed;
    }
    Sim_frame::append_le16(count, uint16_t(listed));
    payload.prepend(count);
    writer->send(faults.shape(answer_list, Sim_frame::build(type_list, payload)));
}

void Relay_session::connect_unit(const QByteArray &payload)
{
    // The id ends at its first zero, or fills all 16 bytes. A payload of the wrong size gives a
    // null unit and so not_found.
    const QByteArray id_text = payload.left(id_field);
    const int end = id_text.indexOf('\0');
    Hosted_unit *unit = payload.size() == record_size
                            ? server.find(end < 0 ? id_text : id_text.left(end))
                            : nullptr;
    const uint8_t natural = connect_result(unit);
    const auto forced = faults.take(Fault::connect, answer_connect);
    if (forced && *forced < 0) { // something else comes instead of any result
        writer->send(faults.shape(answer_connect, Fault_plan::ping_packet()));
        return;
    }
    const uint8_t result = forced ? uint8_t(*forced) : natural;
    // A forced result changes what is reported but cannot create a link: forcing 0 for an offline
    // unit (natural 1) reports connected while linked stays as it was.
    if (result == connected && natural == connected) {
        // The old link goes first; when reconnecting to the same unit, releasing later would clear
        // the new holder.
        release_unit();
        linked = unit;
        unit->holder = this;
        unit->unit->reset_link();
    }
    writer->send(faults.shape(answer_connect,
                              Sim_frame::build(type_connect_result, QByteArray(1, char(result)))));
}

uint8_t Relay_session::connect_result(Hosted_unit *unit) const
{
    if (!unit || !unit->listed())
        return not_found;
    if (unit->offline)
        return not_connected;
    // A session may connect again to the unit it already holds.
    if (unit->busy || (unit->holder && unit->holder != this))
        return held_elsewhere;
    return connected;
}

void Relay_session::relay_to_unit(const QByteArray &frame)
{
    if (!linked) {
        Trace::note(QStringLiteral("device message without a linked unit dropped"));
        return;
    }
    // Asked before the unit sees the frame, so a request cut off here has no effect on it.
    if (faults.request_closes_link()) {
        Trace::note(QStringLiteral("closing the link as told"));
        close_unit_link();
        return;
    }
    const Unit_answer answer = linked->unit->handle(frame, faults);
    // The unit has already carried out the request at this point; the configurator just gets no
    // answer.
    if (faults.take(Fault::close, answer.kind)) {
        Trace::note(QStringLiteral("closing the link instead of answering, as told"));
        close_unit_link();
        return;
    }
    writer->send(faults.shape(answer.kind, answer.frame));
    if (linked->unit->take_restart())
        server.note_restart(*linked);
    if (faults.answer_closes_link()) {
        Trace::note(QStringLiteral("closing the link after the answer, as told"));
        // close_unit_link would cancel the answer still in the writer, so the notice is queued
        // behind it.
        writer->send(Sim_frame::build(type_link_closed, QByteArray())); // after the answer
        release_unit();
    }
}

void Relay_session::release_unit()
{
    if (!linked)
        return;
    linked->unit->reset_link();
    linked->holder = nullptr;
    linked = nullptr;
}
