#include "cconfiguratorhandlerport.h"

#include "device_message.h"
#include "link_log.h"
#include "program_settings.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTcpSocket>

#include <algorithm>
#include <cstring>

namespace
{

constexpr uint16_t usb_vendor_id = 0x0483;
constexpr uint16_t usb_product_id = 0x5740;
constexpr qint32 serial_baud_rate = 921600;
constexpr int device_record_size = int(sizeof(TDeviceToConfigInfo));
constexpr int list_count_offset = 3;
constexpr int list_records_offset = 5;

bool isRelayType(uint8_t type)
{
    return type >= device_message::TYPE_RELAY_PING &&
           type <= device_message::TYPE_RELAY_LINK_CLOSED;
}

} // namespace

CConfiguratorHandlerPort::CConfiguratorHandlerPort(QObject *parent)
    : Device_port(parent), tcp_socket(new QTcpSocket(this)),
      server_address(Program_settings::instance().relay_default_address)
{
    connect(tcp_socket, &QTcpSocket::disconnected, this,
            &CConfiguratorHandlerPort::tcpSocketDisconnect);
    connect(tcp_socket, &QTcpSocket::readyRead, this, &CConfiguratorHandlerPort::readTcpData);
    connect(tcp_socket, &QTcpSocket::connected, this,
            &CConfiguratorHandlerPort::tcpSocketConnected);
    serial_port = new QSerialPort(this);
}

CConfiguratorHandlerPort::~CConfiguratorHandlerPort()
{
    close(true);
    device_list.clear();
}

// ---- opening the link

EZorv_connect_to_dev_res CConfiguratorHandlerPort::findDevice(TDeviceToConnect _dev)
{
    if (_dev.via_server == 1)
        return findRelayDevice(_dev.device);
    return findSerialDevice();
}

EZorv_connect_to_dev_res CConfiguratorHandlerPort::findSerialDevice()
{
    port_mode = MODE_SERIAL;
    serial_name = configuredOrFoundPort();
    serial_problem = Serial_problem::none;
    if (serial_name.isEmpty()) {
        serial_problem = Serial_problem::no_usb_unit;
        return CONNECT_ERROR;
    }
    if (serial_port->isOpen())
        serial_port->close();
    serial_port->setPortName(serial_name);
    serial_port->setBaudRate(serial_baud_rate, QSerialPort::AllDirections);
    if (serial_port->open(QIODevice::ReadWrite))
        return CONNECT_OK;
    serial_problem = diagnoseSerialOpen();
    qCDebug(link_log).noquote() << "Serial port not opened:" << serial_port->errorString();
    return CONNECT_ERROR;
}

// A port chosen for this connection wins, then the configured one (units whose driver reports
// no USB ids, and tests over a pseudo-terminal); otherwise the last port with our USB ids.
QString CConfiguratorHandlerPort::configuredOrFoundPort() const
{
    if (!chosen_serial_port.isEmpty())
        return chosen_serial_port;
    const QString configured = Program_settings::instance().serial_port;
    if (!configured.isEmpty())
        return configured;
    QString found;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        if (info.hasVendorIdentifier() && info.vendorIdentifier() == usb_vendor_id &&
            info.hasProductIdentifier() && info.productIdentifier() == usb_product_id)
            found = info.portName();
    return found;
}

bool CConfiguratorHandlerPort::port_from_setting() const
{
    return chosen_serial_port.isEmpty() && !Program_settings::instance().serial_port.isEmpty();
}

// The serial library folds a busy port and a missing permission into one error; the file
// itself tells them apart.
CConfiguratorHandlerPort::Serial_problem CConfiguratorHandlerPort::diagnoseSerialOpen() const
{
    switch (serial_port->error()) {
    case QSerialPort::DeviceNotFoundError:
        return Serial_problem::not_found;
    case QSerialPort::PermissionError: {
        const QFileInfo node(serialNode());
        if (node.exists() && (!node.isReadable() || !node.isWritable()))
            return Serial_problem::no_permission;
        return Serial_problem::busy;
    }
    default:
        break;
    }
    return QFileInfo::exists(serialNode()) ? Serial_problem::not_serial : Serial_problem::not_found;
}

// Where the port lives in the file system: a configured path as it is, a bare name in /dev.
QString CConfiguratorHandlerPort::serialNode() const
{
#ifdef Q_OS_UNIX
    if (!serial_name.startsWith(QLatin1Char('/')))
        return QStringLiteral("/dev/") + serial_name;
#endif
    return serial_name;
}

