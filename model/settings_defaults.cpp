#include "settings_defaults.h"

#include "device_config.h"
#include "little_endian.h"
#include "own_setting.h"
#include "program_settings.h"
#include "settings_schema.h"
#include "value_type.h"

#include <memory>

namespace
{

// The value an editor shows for a field that holds zero, where that is not zero itself.
void set_shown_value(const Schema_field &field, uint8_t *storage)
{
    const int width = integer_value_width(field.row->value_type);
    if (field.kind() == Field_kind::use_switch)
        *storage = 1; // off; the page writes 2 (on) and 1 (off) only
    else if (field.kind() == Field_kind::spin && field.min() > 0 && width > 0)
        little_endian::write(storage, width, uint64_t(field.min()));
}

} // namespace

namespace settings_defaults
{

QByteArray stream(uint8_t unit_type, const QString &access_pin)
{
    Unit_capabilities probe;
    if (!Unit_capabilities::for_unit_type(unit_type, probe))
        return QByteArray();
    auto record = std::make_unique<Device_config>(); // never the program's own
    record->set_unit_capabilities(unit_type);
    for (const Schema_field &field : settings_schema::fields(record->caps()))
        if (uint8_t *storage = field.storage(*record))
            set_shown_value(field, storage);
    if (Program_settings::is_valid_pin(access_pin)) {
        const QByteArray pin = access_pin.toLatin1(); // four digits and the NUL after them
        record->write_setting_value(own_setting::access_pin, 0, pin + QByteArray(1, '\0'));
    }
    return record->build_settings_stream();
}

} // namespace settings_defaults
