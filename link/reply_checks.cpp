/*
 * Decides whether a frame received from the unit is an acceptable reply and picks the wanted
 * fields out of it. The logging checks work from the front of the frame to its back: the length up
 * to a field is tested, then the field is read and compared, and the first mismatch ends the
 * check. common() settles type, UUID and result code; read_value() relies on that having passed,
 * since it looks only at id, size and value. Nothing is kept between calls, so the frame and the
 * arguments alone decide the answer.
 */
#include "reply_checks.h"

#include "device_message.h"
#include "link_log.h"

#include <QDebug>

#include <algorithm>

namespace reply_checks
{

namespace
{

using device_message::read_u16;
using device_message::read_u32;

// Frame offsets of the replies' fields.
constexpr int type_offset = 2;
// Four bytes, 3 to 6, so the result code follows directly at 7.
constexpr int uuid_offset = 3;
constexpr int result_offset = 7;
constexpr int value_id_offset = 9;
constexpr int value_size_offset = 11;
constexpr int value_offset = 12;
constexpr int upload_result_offset = 15;
constexpr int download_total_offset = 13;
constexpr int download_size_offset = 17;
constexpr int download_result_offset = 19;
// Follows the one-byte result at 19, so 20 is also the least readable length of a download reply.
constexpr int download_data_offset = 20;

// `end` is the offset just past the last byte wanted, so uuid_offset + 4 asks for 7 readable
// bytes. Fields are read only after this or an equal readable() test has passed; keep that order
// when adding a check.
bool carries(const QByteArray &frame, int end)
{
    if (readable(frame) >= end)
        return true;
    qCDebug(link_log) << "Recv truncated message" << frame.size();
    return false;
}

uint8_t byte_at(const QByteArray &frame, int offset)
{
    return uint8_t(frame.at(offset));
}

bool type_is(const QByteArray &frame, uint8_t type)
{
    if (!carries(frame, type_offset + 1))
        return false;
    if (byte_at(frame, type_offset) == type)
        return true;
    qCDebug(link_log) << "Recv wrong message type" << byte_at(frame, type_offset);
    return false;
}

// Only codes 1 to 4 fail; 0 and the codes above 4 count as success.
bool download_result_ok(uint8_t result)
{
    switch (result) {
    case 1:
        qCDebug(link_log) << "GET_FILE_BUSY";
        return false;
    case 2:
        qCDebug(link_log) << "GET_FILE_OUT_OF_DATA";
        return false;
    case 3:
    case 4:
        qCDebug(link_log) << "GET_FILE_MEMORY_ERROR";
        return false;
    default:
        return true;
    }
}

} // namespace

int readable(const QByteArray &frame)
{
    const int length = device_message::announced_length(frame);
    // Without an announced length the place of the CRC is unknown, so all bytes received count.
    if (length < 0)
        return frame.size();
    // Bytes beyond the announced length are ignored and the CRC is never taken for payload: 30
    // bytes announcing 20 give 20 less the CRC. For a frame cut short, the received size is the
    // bound.
    return std::min(frame.size(), length - device_message::crc_size);
}

std::optional<bool> pin_accepted(const QByteArray &frame)
{
    if (readable(frame) < device_message::header_size + 1)
        return std::nullopt;
    return byte_at(frame, device_message::header_size) != 0;
}

bool common(const QByteArray &frame, uint32_t uuid)
{
    if (!type_is(frame, device_message::TYPE_REPLY))
        return false;
    if (!carries(frame, uuid_offset + 4))
        return false;
    const uint32_t received_uuid = read_u32(frame.constData() + uuid_offset);
    if (received_uuid != uuid) {
        qCDebug(link_log) << "Recv wrong UUID" << received_uuid;
        return false;
    }
    if (!carries(frame, result_offset + 1))
        return false;
    if (byte_at(frame, result_offset) != 1) {
        qCDebug(link_log) << "Recv error code" << byte_at(frame, result_offset);
        return false;
    }
    return true;
}

std::optional<uint8_t> refusal_code(const QByteArray &frame, uint32_t uuid)
{
    // The length test stands first because || stops there on a short frame. Its 8 bytes cover the
    // type at 2, the UUID at 3 to 6 and the result at 7.
    if (readable(frame) < result_offset + 1 ||
        byte_at(frame, type_offset) != device_message::TYPE_REPLY ||
        read_u32(frame.constData() + uuid_offset) != uuid)
        return std::nullopt;
    const uint8_t result = byte_at(frame, result_offset);
    if (result == 1)
        return std::nullopt;
    return result;
}

std::optional<uint8_t> named_size(const QByteArray &frame, uint16_t id)
{
    if (!carries(frame, value_size_offset + 1) ||
        read_u16(frame.constData() + value_id_offset) != id)
        return std::nullopt;
    return byte_at(frame, value_size_offset);
}

std::optional<QByteArray> read_value(const QByteArray &frame, uint16_t id, uint16_t size,
                                     Value_kind kind)
{
    const bool parameter = kind == Value_kind::parameter;
    if (!carries(frame, value_size_offset + 1))
        return std::nullopt;
    const uint16_t received_id = read_u16(frame.constData() + value_id_offset);
    if (received_id != id) {
        qCDebug(link_log) << (parameter ? "Recv wrong parameter ID" : "Recv wrong setting ID")
                          << received_id;
        return std::nullopt;
    }
    const uint8_t received_size = byte_at(frame, value_size_offset);
    // The size field is a single byte, so an expected size above 255 can never match.
    if (received_size != size) {
        qCDebug(link_log) << (parameter ? "Recv wrong parameter size" : "Recv wrong setting size")
                          << received_size;
        qCDebug(link_log) << "Must be" << size;
        return std::nullopt;
    }
    if (!carries(frame, value_offset + size))
        return std::nullopt;
    return frame.mid(value_offset, size);
}

bool upload_accepted(const QByteArray &frame)
{
    if (!type_is(frame, device_message::TYPE_UPLOAD_REPLY))
        return false;
    if (!carries(frame, upload_result_offset + 1))
        return false;
    const uint8_t result = byte_at(frame, upload_result_offset);
    switch (result) {
    case 1:
        qCDebug(link_log) << "Recv wrong result" << result;
        return false;
    case 2:
        qCDebug(link_log) << "Recv signature error" << result;
        return false;
    case 3:
        qCDebug(link_log) << "Recv file name error" << result;
        return false;
    case 4:
        qCDebug(link_log) << "Recv chunk sequence error" << result;
        return false;
    default:
        return true;
    }
}

// On failure `ok` stays false and `data` empty, but `total` may already be set, so look at `ok`
// first.
Download_chunk download_chunk(const QByteArray &frame, uint16_t requested, bool probe)
{
    Download_chunk chunk;
    if (!type_is(frame, device_message::TYPE_DOWNLOAD_REPLY))
        return chunk;
    if (!carries(frame, download_data_offset))
        return chunk;
    if (!download_result_ok(byte_at(frame, download_result_offset)))
        return chunk;
    chunk.total = read_u32(frame.constData() + download_total_offset);
    const uint16_t carried = read_u16(frame.constData() + download_size_offset);
    // With 64 bytes requested and a total of 20, a probe passes when the size field says 20 or 64,
    // and 20 bytes are taken. Without `probe` only 64 passes.
    const bool whole_short_file =
        probe && chunk.total < requested && (carried == chunk.total || carried == requested);
    const int wanted = whole_short_file ? int(chunk.total) : requested;
    // The size field is only a claim, so the bytes present are checked too: 64 wanted bytes need
    // 20 + 64 = 84 readable ones.
    if ((carried != requested && !whole_short_file) ||
        readable(frame) < download_data_offset + wanted) {
        qCDebug(link_log) << "Wrong size received";
        return chunk;
    }
    chunk.data = frame.mid(download_data_offset, wanted);
    chunk.ok = true;
    return chunk;
}

} // namespace reply_checks
