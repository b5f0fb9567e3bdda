#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

// Checks of the unit's replies. Each failure writes its debug line. A field is only read when
// the frame carries it within its header and payload: a reply too short for a check fails it.
namespace reply_checks
{

// Bytes of `frame` that fields may be read from: header and payload, without the CRC.
int readable(const QByteArray &frame);

// Whether the unit took the PIN; nullopt when the reply carries no payload byte.
std::optional<bool> pin_accepted(const QByteArray &frame);

// Reply to a type 1 request: type 2, the request's UUID, result code 1.
bool common(const QByteArray &frame, uint32_t uuid);

// The result code of a well-formed reply to `uuid` that the unit refused (result other than 1);
// nullopt for a success or for anything else. Writes no debug line: common() has said why.
std::optional<uint8_t> refusal_code(const QByteArray &frame, uint32_t uuid);

enum class Value_kind { parameter, setting };
// The value size a read reply names for `id` (whatever its other checks say); nothing when the
// reply is too short or names another id.
std::optional<uint8_t> named_size(const QByteArray &frame, uint16_t id);
// After common(): the value of a read reply when its id and size are the expected ones.
std::optional<QByteArray> read_value(const QByteArray &frame, uint16_t id, uint16_t size,
                                     Value_kind kind);

// Reply to an upload chunk: type 4 and a result other than the four error codes.
bool upload_accepted(const QByteArray &frame);

struct Download_chunk {
    bool ok = false;
    uint32_t total = 0; // size of the whole file as the unit reports it
    QByteArray data;
};
// Reply to a download request for `requested` bytes. The size probe of a file shorter than
// the request may carry the whole file instead.
Download_chunk download_chunk(const QByteArray &frame, uint16_t requested, bool probe);

} // namespace reply_checks
