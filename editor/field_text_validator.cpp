#include "field_text_validator.h"

#include "cp1251_codec.h"

#include <QTextCodec>

field_text_validator::field_text_validator(int byte_limit, const QString &pattern, QObject *parent)
    : QValidator(parent), max_bytes(byte_limit), codec(cp1251_codec())
{
    if (!pattern.isEmpty())
        pattern_validator = new QRegularExpressionValidator(QRegularExpression(pattern), this);
}

QValidator::State field_text_validator::validate(QString &input, int &position) const
{
    // Windows-1251 is one byte per character, so the byte count is the character count.
    if (!codec->canEncode(input) || input.size() > max_bytes)
        return Invalid;
    return pattern_validator ? pattern_validator->validate(input, position) : Acceptable;
}