QString CConfiguratorHandlerPort::serialPortGroup() const
{
    return QFileInfo(serialNode()).group();
}

EZorv_connect_to_dev_res CConfiguratorHandlerPort::findRelayDevice(const TDeviceToConfigInfo &unit)
{
    port_mode = MODE_RELAY;
    if (!tcp_socket->isOpen())
        startConnecting();
    if (!tcp_socket->isOpen()) {
        fail(QStringLiteral("ERROR[tcpSocket-connectToDevice] Сокет не удалось открыть"));
        return CONNECT_ERROR;
    }
    last_error.clear();
    // Cleared before sending: the answer may arrive while the request is being written.
    connect_result = 255;
    relay_packets[device_message::TYPE_RELAY_CONNECT_RESULT] = 0;
    if (!connectToDevice(unit)) {
        fail(QStringLiteral(
            "[CConfiguratorHandlerPort::findDevice] Не удалось подключиться к устройству"));
        return CONNECT_ERROR;
    }
    switch (awaitRelayPacket(device_message::TYPE_RELAY_CONNECT_RESULT)) {
    case Relay_wait::packet:
        return connectResultCode();
    case Relay_wait::timed_out:
        fail(QStringLiteral("[CConfiguratorHandlerPort::findDevice] Не удалось получить "
                            "подтверждение сервера о подключении к устройству"));
        return CONNECT_ERROR;
    case Relay_wait::exhausted:
        break;
    }
    fail(QStringLiteral("[CConfiguratorHandlerPort::findDevice] The confirmation from server "
                        "about connection to device is not received"));
    return CONNECT_ERROR;
}

EZorv_connect_to_dev_res CConfiguratorHandlerPort::connectResultCode()
{
    switch (connect_result) {
    case 0:
        last_error.clear();
        return CONNECT_OK;
    case 1:
        fail(
            QStringLiteral("ERROR[tcpSocket-connectToDevice] Неуспешное подключение к устройству"));
        return CONNECT_ERROR;
    case 2:
        fail(QStringLiteral("ERROR[tcpSocket-connectToDevice] Устройство не найдено"));
        return CONNECT_NOT_FOUND;
    case 3:
        fail(QStringLiteral("ERROR[tcpSocket-connectToDevice] Устройство занято"));
        return CONNECT_BUSY;
    case 255:
        fail(QStringLiteral("ERROR[tcpSocket-connectToDevice] Не пришел ответ от сервера"));
        return CONNECT_NO_ANSWER;
    default:
        return CONNECT_ERROR;
    }
}

bool CConfiguratorHandlerPort::connectToDevice(TDeviceToConfigInfo _dev)
{
    const QByteArray packet = device_message::connect_request(_dev);
    return writeTcpData(packet.constData(), uint16_t(packet.size())) > 0;
}

bool CConfiguratorHandlerPort::updateServerParameters(TServerAddress addr)
{
    server_address = addr.address;
    server_port = addr.port;
    if (tcp_socket->isOpen())
        close(true);
    startConnecting();
    if (tcp_socket->waitForConnected(link_timing.relay_connect_ms)) {
        qCDebug(link_log).noquote() << tr("Сокет для сервера IP [%1] порт [%2] успешно открыт!")
                                           .arg(server_address)
                                           .arg(server_port);
        return true;
    }
    qCDebug(link_log).noquote() << tr("ERROR: Сокет для сервера IP [%1] порт [%2] не открыт!")
                                       .arg(server_address)
                                       .arg(server_port)
                                << tcp_socket->errorString();
    return false;
}

QList<TDeviceToConfigInfo> CConfiguratorHandlerPort::getServerDeviceList()
{
    device_list.clear();
    device_list_received = false;
    if (tcp_socket->isOpen())
        close(true);
    startConnecting();
    relay_packets[device_message::TYPE_RELAY_LIST] = 0;
    const QByteArray request = device_message::list_request();
    if (writeTcpData(request.constData(), uint16_t(request.size())) == 0) {
        fail(QStringLiteral("ERROR[tcpSocket-getServerDeviceList] Не удалось отправить запрос "
                            "на получение списка устройств"));
        return {};
    }
    if (awaitRelayPacket(device_message::TYPE_RELAY_LIST) == Relay_wait::packet) {
        device_list_received = true;
        return device_list;
    }
    fail(QStringLiteral("[CConfiguratorHandlerPort::findDevice] The device list is not received"));
    return {};
}

