#include "live_value_text.h"

#include "cp1251_codec.h"
#include "device_config.h"
#include "little_endian.h"

#include <QByteArray>
#include <QTextCodec>

#include <cstring>
#include <mutex>

namespace live_value_text
{

QString of(const State_param_entry &entry, const uint8_t *bytes)
{
    switch (entry.type) {
    case TYPE_U8:
    case TYPE_BIT:
    case TYPE_U16:
    case TYPE_U32:
        return QString::number(uint32_t(little_endian::read(bytes, entry.size)));
    case TYPE_FLOAT:
        return QString::number(double(little_endian::read_float(bytes)), 'g', 6);
    case TYPE_TEXT: {
        const char *text = reinterpret_cast<const char *>(bytes);
        return cp1251_codec()->toUnicode(text, int(strnlen(text, entry.size)));
    }
    default:
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(bytes), entry.size).toHex().toUpper());
    }
}

std::optional<QString> read(Device_config &record, uint16_t id)
{
    const int index = catalogue_index_of(id);
    if (index < 0)
        return std::nullopt;
    std::lock_guard<std::recursive_mutex> guard(record.lock());
    const uint8_t *storage = record.param_storage(index);
    const uint8_t *mark = record.read_mark(storage);
    if (!storage || !mark || *mark == 0)
        return std::nullopt;
    return of(catalogue_entry(index), storage);
}

} // namespace live_value_text
