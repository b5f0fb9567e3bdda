/*
 * Carries chosen settings of a unit across the laying of a template. take() walks the record by
 * index and copies the raw bytes of each setting a key names, and put_back() writes those bytes
 * under the same ids, so take() has to run before the template overwrites them.
 */
#include "kept_settings.h"

#include "device_config.h"

namespace
{

// A key without a subid matches every subid of its id.
bool named(const QList<Provision_recipe::Setting_key> &keys, uint16_t id, uint16_t subid)
{
    for (const Provision_recipe::Setting_key &key : keys)
        if (key.id == id && (!key.subid || *key.subid == subid))
            return true;
    return false;
}

} // namespace

void Kept_settings::take(Device_config &record, const QList<Provision_recipe::Setting_key> &keys)
{
    values.clear();
    if (keys.isEmpty())
        return;
    for (uint16_t index = 0; index < Device_config::max_setting_index; ++index) {
        const Indexed_setting setting = record.setting_by_index(index);
        // Zero ends the walk, while a negative result skips just that index.
        if (setting.result == 0)
            break;
        if (setting.result < 0 || !named(keys, setting.id, setting.subid))
            continue;
        values.append(
            {setting.id, setting.subid, record.read_setting_value(setting.id, setting.subid)});
    }
}

void Kept_settings::put_back(Device_config &record) const
{
    for (const Value &value : values)
        record.write_setting_value(value.id, value.subid, value.bytes);
}

QStringList Kept_settings::names() const
{
    QStringList names;
    for (const Value &value : values)
        names << QStringLiteral("%1/%2").arg(value.id).arg(value.subid);
    return names;
}
