/*
 * Formats the CAN processor's version, firmware date and update percentage as text, with the byte
 * fields going through one two-digit hexadecimal helper.
 */
#include "can_info_text.h"

#include <cmath>

namespace
{

QString two_hex_digits(uint8_t value)
{
    // Pads to two digits, so 10 gives "0a" and 31 gives "1f".
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0'));
}

} // namespace

QString Can_info_text::label(const TCan_boot_inf &info, float percent)
{
    QString text = tr("Информация о CAN-процессоре:\n");
    text += tr("Версия процессора: X0%1-%2-%3\n")
                .arg(info.hw_version)
                .arg(two_hex_digits(info.option), two_hex_digits(info.sw_version));
    text += tr("Дата прошивки: %1.%2.%3\n")
                .arg(two_hex_digits(info.date_first), two_hex_digits(info.date_second),
                     two_hex_digits(info.date_third));
    text += tr("Процент обновления ПО CAN процессора: %1\n").arg(percent_text(percent));
    return text;
}

QString Can_info_text::version_text(const TCan_boot_inf &info)
{
    return QStringLiteral("X0%1-%2-%3")
        .arg(info.hw_version)
        .arg(two_hex_digits(info.option), two_hex_digits(info.sw_version));
}

QString Can_info_text::percent_text(float percent)
{
    // NaN and infinities have no whole part to show, so they read as "0".
    if (!std::isfinite(percent))
        return QStringLiteral("0");
    // Truncating first matters because formatting with no decimals rounds: 99.9 would otherwise
    // show as 100 before the update has ended.
    return QString::number(double(std::trunc(percent)), 'f', 0);
}
