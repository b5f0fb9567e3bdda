/*
 * Turns the bytes of a settings field into text that can be edited, and back again, according to
 * the field's kind. format() builds the text with editor_form and then runs parse() on it,
 * returning it only if the same bytes come back. raw() and parse_raw() write bytes as plain
 * hexadecimal, whatever the kind. A refused text gives an empty optional, with the reason in the
 * error argument. quoted() and unquoted() are the notation shared by texts and list entries.
 */
#include "field_value_text.h"

#include "cp1251_codec.h"
#include "little_endian.h"
#include "scenario_conditions.h"
#include "state_catalogue.h"
#include "value_type.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>
#include <QTextCodec>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace field_value_text
{

namespace
{

// What a use_switch field stores. Neither value is 0, so a zeroed field is not "off" and
// integer_form gives it no text.
constexpr uint8_t use_switch_off = 1, use_switch_on = 2;
// Indexed by Scenario_condition::Code.
const char *const condition_tokens[] = {"<", ">", "changed", "="};

// The shortest decimal that reads back as the same single-precision value.
QString shortest(float value)
{
    // to_chars writes no terminating zero, so the length comes from end.ptr. The float 0.1 gives
    // 0.1 and not 0.100000001.
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    return QString::fromLatin1(text, int(end.ptr - text));
}

// The number must take up the whole text, so "12x" and an empty text are refused. from_chars also
// understands inf and nan, which the isfinite test turns away.
std::optional<float> parse_float(const QString &text)
{
    const QByteArray latin = text.toLatin1();
    float value = 0;
    const std::from_chars_result r =
        std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
    if (r.ec != std::errc() || r.ptr != latin.constData() + latin.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int64_t> parse_integer(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    return ok ? std::optional<int64_t>(value) : std::nullopt;
}

QString hex_text(QByteArray bytes, bool upper)
{
    // The last stored byte is shown first: bytes 34 12 read as 1234. parse_hex turns them round
    // again.
    std::reverse(bytes.begin(), bytes.end());
    const QString digits = QString::fromLatin1(bytes.toHex());
    return upper ? digits.toUpper() : digits;
}

// ---- texts of the single kinds

std::optional<QString> text_form(const QByteArray &bytes)
{
    // Everything after the first zero must be zero as well: 41 42 00 00 is "AB", while 41 00 42 00
    // has no text form. A field without a zero is shown in full.
    const int end = bytes.indexOf('\0');
    const QByteArray shown = end < 0 ? bytes : bytes.left(end);
    if (end >= 0 && bytes.mid(end).count('\0') != bytes.size() - end)
        return std::nullopt; // letters after a zero: the editor would drop the zero
    const QString text = cp1251_codec()->toUnicode(shown);
    // Catches bytes that do not survive decoding and encoding again.
    if (cp1251_codec()->fromUnicode(text) != shown)
        return std::nullopt;
    return quoted(text);
}

// Reads the first width bytes as an unsigned number. Bytes behind them are not looked at here;
// format() notices them, because parse_integer_kind writes zeros there.
std::optional<QString> integer_form(const Catalogue_field &f, const QByteArray &bytes)
{
    const int width = integer_value_width(f.value_type);
    if (width == 0 || width > bytes.size())
        return std::nullopt;
    const int64_t value = int64_t(little_endian::read(bytes, 0, width));
    switch (f.kind) {
    case Field_kind::check:
        if (value > 1)
            return std::nullopt; // the switch would store 1
        return QString::fromLatin1(value ? "on" : "off");
    case Field_kind::use_switch:
        if (value != use_switch_off && value != use_switch_on)
            return std::nullopt; // shown as a switch, but not what the switch stores
        return QString::fromLatin1(value == use_switch_on ? "on" : "off");
    // 0 is "off" before the range is tested: with a min of 5 and a max of 9, a stored 0 is "off",
    // 3 has no text and 7 is "7".
    case Field_kind::check_spin:
        if (value == 0)
            return QStringLiteral("off");
        [[fallthrough]];
    case Field_kind::spin:
        if (value < f.min || value > f.max)
            return std::nullopt; // the spin box would clamp it
        return QString::number(value);
    default:
        return std::nullopt;
    }
}

std::optional<QString> list_form(const Catalogue_field &f, const QByteArray &bytes, int language)
{
    const int width = integer_value_width(f.value_type);
    if (width == 0 || width > bytes.size())
        return std::nullopt;
    const uint64_t index = little_endian::read(bytes, 0, width);
    // Any language other than 0 takes the second list.
    const QStringList &items = f.items[language ? 1 : 0];
    if (index >= uint64_t(items.size()))
        return std::nullopt;
    return quoted(items[int(index)]);
}

// ---- scenario conditions

bool showable(const Scenario_condition &c)
{
    // The limit on the code keeps condition_text inside condition_tokens. The other two tests
    // match what parse_condition refuses: a value that is not finite and a parameter the catalogue
    // lacks.
    return c.code <= Scenario_condition::became_equal && std::isfinite(c.value()) &&
           (c.param == 0 || catalogue_index_of(c.param) >= 0);
}

QString condition_text(const Scenario_condition &c)
{
    // Parameter 5 with code 1 and value 12.5 becomes "5 > 12.5". The value is written for
    // "changed" too, because parse_scenario expects three tokens for a condition.
    return QStringLiteral("%1 %2 %3")
        .arg(c.param)
        .arg(QLatin1String(condition_tokens[c.code]), shortest(c.value()));
}

std::optional<QString> scenario_form(const QByteArray &bytes)
{
    if (bytes.size() < Scenario_conditions::size)
        return std::nullopt;
    if (bytes.left(Scenario_conditions::size).count('\0') == Scenario_conditions::size)
        return QStringLiteral("none");
    const Scenario_conditions conditions =
        Scenario_conditions::read(reinterpret_cast<const uint8_t *>(bytes.constData()));
    // parse_scenario writes 1 for a pair, so a larger value could not be reproduced from the text.
    if (conditions.both > 1 || !showable(conditions.first) || !showable(conditions.second))
        return std::nullopt;
    if (!conditions.both && !conditions.second.is_blank())
        return std::nullopt; // a second condition the unit does not use
    QString text = condition_text(conditions.first);
    if (conditions.both)
        text += QStringLiteral(" and ") + condition_text(conditions.second);
    return text;
}

// The range a scenario's comparison value may take for a parameter's value type.
bool value_in_range(uint8_t type, float value)
{
    // Tests the limits and not whether the number is whole, so 12.5 passes for TYPE_U8. The 32-bit
    // limit is a double and the float is widened for the comparison: 4294967040 is the largest
    // float that passes, since the next one is 4294967296.
    switch (type) {
    case TYPE_U8:
        return value >= 0 && value <= 255;
    case TYPE_U16:
        return value >= 0 && value <= 65535;
    case TYPE_U32:
        return value >= 0 && value <= 4294967295.0;
    case TYPE_FLOAT:
        return value >= -4294967295.0 && value <= 4294967295.0;
    case TYPE_BIT:
        return value >= 0 && value <= 1;
    default:
        return true;
    }
}

// Reads the tokens at, at + 1 and at + 2, so the caller must have checked that they exist.
// Parameter 0 is accepted even without a catalogue entry, in which case no type or range is
// checked.
std::optional<Scenario_condition> parse_condition(const QStringList &tokens, int at, QString &error)
{
    Scenario_condition c;
    bool ok = false;
    const uint id = tokens[at].toUInt(&ok);
    // The limit is tested before narrowing to 16 bits; otherwise 65537 would become parameter 1.
    const int index = ok && id <= 0xFFFF ? catalogue_index_of(uint16_t(id)) : -1;
    if (!ok || (id != 0 && index < 0)) {
        error = QStringLiteral("no state parameter %1").arg(tokens[at]);
        return std::nullopt;
    }
    c.param = uint16_t(id);
    const auto *code =
        std::find(std::begin(condition_tokens), std::end(condition_tokens), tokens[at + 1]);
    if (code == std::end(condition_tokens)) {
        error = QStringLiteral("condition \"%1\" is none of <, >, changed, =").arg(tokens[at + 1]);
        return std::nullopt;
    }
    // The position in condition_tokens is the stored code, so "changed" gives 2. Reordering that
    // table would change the meaning of stored scenarios.
    c.code = uint8_t(code - std::begin(condition_tokens));
    const std::optional<float> value = parse_float(tokens[at + 2]);
    if (!value) {
        error = QStringLiteral("\"%1\" is not a number").arg(tokens[at + 2]);
        return std::nullopt;
    }
    c.set_value(*value);
    if (index >= 0) {
        const State_param_entry &entry = catalogue_entry(index);
        if (entry.type == TYPE_TEXT && c.code != Scenario_condition::changed) {
            error = QStringLiteral("parameter %1 is a text: only \"changed\" applies").arg(id);
            return std::nullopt;
        }
        // Applies to "changed" as well, although that condition is named without a comparison.
        if (!value_in_range(entry.type, *value)) {
            error =
                QStringLiteral("%1 is out of range for parameter %2").arg(tokens[at + 2]).arg(id);
            return std::nullopt;
        }
    }
    return c;
}

// Runs of spaces count as one separator. One condition gives 3 tokens; "5 > 10 and 7 = 1" gives 7,
// with "and" at position 3 and the second condition starting at 4.
std::optional<QByteArray> parse_scenario(const QString &text, QString &error)
{
    if (text == QLatin1String("none"))
        return QByteArray(Scenario_conditions::size, '\0');
    const QStringList tokens = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (tokens.size() != 3 && !(tokens.size() == 7 && tokens[3] == QLatin1String("and"))) {
        error = QStringLiteral("a scenario is \"none\", \"PARAM COND VALUE\" or "
                               "\"PARAM COND VALUE and PARAM COND VALUE\"");
        return std::nullopt;
    }
    Scenario_conditions conditions;
    const std::optional<Scenario_condition> first = parse_condition(tokens, 0, error);
    if (!first)
        return std::nullopt;
    conditions.first = *first;
    if (tokens.size() == 7) {
        const std::optional<Scenario_condition> second = parse_condition(tokens, 4, error);
        if (!second)
            return std::nullopt;
        conditions.second = *second;
        conditions.both = 1;
    }
    QByteArray bytes(Scenario_conditions::size, '\0');
    conditions.write(reinterpret_cast<uint8_t *>(bytes.data()));
    return bytes;
}

// ---- parsing the single kinds

// Whether the whole text matches an editor's pattern; the patterns are few and compiled once.
bool matches(const QString &pattern, const QString &text)
{
    static QMutex mutex;
    static QHash<QString, QRegularExpression> compiled;
    // Held during the match too, because an insert by another thread could invalidate found.
    QMutexLocker hold(&mutex);
    auto found = compiled.find(pattern);
    if (found == compiled.end())
        found = compiled.insert(pattern,
                                QRegularExpression(QRegularExpression::anchoredPattern(pattern)));
    return found->match(text).hasMatch();
}

// Unquotes, encodes and pads with zeros: in a 4-byte field "AB" becomes 41 42 00 00. A text may
// fill the field and leave no zero, which text_form accepts. The length is measured on the encoded
// bytes.
std::optional<QByteArray> parse_text(const Catalogue_field &f, const QString &value, QString &error)
{
    int end = 0;
    QString quote_error;
    const std::optional<QString> text = unquoted(value, 0, end, &quote_error);
    // The message is still empty if the opening quote is missing or something follows the closing
    // one; both cases get the general wording.
    if (!text || end != value.size()) {
        error = quote_error.isEmpty() ? QStringLiteral("a text is written in double quotes")
                                      : quote_error;
        return std::nullopt;
    }
    if (text->contains(QChar(0))) { // the unit would end the text there
        error = QStringLiteral("a text cannot hold a zero byte (\\x00)");
        return std::nullopt;
    }
    if (!cp1251_codec()->canEncode(*text)) {
        error = QStringLiteral("the text has characters the unit cannot store");
        return std::nullopt;
    }
    const QByteArray encoded = cp1251_codec()->fromUnicode(*text);
    if (encoded.size() > f.size) {
        error = QStringLiteral("the text is longer than %1 characters").arg(f.size);
        return std::nullopt;
    }
    // An empty text skips the pattern, so a field can be cleared whatever its validator demands.
    if (!f.validator.isEmpty() && !text->isEmpty() && !matches(f.validator, *text)) {
        error = QStringLiteral("the editor does not take \"%1\"").arg(*text);
        return std::nullopt;
    }
    QByteArray bytes(f.size, '\0');
    std::copy(encoded.cbegin(), encoded.cend(), bytes.begin());
    return bytes;
}

std::optional<QByteArray> parse_hex(const Catalogue_field &f, const QString &value, QString &error)
{
    const QByteArray latin = value.toLatin1();
    // fromHex skips characters that are not hexadecimal digits, so they have to be refused
    // beforehand.
    const bool digits_only =
        std::all_of(latin.cbegin(), latin.cend(), [](char c) { return std::isxdigit(uint8_t(c)); });
    if (latin.size() != 2 * f.size || !digits_only) {
        error = QStringLiteral("needs %1 hexadecimal digits").arg(2 * f.size);
        return std::nullopt;
    }
    QByteArray bytes = QByteArray::fromHex(latin);
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

// Fills the first width bytes and leaves the rest zero: 300 with a width of 2 in a 4-byte field
// gives 2C 01 00 00.
std::optional<QByteArray> parse_integer_kind(const Catalogue_field &f, const QString &value,
                                             QString &error)
{
    const int width = integer_value_width(f.value_type);
    QByteArray bytes(f.size, '\0');
    if (width == 0 || width > f.size) {
        error = QStringLiteral("the editor does not write this field");
        return std::nullopt;
    }
    int64_t number = 0;
    if (f.kind == Field_kind::check || f.kind == Field_kind::use_switch) {
        if (value != QLatin1String("on") && value != QLatin1String("off")) {
            error = QStringLiteral("a switch is \"on\" or \"off\"");
            return std::nullopt;
        }
        const bool on = value == QLatin1String("on");
        if (f.kind == Field_kind::use_switch)
            number = on ? use_switch_on : use_switch_off;
        else
            number = on ? 1 : 0;
    } else if (f.kind == Field_kind::check_spin && value == QLatin1String("off")) {
        // Stored as 0 even if min is higher. Typed as the digit 0, the value has to pass the range
        // test below.
        number = 0;
    } else {
        const std::optional<int64_t> parsed = parse_integer(value);
        if (!parsed || *parsed < f.min || *parsed > f.max) {
            error = QStringLiteral("needs a whole number from %1 to %2%3")
                        .arg(f.min)
                        .arg(f.max)
                        .arg(f.kind == Field_kind::check_spin ? QStringLiteral(" or \"off\"")
                                                              : QString());
            return std::nullopt;
        }
        number = *parsed;
    }
    little_endian::write(bytes, 0, width, uint64_t(number));
    return bytes;
}

// Takes an entry in either language, so a text written in one can be read while the other is in
// use.
std::optional<QByteArray> parse_list(const Catalogue_field &f, const QString &value, QString &error)
{
    int end = 0;
    const std::optional<QString> entry = unquoted(value, 0, end);
    const int width = integer_value_width(f.value_type);
    int index = -1;
    // The first list is searched first, and indexOf gives the first match. If a text occurs at two
    // indexes, the earlier one found wins, and format() then gives no text for the other because
    // the bytes differ.
    if (entry && end == value.size())
        for (int language = 0; language < 2 && index < 0; ++language)
            index = f.items[language].indexOf(*entry);
    if (index < 0 || width == 0 || width > f.size) {
        error = QStringLiteral("not an entry of the list: %1").arg(value);
        return std::nullopt;
    }
    QByteArray bytes(f.size, '\0');
    little_endian::write(bytes, 0, width, uint64_t(index));
    return bytes;
}

} // namespace

namespace
{

// Builds the text without proving that it reads back, which is left to format(). Relies on bytes
// having the field's size.
std::optional<QString> editor_form(const Catalogue_field &f, const QByteArray &bytes, int language)
{
    switch (f.kind) {
    case Field_kind::text:
        return text_form(bytes);
    case Field_kind::decimal: {
        const float value = little_endian::read_float(bytes, 0);
        // parse_float would refuse inf and nan, so they get no text.
        if (!std::isfinite(value))
            return std::nullopt;
        return shortest(value);
    }
    case Field_kind::hex:
    case Field_kind::hex32:
        return hex_text(bytes, f.upper_case);
    case Field_kind::check:
    case Field_kind::spin:
    case Field_kind::check_spin:
    case Field_kind::use_switch:
        return integer_form(f, bytes);
    case Field_kind::list:
        return list_form(f, bytes, language);
    case Field_kind::scenario:
        return scenario_form(bytes);
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> format(const Catalogue_field &f, const QByteArray &bytes, int language)
{
    if (bytes.size() != f.size)
        return std::nullopt;
    // Only a form that reads back as the same bytes: what the editor would refuse or change
    // (a PIN with letters, say) stays hexadecimal.
    std::optional<QString> text = editor_form(f, bytes, language);
    QString error;
    // A failed parse is an empty optional and so differs from bytes as well. A check of width 1 in
    // a 2-byte field shows the effect: 01 05 gives "on", which reads back as 01 00, so no text is
    // returned. The error message is dropped.
    if (text && parse(f, *text, error) != std::optional<QByteArray>(bytes))
        return std::nullopt;
    return text;
}

// Counterpart of editor_form. No language is needed because parse_list searches both. A decimal
// gives 4 bytes and a scenario Scenario_conditions::size bytes; the other kinds give f.size bytes.
std::optional<QByteArray> parse(const Catalogue_field &f, const QString &text, QString &error)
{
    switch (f.kind) {
    case Field_kind::text:
        return parse_text(f, text, error);
    case Field_kind::decimal: {
        const std::optional<float> value = parse_float(text);
        if (!value) {
            error = QStringLiteral("\"%1\" is not a decimal number").arg(text);
            return std::nullopt;
        }
        QByteArray bytes(4, '\0');
        little_endian::write_float(bytes, 0, *value);
        return bytes;
    }
    case Field_kind::hex:
    case Field_kind::hex32:
        return parse_hex(f, text, error);
    case Field_kind::check:
    case Field_kind::spin:
    case Field_kind::check_spin:
    case Field_kind::use_switch:
        return parse_integer_kind(f, text, error);
    case Field_kind::list:
        return parse_list(f, text, error);
    case Field_kind::scenario:
        return parse_scenario(text, error);
    }
    return std::nullopt;
}

// Keeps the stored byte order, unlike hex_text: 34 12 becomes hex:3412.
QString raw(const QByteArray &bytes)
{
    return QStringLiteral("hex:") + QString::fromLatin1(bytes.toHex());
}

std::optional<QByteArray> parse_raw(const QString &text, int size, QString &error)
{
    // Cuts the prefix off before it is tested. A text shorter than the prefix leaves no digits
    // here and then fails the startsWith test.
    const QByteArray digits = text.mid(4).toLatin1();
    const bool hex = text.startsWith(QLatin1String("hex:")) && digits.size() % 2 == 0 &&
                     std::all_of(digits.cbegin(), digits.cend(),
                                 [](char c) { return std::isxdigit(uint8_t(c)); });
    if (!hex) {
        error = QStringLiteral("raw bytes are written as hex: and pairs of hexadecimal digits");
        return std::nullopt;
    }
    // A negative size accepts any length. The prefix alone is then a valid empty value, which is
    // not the same as nullopt.
    if (size >= 0 && digits.size() != 2 * size) {
        error = QStringLiteral("wrong length: %1 bytes where the setting has %2")
                    .arg(digits.size() / 2)
                    .arg(size);
        return std::nullopt;
    }
    return QByteArray::fromHex(digits);
}

// Escapes what unquoted() would misread: a quote or backslash gets a backslash in front, and a
// character below 0x20 becomes \xNN, so a tab is \x09. Other characters are copied as they are.
QString quoted(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\') + c;
        else if (c.unicode() < 0x20)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

// Reads one quoted text beginning at start. On success end is the position just behind the closing
// quote, so a caller can continue there or check that nothing follows. After a refusal end is
// unchanged.
std::optional<QString> unquoted(const QString &text, int start, int &end, QString *error)
{
    const auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // The reason is left empty, so a caller can tell a missing opening quote from a broken text
    // and word its own message.
    if (start >= text.size() || text[start] != QLatin1Char('"'))
        return refuse(QString());
    QString out;
    for (int i = start + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"')) {
            end = i + 1;
            return out;
        }
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        // A backslash at the very end escapes nothing; leaving the loop reports the missing
        // closing quote.
        if (i + 1 >= text.size())
            break;
        const QChar next = text[++i];
        if (next == QLatin1Char('"') || next == QLatin1Char('\\')) {
            out += next;
            continue;
        }
        // Any other escape is refused rather than guessed: "\0" or "\q" may mean anything.
        QString digits = text.mid(i + 1, 2);
        const auto not_hex = [](QChar d) {
            // isxdigit is defined for unsigned char values, so larger code units are sorted out
            // before the call.
            return d.unicode() >= 0x80 || !std::isxdigit(d.unicode());
        };
        // Cut at the first character that is no hexadecimal digit, so for \x4g the message names
        // \x4.
        digits.truncate(
            int(std::find_if(digits.cbegin(), digits.cend(), not_hex) - digits.cbegin()));
        if (next != QLatin1Char('x') || digits.size() != 2)
            return refuse(
                QStringLiteral("unknown escape \"\\%1\": a text knows only \\\", "
                               "\\\\ and \\xNN")
                    .arg(next == QLatin1Char('x') ? QStringLiteral("x") + digits : QString(next)));
        out += QChar(digits.toUShort(nullptr, 16));
        // i stands on the x, so this moves it to the second digit and the loop's own step goes on
        // behind it. \x41 gives the letter A.
        i += 2;
    }
    return refuse(QStringLiteral("the closing double quote is missing"));
}

} // namespace field_value_text
