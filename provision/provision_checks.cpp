/*
 * Turns live values held in a Device_config into text and compares them with a recipe's checks.
 * groups_for finds which parameter groups hold the checked ids, so that they can be read from the
 * unit first; evaluate then takes the value from the record through live_value_text. The
 * comparison works on that text, so what is reported and what is judged are the same value.
 */
#include "provision_checks.h"

#include "cp1251_codec.h"
#include "device_config.h"
#include "little_endian.h"
#include "parameter_groups.h"
#include "state_catalogue.h"

#include <QTextCodec>

#include <cstring>

namespace provision_checks
{

namespace
{

// The groups a state read may ask for (the unit's state tabs, its type, the CAN information).
constexpr int state_groups[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12};

// Finds the group whose index range, both ends included, holds the id's catalogue index; -1 when
// none in state_groups does, and groups_for skips such an id.
int group_of(uint16_t id)
{
    const int index = catalogue_index_of(id);
    for (const int group : state_groups) {
        const Parameter_group_range range = parameter_group_range(group);
        if (index >= range.first && index <= range.last)
            return group;
    }
    return -1;
}

QString text_of(const State_param_entry &entry, const uint8_t *bytes)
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
        // strnlen stops at entry.size, so a text that fills its whole field needs no closing NUL.
        return cp1251_codec()->toUnicode(text, int(strnlen(text, entry.size)));
    }
    default:
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(bytes), entry.size).toHex().toUpper());
    }
}

} // namespace

QList<int> groups_for(const QList<Provision_recipe::Check> &checks)
{
    QList<int> groups;
    for (const Provision_recipe::Check &check : checks) {
        const int group = group_of(check.id);
        if (group >= 0 && !groups.contains(group))
            groups << group;
    }
    return groups;
}

QString live_value_text(Device_config &record, uint16_t id)
{
    const int index = catalogue_index_of(id);
    if (index < 0)
        return QString();
    const State_param_entry &entry = catalogue_entry(index);
    // Held until the text is made, so that the read mark and the copied bytes stay consistent
    // against others taking the same lock.
    std::lock_guard<std::recursive_mutex> guard(record.lock());
    uint8_t *storage = record.live_storage(id);
    const uint8_t *mark = record.read_mark(storage);
    if (!storage || !mark || *mark == 0)
        return QString();
    uint8_t bytes[64] = {};
    record.copy_out(storage, bytes, entry.size);
    return text_of(entry, bytes);
}

Provision_check evaluate(const Provision_recipe::Check &check, Device_config &record)
{
    Provision_check result;
    result.id = check.id;
    result.expected = check.expected;
    result.value = live_value_text(record, check.id);
    if (result.value.isEmpty())
        return result;
    if (check.range) {
        bool number = false;
        // The range is tested on the rounded text: a float stored as 12.60000038 reads "12.6" and
        // passes a maximum of 12.6.
        const double value = result.value.toDouble(&number);
        result.passed = number && value >= check.min && value <= check.max;
    } else {
        result.passed = result.value == check.text;
    }
    return result;
}

} // namespace provision_checks
