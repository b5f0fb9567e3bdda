#include "device_config.h"

#include "cp1251_codec.h"
#include "little_endian.h"
#include "own_setting.h"
#include "settings_registry.h"

#include <QTextCodec>

#include <array>
#include <cstring>

namespace {

using U = Unit_capabilities;
using namespace settings_registry;

// Storage offsets: fixed rows first, then the arrays at full capacity.
struct Storage_layout {
    std::array<uint16_t, fixed_row_count> row_offset{};
    std::array<uint16_t, counted_array_count> array_offset{};
    uint16_t total = 0;
};

// Adds up the sizes in table order. The fixed rows take 262 bytes, so 3002 starts at 262, and its
// two elements of 62 bytes put 3003 at 386. Reserving full capacity keeps the offsets the same for
// all unit types.
constexpr Storage_layout make_layout()
{
    Storage_layout layout;
    uint16_t offset = 0;
    for (uint16_t i = 0; i < fixed_row_count; ++i) {
        layout.row_offset[i] = offset;
        offset = uint16_t(offset + fixed_rows[i].size);
    }
    for (size_t i = 0; i < counted_array_count; ++i) {
        layout.array_offset[i] = offset;
        offset = uint16_t(offset + counted_arrays[i].element_size * counted_arrays[i].capacity);
    }
    layout.total = offset;
    return layout;
}

constexpr Storage_layout layout = make_layout();
// Ties the size in the header to the tables: a changed row or capacity stops the build until
// settings_bytes follows.
static_assert(layout.total == Device_config::settings_bytes, "settings storage size");

// Built-in digital outputs n = 1..19 answer as ids 1060 + n; the catalogue lists 1061, 1062.
using live_param::digital_output_base;
using live_param::ext_output_base;
constexpr uint16_t first_unlisted_output = 3;
constexpr uint16_t last_output = 19;
static_assert(Device_config::extra_output_bytes == last_output - first_unlisted_output + 1,
              "room for the outputs beyond the catalogue");

// Live counters that are reset by writing them like settings.
bool is_resettable_counter(uint16_t id)
{
    using namespace live_param;
    // These ids become 4-byte settings in find_live_setting. The traffic test is a single span, so
    // it also takes in whatever ids lie between the two bases.
    return id == odometer || id == trip_counter || id == engine_hours ||
           (id > traffic_sent_base && id <= traffic_received_base + 4);
}

} // namespace

Device_config::Device_config()
{
    const int proto_ver = catalogue_index_of(proto_ver_param_id);
    live_store[live_offset(proto_ver)] = 1;
}

Device_config &Device_config::shared()
{
    static Device_config record;
    return record;
}

void Device_config::set_unit_capabilities(uint8_t unit_type)
{
    std::lock_guard<std::recursive_mutex> guard(record_lock);
    if (Unit_capabilities::for_unit_type(unit_type, capabilities))
        capabilities_type = unit_type;
}

uint8_t *Device_config::param_storage(int index)
{
    return live_store + live_offset(index);
}

uint8_t *Device_config::live_storage(uint16_t param_id)
{
    const int index = catalogue_index_of(param_id);
    if (index >= 0)
        return param_storage(index);
    if (param_id >= digital_output_base + first_unlisted_output &&
        param_id <= digital_output_base + last_output)
        return live_store + live_area_size + (param_id - digital_output_base - first_unlisted_output);
    return nullptr;
}

uint8_t Device_config::live_unit_type()
{
    uint8_t type = 0;
    copy_out(live_storage(live_param::unit_type), &type, 1);
    return type;
}

QString Device_config::live_text(uint16_t param_id)
{
    const int index = catalogue_index_of(param_id);
    if (index < 0)
        return QString();
    const int size = catalogue_entry(index).size;
    QByteArray text(size, '\0');
    copy_out(param_storage(index), text.data(), size_t(size));
    // A text may fill its field to the last byte without a NUL, so the search for the end is
    // bounded by the field size.
    return cp1251_codec()->toUnicode(text.left(int(qstrnlen(text.constData(), uint(size)))));
}

Setting_ref Device_config::find_setting(uint16_t id, uint16_t subid)
{
    std::lock_guard<std::recursive_mutex> guard(record_lock);
    if (Setting_ref element = find_array_element(id, subid); element.size)
        return element;
    for (const Counted_array &array : counted_arrays)
        if (array.id == id)
            return {}; // a counted array, but no such element on this unit
    if (id == 3370 && !capabilities.has_can)
        return {};
    if (Setting_ref live = find_live_setting(id); live.size)
        return live;
    return find_fixed_row(id, subid);
}

