#pragma once

#include "settings_catalogue.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdint>

// One setting that a settings file would change on a unit: where it stands on the pages and
// both values as the editor shows them.
struct Settings_difference {
    QString page;
    QString caption;
    uint16_t id = 0;
    uint16_t subid = 0;
    uint16_t offset = 0; // the field's bytes inside the setting
    QString unit_value;
    QString file_value;
    QByteArray file_bytes; // what writing this row puts at offset
};

// What applying a settings file to a unit would change, field by field, as the settings
// pages show the fields: only what the unit would take (settings of its type, of the right
// length) and what differs from the unit's own values.
namespace settings_diff
{

// Both arguments are settings record streams; `unit_type` is the unit's. A stream cut short
// counts up to its last whole record.
QVector<Settings_difference> compare(const QByteArray &unit_stream, const QByteArray &file_stream,
                                     uint8_t unit_type, int language,
                                     const Settings_catalogue &catalogue);

} // namespace settings_diff
