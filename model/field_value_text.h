#pragma once

#include "settings_catalogue.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A field's value as text, in the form its editor shows it: quoted text, a decimal fraction,
// hexadecimal digits, "on"/"off", a number, a quoted list entry, or a scenario's conditions
// ("1045 > 12.5 and 1046 changed 0"). The two directions are exact inverses: a value that its
// editor would show differently from what the bytes hold has no text form.
namespace field_value_text
{

// The text of `bytes` (the field's `size` bytes); nothing when the editor could not show the
// bytes as they are (they then travel as hexadecimal).
std::optional<QString> format(const Catalogue_field &field, const QByteArray &bytes, int language);

// The bytes of a text; on refusal nothing, and `error` says what the editor would not take.
// List entries are accepted in either language.
std::optional<QByteArray> parse(const Catalogue_field &field, const QString &text, QString &error);

// Raw bytes as "hex:0a1b..." in memory order, and back (`size` < 0: any length).
QString raw(const QByteArray &bytes);
std::optional<QByteArray> parse_raw(const QString &text, int size, QString &error);

// A quoted text with \" \\ and \xNN escapes; `end` gets the position after the closing quote.
// Any other escape, or a missing closing quote, gives nothing and says why in `error`.
QString quoted(const QString &text);
std::optional<QString> unquoted(const QString &text, int start, int &end, QString *error = nullptr);

} // namespace field_value_text
