/*
 * Plays the unit's side of the message protocol: each frame is recorded, dispatched on its type
 * byte at offset 2, answered from the tables, and the reply handed to `fault` last. Uploads change
 * what later requests see: chunks gather in `partial_uploads`, a finished file moves to `uploads`,
 * and finished SETTINGS rewrite the BASE file that downloads serve. Frames are logged before they
 * are answered, so the request queries also list those that got no reply.
 */
#include "scripted_unit.h"

#include "device_message.h"
#include "state_catalogue.h"

namespace dm = device_message;

namespace
{

QByteArray type1_reply(uint32_t uuid, uint8_t result, const QByteArray &data = {})
{
    QByteArray payload;
    dm::append_u32(payload, uuid);
    payload.append(char(result));
    payload.append('\0');
    return dm::build(dm::TYPE_REPLY, payload + data);
}

constexpr uint16_t unit_type_param = 1;
constexpr char default_unit_type = 41; // a known type: the worker refuses others

// The fill byte is the low byte of the id, so a read of 300 (0x12C) gives bytes of 0x2C. An id
// outside the catalogue gives an empty array, which answer_request reports as result 2.
QByteArray catalogue_default(uint16_t id)
{
    if (id == unit_type_param)
        return QByteArray(1, default_unit_type);
    const int index = catalogue_index_of(id);
    if (index < 0)
        return {};
    return QByteArray(catalogue_entry(index).size, char(id & 0xFF));
}

} // namespace

QByteArray Scripted_unit::answer(const QByteArray &request)
{
    requests.append(request);
    QByteArray reply;
    switch (uint8_t(request.at(2))) {
    case dm::TYPE_PIN:
        // Only four bytes are compared, so a longer `pin` can never match.
        reply = dm::build(dm::TYPE_PIN, QByteArray(1, request.mid(3, 4) == pin.toUtf8() ? 1 : 0));
        break;
    case dm::TYPE_REQUEST:
        reply = answer_request(request);
        break;
    case dm::TYPE_UPLOAD_CHUNK:
        reply = answer_upload(request);
        break;
    case dm::TYPE_DOWNLOAD_REQUEST:
        reply = answer_download(request);
        break;
    default:
        break;
    }
    // `fault` also runs when the reply is empty, so it can answer a message the unit would ignore.
    return fault ? fault(request, reply) : reply;
}

QByteArray Scripted_unit::answer_request(const QByteArray &request)
{
    const char *p = request.constData();
    const uint32_t uuid = dm::read_u32(p + 3);
    const uint8_t command = uint8_t(p[7]);
    if (command != dm::CMD_READ && command != dm::CMD_WRITE)
        return type1_reply(uuid, 1);
    const uint16_t id = dm::read_u16(p + 9);
    const uint16_t subid = dm::read_u16(p + 11);
    if (command == dm::CMD_WRITE) {
        // Writing zero bytes stores an empty value that hides the catalogue default: later reads
        // then get result 2.
        values[key(id, subid)] = request.mid(14, uint8_t(p[13]));
        return type1_reply(uuid, 1);
    }
    const QByteArray value = values.value(key(id, subid), catalogue_default(id));
    if (value.isEmpty())
        return type1_reply(uuid, 2);
    QByteArray data;
    dm::append_u16(data, id);
    data.append(char(value.size()));
    return type1_reply(uuid, 1, data + value);
}

QByteArray Scripted_unit::answer_upload(const QByteArray &request)
{
    const QByteArray header = request.mid(3, 16);
    const QByteArray name = header.left(8).replace('\0', "");
    const uint16_t length = dm::read_u16(header.constData() + 10);
    const uint16_t number = dm::read_u16(header.constData() + 12);
    const uint16_t count = dm::read_u16(header.constData() + 14);
    // Chunk 1 restarts the file; the rest are appended as they arrive, so they must come in order.
    if (number == 1)
        partial_uploads[name].clear();
    partial_uploads[name].append(request.mid(19, length));
    // A size of a multiple of 485 ends one chunk early: the file may be complete either way.
    const bool may_be_last = number == count || (number + 1 == count && length == 485);
    // With 970 bytes announced as 3 chunks, the full chunk 2 already commits; a chunk 3 would be
    // appended and the file committed again.
    if (may_be_last)
        uploads[name] = partial_uploads.value(name);
    if (may_be_last && name == "SETTINGS")
        take_settings(uploads[name]);
    QByteArray payload = header;
    // The reply echoes the request's header, with this status in place of the first byte of the
    // chunk number.
    payload[12] = 0; // accepted
    return dm::build(dm::TYPE_UPLOAD_REPLY, payload);
}

