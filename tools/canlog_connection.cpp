/*
 * Answers HTTP requests on one client socket, imitating a firmware server whose replies can be
 * spoiled on purpose. Incoming bytes are buffered and cut into requests, reply_body() picks the
 * content, send_reply() adds the HTTP framing, and write_out() alone puts bytes on the socket or
 * in the drip queue. A client logs in through a challenge and then a session, both kept per
 * connection, and the request counter decides which replies the numbered faults hit.
 */
#include "canlog_connection.h"

#include "canlog_stand_in.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTcpSocket>

namespace
{

const QByteArray end_of_request("\r\n\r\n");
constexpr int info_size = 36;
constexpr int session_length = 26;

QByteArray random_text(int length, const char *alphabet)
{
    // bounded() excludes its limit, so the terminating zero of the alphabet is never drawn.
    const int count = int(qstrlen(alphabet));
    QByteArray text;
    for (int i = 0; i < length; ++i)
        text += alphabet[QRandomGenerator::global()->bounded(count)];
    return text;
}

QMap<QByteArray, QByteArray> parse_query(const QByteArray &query)
{
    QMap<QByteArray, QByteArray> values;
    for (const QByteArray &pair : query.split('&')) {
        const int equals = pair.indexOf('=');
        // The split is at the first equals sign, so a=b=c gives the value b=c. Pairs without a
        // name are dropped, a repeated name keeps its last value, and percent escapes stay as they
        // are.
        if (equals > 0)
            values.insert(pair.left(equals), pair.mid(equals + 1));
    }
    return values;
}

QByteArray reason_of(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    default:
        return "Error";
    }
}

QByteArray chunk(const QByteArray &data)
{
    // The size is in hex, so 500 bytes start with 1f4. Empty data would read as the closing chunk
    // and end the body early, so callers must not pass any.
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

} // namespace

Canlog_connection::Canlog_connection(QTcpSocket *client, const Canlog_account &served,
                                     const Canlog_faults &armed, QObject *parent)
    : QObject(parent), socket(client), account(served), faults(armed)
{
    // Taking the socket as a child means the deleteLater() on disconnect frees both together.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &Canlog_connection::read_requests);
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    connect(&drip_timer, &QTimer::timeout, this, &Canlog_connection::drip);
}

void Canlog_connection::read_requests()
{
    received += socket->readAll();
    // One read may hold part of a request or several; whole ones are answered in order and an
    // unfinished tail waits for more bytes. The blank line ends a request, so a request body is
    // not expected.
    for (int end = received.indexOf(end_of_request); end >= 0;
         end = received.indexOf(end_of_request)) {
        const QByteArray request = received.left(end + end_of_request.size());
        received.remove(0, request.size());
        ++request_number;
        emit request_received(request);
        // The request is still counted and reported, but neither it nor anything buffered behind
        // it gets an answer.
        if (faults.close_on == request_number) {
            socket->disconnectFromHost();
            return;
        }
        answer(request);
    }
}

void Canlog_connection::answer(const QByteArray &request)
{
    const QByteArray first_line = request.left(request.indexOf("\r\n"));
    bool found = false;
    bool is_file = false;
    QByteArray body;
    if (first_line.startsWith("GET /") && first_line.endsWith(" HTTP/1.1")) {
        // Drops the 5 characters of the opening "GET /" and the 9 of the closing " HTTP/1.1".
        const QByteArray target = first_line.mid(5, first_line.size() - 5 - 9);
        const int question = target.indexOf('?');
        body = reply_body(target.left(question), parse_query(target.mid(question + 1)), found,
                          is_file);
    }
    send_reply(body, found, is_file);
}

