#pragma once

#include "provision_recipe.h"
#include "provision_record.h"

#include <QByteArray>
#include <QJsonObject>

#include <optional>

// A unit's record and a recipe's steps as JSON, for a store that keeps them whole in one text:
// a fleet campaign's attempts, and the steps every worker sharing the store runs. Bytes (a
// template, a patch) go as base64; the firmware travels beside the JSON, being large.
class Provision_json
{
public:
    static QJsonObject from_record(const Provision_record &record);
    static Provision_record to_record(const QJsonObject &object);

    // The recipe's steps: unit type, firmware version and file name, template, patch, kept
    // settings, CAN update, checks. Labels, stations and [run] are not part of a campaign.
    static QJsonObject from_steps(const Provision_recipe &recipe);
    // Nothing when the object is not a recipe's steps (a damaged or foreign row).
    static std::optional<Provision_recipe> to_steps(const QJsonObject &object);

    static QString text(const QJsonObject &object);
    static QJsonObject object(const QString &text);
};
