#pragma once

#include "device_port.h"

#include <array>
#include <cstdint>

class QSerialPort;
class QTcpSocket;

// The one byte stream to a unit: a USB virtual serial port, or a relay server over TCP that
// lists its units, connects to one and then relays device messages unchanged.
//
// Threads: lives on the worker thread; every call and every notification runs there. All
// waits are bounded by Link_timing.
class CConfiguratorHandlerPort : public Device_port
{
    Q_OBJECT
public:
    enum Port_mode : int32_t { MODE_NONE = 0, MODE_SERIAL = 1, MODE_RELAY = 2 };

    explicit CConfiguratorHandlerPort(QObject *parent = nullptr);
    ~CConfiguratorHandlerPort() override;

    void set_timing(const Link_timing &timing) override { link_timing = timing; }
    void set_chosen_serial_port(const QString &name) override { chosen_serial_port = name; }
    bool port_from_setting() const override;
    uint8_t connectResult() const { return connect_result; }
    QList<TDeviceToConfigInfo> deviceList() const { return device_list; }
    // The device message waiting for readAll() in relay mode.
    QByteArray receivedPacket() const { return rx_packet; }
    bool deviceListReceived() const override { return device_list_received; }

    Serial_problem serialProblem() const override { return serial_problem; }
    QString serialPortName() const override { return serial_name; }
    QString serialPortGroup() const override;

    // The relay receive path after the socket: appends `bytes` and dispatches at most one
    // complete packet. Returns whether a packet passed its check.
    bool processTcpBytes(const QByteArray &bytes);
    // Relay packets among what is dropped are still handled.
    void discardInput() override;

public slots:
    EZorv_connect_to_dev_res findDevice(TDeviceToConnect _dev = TDeviceToConnect()) override;
    bool isOpen() const override;
    uint64_t write(uint8_t *data, uint64_t size) override;
    uint64_t write(QByteArray &data, uint64_t size);
    bool waitForReadyRead(int msec = 30000) override;
    QByteArray readAll() override;
    void close(bool validate = true) override;
    bool updateServerParameters(TServerAddress addr) override;
    QList<TDeviceToConfigInfo> getServerDeviceList() override;
    bool connectToDevice(TDeviceToConfigInfo _dev);
    bool readTcpData();
    bool parseHeader(QByteArray _array);
    uint32_t parseData(QByteArray _array);
    void tcpSocketDisconnect();
    QString errorString() const;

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
    Link_timing link_timing;
};
