#pragma once

#include <QString>

#include <cstdint>

// What a product label may print as a unit's IMEI: exactly 15 decimal digits, and for an IMEI
// typed by hand also the check digit (Luhn), which catches one mistyped digit or two swapped
// neighbours. An IMEI the unit reports is not held to the check digit: the unit's own number
// is the one to print, whatever it is.
namespace imei_rule
{

enum class Problem : uint8_t {
    none,
    empty,
    not_digits,   // a letter, blank, line break or any other character that is not a digit
    too_long,     // digits only, more than 15 of them
    wrong_length, // digits only, fewer than 15 of them
    check_digit,  // 15 digits whose last one does not match the other 14
};

enum class Source : uint8_t {
    typed,   // given by a person: the check digit must match
    reported // read from the unit
};

Problem check(const QString &imei, Source source);

// Why the text is no IMEI, in English (the command line's language for its own texts).
QString describe(Problem problem, const QString &imei);
// Why a unit gave no IMEI: its reply named `named_size` bytes for it (0: nothing was read),
// where its field holds `field_size`.
QString describe_unread(int named_size, int field_size);

} // namespace imei_rule
