/*
 * Fills the track page with rows bound to settings 3101 to 3107, using two local helpers: one for
 * a switch with a number beside it, one for a plain switch. The texts are marked for translation
 * where they stand and translated when the row is made. The single_panel_page that collects the
 * rows is closed by finish() at the end.
 */
#include "track_page.h"

#include "device_config.h"
#include "single_panel_page.h"
#include "value_type.h"

#include <QCoreApplication>

namespace
{

// QT_TRANSLATE_NOOP only marks a literal for extraction; the lookup happens here, at run time. The
// context must be the same "track_page" as in the marks, otherwise the lookup misses and the
// source text is shown.
QString translated(const char *text)
{
    return QCoreApplication::translate("track_page", text);
}

} // namespace

void build_track_page(const Settings_page_context &ctx, QTreeView *view)
{
    // Only a builder: it goes away when this function returns, while the panel and its rows live
    // on as widgets in the view.
    single_panel_page page(ctx, view);
    // The number's range starts at 1, so 0 cannot be chosen in the spin box. The upper limit has
    // to fit the type: 65535 for TYPE_U16, 255 for TYPE_U8.
    const auto switched_value = [&](const char *label, uint16_t id, int offset, uint8_t type,
                                    int max, const char *tooltip) {
        page.add_row(translated(label), id, offset, type, 1, max, translated(tooltip), true);
    };
    const auto on_off = [&](const char *label, uint16_t id, const char *tooltip) {
        page.add_row(translated(label), id, 0, TYPE_U8, 0, 1, translated(tooltip), false);
    };

    // Setting 3101 holds three values one after the other: time in bytes 0 and 1, distance in
    // bytes 2 and 3, course in byte 4. A change of one type would move the offsets after it.
    switched_value(QT_TRANSLATE_NOOP("track_page", "Записывать трек по времени, сек:"), 3101, 0,
                   TYPE_U16, 65535,
                   QT_TRANSLATE_NOOP("track_page",
                                     "Если галочка установлена, то точки трека будут\n"
                                     "записываться через заданный промежутокк времени"));
    switched_value(QT_TRANSLATE_NOOP("track_page", "Записывать трек по расстоянию, м:"), 3101, 2,
                   TYPE_U16, 65535,
                   QT_TRANSLATE_NOOP("track_page",
                                     "Если галочка установлена, то точки трека будут\n"
                                     "записываться при прохождении заданного расстояния"));
    // The angle has a single byte, so the largest step is 255 degrees, not 359.
    switched_value(
        QT_TRANSLATE_NOOP("track_page", "Записывать трек по курсу, град:"), 3101, 4, TYPE_U8, 255,
        QT_TRANSLATE_NOOP("track_page", "Если галочка установлена, то точки трека будут\n"
                                        "записываться при изменении курса на заданную величину"));
    on_off(QT_TRANSLATE_NOOP("track_page", "Фильтровать трек при остановках"), 3102,
           QT_TRANSLATE_NOOP("track_page", "Если галочка установлена, то на остановках\n"
                                           "выбросы трека будут игнорироваться"));
    switched_value(
        QT_TRANSLATE_NOOP("track_page", "Фильтровать трек по HDOP:"), 3104, 0, TYPE_U8, 255,
        QT_TRANSLATE_NOOP("track_page", "Если галочка установлена, то при превышени HDOP\n"
                                        "заданного значения трек записываться не будет"));
    // Only units that have it: an option nobody sees must not touch its setting either.
    if (ctx.record->caps().has_inertial_navigation)
        on_off(QT_TRANSLATE_NOOP("track_page", "Использовать инерциальную навигацию"), 3103,
               QT_TRANSLATE_NOOP("track_page", "Если галочка установлена, то блок будет "
                                               "пытаться достроить трек даже при отсутствии "
                                               "спутников"));
    on_off(QT_TRANSLATE_NOOP("track_page", "Сбрасывать одометр на стоянках"), 3105,
           QT_TRANSLATE_NOOP("track_page", "Если галочка установлена, то при фиксации остановки\n"
                                           "встроенный одометр будет сброшен"));
    // Rows stand in the order of the calls, not of the ids: 3107 comes before 3106 here, as 3104
    // comes before 3103 above.
    on_off(QT_TRANSLATE_NOOP("track_page", "Считать пробег только при включенном зажигании"), 3107,
           QT_TRANSLATE_NOOP("track_page", "Если галочка установлена, то показания встроенного "
                                           "одометра будут увеличиваться только при "
                                           "подключенном зажигании"));
    on_off(QT_TRANSLATE_NOOP("track_page", "Запоминать последние координаты"), 3106,
           QT_TRANSLATE_NOOP("track_page", "Если галочка установлена, то при невозможности "
                                           "решения навигационной задачи будет использоваться "
                                           "последняя валидная координата"));
    // Must stay last: the caption width is measured over the rows added so far.
    page.finish();
}