QByteArray Canlog_connection::reply_body(const QByteArray &path,
                                         const QMap<QByteArray, QByteArray> &query, bool &found,
                                         bool &is_file)
{
    found = true;
    // A missing id reads as empty, so without the first test it would match before a session
    // exists.
    const bool in_session = !session.isEmpty() && query.value("id") == session;
    if (path == "authorization.php") {
        const bool account_ok = query.value("login") == account.login &&
                                query.value("login2") == account.login &&
                                identifies_processor(query);
        // Login takes two requests. The first, without auth, stores a fresh challenge that
        // replaces any earlier one; the second must bring the lower-case hex SHA-1 of login,
        // challenge and password. Refusals are ordinary found replies with ERROR as the body, not
        // a 404.
        if (!query.contains("auth")) {
            if (!account_ok)
                return "ERROR";
            challenge = random_text(faults.challenge_length, "0123456789abcdef");
            return challenge;
        }
        const QByteArray expected =
            QCryptographicHash::hash(account.login + challenge + account.password,
                                     QCryptographicHash::Sha1)
                .toHex();
        if (!account_ok || challenge.isEmpty() || query.value("auth") != expected)
            return "ERROR";
        // With no_session armed a session is still stored, but the client is told only "denied"
        // and never learns its id.
        session = random_text(session_length, "abcdefghijklmnopqrstuvwxyz0123456789");
        if (faults.no_session)
            return "denied";
        return session + ';' + QByteArray::number(account.mode);
    }
    if (path == "getfirmwaredate.php")
        return in_session ? QByteArray("2024-03-14") : QByteArray("ERROR");
    if (path == "getuserdata.php") {
        if (!in_session)
            return "ERROR";
        return faults.empty_list ? QByteArray("\n") : account.firmware_list;
    }
    // The request must name a mode one above the account's, so mode 1 needs mode=2. A wrong mode
    // or session falls through to the 404 below.
    if (path == "getupgradefile.php" && in_session &&
        query.value("mode") == QByteArray::number(account.mode + 1)) {
        is_file = true;
        return account.firmware();
    }
    found = false;
    return "Not Found";
}

// c5 carries the 36 information bytes; device_id must be their serial number (bytes 14-21,
// little-endian) in decimal.
bool Canlog_connection::identifies_processor(const QMap<QByteArray, QByteArray> &query) const
{
    const QByteArray c5 = query.value("c5");
    const QByteArray info = QByteArray::fromHex(c5);
    // fromHex() skips characters that are not hex, so both the text length and the decoded length
    // are checked. Lower-case digits are refused.
    if (c5.size() != 2 * info_size || info.size() != info_size || c5 != c5.toUpper())
        return false;
    quint64 serial = 0;
    // Runs from the highest byte down: 0x34 in byte 14 and 0x12 in byte 15, the rest zero, give
    // 4660.
    for (int i = 21; i >= 14; --i)
        serial = serial << 8 | uint8_t(info[i]);
    return info[22] != 0 && query.value("device_id") == QByteArray::number(serial);
}

void Canlog_connection::send_reply(const QByteArray &body, bool found, bool is_file)
{
    int status = found ? 200 : 404;
    // Only the status line changes; the body chosen earlier is still sent.
    if (faults.status != 200 && Canlog_faults::applies(faults.status_on, request_number))
        status = faults.status;
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason_of(status) +
                       "\r\nContent-Type: text/html; charset=UTF-8\r\nConnection: keep-alive\r\n";
    if (faults.not_chunked && Canlog_faults::applies(faults.not_chunked_on, request_number)) {
        write_out(reply + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        return;
    }
    reply += "Transfer-Encoding: chunked\r\n\r\n";
    // Eight hex digits and two line ends make at most 12 extra bytes per chunk; max() keeps the
    // division from hitting zero.
    reply.reserve(reply.size() + body.size() + body.size() / std::max(1, account.chunk_size) * 12 +
                  16);
    if (is_file) {
        // A file goes out in chunks of the account's size, and the split fault does not touch it.
        // Other bodies split in half need two bytes or more, or the first half would be an empty
        // chunk.
        for (int offset = 0; offset < body.size(); offset += account.chunk_size)
            reply += chunk(body.mid(offset, account.chunk_size));
    } else if (faults.split_reply && Canlog_faults::applies(faults.split_on, request_number) &&
               body.size() >= 2) {
        reply += chunk(body.left(body.size() / 2)) + chunk(body.mid(body.size() / 2));
    } else if (!body.isEmpty()) {
        reply += chunk(body);
    }
    write_out(reply + "0\r\n\r\n");
}

void Canlog_connection::write_out(const QByteArray &bytes)
{
    QByteArray allowed = bytes;
    // The limit counts bytes over the whole connection, not per reply: with stall_after 100 and 80
    // already written, a 50-byte reply is cut to 20. The socket stays open, so the client is left
    // waiting.
    if (faults.stall_after >= 0)
        allowed = bytes.left(int(std::max<qint64>(0, faults.stall_after - written)));
    written += allowed.size();
    // While older bytes are still queued, new ones must join them even with dripping off, or they
    // would overtake.
    if (faults.drip_ms <= 0 && dripping.isEmpty()) {
        socket->write(allowed);
        return;
    }
    dripping += allowed;
    // Restarting a running timer would begin its interval anew, so it is left alone.
    if (!drip_timer.isActive())
        drip_timer.start(std::max(1, faults.drip_ms));
}

void Canlog_connection::drip()
{
    // The timer stops one tick after the last byte has gone, and write_out() starts it again when
    // needed.
    if (dripping.isEmpty()) {
        drip_timer.stop();
        return;
    }
    socket->write(dripping.left(1));
    dripping.remove(0, 1);
}