// The records of the image (behind its 24-byte tag and header) replace those of the BASE file
// with the same id, subid and length.
void Scripted_unit::take_settings(const QByteArray &image)
{
    QMap<uint32_t, QByteArray> sent;
    const QByteArray stream = image.mid(24);
    for (int at = 0; at + 6 <= stream.size(); at += 6 + dm::read_u16(stream.constData() + at + 4))
        sent[key(dm::read_u16(stream.constData() + at),
                 dm::read_u16(stream.constData() + at + 2))] =
            stream.mid(at + 6, dm::read_u16(stream.constData() + at + 4));
    // Without a BASE file this creates an empty one, which downloads then report as known.
    QByteArray &base = files["BASE"];
    for (int at = 0; at + 6 <= base.size(); at += 6 + dm::read_u16(base.constData() + at + 4)) {
        const uint32_t k =
            key(dm::read_u16(base.constData() + at), dm::read_u16(base.constData() + at + 2));
        const int length = dm::read_u16(base.constData() + at + 4);
        // Equal lengths keep the record boundaries in place while the loop walks the array it is
        // changing.
        if (sent.contains(k) && sent[k].size() == length && !dropped_settings.contains(k))
            base.replace(at + 6, length, sent[k]);
    }
}

QByteArray Scripted_unit::answer_download(const QByteArray &request)
{
    const QByteArray header = request.mid(3, 16);
    const QByteArray name = header.left(8).replace('\0', "");
    const uint32_t offset = dm::read_u32(header.constData() + 10);
    const uint16_t size = dm::read_u16(header.constData() + 14);
    const bool known = files.contains(name);
    const QByteArray file = files.value(name);
    QByteArray payload = header.left(10);
    dm::append_u32(payload, uint32_t(file.size()));
    dm::append_u16(payload, size);
    payload.append(char(known ? 0 : 2));
    QByteArray data = file.mid(int(offset), size);
    // A reply carries the full size asked for: 200 bytes from offset 1400 of a 1500-byte file are
    // 100 of data and 100 zeros. The file size sent before them tells the two apart.
    data.append(QByteArray(size - data.size(), '\0'));
    return dm::build(dm::TYPE_DOWNLOAD_REPLY, payload + data);
}

QList<QByteArray> Scripted_unit::requests_of_type(uint8_t type) const
{
    QList<QByteArray> found;
    for (const QByteArray &request : requests)
        if (uint8_t(request.at(2)) == type)
            found.append(request);
    return found;
}

QList<uint16_t> Scripted_unit::read_ids() const
{
    QList<uint16_t> ids;
    for (const QByteArray &request : requests_of_type(dm::TYPE_REQUEST))
        if (uint8_t(request.at(7)) == dm::CMD_READ)
            ids.append(dm::read_u16(request.constData() + 9));
    return ids;
}

QByteArray Scripted_unit::with_type(const QByteArray &frame, uint8_t type)
{
    return with_byte(frame, 2, type);
}

// `offset` counts from the start of the frame and must be 2 (the type) or lie in the payload, so 3
// is payload byte 0. An empty reply comes back unchanged.
QByteArray Scripted_unit::with_byte(const QByteArray &frame, int offset, uint8_t value)
{
    if (frame.size() < dm::overhead)
        return frame;
    QByteArray payload = frame.mid(3, frame.size() - dm::overhead);
    uint8_t type = uint8_t(frame.at(2));
    if (offset == 2)
        type = value;
    else
        payload[offset - 3] = char(value);
    return dm::build(type, payload);
}

QByteArray Scripted_unit::with_bad_crc(QByteArray frame)
{
    // XOR with a non-zero value always changes the byte; the frame must not be empty.
    frame[frame.size() - 1] = char(frame.at(frame.size() - 1) ^ 0x5A);
    return frame;
}
