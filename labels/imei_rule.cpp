/*
 * Decides whether a text may be printed as an IMEI and words the reason when it may not. check
 * runs its tests in a fixed order and returns the first that fails. describe needs that result
 * together with the same text, because it searches the text again for the offending character. No
 * state is kept between calls.
 */
#include "imei_rule.h"

#include <algorithm>

namespace imei_rule
{

namespace
{

constexpr int imei_digits = 15;

// Only the ASCII digits pass, unlike QChar::isDigit, which takes other scripts' digits too;
// luhn_matches subtracts '0' and relies on this.
bool is_digit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Luhn: every second digit from the right, the check digit excluded, is doubled.
bool luhn_matches(const QString &digits)
{
    int sum = 0;
    for (int i = 0; i < digits.size(); ++i) {
        int digit = digits[digits.size() - 1 - i].unicode() - '0';
        // i counts from the right, so 0 is the check digit and odd places are doubled. Taking off
        // 9 adds the two digits: 8 becomes 16, then 7, as 1 + 6.
        if (i % 2 == 1) {
            digit *= 2;
            if (digit > 9)
                digit -= 9;
        }
        sum += digit;
    }
    return sum % 10 == 0;
}

} // namespace

Problem check(const QString &imei, Source source)
{
    if (imei.isEmpty())
        return Problem::empty;
    // all_of is true for an empty text, so that case has to be settled before this.
    if (!std::all_of(imei.cbegin(), imei.cend(), is_digit))
        return Problem::not_digits;
    if (imei.size() > imei_digits)
        return Problem::too_long;
    if (imei.size() != imei_digits)
        return Problem::wrong_length;
    if (source == Source::typed && !luhn_matches(imei))
        return Problem::check_digit;
    return Problem::none;
}

QString describe(Problem problem, const QString &imei)
{
    switch (problem) {
    case Problem::none:
        return QString();
    case Problem::empty:
        return QStringLiteral("the IMEI is empty");
    case Problem::too_long:
        return QStringLiteral("IMEI longer than 15 characters (%1)").arg(imei.size());
    case Problem::not_digits: {
        const auto bad = std::find_if_not(imei.cbegin(), imei.cend(), is_digit);
        const QChar c = *bad;
        // A blank or control character would be invisible in the message, so its code is shown: a
        // tab reads U+0009.
        const QString shown =
            c.isPrint() && !c.isSpace()
                ? QStringLiteral("\"%1\"").arg(c)
                : QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        return QStringLiteral("an IMEI is 15 digits; character %1 is %2")
            .arg(int(bad - imei.cbegin()) + 1)
            .arg(shown);
    }
    case Problem::wrong_length:
        return QStringLiteral("an IMEI is 15 digits, not %1").arg(imei.size());
    case Problem::check_digit:
        return QStringLiteral("the IMEI's check digit (the last) does not match the other 14: "
                              "a digit is mistyped");
    }
    return QString();
}

// A value longer than the unit's IMEI field does not fit it and is not read at all.
QString describe_unread(int named_size, int field_size)
{
    if (named_size > field_size)
        return QStringLiteral("IMEI longer than 15 characters (the unit sent %1 bytes for it)")
            .arg(named_size);
    return QStringLiteral("no IMEI");
}

} // namespace imei_rule
