#pragma once

#include "provision_recipe.h"
#include "settings_catalogue.h"
#include "settings_text.h"

#include <QByteArray>
#include <QString>

// The fleet benchmarks' change: the APN of the first SIM card of a type 41 unit, as a patch
// (settings as text naming only that setting).
inline QByteArray apn_patch_text()
{
    return "unit-type 41\n3002/0 = \"fleet.example\"\n3002/0+30 = \"\"\n3002/0+46 = \"\"\n";
}

inline Provision_recipe apn_patch_recipe()
{
    Provision_recipe recipe;
    recipe.unit_type = 41;
    recipe.patch_stream = settings_text::to_stream(QString::fromUtf8(apn_patch_text()),
                                                   Settings_catalogue::embedded())
                              .stream;
    recipe.patch_file = QStringLiteral("apn.txt");
    return recipe;
}
