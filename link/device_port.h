#pragma once

#include "link_timing.h"
#include "tdevicetoconfiginfo.h"
#include "tdevicetoconnect.h"
#include "tserveraddress.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// Outcome of opening the link to a unit.
enum EZorv_connect_to_dev_res : uint8_t {
    CONNECT_OK = 0,
    CONNECT_ERROR = 1,       // no USB unit, port or socket not opened, no or negative answer
    CONNECT_NOT_FOUND = 2,   // the relay server does not know the unit
    CONNECT_BUSY = 3,        // the unit is held by another configurator
    CONNECT_NO_ANSWER = 255, // a packet arrived after the connect request, but no result
};

// The byte stream to one unit as the worker and its exchanges use it: opening the link to a
// target, writing a request, waiting for and reading what came back, closing; and the relay
// server's unit list. The program's port is CConfiguratorHandlerPort (a USB serial port, or a
// relay server over TCP); a test gives the worker a port of its own through a Maker.
//
// Threads: a port lives on the worker thread; every call and every notification runs there.
// Every wait is bounded: by the time-out it is given, or by Link_timing.
class Device_port : public QObject
{
    Q_OBJECT
public:
    // Makes the port a worker drives; the worker adopts it as its child.
    using Maker = std::function<std::unique_ptr<Device_port>()>;

    // Why the last serial open failed, for a status text that names it.
    enum class Serial_problem { none, no_usb_unit, not_found, busy, no_permission, not_serial };

    using QObject::QObject;

    virtual void set_timing(const Link_timing &timing) = 0;
    // The port a USB connection opens before the program setting and the USB id search
    // (a port the user named for this connection); empty: none.
    virtual void set_chosen_serial_port(const QString &name) = 0;

    virtual EZorv_connect_to_dev_res findDevice(TDeviceToConnect target) = 0;
    virtual bool isOpen() const = 0;
    // With `validate`, a relayed link tells the server it ends.
    virtual void close(bool validate) = 0;

    virtual uint64_t write(uint8_t *data, uint64_t size) = 0;
    // Waits up to `msec` for bytes; true when some came (relay: a device message may not have).
    virtual bool waitForReadyRead(int msec) = 0;
    virtual QByteArray readAll() = 0;
    // Drops whatever arrived unasked before a new request (a late reply of a request that
    // timed out).
    virtual void discardInput() = 0;

    // Connects to a relay server; true when it accepted the connection.
    virtual bool updateServerParameters(TServerAddress address) = 0;
    virtual QList<TDeviceToConfigInfo> getServerDeviceList() = 0;
    // Whether the last getServerDeviceList() got a list from the server (an empty one counts).
    virtual bool deviceListReceived() const = 0;

    virtual Serial_problem serialProblem() const = 0;
    virtual QString serialPortName() const = 0;
    // The group that owns the device node (who may open it); empty when unknown.
    virtual QString serialPortGroup() const = 0;
    // Whether the port opened last came from the program setting link/serial_port.
    virtual bool port_from_setting() const = 0;

signals:
    // The far side ended the link (a relay server's link-closed notice, a port gone).
    void device_lost();
};
