#pragma once

#include "program_settings.h"

#include <QByteArray>
#include <QVector>

#include <optional>

class Device_config;
struct Rejected_record;

// The signed settings image: an 8-byte signature tag over everything after it, the 16-byte
// header "SETTINGS" + eight zero bytes, then the settings record stream. The settings upload
// sends it and settings files hold it byte for byte.
namespace settings_image {

constexpr int tag_size = 8;
constexpr int header_size = 16;
constexpr int stream_offset = tag_size + header_size;

// Signs `body` (header + content): returns the tag followed by the body.
QByteArray sign(const QByteArray &body, const Signing_key &key);
// The 16-byte header: the name, zero-padded.
QByteArray header(const char *name);

// Largest image accepted: the largest image of any unit type is about 10 KiB.
constexpr int max_image_size = 65536;

enum class Verdict {
    ok,
    empty,         // no bytes at all
    too_short,     // shorter than signature and header
    too_large,     // larger than max_image_size
    bad_header,    // not "SETTINGS" and eight zero bytes
    bad_record,    // a record cut short, or of a length no unit type gives its setting
    no_records,    // nothing but signature and header
    bad_signature, // well formed, but not signed with our key (or damaged)
    no_key,        // well formed; the signature cannot be checked without a key
};

struct Check {
    Verdict verdict = Verdict::ok;
    int records = 0;
    int bad_record_offset = -1; // bad_record: where the record starts in the image
};

// Checks an image before anything of it is used: size, header, every record's length, and
// the signature against `key`. Records of settings no unit type has are allowed (they are
// skipped when applied).
Check check(const QByteArray &image, const std::optional<Signing_key> &key);
// Whether the signature in front of `image` is the one `key` gives.
bool signature_matches(const QByteArray &image, const Signing_key &key);

// Whether some unit type has the setting id/subid; without a subid, any setting of that id.
bool is_known_setting(uint16_t id, std::optional<uint16_t> subid = std::nullopt);

QByteArray build(Device_config &record, const Signing_key &key);
// Applies the records after the first 24 bytes, which are not examined.
QVector<Rejected_record> apply(Device_config &record, const QByteArray &image);

} // namespace settings_image
