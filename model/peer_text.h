#pragma once

#include <QString>

#include <cstdint>

// Text that came from a unit or a relay server (an IMEI, a firmware version, a list name) is
// data, never layout: before it goes into a report a person reads, control characters (C0,
// DEL, C1) and the bidirectional overrides are written as escapes ("\x1b", "\u{202e}"), and a
// backslash as "\\", so that what is shown cannot move lines, colour a terminal or turn text
// around.
namespace peer_text
{

enum class Lines : uint8_t { escaped, kept };

// `lines` kept: tabs, line feeds and carriage returns stay as they are (a LOG keeps its layout).
QString escaped(const QString &text, Lines lines = Lines::escaped);

} // namespace peer_text
