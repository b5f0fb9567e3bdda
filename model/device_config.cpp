#include "device_config.h"

#include "cp1251_codec.h"
#include "little_endian.h"
#include "own_setting.h"

#include <QTextCodec>

#include <array>
#include <cstring>

namespace {

using U = Unit_capabilities;

// When a fixed row takes part in the enumeration.
enum class Row_condition : uint8_t {
    always,
    alarm_button,
    authorization,
    engine_hours,
    keys,
    temp_sensors,
    camera,
    can,
    no_dedicated_ignition,
};

struct Fixed_row {
    uint16_t id;
    uint16_t subid;
    uint16_t size;
    Row_condition condition;
};

constexpr Row_condition always = Row_condition::always;

// The 74 fixed settings, in stream order.
constexpr Fixed_row fixed_rows[] = {
    {3001, 0, 35, always}, {3001, 1, 35, always}, {3001, 2, 35, always}, {3001, 3, 35, always},
    {3005, 0, 4, always},  {3005, 1, 4, always},  {3005, 2, 4, always},  {3005, 3, 4, always},
    {3006, 0, 1, always},  {3006, 1, 1, always},  {3006, 2, 1, always},  {3006, 3, 1, always},
    {3007, 0, 5, always},  {3007, 1, 5, always},  {3007, 2, 5, always},  {3007, 3, 5, always},
    {3101, 0, 5, always},
    {3102, 0, 1, always},
    {3103, 0, 1, always},
    {3104, 0, 1, always},
    {3105, 0, 1, always},
    {3106, 0, 1, always},
    {3107, 0, 1, always},
    {3201, 0, 9, always},
    {3251, 0, 5, always},
    {3252, 0, 1, always},
    {3357, 0, 1, Row_condition::no_dedicated_ignition},
    {3359, 0, 2, always},
    {3360, 0, 2, always},
    {3361, 0, 1, Row_condition::alarm_button},
    {3372, 0, 1, always},
    {3363, 0, 2, Row_condition::authorization},
    {3364, 0, 1, Row_condition::engine_hours},
    {3369, 0, 1, Row_condition::keys},
    {3365, 0, 4, Row_condition::camera},
    {3366, 0, 1, Row_condition::camera},
    {3368, 0, 1, Row_condition::temp_sensors},
    {3370, 0, 3, Row_condition::can},
    {3202, 0, 1, Row_condition::can},
    {3362, 0, 1, Row_condition::can},
    {5001, 0, 1, always}, {5002, 0, 1, always}, {5003, 0, 1, always}, {5004, 0, 1, always},
    {5005, 0, 1, always}, {5006, 0, 1, always}, {5007, 0, 1, always}, {5008, 0, 1, always},
    {5009, 0, 1, always}, {5010, 0, 1, always}, {5011, 0, 1, always}, {5012, 0, 1, always},
    {5013, 0, 1, always}, {5014, 0, 1, always}, {5015, 0, 1, always},
    {5016, 0, 1, always}, {5017, 0, 1, always}, {5018, 0, 1, always}, {5019, 0, 1, always},
    {5020, 0, 1, always}, {5021, 0, 1, always}, {5022, 0, 1, always}, {5023, 0, 1, always},
    {5024, 0, 1, always}, {5025, 0, 1, always}, {5026, 0, 1, always}, {5027, 0, 1, always},
    {5028, 0, 1, always}, {5029, 0, 1, always}, {5030, 0, 1, always},
    {5031, 0, 1, always},
    {5034, 0, 1, always},
    {5036, 0, 1, always},
    {5037, 0, 1, always},
};
constexpr uint16_t fixed_row_count = sizeof(fixed_rows) / sizeof(fixed_rows[0]);
static_assert(fixed_row_count == 74, "the registry has 74 fixed rows");

// Counted settings, in enumeration order. 3004 has one element per catalogue entry.
struct Counted_array {
    uint16_t id;
    uint16_t element_size;
    uint16_t capacity;
    uint8_t U::*count; // nullptr: the catalogue's size
};

constexpr Counted_array counted_arrays[] = {
    {3002, 62, 2, &U::sim_count},
    {3003, 8, 2, &U::sim_count},
    {own_setting::transmission, 4, catalogue_size, nullptr},
    {3367, 1, 4, &U::digital_input_count},
    {3351, 1, 4, &U::pulse_input_count},
    {3352, 1, 4, &U::frequency_input_count},
    {3353, 1, 1, &U::frequency_output_count},
    {3354, 3, 4, &U::fuel_sensor_count},
    {own_setting::temp_sensor_list, 8, 10, &U::temp_sensor_count},
    {3301, 12, 50, &U::geozone_count},
    {3253, 13, 10, &U::phone_count},
    {own_setting::key_list, 8, 10, &U::key_count},
    {own_setting::scenario, 49, 25, &U::scenario_count},
    {3371, 2, 4, &U::multi_input_count},
    {5035, 4, 96, &U::radio_tag_count},
};
constexpr size_t counted_array_count = sizeof(counted_arrays) / sizeof(counted_arrays[0]);

// Storage offsets: fixed rows first, then the arrays at full capacity.
struct Storage_layout {
    std::array<uint16_t, fixed_row_count> row_offset{};
    std::array<uint16_t, counted_array_count> array_offset{};
    uint16_t total = 0;
};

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
    return id == odometer || id == trip_counter || id == engine_hours ||
           (id > traffic_sent_base && id <= traffic_received_base + 4);
}

} // namespace

