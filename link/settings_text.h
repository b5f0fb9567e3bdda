#pragma once

#include "program_settings.h"
#include "settings_catalogue.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// Settings images as text a person can read, edit, diff and review: one line per field,
//
//     unit-type 41
//     3101/0 = 60                 # Трек: Записывать трек по времени, сек
//     3101/0+2 = off              # Трек: Записывать трек по расстоянию, м
//     3372/0 = hex:00             # not on any page
//
// records in the image's order (the registry's, for images the program writes), each field in
// the form its editor shows, and the page and caption as a comment. A field the editor would
// show differently from its bytes, bytes no editor covers and settings no page edits are
// written as "hex:" and the bytes in memory order, so nothing is lost either way.
namespace settings_text
{

// `stream` is the settings record stream (the image after signature and header), read as
// settings of `unit_type`, or else of the type inferred from its records: the type whose
// settings they are exactly, else of the types that have every one of them the one with the
// fewest other settings (the text then names every such type in a comment). Nothing comes back for
// a stream cut short.
std::optional<QString> from_stream(const QByteArray &stream, int language,
                                   const Settings_catalogue &catalogue,
                                   std::optional<uint8_t> unit_type = std::nullopt);

struct Parsed {
    QByteArray stream; // empty on refusal
    uint8_t unit_type = 0;
    int error_line = 0; // 1-based; 0 when the text was taken
    QString error;
};

// The stream a text stands for, refusing, with the line number: settings the unit type does
// not have, wrong lengths, values the editor would not take, unknown escapes and NUL bytes, a
// setting named but not given whole (its missing field would reach the unit as zeros), and a
// value that breaks a setting rule, in whatever form its line was written.
Parsed to_stream(const QString &text, const Settings_catalogue &catalogue);

// A signed settings image of a text, or the refusal ("line 12: ...") in `error`.
QByteArray to_image(const QString &text, const Signing_key &key,
                    const Settings_catalogue &catalogue, QString &error);

} // namespace settings_text
