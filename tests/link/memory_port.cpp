/*
 * Carries the worker's port calls over the shared wire while keeping its own flag for an open
 * link. Writes and waits first compare that flag with the wire's closed state, and the first to
 * find the far end gone clears it and emits device_lost. isOpen only looks and reports nothing.
 */
#include "memory_port.h"

#include "memory_wire.h"

#include <utility>

Memory_port::Memory_port(std::shared_ptr<Memory_wire> shared_wire) : wire(std::move(shared_wire)) {}

EZorv_connect_to_dev_res Memory_port::findDevice(TDeviceToConnect target)
{
    open = target.via_server == 0 && wire->open_link();
    loss_reported = false;
    problem = open ? Serial_problem::none : Serial_problem::no_usb_unit;
    return open ? CONNECT_OK : CONNECT_ERROR;
}

bool Memory_port::link_still_open()
{
    if (!open)
        return false;
    if (!wire->far_end_closed())
        return true;
    open = false;
    // exchange returns the old value, so only the first discovery emits; findDevice re-arms it.
    if (!std::exchange(loss_reported, true))
        emit device_lost();
    return false;
}

bool Memory_port::isOpen() const
{
    return open && !wire->far_end_closed();
}

void Memory_port::close(bool)
{
    open = false;
}

uint64_t Memory_port::write(uint8_t *data, uint64_t size)
{
    if (!link_still_open())
        return 0;
    wire->send_to_far_end(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    return size;
}

bool Memory_port::waitForReadyRead(int msec)
{
    if (!link_still_open())
        return false;
    const bool arrived = wire->wait_for_bytes(msec);
    // Checked again because a close also ends the wait, and the loss is then reported here.
    return link_still_open() && arrived;
}

QByteArray Memory_port::readAll()
{
    return open ? wire->take_for_port() : QByteArray();
}

void Memory_port::discardInput()
{
    wire->drop_for_port();
}