Device_config::Device_config()
{
    const int proto_ver = catalogue_index_of(proto_ver_param_id);
    live_[live_offset(proto_ver)] = 1;
}

Device_config &Device_config::shared()
{
    static Device_config record;
    return record;
}

void Device_config::set_unit_capabilities(uint8_t unit_type)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    Unit_capabilities::for_unit_type(unit_type, caps_);
}

uint8_t *Device_config::param_storage(int index)
{
    return live_ + live_offset(index);
}

uint8_t *Device_config::live_storage(uint16_t param_id)
{
    const int index = catalogue_index_of(param_id);
    if (index >= 0)
        return param_storage(index);
    if (param_id >= digital_output_base + first_unlisted_output &&
        param_id <= digital_output_base + last_output)
        return live_ + live_area_size + (param_id - digital_output_base - first_unlisted_output);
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
    return cp1251_codec()->toUnicode(text.left(int(qstrnlen(text.constData(), uint(size)))));
}

Setting_ref Device_config::find_setting(uint16_t id, uint16_t subid)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (Setting_ref element = find_array_element(id, subid); element.size)
        return element;
    for (const Counted_array &array : counted_arrays)
        if (array.id == id)
            return {}; // a counted array, but no such element on this unit
    if (id == 3370 && !caps_.has_can)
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
        } else if (subid >= caps_.*array.count) {
            return {};
        }
        return {settings_ + layout.array_offset[i] + element * array.element_size,
                array.element_size};
    }
    return {};
}

Setting_ref Device_config::find_live_setting(uint16_t id)
{
    if (is_resettable_counter(id))
        return {live_storage(id), 4};
    if (id > digital_output_base && id <= digital_output_base + caps_.digital_output_count)
        return {live_storage(id), 1};
    if (id > ext_output_base && id <= ext_output_base + caps_.ext_output_count)
        return {live_storage(id), 1};
    return {};
}

Setting_ref Device_config::find_fixed_row(uint16_t id, uint16_t subid)
{
    for (uint16_t row = 0; row < fixed_row_count; ++row)
        if (fixed_rows[row].id == id && fixed_rows[row].subid == subid)
            return {settings_ + layout.row_offset[row], fixed_rows[row].size};
    return {};
}

Indexed_setting Device_config::setting_by_index(uint16_t index)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (index < fixed_row_count)
        return fixed_row_by_index(index);
    return array_element_by_position(uint16_t(index - fixed_row_count));
}

Indexed_setting Device_config::fixed_row_by_index(uint16_t row)
{
    const Fixed_row &fixed = fixed_rows[row];
    bool used = true;
    switch (fixed.condition) {
    case Row_condition::always: break;
    case Row_condition::alarm_button: used = caps_.has_alarm_button; break;
    case Row_condition::authorization: used = caps_.has_authorization; break;
    case Row_condition::engine_hours: used = caps_.has_engine_hours; break;
    case Row_condition::keys: used = caps_.key_count != 0; break;
    case Row_condition::temp_sensors: used = caps_.temp_sensor_count != 0; break;
    case Row_condition::camera: used = caps_.has_camera; break;
    case Row_condition::can: used = caps_.has_can; break;
    case Row_condition::no_dedicated_ignition: used = !caps_.dedicated_ignition_input; break;
    }
    return {int16_t(used ? fixed.size : -1), fixed.id, fixed.subid,
            settings_ + layout.row_offset[row]};
}

