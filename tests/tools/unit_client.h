#pragma once

#include "fault_plan.h"
#include "simulated_unit.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

// The configurator's side of the device link, written for the tests from the frame layouts
// (not from the simulator's own helpers), driving a Simulated_unit directly.
class Unit_client
{
public:
    static const Signing_key::Words key;

    static QByteArray le16(uint16_t value);
    static QByteArray le32(uint32_t value);
    static uint16_t le16_at(const QByteArray &bytes, int at);
    static uint32_t le32_at(const QByteArray &bytes, int at);
    static QByteArray frame(uint8_t type, const QByteArray &payload);
    static QByteArray payload_of(const QByteArray &frame);
    static QByteArray read_request(uint32_t uuid, uint16_t id, uint16_t subid = 0);
    static QByteArray write_request(uint32_t uuid, uint16_t id, uint16_t subid,
                                    const QByteArray &value);
    static QByteArray command_request(uint8_t code);
    static QByteArray download_request(const QByteArray &name, uint32_t offset, uint16_t size);
    static QByteArray upload_chunk(const QByteArray &name, int number, int count,
                                   const QByteArray &data);
    // The signed image: tag, 16-byte header naming the file, content.
    static QByteArray signed_file(const QByteArray &name, const QByteArray &content);
    static Unit_options options(uint8_t unit_type);

    Unit_client(Simulated_unit &simulated_unit, Fault_plan &fault_plan)
        : unit(simulated_unit), faults(fault_plan)
    {
    }
    // Everything the unit put on the wire for this request (segments joined).
    QByteArray exchange(const QByteArray &request);
    bool authorise(const QByteArray &pin = "1234");
    // Result byte of a type 2 reply, or -1 without a well-formed reply.
    int result_of(const QByteArray &request);
    QByteArray read_value(uint16_t id, uint16_t subid = 0);
    // Uploads as the configurator does: 485-byte chunks, the empty last chunk never sent.
    // 0 when every chunk was accepted, else the first refusing result.
    int upload(const QByteArray &name, const QByteArray &data);
    // Downloads as the configurator does: size probe, then 488-byte blocks from the end.
    bool download(const QByteArray &name, QByteArray *data, QList<uint32_t> *offsets = nullptr);

private:
    Simulated_unit &unit;
    Fault_plan &faults;
};
