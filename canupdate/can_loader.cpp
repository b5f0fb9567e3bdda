/*
 * Downloads CAN processor firmware by running five requests in sequence over one socket, each
 * needing something from the replies before it: challenge, session and mode, then the firmware
 * list. The state of one download sits in an Exchange on the caller's stack, which the send, read
 * and wait helpers share. Each wait on the socket is cut into slices, so a cancel from another
 * thread or the overall limit is noticed quickly. A failed step ends the run with a result code,
 * and a separate detail is kept where the code alone is too vague.
 */
#include "can_loader.h"

#include "canlog_log.h"
#include "canlog_request.h"
#include "http_reply_reader.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <memory>

namespace
{

constexpr int challenge_length = 40;
constexpr int short_reply_limit = 512; // a short reply's chunk must be smaller
constexpr int slice_ms = 50;           // how often a wait looks at cancel and the overall limit

const uint8_t *bytes_of(const TCan_boot_inf &info)
{
    return reinterpret_cast<const uint8_t *>(&info);
}

// The text of a reply as a C string: up to its first NUL.
QByteArray c_text(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.left(nul);
}

// Like atoi: optional blanks and sign, then decimal digits; clamped instead of overflowing.
int leading_decimal(const QByteArray &text)
{
    int i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    qint64 value = 0;
    // Stopping at INT_MAX + 1 keeps the next multiplication well inside 64 bits, and its negative
    // is exactly INT_MIN. So "99999999999" ends as 2147483647 and "-99999999999" as -2147483648.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<qint64>(value * 10 + (text[i] - '0'), qint64(INT_MAX) + 1);
    value = negative ? -value : value;
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

// (v / 10) * 16 + v mod 10, as one byte.
uint8_t bcd(uint8_t value)
{
    // Puts the two decimal digits in separate half-bytes: 23 becomes 2 * 16 + 3 = 35, which is
    // 0x23.
    return uint8_t((value / 10) * 16 + value % 10);
}

} // namespace

// State of one download. The reader's callback refers back to this object, so it must stay in
// place until the reader is gone; the reader is declared after the socket and is therefore
// destroyed first.
struct Can_loader::Exchange {
    explicit Exchange(int overall_ms) : overall(overall_ms) {}

    QDeadlineTimer overall;
    std::unique_ptr<QTcpSocket> socket;
    std::unique_ptr<Http_reply_reader> reader;
    bool cancelled = false;
    bool timed_out = false;