Indexed_setting Device_config::array_element_by_position(uint16_t position)
{
    for (size_t i = 0; i < counted_array_count; ++i) {
        const Counted_array &array = counted_arrays[i];
        const uint16_t count = array.count ? caps_.*array.count : array.capacity;
        if (position >= count) {
            position = uint16_t(position - count);
            continue;
        }
        uint8_t *storage = settings_ + layout.array_offset[i] + position * array.element_size;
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
    const U &c = caps_;
    if ((id == 1256 || id == 1257) && c.has_authorization)
        return true;
    if (c.has_accelerometer && (id == 1243 || id == 1244 || id == 1245 || id == 1249))
        return true;
    if (id == 1258 && c.has_engine_hours)
        return true;
    if (id == 1251 && c.has_alarm_button)
        return true;
    if (id == 1241)
        return true;
    if (id == 1253 && c.has_battery_voltage)
        return true;

    // Counted ranges: base + 1 .. base + 19, offered up to the unit's count.
    const std::pair<uint16_t, uint8_t> counted_ranges[] = {
        {1040, c.digital_input_count},    {digital_output_base, c.digital_output_count},
        {1000, c.analog_input_count},     {1100, c.frequency_input_count},
        {1120, c.frequency_output_count}, {1080, c.pulse_input_count},
        {1140, c.fuel_sensor_count},      {1180, c.temp_sensor_count},
        {1200, c.tamper_count},
    };
    for (const auto &[base, count] : counted_ranges)
        if (id > base && id <= base + 19 && id - base <= count)
            return true;
    if (id >= 117 && id <= 216 && id - 116 <= c.geozone_count)
        return true;

    if ((id >= 2 && id <= 5) || (id >= 8 && id <= 11) || (id >= 13 && id <= 20))
        return true;
    if ((id >= 101 && id <= 110) || (id >= 112 && id <= 116) || (id >= 2001 && id <= 2005) ||
        (id >= 2008 && id <= 2015) || id == 1250 || id == 1252)
        return true;

    if ((id >= 2101 && id <= 2134 && c.has_can_numeric) ||
        (id >= 2151 && id <= 2173 && c.has_can_instruments) ||
        (id >= 2201 && id <= 2220 && c.has_can_security) ||
        (id >= 2251 && id <= 2303 && c.has_can_special))
        return true;

    for (uint16_t base : {1260, 1280, 1300, 1320})
        if (id > base && id <= base + 19 && id - base <= c.ext_input_count)
            return true;
    if (id > ext_output_base && id <= ext_output_base + 19 &&
        id - ext_output_base <= c.ext_output_count)
        return true;

    return (id >= 1650 && id <= 1657) || (id >= 1670 && id <= 1672);
}

QByteArray Device_config::build_settings_stream()
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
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
    std::lock_guard<std::recursive_mutex> guard(mutex_);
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
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    std::memcpy(storage, in, size);
    if (storage >= live_ && storage < live_ + live_bytes)
        read_[storage - live_] = 1;
}

void Device_config::forget_read_values()
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    std::memset(read_, 0, sizeof read_);
}

const uint8_t *Device_config::read_mark(const uint8_t *storage) const
{
    if (storage < live_ || storage >= live_ + live_bytes)
        return nullptr;
    return read_ + (storage - live_);
}

uint8_t *Device_config::filled_mark(const uint8_t *storage)
{
    if (storage < settings_ || storage >= settings_ + settings_bytes)
        return nullptr; // live values are not settings
    return filled_ + (storage - settings_);
}

int Device_config::unfilled_settings()
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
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

void Device_config::forget_filled_settings()
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    std::memset(filled_, 0, sizeof filled_);
}

void Device_config::forget_settings()
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    std::memset(settings_, 0, sizeof settings_);
    std::memset(filled_, 0, sizeof filled_);
}

void Device_config::copy_out(const uint8_t *storage, void *out, size_t size) const
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    std::memcpy(out, storage, size);
}

void Device_config::copy_in(uint8_t *storage, const void *in, size_t size)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    std::memcpy(storage, in, size);
}

QByteArray Device_config::settings_image() const
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return QByteArray(reinterpret_cast<const char *>(settings_), int(settings_bytes));
}

void Device_config::restore_settings_image(const QByteArray &image)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    std::memcpy(settings_, image.constData(), std::min(size_t(image.size()), settings_bytes));
}

int Device_config::settings_offset(const uint8_t *storage, size_t size) const
{
    const auto begin = reinterpret_cast<uintptr_t>(settings_);
    const auto at = reinterpret_cast<uintptr_t>(storage);
    if (at < begin || at - begin + size > settings_bytes)
        return -1;
    return int(at - begin);
}

QByteArray Device_config::read_setting_value(uint16_t id, uint16_t subid)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    const Setting_ref setting = find_setting(id, subid);
    return QByteArray(reinterpret_cast<const char *>(setting.storage), setting.size);
}

bool Device_config::write_setting_value(uint16_t id, uint16_t subid, const QByteArray &value)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    const Setting_ref setting = find_setting(id, subid);
    if (setting.size == 0 || value.size() != setting.size)
        return false;
    std::memcpy(setting.storage, value.constData(), setting.size);
    return true;
}
