#pragma once

#include "provision_recipe.h"
#include "provision_record.h"

#include <QList>

class Device_config;

// The live values a recipe checks after configuration: which parameter groups hold them (each
// group is one read of the unit), and each value as read against its expectation.
namespace provision_checks
{

// The groups to read, each once, in the order the checks first need them.
QList<int> groups_for(const QList<Provision_recipe::Check> &checks);
// The check against the value the record holds; a value not read from the unit fails.
Provision_check evaluate(const Provision_recipe::Check &check, Device_config &record);

} // namespace provision_checks
