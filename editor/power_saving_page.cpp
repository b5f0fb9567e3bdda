/*
 * Fills the power-saving tree view with rows bound to bytes of the settings record. Two small
 * lambdas wrap page.add_row(), one for minute values and the other for plain on/off choices, so a
 * row below states little more than its label, place and tooltip. Rows that need an accelerometer
 * or a CAN bus are added when the unit's capabilities report them, and the other offsets stay
 * fixed when such a row is left out. page.finish() comes after the last row.
 */
#include "power_saving_page.h"

#include "device_config.h"
#include "single_panel_page.h"
#include "value_type.h"

#include <QCoreApplication>

namespace
{

// Looks the text up when the page is built. The context here must match the one in the
// QT_TRANSLATE_NOOP marks below, or the lookup falls back to the source text.
QString translated(const char *text)
{
    return QCoreApplication::translate("power_saving_page", text);
}

} // namespace

void build_power_saving_page(const Settings_page_context &ctx, QTreeView *view)
{
    const Unit_capabilities &caps = ctx.record->caps();
    single_panel_page page(ctx, view);
    const auto switched_value = [&](const char *label, int offset, uint8_t type, int max,
                                    const char *tooltip) {
        page.add_row(translated(label), 3201, offset, type, 1, max,
                     tooltip ? translated(tooltip) : QString(), true);
    };
    // Takes the setting id as an argument because the CAN row lives under 3202, whereas the minute
    // values are all under 3201.
    const auto on_off = [&](const char *label, uint16_t id, int offset, const char *tooltip) {
        page.add_row(translated(label), id, offset, TYPE_U8, 0, 1, translated(tooltip), false);
    };

    switched_value(
        QT_TRANSLATE_NOOP("power_saving_page", "Засыпать после выключения зажигания через, мин:"),
        0, TYPE_U8, 255, nullptr);
    if (caps.has_accelerometer)
        switched_value(
            QT_TRANSLATE_NOOP("power_saving_page", "Засыпать после остановки через, мин:"), 1,
            TYPE_U8, 255, nullptr);
    // A two-byte value: it takes offsets 2 and 3, which is why the next row starts at 4.
    switched_value(QT_TRANSLATE_NOOP("power_saving_page", "Засыпать после пробуждения через, мин:"),
                   2, TYPE_U16, 65535, nullptr);
    on_off(QT_TRANSLATE_NOOP("power_saving_page", "Засыпать при выполнении всех выбранных условий"),
           3201, 4,
           QT_TRANSLATE_NOOP("power_saving_page",
                             "Если галочка установлена, то устройство перейдет в спящий режим\n"
                             "только при одновременном выполнении всех выбранных выше условий.\n"
                             "Если галочка сброшена, то срабатывание любого из условий "
                             "приведет к\nпереходу в спящий режим"));
    on_off(QT_TRANSLATE_NOOP("power_saving_page", "Просыпаться по включению зажигания"), 3201, 5,
           QT_TRANSLATE_NOOP("power_saving_page",
                             "Если галочка установлена, то устройство проснется при включени "
                             "зажигания"));
    if (caps.has_accelerometer)
        on_off(QT_TRANSLATE_NOOP("power_saving_page", "Просыпаться по движению"), 3201, 6,
               QT_TRANSLATE_NOOP("power_saving_page",
                                 "Если галочка установлена, то устройство проснется при наличии "
                                 "движения"));
    switched_value(
        QT_TRANSLATE_NOOP("power_saving_page", "Просыпаться по времени, мин:"), 7, TYPE_U16, 65535,
        QT_TRANSLATE_NOOP("power_saving_page",
                          "Если галочка установлена, то устройство проснется через заданное "
                          "количество\nминут после перехода в спящий режим, даже если "
                          "отсутствует движение и зажигание выключено"));
    // Offsets count from the start of a setting, so this byte of 3202 does not collide with offset
    // 0 of 3201.
    if (caps.has_can)
        on_off(QT_TRANSLATE_NOOP("power_saving_page", "Просыпаться по активности на CAN-шине"),
               3202, 0,
               QT_TRANSLATE_NOOP("power_saving_page",
                                 "Если галочка установлена, то устройство проснется при наличии "
                                 "активности на CAN-шине автомобиля"));
    page.finish();
}
