#pragma once

#include "settings_schema.h"

#include <QString>
#include <QVector>

#include <cstdint>

// The settings fields whose values are secrets: PINs, a SIM card's APN user name and password,
// the authorised phone numbers and the 1-Wire key ids, as the settings schema marks them.
// Whatever leaves the program for someone else (a support bundle) shows them masked. The list
// holds for every unit type: a field lies at the same place in its setting wherever a type has it.
namespace secret_settings
{

using Mask = Secret_mask;
using Field = Secret_field;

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
