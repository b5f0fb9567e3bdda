#pragma once

#include "settings_catalogue.h"

#include <QString>
#include <QVector>

#include <cstdint>

// The settings fields whose values are secrets: PINs, a SIM card's APN user name and password,
// the authorised phone numbers and the 1-Wire key ids. Whatever leaves the program for someone
// else (a support bundle) shows them masked. The list holds for every unit type: a field lies at
// the same place in its setting wherever a type has it.
namespace secret_settings
{

enum class Mask : uint8_t {
    whole,         // nothing of the value is shown
    last_two_kept, // every character but the last two is replaced (phone numbers, key ids)
};

struct Field {
    uint16_t id;
    uint16_t offset; // first byte inside the setting, for every subid
    uint16_t size;
    Mask mask;
    Field_kind kind; // text, or a hexadecimal id
};

// Every secret field, by id and offset.
const QVector<Field> &fields();
// The secret field at `offset` of setting `id`; nullptr when that field is no secret.
const Field *find(uint16_t id, uint16_t offset);
// Whether some field of setting `id` is a secret.
bool has_secret(uint16_t id);

// `shown` (the value as its editor shows it) masked: "***" for a whole mask, whatever the
// value's length; every character but the last two replaced by "*" otherwise. An empty value
// stays empty: it hides nothing.
QString masked(Mask mask, const QString &shown);

} // namespace secret_settings
