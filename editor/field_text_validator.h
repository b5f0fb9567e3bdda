#pragma once

#include <QRegularExpressionValidator>

class QTextCodec;

// Accepts only what a text field can hold: characters Windows-1251 has, and no more encoded
// bytes than the field's width. An optional pattern must match as well.
class field_text_validator : public QValidator
{
    Q_OBJECT
public:
    field_text_validator(int byte_limit, const QString &pattern, QObject *parent = nullptr);

    State validate(QString &input, int &position) const override;

private:
    int max_bytes;
    QTextCodec *codec;
    QRegularExpressionValidator *pattern_validator = nullptr;
};
