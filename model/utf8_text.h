#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Text files people write (recipes, settings as text) are UTF-8; a byte that is not is
// reported with its line, so that the writer can find it.
namespace utf8_text
{

// The bytes as text; nothing when some byte is not UTF-8, with `bad_line` (from 1) set to the
// line of the first such byte.
std::optional<QString> decode(const QByteArray &bytes, int *bad_line);
// The line (from 1) of the byte at `offset`.
int line_of(const QByteArray &bytes, int offset);

} // namespace utf8_text
