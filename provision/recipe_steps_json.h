#pragma once

#include "provision_recipe.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// A recipe's steps as JSON, for a store that keeps what every worker sharing it runs: unit type,
// firmware version and file name, template, patch (bytes as base64), kept settings, CAN update,
// checks. Labels, stations and [run] are not part of it; the firmware travels beside the JSON,
// being large.
class Recipe_steps_json
{
public:
    static QJsonObject from_steps(const Provision_recipe &recipe);
    // Nothing when the object is not a recipe's steps (a damaged or foreign row).
    static std::optional<Provision_recipe> to_steps(const QJsonObject &object);

    static QString text(const QJsonObject &object);
    static QJsonObject object(const QString &text);
};
