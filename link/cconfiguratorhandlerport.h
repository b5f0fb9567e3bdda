#pragma once

#include "link_timing.h"
#include "tdevicetoconfiginfo.h"
#include "tdevicetoconnect.h"
#include "tserveraddress.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>

class QSerialPort;
class QTcpSocket;

// Outcome of opening the link to a unit.
enum EZorv_connect_to_dev_res : uint8_t {
    CONNECT_OK = 0,
    CONNECT_ERROR = 1,       // no USB unit, port or socket not opened, no or negative answer
    CONNECT_NOT_FOUND = 2,   // the relay server does not know the unit
    CONNECT_BUSY = 3,        // the unit is held by another configurator
    CONNECT_NO_ANSWER = 255, // a packet arrived after the connect request, but no result
};

// The one byte stream to a unit: a USB virtual serial port, or a relay server over TCP that
// lists its units, connects to one and then relays device messages unchanged.
//
// Threads: lives on the worker thread; every call and every notification runs there. All
// waits are bounded by Link_timing.
class CConfiguratorHandlerPort : public QObject
{
    Q_OBJECT
public:
    enum Port_mode : int32_t { MODE_NONE = 0, MODE_SERIAL = 1, MODE_RELAY = 2 };

    explicit CConfiguratorHandlerPort(QObject *parent = nullptr);
    ~CConfiguratorHandlerPort() override;

    void set_timing(const Link_timing &timing) { timing_ = timing; }
    // The port a USB connection opens before the program setting and the USB id search
    // (a port the user named for this connection); empty: none.
    void set_chosen_serial_port(const QString &name) { chosen_serial_port = name; }
    // Whether the port opened last came from the program setting link/serial_port.
    bool port_from_setting() const;
    uint8_t connectResult() const { return connect_result; }
    QList<TDeviceToConfigInfo> deviceList() const { return device_list; }
    // The device message waiting for readAll() in relay mode.
    QByteArray receivedPacket() const { return rx_packet; }
    // Whether the last getServerDeviceList() got a list from the server (an empty one counts).
    bool deviceListReceived() const { return device_list_received; }

    // Why the last serial open failed, for a status text that names it.
    enum class Serial_problem { none, no_usb_unit, not_found, busy, no_permission, not_serial };
    Serial_problem serialProblem() const { return serial_problem; }
    QString serialPortName() const { return serial_name; }
    // The group that owns the device node (Linux: who may open it); empty when unknown.
    QString serialPortGroup() const;

    // The relay receive path after the socket: appends `bytes` and dispatches at most one
    // complete packet. Returns whether a packet passed its check.
    bool processTcpBytes(const QByteArray &bytes);
    // Drops whatever arrived unasked before a new request (a late reply of a request that
    // timed out); relay packets among it are still handled.
    void discardInput();

public slots:
    EZorv_connect_to_dev_res findDevice(TDeviceToConnect _dev = TDeviceToConnect());
    bool isOpen() const;
    uint64_t write(uint8_t *data, uint64_t size);
    uint64_t write(QByteArray &data, uint64_t size);
    bool waitForReadyRead(int msec = 30000);
    QByteArray readAll();
    void close(bool validate = true);
    bool updateServerParameters(TServerAddress addr);
    QList<TDeviceToConfigInfo> getServerDeviceList();
    bool connectToDevice(TDeviceToConfigInfo _dev);
    bool readTcpData();
    bool parseHeader(QByteArray _array);
    uint32_t parseData(QByteArray _array);
    void tcpSocketDisconnect();
    QString errorString() const;

signals:
    void device_lost();

private slots:
    void tcpSocketConnected();

private:
    enum class Relay_wait { packet, timed_out, exhausted };

    QByteArray takeTcpBytes();

    EZorv_connect_to_dev_res findRelayDevice(const TDeviceToConfigInfo &unit);
    EZorv_connect_to_dev_res findSerialDevice();
    EZorv_connect_to_dev_res connectResultCode();
    QString configuredOrFoundPort() const;
    Serial_problem diagnoseSerialOpen() const;
    QString serialNode() const;
    void startConnecting();
    uint64_t writeTcpData(const char *data, uint16_t size);
    bool waitForRelayData(int msec);
    Relay_wait awaitRelayPacket(uint8_t wanted_type);
    bool packetPending() const;
    void parseDeviceList(const QByteArray &packet);
    void parseConnectResult(const QByteArray &packet);
    void closeLinkFromServer();
    void fail(const QString &text);

    QTcpSocket *tcp_socket = nullptr;
    QSerialPort *serial_port = nullptr;
    QString server_address;
    uint16_t server_port = 25501;
    QList<TDeviceToConfigInfo> device_list;
    Port_mode port_mode = MODE_NONE;
    QString last_error;
    uint8_t connect_result = 255;
    // The latest device message from the relay, not yet taken by readAll().
    QByteArray rx_packet;
    QByteArray rx_buffer;
    bool last_parse_ok = false;
    uint64_t dispatched_packets = 0;
    // Packets dispatched so far, per relay packet type (device messages not counted).
    std::array<uint64_t, 17> relay_packets{};
    bool device_list_received = false;
    Serial_problem serial_problem = Serial_problem::none;
    QString serial_name;
    QString chosen_serial_port;
    Link_timing timing_;
};
