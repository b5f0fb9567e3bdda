#pragma once

#include <QString>

// A text of the program as a user reads it in `language`: 0 Russian, the source text as
// written; 1 English, from the translation compiled into the program. A text the translation
// does not hold (a protocol name, an interface) reads as written in every language. The same
// words whether or not a front end has installed the translation, so the command line and the
// window name a setting alike. `source` is one of the program's static source texts.
QString translated_text(const char *context, const char *source, int language);

namespace text_language
{
constexpr int installed_flag = 0x100;
// The window's wording in `language`: the program's own texts as the translation the
// application has installed gives them (as tr() does), names from the state catalogue in
// `language`.
constexpr int as_installed(int language)
{
    return language | installed_flag;
}
// The language of the state catalogue's names in a wording.
constexpr int names(int language)
{
    return language & ~installed_flag;
}
} // namespace text_language
