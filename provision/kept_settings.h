#pragma once

#include "provision_recipe.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <cstdint>

class Device_config;

// The settings a recipe keeps as each unit holds them: taken from the record after the unit's
// settings were read, put back after the template was laid over them.
class Kept_settings
{
public:
    // Every setting of the unit type that one of `keys` names, as the record holds it now.
    void take(Device_config &record, const QList<Provision_recipe::Setting_key> &keys);
    void put_back(Device_config &record) const;
    // "3005/0", "3007/1", … in the record's order.
    QStringList names() const;

private:
    struct Value {
        uint16_t id = 0;
        uint16_t subid = 0;
        QByteArray bytes;
    };
    QList<Value> values;
};
