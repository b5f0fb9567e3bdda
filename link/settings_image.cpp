#include "settings_image.h"

#include "device_config.h"
#include "tea_mac.h"

#include <algorithm>
#include <cstring>

namespace settings_image {

QByteArray sign(const QByteArray &body, const Signing_key &key)
{
    mac_context ctx;
    mac_init(ctx, key.data());
    const auto *bytes = reinterpret_cast<const uint8_t *>(body.constData());
    for (int done = 0; done < body.size();) {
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
    std::memcpy(bytes.data(), name, std::min<size_t>(std::strlen(name), header_size));
    return bytes;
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
