#pragma once

#include <QString>

// A text of the program as a user reads it in `language`: 0 Russian, the source text as
// written; 1 English, from the translation compiled into the program. A text the translation
// does not hold (a protocol name, an interface) reads as written in every language. The same
// words whether or not a front end has installed the translation, so the command line and the
// window name a setting alike.
QString translated_text(const char *context, const char *source, int language);
