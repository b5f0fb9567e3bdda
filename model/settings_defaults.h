#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// New settings for a unit type, made without a unit: every setting the type has, each field at
// the value its editor shows for an empty setting, so that showing them changes nothing. That is
// zero (a number switched off, the first list entry, an empty text or identifier), except where
// the editor takes no zero: a number at the least it takes, a server's "use PIN" switch off (1).
// The unit's access PIN is the one given, when it is four digits, else empty (no unit accepts
// that: it must be typed before the settings can be saved or written).
namespace settings_defaults
{

// The settings record stream of those settings, in the registry's order; empty for a unit type
// the program does not know.
QByteArray stream(uint8_t unit_type, const QString &access_pin);

} // namespace settings_defaults
