/*
 * Judges the stored bytes of settings fields by the rules the schema gives them and puts a broken
 * rule into words. The checks pick their rows from settings_schema::ruled_fields() and pass the
 * field's bytes to check_rule, which decodes them as a float or a text and answers with a Problem.
 * check_field judges a single field, check_setting a whole value, and invalid_fields walks a
 * record under its lock and runs check_setting on the ruled settings it meets. describe is
 * separate from the checks and turns a Problem into a sentence.
 */
#include "setting_rules.h"

#include "cp1251_codec.h"
#include "device_config.h"
#include "little_endian.h"
#include "settings_schema.h"

#include <QRegularExpression>
#include <QTextCodec>

#include <cmath>

namespace setting_rules
{

namespace
{

using settings_schema::Ruled_field;

// The fields the rules cover: every subid of their settings, as the schema says.
const Ruled_field *ruled_field(uint16_t id, uint16_t offset)
{
    // The offset has to be the field's first byte: one that falls inside a field finds nothing.
    for (const Ruled_field &f : settings_schema::ruled_fields())
        if (f.id == id && f.offset == offset)
            return &f;
    return nullptr;
}

bool is_ruled_setting(uint16_t id)
{
    // Lets invalid_fields pass over a setting without rules before its value is copied.
    for (const Ruled_field &f : settings_schema::ruled_fields())
        if (f.id == id)
            return true;
    return false;
}

// A zero-padded Windows-1251 text up to its first zero.
QString stored_text(const QByteArray &bytes)
{
    // A text that fills its field has no zero to stop at: indexOf then gives -1 and the whole
    // field is decoded.
    const int end = bytes.indexOf('\0');
    return cp1251_codec()->toUnicode(end < 0 ? bytes : bytes.left(end));
}

bool whole_match(const QRegularExpression &pattern, const QString &text)
{
    // hasMatch() is content with a match anywhere in the text, so a pattern passed here has to
    // carry its own ^ and $.
    return pattern.match(text).hasMatch();
}

bool is_ipv4(const QString &host)
{
    static const QRegularExpression octet_form(QStringLiteral("^(\\d{1,3})(\\.(\\d{1,3})){3}$"));
    if (!whole_match(octet_form, host))
        return false;
    for (const QString &octet : host.split(QLatin1Char('.')))
        if (octet.toUInt() > 255)
            return false;
    return true;
}

// Eight groups of up to four hexadecimal digits, "::" standing for one or more zero groups.
bool is_ipv6(const QString &host)
{
    static const QRegularExpression group(QStringLiteral("^[0-9A-Fa-f]{1,4}$"));
    const int gap = host.indexOf(QLatin1String("::"));
    // Searching from one character after the first "::" finds overlapping pairs too, so ":::" is
    // refused as well.
    if (gap >= 0 && host.indexOf(QLatin1String("::"), gap + 1) >= 0)
        return false;
    const auto groups_in = [&](const QString &part, int &count) {
        // "::1" has nothing before its gap, which is allowed. An empty host also comes through
        // here and then fails because its count is 0, not 8.
        if (part.isEmpty())
            return true;
        for (const QString &g : part.split(QLatin1Char(':'))) {
            // A stray colon, as in "1:2:", makes an empty group, which the pattern refuses.
            if (!whole_match(group, g))
                return false;
            ++count;
        }
        return true;
    };
    int count = 0;
    if (gap < 0)
        return groups_in(host, count) && count == 8;
    // Both sides add to one count: "2001:db8::1" gives 2 + 1 = 3 and passes. Eight groups with a
    // gap fail, since the gap has to stand for at least one.
    return groups_in(host.left(gap), count) && groups_in(host.mid(gap + 2), count) && count < 8;
}

// A host name: dot-separated labels of letters, digits and inner hyphens; all-numeric names
// are IPv4 addresses and judged as such.
bool is_host_name(const QString &host)
{
    // The lookahead holds the whole name to 253 characters; a label is at most 1 + 61 + 1 = 63.
    static const QRegularExpression name(
        QStringLiteral("^(?=.{1,253}$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    static const QRegularExpression numeric(QStringLiteral("^[0-9.]+$"));
    if (whole_match(numeric, host))
        return is_ipv4(host);
    return whole_match(name, host);
}

Problem check_server_address(const QString &address)
{
    if (address.isEmpty())
        return Problem::none; // the server is not used
    // The last colon parts host and port, because an IPv6 host has colons of its own: "[::1]:80"
    // splits into "[::1]" and "80".
    const int colon = address.lastIndexOf(QLatin1Char(':'));
    // Covers both a missing colon (-1) and an empty host (0).
    if (colon <= 0)
        return Problem::server_address;
    const QString host = address.left(colon);
    const bool bracketed = host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'));
    // Without brackets an IPv6 address is judged as a name and fails on its colons. A bad host is
    // reported ahead of a bad port.
    const bool host_ok = bracketed ? is_ipv6(host.mid(1, host.size() - 2)) : is_host_name(host);
    if (!host_ok)
        return Problem::server_address;
    static const QRegularExpression digits(QStringLiteral("^\\d{1,5}$"));
    const QString port = address.mid(colon + 1);
    // At most five digits reach toUInt, so it cannot overflow; 0 and 99999 are stopped by the
    // range.
    if (!whole_match(digits, port) || port.toUInt() < 1 || port.toUInt() > 65535)
        return Problem::server_port;
    return Problem::none;
}

// Takes the bytes of one field, already cut to its size: both callers first make sure that the
// value reaches the field's end.
Problem check_rule(Value_rule rule, const QByteArray &bytes)
{
    static const QRegularExpression four_digits(QStringLiteral("^[0-9]{4}$"));
    static const QRegularExpression phone(QStringLiteral("^\\+?[0-9]*$"));
    switch (rule) {
    case Value_rule::none:
        break;
    case Value_rule::latitude: {
        const float value = little_endian::read_float(bytes, 0);
        // The limits themselves are allowed: 90 and -90 pass.
        return std::isfinite(value) && std::fabs(value) <= 90 ? Problem::none
                                                              : Problem::latitude_range;
    }
    case Value_rule::longitude: {
        const float value = little_endian::read_float(bytes, 0);
        return std::isfinite(value) && std::fabs(value) <= 180 ? Problem::none
                                                               : Problem::longitude_range;
    }
    case Value_rule::server_address:
        return check_server_address(stored_text(bytes));
    case Value_rule::pin:
        // Unlike an empty phone number or server address, an empty PIN breaks its rule.
        return whole_match(four_digits, QString::fromLatin1(bytes)) ? Problem::none
                                                                    : Problem::pin_digits;
    case Value_rule::phone: // an empty number, or the editor's bare "+", means no number
        return whole_match(phone, stored_text(bytes)) ? Problem::none : Problem::phone_number;
    }
    return Problem::none;
}

} // namespace

bool has_rule(uint16_t id, uint16_t offset)
{
    return ruled_field(id, offset) != nullptr;
}

Problem check_field(uint16_t id, uint16_t offset, const QByteArray &bytes)
{
    const Ruled_field *field = ruled_field(id, offset);
    if (!field || bytes.size() < field->size)
        return Problem::none;
    // Bytes beyond the field's size are dropped before the rule sees them.
    return check_rule(field->rule, bytes.left(field->size));
}

QVector<Field_problem> check_setting(uint16_t id, const QByteArray &value)
{
    QVector<Field_problem> problems;
    for (const Ruled_field &f : settings_schema::ruled_fields()) {
        // A field that a short value does not reach is skipped, while the others are still
        // checked. Nothing is sorted here: the order of the problems is that of ruled_fields().
        if (f.id != id || value.size() < f.offset + f.size)
            continue;
        const Problem problem = check_rule(f.rule, value.mid(f.offset, f.size));
        if (problem != Problem::none)
            problems.append({f.offset, f.size, problem});
    }
    return problems;
}

QVector<Invalid_field> invalid_fields(Device_config &record)
{
    QVector<Invalid_field> invalid;
    // Held for the whole walk, since s.storage is read after setting_by_index has returned.
    std::lock_guard<std::recursive_mutex> hold(record.lock());
    for (uint16_t index = 0; index < Device_config::max_setting_index; ++index) {
        const Indexed_setting s = record.setting_by_index(index);
        // 0 ends the enumeration, a negative result is an index to step over, and a positive one
        // is the length of the value at s.storage.
        if (s.result == 0)
            break;
        if (s.result < 0 || !is_ruled_setting(s.id))
            continue;
        const QByteArray value(reinterpret_cast<const char *>(s.storage), s.result);
        for (const Field_problem &p : check_setting(s.id, value))
            invalid.append({s.id, s.subid, p.offset, p.problem});
    }
    return invalid;
}

QString describe(Problem problem, int language)
{
    // Any language other than 1 gives Russian.
    const bool english = language == 1;
    switch (problem) {
    case Problem::none:
        return QString();
    case Problem::latitude_range:
        return english ? QStringLiteral("the latitude must be from -90 to 90 degrees")
                       : QStringLiteral("широта должна быть от -90 до 90 градусов");
    case Problem::longitude_range:
        return english ? QStringLiteral("the longitude must be from -180 to 180 degrees")
                       : QStringLiteral("долгота должна быть от -180 до 180 градусов");
    case Problem::server_address:
        return english ? QStringLiteral("a server address is NAME:PORT, IPv4:PORT or [IPv6]:PORT "
                                        "(for example monitoring.example.com:20332)")
                       : QStringLiteral("адрес сервера пишется как ИМЯ:ПОРТ, IPv4:ПОРТ или "
                                        "[IPv6]:ПОРТ (например, monitoring.example.com:20332)");
    case Problem::server_port:
        return english ? QStringLiteral("the port must be from 1 to 65535")
                       : QStringLiteral("порт должен быть от 1 до 65535");
    case Problem::pin_digits:
        return english ? QStringLiteral("the PIN must be four digits")
                       : QStringLiteral("пин-код должен состоять из четырёх цифр");
    case Problem::phone_number:
        return english ? QStringLiteral("a phone number is \"+\" and digits")
                       : QStringLiteral("номер телефона пишется как «+» и цифры");
    }
    return QString();
}

} // namespace setting_rules