Setting_ref Device_config::find_array_element(uint16_t id, uint16_t subid)
{
    for (size_t i = 0; i < counted_array_count; ++i) {
        const Counted_array &array = counted_arrays[i];
        if (array.id != id)
            continue;
        int element = subid;
        if (id == own_setting::transmission) {
            element = catalogue_index_of(subid); // subid names a parameter
            if (element < 0)
                return {};
        } else if (subid >= capabilities.*array.count) {
            return {};
        }
        return {setting_store + layout.array_offset[i] + element * array.element_size,
                array.element_size};
    }
    return {};
}

Setting_ref Device_config::find_live_setting(uint16_t id)
{
    if (is_resettable_counter(id))
        return {live_storage(id), 4};
    if (id > digital_output_base && id <= digital_output_base + capabilities.digital_output_count)
        return {live_storage(id), 1};
    if (id > ext_output_base && id <= ext_output_base + capabilities.ext_output_count)
        return {live_storage(id), 1};
    return {};
}

Setting_ref Device_config::find_fixed_row(uint16_t id, uint16_t subid)
{
    for (uint16_t row = 0; row < fixed_row_count; ++row)
        if (fixed_rows[row].id == id && fixed_rows[row].subid == subid)
            return {setting_store + layout.row_offset[row], fixed_rows[row].size};
    return {};
}

Indexed_setting Device_config::setting_by_index(uint16_t index)
{
    std::lock_guard<std::recursive_mutex> guard(record_lock);
    if (index < fixed_row_count)
        return fixed_row_by_index(index);
    return array_element_by_position(uint16_t(index - fixed_row_count));
}

Indexed_setting Device_config::fixed_row_by_index(uint16_t row)
{
    const Fixed_row &fixed = fixed_rows[row];
    const bool used = fixed.condition.holds(capabilities);
    return {int16_t(used ? fixed.size : -1), fixed.id, fixed.subid,
            setting_store + layout.row_offset[row]};
}

Indexed_setting Device_config::array_element_by_position(uint16_t position)
{
    for (size_t i = 0; i < counted_array_count; ++i) {
        const Counted_array &array = counted_arrays[i];
        const uint16_t count = array.count ? capabilities.*array.count : array.capacity;
        if (position >= count) {
            position = uint16_t(position - count);
            continue;
        }
        uint8_t *storage = setting_store + layout.array_offset[i] + position * array.element_size;
        if (array.id != own_setting::transmission)
            return {int16_t(array.element_size), array.id, position, storage};
        const uint16_t param_id = catalogue_entry(position).id;
        const int16_t result = param_supported(param_id) ? int16_t(array.element_size) : -1;
        return {result, array.id, param_id, storage};
    }
    return {}; // past the last element
}

bool Device_config::param_supported(uint16_t id) const
{
    return capabilities.offers_parameter(id);
}

QByteArray Device_config::build_settings_stream()
{
    std::lock_guard<std::recursive_mutex> guard(record_lock);
    QByteArray stream;
    stream.reserve(int(settings_bytes) + 6 * 700);
    for (uint16_t index = 0; index < max_setting_index; ++index) {
        const Indexed_setting setting = setting_by_index(index);
        if (setting.result == 0)
            break;
        if (setting.result < 0)
            continue;
        little_endian::append_u16(stream, setting.id);
        little_endian::append_u16(stream, setting.subid);
        little_endian::append_u16(stream, uint16_t(setting.result));
        stream.append(reinterpret_cast<const char *>(setting.storage), setting.result);
    }
    return stream;
}

QVector<Rejected_record> Device_config::apply_settings_stream(const QByteArray &stream)
{
    constexpr int header_size = 6;
    std::lock_guard<std::recursive_mutex> guard(record_lock);
    QVector<Rejected_record> rejected;
    const auto *bytes = reinterpret_cast<const uint8_t *>(stream.constData());
    const int total = stream.size();
    for (int p = 0; total - p >= header_size;) {
        const uint16_t id = little_endian::read_u16(bytes + p);
        const uint16_t subid = little_endian::read_u16(bytes + p + 2);
        const uint16_t length = little_endian::read_u16(bytes + p + 4);
        const Setting_ref target = find_setting(id, subid);
        const bool complete = total - p - header_size >= length;
        if (target.size != 0 && target.size == length && complete) {
            std::memcpy(target.storage, bytes + p + header_size, length);
            if (uint8_t *mark = filled_mark(target.storage))
                *mark = 1;
        } else
            rejected.append({id, subid, length, target.size, !complete});
        p += header_size + length;
    }
    return rejected;
}

