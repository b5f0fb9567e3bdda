#pragma once

#include <QString>

// Texts that come from a unit or a relay server (unit ids and names, IMEIs, firmware versions,
// live texts) are data, not output: shown on a terminal or in a widget they must not move the
// cursor, clear lines, break a line in two or turn text around. Every control character
// (C0, DEL, C1) and every bidirectional formatting character is shown as an escape: "\x1b",
// "\r", "\n", "\t", "\u202e".
namespace peer_text
{

QString shown(const QString &text);

} // namespace peer_text
