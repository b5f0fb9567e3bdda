/*
 * Builds request frames byte by byte, feeds them to a simulated unit and reads the replies back at
 * fixed byte offsets. Request builders lay out a payload and frame() wraps it. The calls that talk
 * to the unit go through exchange(), which applies the fault plan, and they check the reply's size
 * before indexing into it, so a missing or short answer ends as a failure value.
 */
#include "unit_client.h"

#include "crc32.h"
#include "tea_mac.h"

// options() hands out the same key that signed_file() signs with, so a unit set up from those
// options holds the matching key.
const Signing_key::Words Unit_client::key = {0x01234567u, 0x89ABCDEFu, 0xFEDCBA98u, 0x76543210u};

QByteArray Unit_client::le16(uint16_t value)
{
    QByteArray bytes;
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
    return bytes;
}

QByteArray Unit_client::le32(uint32_t value)
{
    return le16(uint16_t(value & 0xFFFF)) + le16(uint16_t(value >> 16));
}

uint16_t Unit_client::le16_at(const QByteArray &bytes, int at)
{
    // The uint8_t casts keep bytes from 0x80 up from sign-extending into the high bits where char
    // is signed.
    return uint16_t(uint8_t(bytes.at(at)) | uint8_t(bytes.at(at + 1)) << 8);
}

uint32_t Unit_client::le32_at(const QByteArray &bytes, int at)
{
    return le16_at(bytes, at) | uint32_t(le16_at(bytes, at + 2)) << 16;
}

QByteArray Unit_client::frame(uint8_t type, const QByteArray &payload)
{
    // The CRC covers length, type and payload together; with an empty payload the whole frame is 7
    // bytes.
    QByteArray bytes = le16(uint16_t(payload.size())) + char(type) + payload;
    return bytes +
           le32(crc32(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())));
}

QByteArray Unit_client::payload_of(const QByteArray &frame)
{
    return frame.mid(3, le16_at(frame, 0));
}

QByteArray Unit_client::read_request(uint32_t uuid, uint16_t id, uint16_t subid)
{
    return frame(1, le32(uuid) + char(3) + char(4) + le16(id) + le16(subid));
}

QByteArray Unit_client::write_request(uint32_t uuid, uint16_t id, uint16_t subid,
                                      const QByteArray &value)
{
    // Both lengths are single bytes and the outer one counts five bytes more, so a value can be at
    // most 250 bytes long.
    const QByteArray data = le16(id) + le16(subid) + char(value.size()) + value;
    return frame(1, le32(uuid) + char(2) + char(data.size()) + data);
}

QByteArray Unit_client::command_request(uint8_t code)
{
    return frame(1, le32(1) + char(code) + char(0));
}

QByteArray Unit_client::download_request(const QByteArray &name, uint32_t offset, uint16_t size)
{
    return frame(8, name.leftJustified(8, '\0') + le16(0) + le32(offset) + le16(size));
}

QByteArray Unit_client::upload_chunk(const QByteArray &name, int number, int count,
                                     const QByteArray &data)
{
    return frame(3, name.leftJustified(8, '\0') + le16(0) + le16(uint16_t(data.size())) +
                        le16(uint16_t(number)) + le16(uint16_t(count)) + data);
}

QByteArray Unit_client::signed_file(const QByteArray &name, const QByteArray &content)
{
    const QByteArray body = name.leftJustified(16, '\0') + content;
    mac_context mac;
    mac_init(mac, key.data());
    // The length argument is cut to 16 bits, so a long body goes in slices: 70000 bytes as 65535
    // and 4465.
    for (int at = 0; at < body.size(); at += 0xFFFF)
        mac_absorb(mac, reinterpret_cast<const uint8_t *>(body.constData()) + at,
                   uint16_t(qMin(0xFFFF, body.size() - at)));
    mac_finish(mac);
    uint8_t tag[8];
    mac_tag(mac, tag);
    return QByteArray(reinterpret_cast<const char *>(tag), 8) + body;
}

Unit_options Unit_client::options(uint8_t unit_type)
{
    Unit_options options;
    options.unit_type = unit_type;
    options.pin = QStringLiteral("1234");
    options.signing_key = key;
    options.number = 1;
    return options;
}

QByteArray Unit_client::exchange(const QByteArray &request)
{
    const Unit_answer answer = unit.handle(request, faults);
    const Wire_answer wire = faults.shape(answer.kind, answer.frame);
    QByteArray bytes;
    for (const QByteArray &segment : wire.segments)
        bytes += segment;
    return bytes;
}

bool Unit_client::authorise(const QByteArray &pin)
{
    const QByteArray reply = exchange(frame(5, pin));
    // Eight bytes make a frame with a one-byte payload, which sits at index 3.
    return reply.size() == 8 && reply.at(3) != 0;
}

int Unit_client::result_of(const QByteArray &request)
{
    const QByteArray reply = exchange(request);
    return reply.size() >= 13 && reply.at(2) == 2 ? uint8_t(reply.at(7)) : -1;
}

QByteArray Unit_client::read_value(uint16_t id, uint16_t subid)
{
    const QByteArray reply = exchange(read_request(9, id, subid));
    // Twelve bytes before the value plus the CRC make 16, so a zero-length value passes, and it
    // returns the same empty array as a refusal.
    if (reply.size() < 16 || uint8_t(reply.at(7)) != 1)
        return {};
    return reply.mid(12, uint8_t(reply.at(11)));
}

int Unit_client::upload(const QByteArray &name, const QByteArray &data)
{
    // An exact multiple still announces one chunk more: 970 bytes give a count of 3, and the loop
    // stops before the empty third. Empty data sends nothing and returns 0.
    const int count = data.size() / 485 + 1;
    for (int number = 1; number <= count; ++number) {
        const int length = number == count ? data.size() % 485 : 485;
        if (length == 0)
            break;
        const QByteArray reply =
            exchange(upload_chunk(name, number, count, data.mid((number - 1) * 485, length)));
        if (reply.size() < 16 || reply.at(2) != 4)
            return -1;
        const int result = uint8_t(reply.at(15));
        if (result >= 1 && result <= 4)
            return result;
    }
    return 0;
}

bool Unit_client::download(const QByteArray &name, QByteArray *data, QList<uint32_t> *offsets)
{
    data->clear();
    uint32_t received = 0, total = 1024, size = 488;
    do {
        // The probe only supplies the total; its bytes are dropped and fetched again. For 1000
        // bytes the offsets are 0 (probe), 512, 24 and 0, the last with size 24. Blocks come from
        // the end, hence the prepend.
        const uint32_t offset = received == 0 ? 0 : total - received;
        if (offsets)
            offsets->append(offset);
        const QByteArray reply = exchange(download_request(name, offset, uint16_t(size)));
        if (reply.size() < 24 || reply.at(2) != 9)
            return false;
        const int result = uint8_t(reply.at(19));
        if ((result >= 1 && result <= 4) || le16_at(reply, 17) != size)
            return false;
        if (received == 0)
            total = le32_at(reply, 13);
        else
            data->prepend(reply.mid(20, int(size)));
        // Fewer bytes remain in front than a full block, so the last request shrinks to them.
        // Without the test for offset 0, size would drop to 0 there and received would stop
        // growing, so the loop could not end.
        if (size > offset && offset != 0) {
            size = offset;
            received = total;
        } else {
            received += size;
        }
    } while (received <= total);
    return true;
}
