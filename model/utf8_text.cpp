/*
 * Decodes UTF-8 buffers and works out line numbers by counting the newlines before a position.
 */
#include "utf8_text.h"

#include <QTextCodec>

namespace utf8_text
{

std::optional<QString> decode(const QByteArray &bytes, int *bad_line)
{
    QTextCodec::ConverterState state;
    const QString text =
        QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars == 0)
        return text;
    if (bad_line) {
        const int bad = text.indexOf(QChar::ReplacementCharacter);
        *bad_line = text.left(bad).count(QLatin1Char('\n')) + 1;
    }
    return std::nullopt;
}

int line_of(const QByteArray &bytes, int offset)
{
    return int(bytes.left(offset).count('\n')) + 1;
}

} // namespace utf8_text
