#pragma once

#include "device_port.h"

#include <memory>

class Memory_wire;

// A port without a device: the worker's requests go over a Memory_wire to a far end on the
// test's thread (Scripted_line), and its replies come back the same way. It opens a "USB"
// link whenever the far end is reachable; it knows no relay server. When the far end closes
// the link, waits end at once and the port reports the link lost, once, as a relay's
// link-closed notice does.
class Memory_port : public Device_port
{
    Q_OBJECT
public:
    explicit Memory_port(std::shared_ptr<Memory_wire> wire);

    void set_timing(const Link_timing &) override {}
    void set_chosen_serial_port(const QString &) override {}

    EZorv_connect_to_dev_res findDevice(TDeviceToConnect target) override;
    bool isOpen() const override;
    void close(bool validate) override;

    uint64_t write(uint8_t *data, uint64_t size) override;
    bool waitForReadyRead(int msec) override;
    QByteArray readAll() override;
    void discardInput() override;

    bool updateServerParameters(TServerAddress) override { return false; }
    QList<TDeviceToConfigInfo> getServerDeviceList() override { return {}; }
    bool deviceListReceived() const override { return false; }

    Serial_problem serialProblem() const override { return problem; }
    QString serialPortName() const override { return QStringLiteral("memory"); }
    QString serialPortGroup() const override { return {}; }
    bool port_from_setting() const override { return false; }

private:
    // True while the link is open; says once that the far end closed it.
    bool link_still_open();

    std::shared_ptr<Memory_wire> wire;
    bool open = false;
    bool loss_reported = false;
    Serial_problem problem = Serial_problem::none;
};