    // Result of a failed wait or read: the user's cancel, else a connection error.
    int failure() const { return cancelled ? CANCELLED : CONNECTION_ERROR; }
};

Can_loader::Can_loader(const Canlog_service &canlog, const Canlog_timing &bounds, QObject *parent)
    : QObject(parent), service(canlog), timing(bounds)
{
}

Can_loader::~Can_loader() = default;

void Can_loader::set_credentials(const QString &account_login, const QString &account_password)
{
    login = account_login.toLocal8Bit();
    password = account_password.toLocal8Bit();
    // The fields are NUL-terminated: a longer text is refused rather than cut, which would
    // only fail later as a wrong password.
    login = c_text(login);
    password = c_text(password);
    // The comparison leaves room for the terminating NUL: a login of 199 bytes passes, one of 200
    // is refused.
    credentials_too_long =
        login.size() >= login_field_size || password.size() >= password_field_size;
}

QVector<Can_firmware_entry> Can_loader::parse_firmware_list(const QByteArray &reply)
{
    QVector<Can_firmware_entry> entries;
    const QByteArray text = c_text(reply.left(short_reply_limit));
    for (const QByteArray &line : text.split('\n')) {
        // Lines without a semicolon, such as the empty one after a final line feed, are no
        // entries.
        if (!line.contains(';'))
            continue;
        qCDebug(canlog_log, "string:%s", line.constData());
        const QList<QByteArray> fields = line.split(';');
        Can_firmware_entry entry;
        // value() gives an empty array for a missing field, which parses as 0. The line "12;3;45"
        // becomes "X12-3-45", and "12;3" becomes "X12-3-0".
        entry.hardware = leading_decimal(fields.value(0));
        entry.model = leading_decimal(fields.value(1));
        entry.version = leading_decimal(fields.value(2));
        // Keeps the low eight bits only: 300 would be stored as 44, while the name still shows
        // 300.
        entry.version_byte = uint8_t(entry.version);
        entry.name =
            QStringLiteral("X%1-%2-%3").arg(entry.hardware).arg(entry.model).arg(entry.version);
        qCDebug(canlog_log, "hard %d model %d ver %d", entry.hardware, entry.model, entry.version);
        entries << entry;
    }
    return entries;
}

int Can_loader::fetch_can_firmware(const TCan_boot_inf &info, QByteArray &out, bool choose)
{
    // Cleared first so that detail() and firmware_list() describe this call even when it ends
    // early.
    last_detail = Detail::none;
    last_list.clear();
    const uint8_t *b = bytes_of(info);
    qCDebug(canlog_log, "curr inf: X%3.3hhu-%2.2hhX-%2.2hhX (%2.2hhX.%2.2hhX.%2.2hhX)", b[11],
            b[12], b[13], b[10], b[9], b[8]);
    if (service.address.isEmpty() || login.isEmpty()) {
        last_detail = Detail::not_configured;
        return CONNECTION_ERROR;
    }
    if (credentials_too_long) {
        last_detail = Detail::credentials_too_long;
        return AUTH_FAILED;
    }
    // The overall limit starts counting here, so it covers connecting, all requests and the time
    // the user spends choosing.
    Exchange exchange(timing.overall_ms);
    const int result = run(exchange, info, out, choose);
    // There is no socket yet when the first request was already too large.
    if (exchange.socket)
        exchange.socket->abort();
    // The time limit is reported only as the reason for a connection error; a cancel or another
    // result keeps its own meaning.
    if (result == CONNECTION_ERROR && exchange.timed_out)
        last_detail = Detail::time_limit;
    return result;
}

int Can_loader::run(Exchange &exchange, const TCan_boot_inf &info, QByteArray &out, bool choose)
{
    const Canlog_request requests(service, login, info);
    const QByteArray first = requests.challenge_request();
    // Checked before connecting, so an oversized request costs no network traffic.
    if (!Canlog_request::fits(first))
        return REQUEST_TOO_LARGE;
    if (!connect_socket(exchange))
        return exchange.failure();
    // One reader serves all the replies and calls fill() when it needs more bytes. Capturing the
    // exchange by reference is sound because the exchange owns the reader.
    exchange.reader = std::make_unique<Http_reply_reader>(
        [this, &exchange](QByteArray &pending) { return fill(exchange, pending); });

    // 1: the challenge.
    int result = 0;
    emit request_started(1);
    if (!send(exchange, first))
        return exchange.failure();
    std::optional<QByteArray> reply = short_reply(exchange, result);
    if (!reply)
        return result;
    const QByteArray challenge = c_text(*reply);
    if (challenge.size() != challenge_length) {
        qCDebug(canlog_log, "wrong auth_key length");
        return AUTH_FAILED;
    }
    qCDebug(canlog_log, "got auth_key:%s", challenge.constData());

    // 2: the answer to it; the reply names the session and the mode.
    const QByteArray second =
        requests.login_request(Canlog_request::auth(login, challenge, password));
    if (!Canlog_request::fits(second))
        return REQUEST_TOO_LARGE;
    emit request_started(2);
    if (!send(exchange, second))
        return exchange.failure();
    if (!(reply = short_reply(exchange, result)))
        return result;
    const QByteArray session_reply = c_text(*reply);
    // The reply has the form "session;mode". For "abc;2" the session is "abc" and the mode 2, and
    // the file request then sends 3. Without a semicolon there is no session to go on with.
    const int semicolon = session_reply.indexOf(';');
    if (semicolon < 0) {
        qCDebug(canlog_log, "not find \";\"");
        return NO_SESSION;
    }
    const QByteArray session = session_reply.left(semicolon);
    const uint8_t mode = uint8_t(leading_decimal(session_reply.mid(semicolon + 1)));
    qCDebug(canlog_log, "mode: %u", unsigned(mode));

    // 3: the firmware date, only logged.
    const QByteArray third = requests.firmware_date_request(session);
    if (!Canlog_request::fits(third))
        return REQUEST_TOO_LARGE;
    emit request_started(3);
    if (!send(exchange, third))
        return exchange.failure();
    // The reply must be read although it is only logged: the next one follows on the same
    // connection.
    if (!(reply = short_reply(exchange, result)))
        return result;
    qCDebug(canlog_log, "firmwaredate:\n%s", c_text(*reply).constData());

    // 4: the firmware this processor can have.
    const QByteArray fourth = requests.firmware_list_request(session);
    if (!Canlog_request::fits(fourth))
        return REQUEST_TOO_LARGE;
    emit request_started(4);
    if (!send(exchange, fourth))
        return exchange.failure();
    if (!(reply = short_reply(exchange, result)))
        return result;
    qCDebug(canlog_log, "avl_fw_list:\n%s", c_text(*reply).constData());
    last_list = parse_firmware_list(*reply);
    if (last_list.isEmpty())
        return NO_UPDATES;
    // A separate flag is needed because 0 is also a possible version byte.
    bool choice_cancelled = false;
    const uint8_t soft = chosen_soft(info, choose, choice_cancelled);
    if (choice_cancelled)
        return CANCELLED;

    // 5: the file.
    const QByteArray fifth = requests.firmware_file_request(session, soft, uint8_t(mode + 1));
    if (!Canlog_request::fits(fifth))
        return REQUEST_TOO_LARGE;
    emit request_started(5);
    if (!send(exchange, fifth))
        return exchange.failure();
    return fetch_file(exchange, out);
}

// Returns the version byte for the file request. The processor's current version goes out
// unchanged, whereas a version picked from the list is decimal and is converted first.
uint8_t Can_loader::chosen_soft(const TCan_boot_inf &info, bool choose, bool &cancelled)
{
    if (!choose)
        return info.sw_version;
    QStringList names;
    for (const Can_firmware_entry &entry : qAsConst(last_list))
        names << entry.name;
    // A chooser that was not set counts as a cancelled choice.
    const std::optional<int> chosen = choose_firmware ? choose_firmware(names) : std::nullopt;
    if (!chosen) {
        cancelled = true;
        return 0;
    }
    // An index outside the list gives version 0 instead of reading past its end.
    const uint8_t version =
        *chosen >= 0 && *chosen < last_list.size() ? last_list.at(*chosen).version_byte : 0;
    return bcd(version);
}

int Can_loader::fetch_file(Exchange &exchange, QByteArray &out)
{
    // After a failure during the transfer `out` may still hold a partial file, so it is meaningful
    // only with DOWNLOADED.
    out.clear();
    if (exchange.reader->read_http_header() < 0) {
        qCDebug(canlog_log, "recv http header err");
        return exchange.failure();
    }
    QByteArray data;
    for (;;) {
        const int size = exchange.reader->read_chunk(data);
        if (size < 0)
            return exchange.failure();
        // A chunk of size zero marks the end of the body.
        if (size == 0)
            break;
        // Tested before appending, so memory use stays bounded; a file of exactly 31784450 bytes
        // still passes. The 64-bit sum cannot overflow.
        if (out.size() + qint64(size) > max_file_size) {
            last_detail = Detail::file_too_large;
            out.clear();
            return CONNECTION_ERROR;
        }
        out += data;
        emit file_progress(out.size());
    }
    // The bytes of a too short reply are left in `out`, but the result tells the caller not to use
    // them.
    if (out.size() < min_file_size) {
        qCDebug(canlog_log, "file downloading err");
        return AUTH_FAILED;
    }
    qCDebug(canlog_log, "file downloading success, file_size: %u bytes", unsigned(out.size()));
    return DOWNLOADED;
}

std::optional<QByteArray> Can_loader::short_reply(Exchange &exchange, int &result)
{
    result = exchange.failure();
    if (exchange.reader->read_http_header() < 0) {
        qCDebug(canlog_log, "recv http header err");
        result = exchange.failure();
        return std::nullopt;
    }
    QByteArray text;
    const int size = exchange.reader->read_chunk(text);
    // A chunk of 511 bytes is accepted and one of 512 refused. An oversized chunk also reports a
    // connection error, unless the user cancelled.
    if (size < 0 || size >= short_reply_limit) {
        result = exchange.failure();
        return std::nullopt;
    }
    // With size 0 the body has already ended, and a further read would wait for a chunk that
    // belongs to no reply. Otherwise the closing chunk is consumed, so the next reply starts at
    // its header.
    if (size > 0) { // the body must end with this one chunk
        QByteArray more;
        if (exchange.reader->read_chunk(more) != 0) {
            result = exchange.failure();
            return std::nullopt;
        }
    }
    return text;
}

// Records why the exchange must end, so that failure() and the detail can tell later. Cancel is
// looked at first and wins when both apply; once set, neither flag is cleared.
bool Can_loader::stopped(Exchange &exchange)
{
    if (cancel_requested.load(std::memory_order_acquire))
        exchange.cancelled = true;
    else if (exchange.overall.hasExpired())
        exchange.timed_out = true;
    return exchange.cancelled || exchange.timed_out;
}

// Calls `ready` with the milliseconds it may block, until it returns true. False covers a cancel,
// either limit, and a connection that has ended.
bool Can_loader::wait_for(Exchange &exchange, int wait_ms, const std::function<bool(int)> &ready)
{
    const QDeadlineTimer wait(wait_ms);
    for (;;) {
        if (stopped(exchange))
            return false;
        const qint64 left = std::min(wait.remainingTime(), exchange.overall.remainingTime());
        if (left <= 0) {
            stopped(exchange); // marks the overall limit when that was the one
            return false;
        }
        // The last slice is shortened to what remains: with 30 ms left, `ready` gets 30 and not
        // 50.
        if (ready(int(std::min<qint64>(left, slice_ms))))
            return true;
        // A closed socket with bytes still buffered is not given up yet, since data received
        // before the close can still be read.
        if (exchange.socket->state() != QAbstractSocket::ConnectedState &&
            exchange.socket->bytesAvailable() == 0 && exchange.socket->bytesToWrite() == 0)
            return false; // closed or failed: nothing more will come
    }
}

// Connecting cannot be waited for in slices (a timed-out blocking wait abandons the attempt),
// so it runs a local event loop that looks at cancel and the limits every slice.
bool Can_loader::connect_socket(Exchange &exchange)
{
    exchange.socket = std::make_unique<QTcpSocket>();
    QTcpSocket &socket = *exchange.socket;
    QEventLoop loop;
    QTimer poll;
    const QDeadlineTimer wait(timing.connect_ms);
    QObject::connect(&socket, &QAbstractSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (stopped(exchange) || wait.hasExpired())
            loop.quit();
    });
    socket.connectToHost(service.address, service.port);
    poll.start(slice_ms);
    // The attempt may already have succeeded or failed inside connectToHost(). Its signal would
    // then have come before the loop ran, and the loop would sit until a limit passed.
    if (socket.state() != QAbstractSocket::ConnectedState &&
        socket.state() != QAbstractSocket::UnconnectedState)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop ends for success, error, cancel and timeout alike, so the outcome is read from the
    // socket and the flags.
    return socket.state() == QAbstractSocket::ConnectedState && !stopped(exchange);
}

bool Can_loader::send(Exchange &exchange, const QByteArray &request)
{
    QTcpSocket &socket = *exchange.socket;
    if (stopped(exchange) || socket.write(request) != request.size())
        return false;
    // write() only queues the bytes; the request counts as sent once the socket's buffer is empty.
    // A slice that writes just a part returns false and the wait goes on.
    return wait_for(exchange, timing.write_ms, [&socket](int slice) {
        return socket.bytesToWrite() == 0 ||
               (socket.waitForBytesWritten(slice) && socket.bytesToWrite() == 0);
    });
}

bool Can_loader::fill(Exchange &exchange, QByteArray &pending)
{
    QTcpSocket &socket = *exchange.socket;
    const bool arrived = wait_for(exchange, timing.read_ms, [&socket](int slice) {
        // Bytes already buffered are checked first, because waitForReadyRead() waits for new ones
        // to arrive.
        return socket.bytesAvailable() > 0 || socket.waitForReadyRead(slice);
    });
    if (!arrived)
        return false;
    pending += socket.readAll();
    return true;
}