// A new connection starts with nothing left over from the previous one.
void CConfiguratorHandlerPort::startConnecting()
{
    rx_buffer.clear();
    rx_packet.clear();
    tcp_socket->connectToHost(server_address, server_port, QIODevice::ReadWrite,
                              QAbstractSocket::AnyIPProtocol);
}

void CConfiguratorHandlerPort::tcpSocketConnected()
{
    // Every exchange is one small request and one small reply: never hold a segment back.
    tcp_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

void CConfiguratorHandlerPort::tcpSocketDisconnect()
{
    // A lost relay link shows up as waits that end without data.
}

// ---- byte stream

bool CConfiguratorHandlerPort::isOpen() const
{
    switch (port_mode) {
    case MODE_SERIAL:
        return serial_port->isOpen();
    case MODE_RELAY:
        return tcp_socket->isOpen();
    case MODE_NONE:
        break;
    }
    return false;
}

uint64_t CConfiguratorHandlerPort::write(uint8_t *data, uint64_t size)
{
    switch (port_mode) {
    case MODE_SERIAL: {
        const qint64 written =
            serial_port->write(reinterpret_cast<const char *>(data), qint64(size));
        if (written > 0)
            serial_port->flush();
        if (written > 0 && serial_port->bytesToWrite() > 0)
            serial_port->waitForBytesWritten(link_timing.relay_write_ms);
        return written > 0 ? uint64_t(written) : 0;
    }
    case MODE_RELAY:
        return writeTcpData(reinterpret_cast<const char *>(data), uint16_t(size));
    case MODE_NONE:
        break;
    }
    return 0;
}

uint64_t CConfiguratorHandlerPort::write(QByteArray &data, uint64_t size)
{
    return write(reinterpret_cast<uint8_t *>(data.data()),
                 std::min<uint64_t>(size, uint64_t(data.size())));
}

bool CConfiguratorHandlerPort::waitForReadyRead(int msec)
{
    switch (port_mode) {
    case MODE_SERIAL:
        // Bytes may already have come in while the request was being written.
        return serial_port->bytesAvailable() > 0 || serial_port->waitForReadyRead(msec);
    case MODE_RELAY:
        if (!rx_packet.isEmpty())
            return true; // arrived while the request was being written
        if (!waitForRelayData(msec))
            return false;
        readTcpData();
        qCDebug(link_log).noquote()
            << QStringLiteral("[CConfiguratorHandlerPort::waitForReadyRead] Получено %1 "
                              "байт данных")
                   .arg(rx_packet.size());
        return true;
    case MODE_NONE:
        break;
    }
    return false;
}

QByteArray CConfiguratorHandlerPort::readAll()
{
    switch (port_mode) {
    case MODE_SERIAL:
        return serial_port->readAll();
    case MODE_RELAY: {
        // Taken, so that a later wait cannot hand the same message over again.
        QByteArray packet;
        packet.swap(rx_packet);
        return packet;
    }
    case MODE_NONE:
        break;
    }
    return {};
}

void CConfiguratorHandlerPort::discardInput()
{
    if (port_mode == MODE_SERIAL && serial_port->isOpen()) {
        // Also what the system holds but the port has not taken in yet: a reply that came
        // late may be there although no event has announced it. Bounded, so that a peer
        // that never stops sending cannot hold the worker here.
        serial_port->readAll();
        for (int round = 0; round < 64 && serial_port->waitForReadyRead(0); ++round)
            serial_port->readAll();
        return;
    }
    if (port_mode != MODE_RELAY || !tcp_socket->isOpen())
        return;
    processTcpBytes(takeTcpBytes());
    while (packetPending())
        processTcpBytes({});
    rx_packet.clear();
}

void CConfiguratorHandlerPort::close(bool validate)
{
    switch (port_mode) {
    case MODE_SERIAL:
        serial_port->close();
        return;
    case MODE_RELAY:
        if (tcp_socket->isOpen() && validate) {
            bool sent = false;
            if (tcp_socket->state() == QAbstractSocket::ConnectedState) {
                tcp_socket->write(device_message::link_closed());
                sent = tcp_socket->waitForBytesWritten(link_timing.close_notice_ms);
            }
            qCDebug(link_log) << (sent ? "[CConfiguratorHandlerPort::close] Уведомление о закрытии "
                                         "сокета отправлено"
                                       : "[CConfiguratorHandlerPort::close] Уведомление о закрытии "
                                         "сокета не отправлено");
        }
        tcp_socket->close();
        rx_packet.clear();
        return;
    case MODE_NONE:
        break;
    }
    if (tcp_socket->isOpen())
        tcp_socket->close();
}

QString CConfiguratorHandlerPort::errorString() const
{
    switch (port_mode) {
    case MODE_SERIAL:
        return serial_port ? serial_port->errorString() : QStringLiteral("serialPort not created!");
    case MODE_RELAY:
        if (!tcp_socket)
            return QStringLiteral("tcpSocket not created!");
        return last_error.isEmpty() ? tcp_socket->errorString() : last_error;
    case MODE_NONE:
        break;
    }
    return QStringLiteral("Houston, We Have Had a Problem!");
}

// ---- relay write and receive path

uint64_t CConfiguratorHandlerPort::writeTcpData(const char *data, uint16_t size)
{
    if (!tcp_socket)
        return 0;
    if (!tcp_socket->isOpen()) {
        qCDebug(link_log) << "[CAbstractInfoWidget::readDeviceData] Сокет закрыт!";
        return 0;
    }
    if (tcp_socket->state() != QAbstractSocket::ConnectedState &&
        !tcp_socket->waitForConnected(link_timing.relay_write_ms)) {
        last_error = QStringLiteral(
            "[CConfiguratorHandlerPort::writeTcpData] Не удалось подключиться к TCP сокету");
        return 0;
    }
    const qint64 written = tcp_socket->write(data, size);
    // A small frame normally goes out at once; only what the kernel did not take is waited for.
    if (written > 0)
        tcp_socket->flush();
    if (written <= 0 || (tcp_socket->bytesToWrite() > 0 &&
                         !tcp_socket->waitForBytesWritten(link_timing.relay_write_ms))) {
        last_error = QStringLiteral(
            "[CConfiguratorHandlerPort::writeTcpData] Не удалось отправить данные по TCP");
        return 0;
    }
    return uint64_t(written);
}

// What the socket holds, read at its exact size: readAll() would allocate and copy a 16 KiB
// buffer for every reply, and also when nothing is there, several times per exchange.
QByteArray CConfiguratorHandlerPort::takeTcpBytes()
{
    const qint64 available = tcp_socket->bytesAvailable();
    return available > 0 ? tcp_socket->read(available) : QByteArray();
}

bool CConfiguratorHandlerPort::readTcpData()
{
    if (!tcp_socket || !tcp_socket->isOpen())
        return false;
    const QByteArray bytes = takeTcpBytes();
    // The ready-read notification inside a wait may already have taken these bytes.
    if (bytes.isEmpty() && !packetPending())
        return last_parse_ok;
    return processTcpBytes(bytes);
}

bool CConfiguratorHandlerPort::processTcpBytes(const QByteArray &bytes)
{
    rx_buffer.append(bytes);
    const int length = device_message::announced_length(rx_buffer);
    const bool complete = length >= 0 && rx_buffer.size() >= length;
    last_parse_ok = parseHeader(rx_buffer);
    if (!complete)
        return false;
    // Taken off the buffer before it is handled: handling may write, and a write may run
    // this path again for bytes that arrive meanwhile. A packet that failed its check is
    // dropped too, so that it cannot block the packets behind it.
    const QByteArray packet = rx_buffer.left(length);
    rx_buffer.remove(0, length);
    if (last_parse_ok)
        parseData(packet);
    else if (!isRelayType(uint8_t(packet.at(2))))
        rx_packet = packet; // a damaged reply: the reader fails its check at once, as over USB
    return last_parse_ok;
}

bool CConfiguratorHandlerPort::parseHeader(QByteArray _array)
{
    const int length = device_message::announced_length(_array);
    if (length < 0)
        return false;
    if (_array.size() < length) {
        qCDebug(link_log)
            << "[CConfiguratorHandlerPort::parseHeader] INFO Received data len < data len "
               "in header";
        return false;
    }
    qCDebug(link_log).nospace() << "[CConfiguratorHandlerPort::parseHeader] Packet length = "
                                << length;
#ifndef CONFIGURATOR_FUZZING
    if (!device_message::crc_matches(_array)) {
        qCDebug(link_log) << "[CConfiguratorHandlerPort::parseHeader] WARNING Invalid CRC!";
        return false;
    }
#endif
    return true;
}

uint32_t CConfiguratorHandlerPort::parseData(QByteArray _array)
{
    const int length = device_message::announced_length(_array);
    if (length < 0 || _array.size() < length)
        return 0;
    ++dispatched_packets;
    const uint8_t type = uint8_t(_array.at(2));
    if (type < relay_packets.size())
        ++relay_packets[type];
    switch (type) {
    case device_message::TYPE_RELAY_PING: {
        qCDebug(link_log) << "PING";
        const QByteArray reply = device_message::ping_reply();
        writeTcpData(reply.constData(), uint16_t(reply.size()));
        break;
    }
    case device_message::TYPE_RELAY_LIST:
        parseDeviceList(_array.left(length));
        break;
    case device_message::TYPE_RELAY_CONNECT_RESULT:
        parseConnectResult(_array.left(length));
        break;
    case device_message::TYPE_RELAY_LINK_CLOSED:
        closeLinkFromServer();
        break;
    case device_message::TYPE_RELAY_PING_REPLY:
    case device_message::TYPE_RELAY_LIST_REQUEST:
    case device_message::TYPE_RELAY_CONNECT:
        break; // only ever sent by us
    default:
        rx_packet = _array.left(length);
        break;
    }
    return uint32_t(length);
}

void CConfiguratorHandlerPort::parseDeviceList(const QByteArray &packet)
{
    device_list.clear();
    const int payload_end = packet.size() - device_message::crc_size;
    if (payload_end >= list_records_offset) {
        const int announced = device_message::read_u16(packet.constData() + list_count_offset);
        // Only records that lie within the packet, whatever the count says.
        for (int i = 0; i < announced; ++i) {
            const int offset = list_records_offset + device_record_size * i;
            if (offset + device_record_size > payload_end)
                break;
            TDeviceToConfigInfo unit;
            std::memcpy(&unit, packet.constData() + offset, sizeof unit);
            device_list.append(unit);
        }
    }
    qCDebug(link_log).noquote()
        << QStringLiteral("[CConfiguratorHandlerPort::readTcpData] Получен список из %1 "
                          "устройств")
               .arg(device_list.size());
}

void CConfiguratorHandlerPort::parseConnectResult(const QByteArray &packet)
{
    if (packet.size() < device_message::overhead + 1)
        return; // no result byte: stays "no answer"
    connect_result = uint8_t(packet.at(device_message::header_size));
    switch (connect_result) {
    case 0:
        qCDebug(link_log)
            << "[CConfiguratorHandlerPort::readTcpData] Устройство успешно подключено";
        break;
    case 1:
        qCDebug(link_log)
            << "[CConfiguratorHandlerPort::readTcpData] ERROR: Устройство не подключено!";
        break;
    case 2:
        qCDebug(link_log)
            << "[CConfiguratorHandlerPort::readTcpData] ERROR: Устройство не найдено!";
        break;
    default:
        break;
    }
}

void CConfiguratorHandlerPort::closeLinkFromServer()
{
    emit device_lost();
    tcp_socket->close(); // the server ended the link: no notice back
}

bool CConfiguratorHandlerPort::packetPending() const
{
    const int length = device_message::announced_length(rx_buffer);
    return length >= 0 && rx_buffer.size() >= length;
}

bool CConfiguratorHandlerPort::waitForRelayData(int msec)
{
    if (!tcp_socket->isOpen())
        return false;
    // A second packet of the same segment, or bytes read in during a write, are already here.
    if (packetPending() || tcp_socket->bytesAvailable() > 0)
        return true;
    return tcp_socket->waitForReadyRead(msec);
}

// Waits for a packet of one relay type. Pings and other packets in between are handled and
// the wait goes on; the whole answer is bounded, however slowly its bytes drip in.
CConfiguratorHandlerPort::Relay_wait CConfiguratorHandlerPort::awaitRelayPacket(uint8_t wanted_type)
{
    const QDeadlineTimer deadline(link_timing.relay_answer_ms);
    for (int wait = 0; wait < link_timing.relay_max_waits; ++wait) {
        if (relay_packets[wanted_type] > 0)
            return Relay_wait::packet;
        const int remaining = int(deadline.remainingTime());
        if (remaining <= 0 || !waitForRelayData(std::min(remaining, link_timing.relay_data_ms)))
            return Relay_wait::timed_out;
        readTcpData();
        if (relay_packets[wanted_type] > 0)
            return Relay_wait::packet;
        qCDebug(link_log)
            << "[CConfiguratorHandlerPort::findDevice] Receive partial packet. Wait for "
               "additional data!";
    }
    return Relay_wait::exhausted;
}

void CConfiguratorHandlerPort::fail(const QString &text)
{
    last_error = text;
    qCDebug(link_log).noquote() << text;
}
