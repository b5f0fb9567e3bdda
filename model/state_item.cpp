/*
 * Turns a live value held in a record into what a tree view displays. data() answers with the
 * label text when no value is bound; otherwise render_value() copies the bytes under the record's
 * lock and picks a renderer by display kind. Rendering works on that copy, so the lock is not held
 * while strings are built. bytes_read() fixes how much is copied, and the number and on/off
 * renderers then decode the copy by value type.
 */
#include "state_item.h"

#include "device_config.h"
#include "little_endian.h"
#include "peer_text.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>

namespace {

// Size of the buffer in render_value() and the cap in bytes_read(). The two must stay equal: a
// text or hex item with a larger `size` is cut to its first 255 bytes instead of overrunning the
// buffer.
constexpr int max_value_size = 255;

// The unit's UTC clock reading, shown unchanged: the UTC fields become a local date-time.
QDateTime unit_clock_time(uint32_t seconds)
{
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC);
    return QDateTime(utc.date(), utc.time(), Qt::LocalTime);
}

} // namespace

State_item::State_item(const QString &text) : label_text(text)
{
    desc.type = TYPE_U8;
}

State_item::State_item(const State_item_desc &item) : desc(item)
{
    // render_value() takes the lock through this pointer, so a value item needs a record. A label
    // may keep it null, because data() returns before rendering.
    if (!desc.record)
        desc.record = &Device_config::shared();
}

QVariant State_item::data(int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (!desc.value)
        return label_text;
    return render_value();
}

QVariant State_item::render_value() const
{
    // Copy the bytes out under the record's lock; render from the copy.
    uint8_t bytes[max_value_size] = {};
    uint8_t valid = 1;
    {
        std::lock_guard<std::recursive_mutex> guard(desc.record->lock());
        if (desc.validity)
            valid = *desc.validity;
        // A null mark counts as passed. With both marks present, one zero is enough to show
        // invalid_text.
        if (desc.read_mark)
            valid = valid && *desc.read_mark;
        std::memcpy(bytes, desc.value, bytes_read());
    }
    if (!valid)
        return desc.invalid_text;

    switch (desc.display_kind) {
    case DISPLAY_NUMBER: return render_number(bytes);
    case DISPLAY_DATE_TIME: return unit_clock_time(little_endian::read_u32(bytes));
    case DISPLAY_ON_OFF: return render_on_off(bytes);
    case DISPLAY_TEXT: {
        const char *text = reinterpret_cast<const char *>(bytes);
        // A text that fills its field has no NUL, so the search stops at the copied length.
        return peer_text::escaped(QString::fromLatin1(text, int(strnlen(text, bytes_read()))));
    }
    case DISPLAY_HEX: {
        QString hex;
        // Runs from the last byte to the first, so a little-endian number reads naturally: bytes
        // 34 12 give "1234".
        for (int i = int(bytes_read()) - 1; i >= 0; --i)
            hex += QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
        return hex;
    }
    default: return {};
    }
}

// Text and hex items read `size` bytes; the other kinds read the width of their value type.
size_t State_item::bytes_read() const
{
    if (desc.display_kind == DISPLAY_TEXT || desc.display_kind == DISPLAY_HEX)
        return std::min<size_t>(desc.size, max_value_size);
    if (desc.display_kind == DISPLAY_DATE_TIME)
        return 4;
    switch (desc.type) {
    case TYPE_U16: return 2;
    case TYPE_U32:
    case TYPE_FLOAT: return 4;
    default: return 1;
    }
}

QVariant State_item::render_number(const uint8_t *bytes) const
{
    switch (desc.type) {
    case TYPE_U8:
    case TYPE_BIT: return int(bytes[0]);
    case TYPE_U16: return int(little_endian::read_u16(bytes));
    case TYPE_U32: return int(int32_t(little_endian::read_u32(bytes)));
    case TYPE_FLOAT: {
        const float value = little_endian::read_float(bytes);
        // -0.0f also compares equal to zero, so it is shown as 0 without a minus sign.
        if (value == 0.0f)
            return 0;
        return double(value);
    }
    default: return 0;
    }
}

QVariant State_item::render_on_off(const uint8_t *bytes) const
{
    bool set;
    switch (desc.type) {
    case TYPE_U8:
    case TYPE_BIT: set = bytes[0] != 0; break;
    case TYPE_U16: set = little_endian::read_u16(bytes) != 0; break;
    case TYPE_U32: set = little_endian::read_u32(bytes) != 0; break;
    // Floats are on only above zero, so -1.0 and NaN read as off, while the integer types are on
    // for anything non-zero.
    case TYPE_FLOAT: set = little_endian::read_float(bytes) > 0.0f; break;
    default: return QStringLiteral("---");
    }
    return set ? desc.on_text : desc.off_text;
}