void Device_config::store_read_value(uint8_t *storage, const void *in, size_t size)
{
    std::lock_guard<std::recursive_mutex> guard(record_lock);
    std::memcpy(storage, in, size);
    if (storage >= live_store && storage < live_store + live_bytes)
        read_marks[storage - live_store] = 1;
}

void Device_config::forget_read_values()
{
    std::lock_guard<std::recursive_mutex> guard(record_lock);
    std::memset(read_marks, 0, sizeof read_marks);
}

const uint8_t *Device_config::read_mark(const uint8_t *storage) const
{
    if (storage < live_store || storage >= live_store + live_bytes)
        return nullptr;
    return read_marks + (storage - live_store);
}

uint8_t *Device_config::filled_mark(const uint8_t *storage)
{
    if (storage < setting_store || storage >= setting_store + settings_bytes)
        return nullptr; // live values are not settings
    return filled_marks + (storage - setting_store);
}

int Device_config::unfilled_settings()
{
    std::lock_guard<std::recursive_mutex> guard(record_lock);
    int unfilled = 0;
    for (uint16_t index = 0; index < max_setting_index; ++index) {
        const Indexed_setting setting = setting_by_index(index);
        if (setting.result == 0)
            break;
        const uint8_t *mark = setting.result > 0 ? filled_mark(setting.storage) : nullptr;
        if (mark && *mark == 0)
            ++unfilled;
    }
    return unfilled;
}

bool Device_config::is_filled(uint16_t id, uint16_t subid)
{
    std::lock_guard<std::recursive_mutex> guard(record_lock);
    const Setting_ref setting = find_setting(id, subid);
    const uint8_t *mark = setting.size ? filled_mark(setting.storage) : nullptr;
    return mark && *mark;
}

void Device_config::forget_filled_settings()
{
    std::lock_guard<std::recursive_mutex> guard(record_lock);
    std::memset(filled_marks, 0, sizeof filled_marks);
}

void Device_config::forget_settings()
{
    std::lock_guard<std::recursive_mutex> guard(record_lock);
    std::memset(setting_store, 0, sizeof setting_store);
    std::memset(filled_marks, 0, sizeof filled_marks);
}

void Device_config::copy_out(const uint8_t *storage, void *out, size_t size) const
{
    std::lock_guard<std::recursive_mutex> guard(record_lock);
    std::memcpy(out, storage, size);
}

void Device_config::copy_in(uint8_t *storage, const void *in, size_t size)
{
    std::lock_guard<std::recursive_mutex> guard(record_lock);
    std::memcpy(storage, in, size);
}

QByteArray Device_config::settings_image() const
{
    std::lock_guard<std::recursive_mutex> guard(record_lock);
    return QByteArray(reinterpret_cast<const char *>(setting_store), int(settings_bytes));
}

void Device_config::restore_settings_image(const QByteArray &image)
{
    std::lock_guard<std::recursive_mutex> guard(record_lock);
    std::memcpy(setting_store, image.constData(), std::min(size_t(image.size()), settings_bytes));
}

int Device_config::settings_offset(const uint8_t *storage, size_t size) const
{
    const auto begin = reinterpret_cast<uintptr_t>(setting_store);
    const auto at = reinterpret_cast<uintptr_t>(storage);
    if (at < begin || at - begin + size > settings_bytes)
        return -1;
    return int(at - begin);
}

QByteArray Device_config::read_setting_value(uint16_t id, uint16_t subid)
{
    std::lock_guard<std::recursive_mutex> guard(record_lock);
    const Setting_ref setting = find_setting(id, subid);
    return QByteArray(reinterpret_cast<const char *>(setting.storage), setting.size);
}

bool Device_config::write_setting_value(uint16_t id, uint16_t subid, const QByteArray &value)
{
    std::lock_guard<std::recursive_mutex> guard(record_lock);
    const Setting_ref setting = find_setting(id, subid);
    if (setting.size == 0 || value.size() != setting.size)
        return false;
    std::memcpy(setting.storage, value.constData(), setting.size);
    return true;
}
