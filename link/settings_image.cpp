/*
 * Builds, checks and applies signed settings images. check() goes from size and header through the
 * records to the signature, and stops at the first failure. The record lengths are compared with a
 * table gathered from all unit types, built on first use and then shared by check() and
 * is_known_setting(). Signing and verifying both go through sign(), so they cannot differ in how
 * the tag is computed. apply() does no checking, so check() has to come first.
 */
#include "settings_image.h"

#include "device_config.h"
#include "little_endian.h"
#include "tea_mac.h"
#include "unit_capabilities.h"

#include <QMultiHash>

#include <algorithm>
#include <cstring>
#include <memory>

namespace settings_image {

namespace
{

// Id, subid and value length, two bytes each.
constexpr int record_header_size = 6;

// Every (id, subid) that some unit type has, with its size: built once from the registry.
const QMultiHash<uint32_t, uint16_t> &known_settings()
{
    // A multi-hash, because the same id and subid may have different sizes in different unit
    // types; each distinct size is stored once.
    static const QMultiHash<uint32_t, uint16_t> known = [] {
        QMultiHash<uint32_t, uint16_t> table;
        auto record = std::make_unique<Device_config>();
        Unit_capabilities probe;
        // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not
        // end.
        for (int type = 0; type <= 255; ++type) {
            if (!Unit_capabilities::for_unit_type(uint8_t(type), probe))
                continue;
            record->set_unit_capabilities(uint8_t(type));
            for (uint16_t index = 0; index < Device_config::max_setting_index; ++index) {
                const Indexed_setting s = record->setting_by_index(index);
                // A result of 0 ends this type's list; a negative one is passed over below and the
                // walk goes on.
                if (s.result == 0)
                    break;
                // Id in the upper half, subid in the lower: 2/1 becomes 0x00020001.
                const uint32_t key = uint32_t(s.id) << 16 | s.subid;
                if (s.result > 0 && !table.contains(key, uint16_t(s.result)))
                    table.insert(key, uint16_t(s.result));
            }
        }
        return table;
    }();
    return known;
}

// Walks the records; false at the first one that is cut short or has a length no unit type
// gives its setting.
bool check_records(const QByteArray &image, Check &result)
{
    const QMultiHash<uint32_t, uint16_t> &known = known_settings();
    for (int at = stream_offset; at < image.size();) {
        if (image.size() - at < record_header_size) {
            result.bad_record_offset = at;
            return false;
        }
        const uint32_t key = uint32_t(little_endian::read_u16(image, at)) << 16 |
                             little_endian::read_u16(image, at + 2);
        const uint16_t length = little_endian::read_u16(image, at + 4);
        // In a 40-byte image a record at 24 has 40 - 24 - 6 = 10 bytes left, so a length of 11 is
        // cut short. A key not in the table passes with any length that fits.
        if (image.size() - at - record_header_size < length ||
            (known.contains(key) && !known.contains(key, length))) {
            result.bad_record_offset = at;
            return false;
        }
        ++result.records;
        at += record_header_size + length;
    }
    return true;
}

} // namespace

Check check(const QByteArray &image, const std::optional<Signing_key> &key)
{
    // The order matters: the header is compared once the size is known to cover it, and no_key or
    // bad_signature implies that the records were well formed.
    Check result;
    if (image.isEmpty())
        result.verdict = Verdict::empty;
    else if (image.size() > max_image_size)
        result.verdict = Verdict::too_large;
    else if (image.size() < stream_offset)
        result.verdict = Verdict::too_short;
    else if (image.mid(tag_size, header_size) != header("SETTINGS"))
        result.verdict = Verdict::bad_header;
    else if (!check_records(image, result))
        result.verdict = Verdict::bad_record;
    else if (result.records == 0)
        result.verdict = Verdict::no_records;
    else if (!key)
        result.verdict = Verdict::no_key;
    else if (!signature_matches(image, *key))
        result.verdict = Verdict::bad_signature;
    return result;
}

bool signature_matches(const QByteArray &image, const Signing_key &key)
{
    if (image.size() < tag_size)
        return false;
    // sign() puts the fresh tag in front, so the first 8 bytes of both are compared.
    return sign(image.mid(tag_size), key).left(tag_size) == image.left(tag_size);
}

QByteArray sign(const QByteArray &body, const Signing_key &key)
{
    mac_context ctx;
    mac_init(ctx, key.data());
    const auto *bytes = reinterpret_cast<const uint8_t *>(body.constData());
    for (int done = 0; done < body.size();) {
        // A piece's length must fit 16 bits: 70000 bytes are absorbed as 65535 and then 4465.
        const auto piece = uint16_t(std::min(body.size() - done, 0xFFFF));
        mac_absorb(ctx, bytes + done, piece);
        done += piece;
    }
    mac_finish(ctx);
    char tag[tag_size];
    mac_tag(ctx, reinterpret_cast<uint8_t *>(tag));
    return QByteArray(tag, tag_size) + body;
}

QByteArray header(const char *name)
{
    QByteArray bytes(header_size, '\0');
    // A name longer than 16 bytes is cut, and no terminator is copied.
    std::memcpy(bytes.data(), name, std::min<size_t>(std::strlen(name), header_size));
    return bytes;
}

bool is_known_setting(uint16_t id, std::optional<uint16_t> subid)
{
    const QMultiHash<uint32_t, uint16_t> &known = known_settings();
    if (subid)
        return known.contains(uint32_t(id) << 16 | *subid);
    const QList<uint32_t> keys = known.uniqueKeys();
    // Without a subid, the upper half of the key alone decides.
    return std::any_of(keys.cbegin(), keys.cend(), [id](uint32_t key) { return key >> 16 == id; });
}

QByteArray build(Device_config &record, const Signing_key &key)
{
    return sign(header("SETTINGS") + record.build_settings_stream(), key);
}

QVector<Rejected_record> apply(Device_config &record, const QByteArray &image)
{
    if (image.size() <= stream_offset)
        return {};
    return record.apply_settings_stream(image.mid(stream_offset));
}

} // namespace settings_image
