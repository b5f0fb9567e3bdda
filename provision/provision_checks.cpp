/*
 * Turns a recipe's checks into group reads, then into results. The groups from groups_for() have
 * to be read into the record before evaluate() looks there for each value.
 */
#include "provision_checks.h"

#include "live_value_text.h"
#include "parameter_groups.h"
#include "state_catalogue.h"

namespace provision_checks
{

namespace
{

// The groups a state read may ask for (the unit's state tabs, its type, the CAN information).
constexpr int state_groups[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12};

// Range ends are inclusive and the first matching group wins. With -1 the id adds no group to the
// reads.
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

Provision_check evaluate(const Provision_recipe::Check &check, Device_config &record)
{
    Provision_check result;
    result.id = check.id;
    result.expected = check.expected;
    result.value = live_value_text::read(record, check.id).value_or(QString());
    // Returning here keeps a check that expects empty text from passing on a missing value.
    if (result.value.isEmpty())
        return result;
    if (check.range) {
        bool number = false;
        const double value = result.value.toDouble(&number);
        // Both bounds are inclusive. With 11.5 to 14.5, "12.6" passes, but "12.6 V" fails because
        // it doesn't convert as a whole.
        result.passed = number && value >= check.min && value <= check.max;
    } else {
        result.passed = result.value == check.text;
    }
    return result;
}

} // namespace provision_checks
