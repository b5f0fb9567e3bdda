#include "secret_scrubber.h"

#include "cp1251_codec.h"

#include <QRegularExpression>
#include <QTextCodec>

#include <algorithm>

namespace
{

const QByteArray mask = QByteArrayLiteral("***");

bool is_word_byte(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The value's bytes in the encodings text is stored in; Windows-1251 only when it holds the
// value exactly.
QList<QByteArray> byte_forms(const QString &value)
{
    QList<QByteArray> forms{value.toUtf8()};
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    const QByteArray cp1251 = cp1251_codec()->fromUnicode(value.constData(), value.size(), &state);
    if (state.invalidChars == 0)
        forms << cp1251;
    return forms;
}

QByteArray utf16(const QString &value, bool big_endian)
{
    QByteArray bytes;
    for (const QChar c : value) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xff);
        bytes += big_endian ? QByteArray{&high, 1} + low : QByteArray{&low, 1} + high;
    }
    return bytes;
}

void add_encodings(QList<QByteArray> &forms, const QByteArray &bytes)
{
    forms << bytes.toHex() << bytes.toHex().toUpper();
    for (const auto alphabet : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
        forms << bytes.toBase64(alphabet)
              << bytes.toBase64(alphabet | QByteArray::OmitTrailingEquals);
    }
    const QByteArray percent = bytes.toPercentEncoding();
    forms << percent << percent.toLower() << bytes.toPercentEncoding(" ").replace(' ', '+');
}

} // namespace

QList<QByteArray> Secret_scrubber::forms(const QString &value)
{
    QList<QByteArray> found;
    static const QRegularExpression hex_digits(QStringLiteral("^[0-9A-Fa-f]+$"));
    QStringList texts{value};
    if (hex_digits.match(value).hasMatch()) // a key id reads the same in either case
        texts << value.toLower() << value.toUpper();
    for (const QString &text : texts) {
        for (const QByteArray &bytes : byte_forms(text)) {
            found << bytes;
            add_encodings(found, bytes);
        }
        found << utf16(text, false) << utf16(text, true);
    }
    std::sort(found.begin(), found.end(), [](const QByteArray &a, const QByteArray &b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    found.removeAll(QByteArray());
    return found;
}

void Secret_scrubber::add(const QString &label, const QString &value)
{
    if (value.isEmpty())
        return;
    if (value.size() < min_length) {
        if (!short_secrets.contains(label))
            short_secrets << label;
        return;
    }
    // Digits and hex digits are found inside longer numbers (an IMEI, an ICCID, a hex dump)
    // by chance: they count only as tokens of their own.
    static const QRegularExpression hex_digits(QStringLiteral("^[0-9A-Fa-f+]+$"));
    const bool token = value.size() < token_length || hex_digits.match(value).hasMatch();
    for (const QByteArray &bytes : forms(value))
        secrets.append({bytes, label, token});
    std::stable_sort(secrets.begin(), secrets.end(), [](const Form &a, const Form &b) {
        return a.bytes.size() > b.bytes.size();
    });
}

Secret_scrubber::Result Secret_scrubber::scrub(const QByteArray &text) const
{
    Result result{text, {}};
    for (const Form &form : secrets)
        if (const int count = replace_all(result.bytes, form))
            result.replaced[form.label] += count;
    return result;
}

int Secret_scrubber::replace_all(QByteArray &text, const Form &form)
{
    int count = 0;
    for (int at = text.indexOf(form.bytes); at >= 0; at = text.indexOf(form.bytes, at)) {
        const int end = at + form.bytes.size();
        const bool stands_alone = !form.token || ((at == 0 || !is_word_byte(text[at - 1])) &&
                                                  (end == text.size() || !is_word_byte(text[end])));
        if (!stands_alone) {
            ++at;
            continue;
        }
        text.replace(at, form.bytes.size(), mask);
        at += mask.size();
        ++count;
    }
    return count;
}
