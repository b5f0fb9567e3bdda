/*
 * Accepts loopback connections, gives each socket to a Canlog_connection, and carries out the
 * control lines that steer the service. The connections refer to this object's account and faults
 * instead of holding copies, so a control line also affects connections that are already open.
 * Requests from all connections go into one list in order of arrival, which the "count" and
 * "request" commands read back. Faults add up until "clear" resets them.
 */
#include "canlog_stand_in.h"

#include "canlog_connection.h"
#include "crc32.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace
{

QString ok(const QString &value = QString())
{
    return value.isEmpty() ? QStringLiteral("ok") : QStringLiteral("ok ") + value;
}

QString error(const QString &why)
{
    return QStringLiteral("error ") + why;
}

// "[on K]" at the end of a fault line; 0 when absent.
bool take_on(QStringList &words, int &on)
{
    on = 0;
    const int at = words.indexOf(QStringLiteral("on"));
    if (at < 0)
        return true;
    bool good = false;
    // value() yields an empty string past the end, so a trailing "on" fails the conversion. "on 0"
    // is refused as well, because 0 is the internal mark for every request.
    on = words.value(at + 1).toInt(&good);
    // Removes "on" and whatever follows: "status 500 on 2" leaves "status 500" and sets on to 2.
    words = words.mid(0, at);
    return good && on > 0;
}

} // namespace

// Rebuilds the pattern only when firmware_size differs from the cached length. The bytes depend on
// nothing but their index, so equal sizes give equal files and checksums. The size must not be
// negative; the callers that set it check this.
QByteArray Canlog_account::firmware() const
{
    if (firmware_cache.size() != firmware_size) {
        firmware_cache.resize(firmware_size);
        char *bytes = firmware_cache.data();
        // The shifted term makes neighbouring 256-byte blocks differ: byte 0 is 7, while byte 256
        // is 7 ^ 1 = 6. Without it the pattern would repeat every 256 bytes and a misplaced block
        // could go unnoticed.
        for (int i = 0; i < firmware_size; ++i)
            bytes[i] = char((i * 31 + 7) ^ (i >> 8));
    }
    return firmware_cache;
}

Canlog_stand_in::Canlog_stand_in(const Canlog_account &served, QObject *parent)
    : QObject(parent), account(served)
{
    connect(&server, &QTcpServer::newConnection, this, &Canlog_stand_in::accept_connections);
}

bool Canlog_stand_in::start(const QString &host, uint16_t port, QString *ready, QString *why)
{
    // Only numeric addresses parse here; a name such as "localhost" gives a null address, which
    // the loopback check refuses.
    const QHostAddress address(host);
    if (!address.isLoopback()) { // it checks nobody who connects
        *why = QStringLiteral("the stand-in listens on loopback only, not on %1").arg(host);
        return false;
    }
    // Port 0 lets the system choose, which is why the ready line takes the port from serverPort()
    // and not from the argument.
    if (!server.listen(address, port)) {
        *why = server.errorString();
        return false;
    }
    *ready = QStringLiteral("canlog %1:%2").arg(address.toString()).arg(server.serverPort());
    return true;
}

void Canlog_stand_in::accept_connections()
{
    // Empties the whole queue, since several connections may be pending by the time this slot
    // runs.
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        auto *connection = new Canlog_connection(socket, account, faults, this);
        connect(connection, &Canlog_connection::request_received, this,
                [this](const QByteArray &request) { requests << request; });
    }
}

QString Canlog_stand_in::execute(const QString &line)
{
    QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString command = words.value(0);
    bool good = false;
    if (command == QLatin1String("fault"))
        return arm_fault(words.mid(1));
    if (command == QLatin1String("count") && words.value(1) == QLatin1String("requests"))
        return ok(QString::number(requests.size()));
    if (command == QLatin1String("request")) {
        // Requests are numbered from 1, so "request 1" reads index 0.
        const int number = words.value(1).toInt(&good);
        if (!good || number < 1 || number > requests.size())
            return error(QStringLiteral("no request %1").arg(words.value(1)));
        // Hex keeps the line breaks inside a request from splitting the answer, which must stay on
        // one line.
        return ok(QString::fromLatin1(requests.at(number - 1).toHex()));
    }
    if (command == QLatin1String("firmware")) {
        const QByteArray file = account.firmware();
        const uint32_t crc =
            crc32(reinterpret_cast<const uint8_t *>(file.constData()), size_t(file.size()));
        // The checksum is padded to eight hex digits, so its width stays the same when it starts
        // with zeros.
        return ok(QStringLiteral("%1 %2").arg(file.size()).arg(crc, 8, 16, QLatin1Char('0')));
    }
    if (command == QLatin1String("firmware-size")) {
        const int size = words.value(1).toInt(&good);
        if (!good || size < 0)
            return error(QStringLiteral("firmware-size takes a byte count"));
        // The cached file no longer matches this size, so the next firmware() call makes a new
        // one.
        account.firmware_size = size;
        return ok();
    }
    if (command == QLatin1String("chunk-size")) {
        const int size = words.value(1).toInt(&good);
        // A chunk of length 0 ends a chunked body, so the smallest usable size is 1.
        if (!good || size < 1)
            return error(QStringLiteral("chunk-size takes a byte count"));
        account.chunk_size = size;
        return ok();
    }
    if (command == QLatin1String("list")) { // "list H;M;V,H;M;V"
        account.firmware_list = words.value(1).toLatin1().replace(',', '\n') + '\n';
        return ok();
    }
    if (command == QLatin1String("quit"))
        return ok();
    return error(QStringLiteral("unknown command: %1").arg(command));
}

QString Canlog_stand_in::arm_fault(const QStringList &arguments)
{
    QStringList words = arguments;
    int on = 0;
    // The "on K" part must go first; otherwise "split-reply on 2" would have "on" read as its
    // value.
    if (!take_on(words, on))
        return error(QStringLiteral("\"on\" takes a request number"));
    const QString kind = words.value(0);
    bool good = true;
    // A missing value counts as 0, which "status" turns into 404.
    const int value = words.size() > 1 ? words.at(1).toInt(&good) : 0;
    if (!good)
        return error(QStringLiteral("%1 takes a number").arg(kind));
    if (kind == QLatin1String("clear"))
        faults = Canlog_faults{};
    else if (kind == QLatin1String("challenge-length"))
        faults.challenge_length = value;
    else if (kind == QLatin1String("no-session"))
        faults.no_session = true;
    else if (kind == QLatin1String("status"))
        faults.status = value ? value : 404, faults.status_on = on;
    else if (kind == QLatin1String("not-chunked"))
        faults.not_chunked = true, faults.not_chunked_on = on;
    else if (kind == QLatin1String("split-reply"))
        faults.split_reply = true, faults.split_on = on;
    else if (kind == QLatin1String("empty-list"))
        faults.empty_list = true;
    else if (kind == QLatin1String("stall-after"))
        faults.stall_after = value;
    else if (kind == QLatin1String("close-after"))
        faults.close_on = value + 1; // answers K requests, closes on the next
    else if (kind == QLatin1String("drip"))
        faults.drip_ms = value;
    else
        return error(QStringLiteral("unknown fault: %1").arg(kind));
    return ok();
}
