/*
 * Turns one constant table of display rows into the lines a state page lists for a unit type, and
 * into the texts of those lines. The small constexpr builders compose each table row at compile
 * time. At run time lines() walks the table, gathers neighbouring rows that repeat together, and
 * expands each group against the unit's capabilities into State_line entries. A State_line keeps a
 * pointer to its table row and the chosen element, and produces its name, title and words when
 * asked, while its type and size come from the state catalogue. Table order is page order, so
 * moving a row moves it on screen.
 */
#include "state_display.h"

#include "state_catalogue.h"
#include "translated_text.h"

#include <QCoreApplication>

#include <cstring>
#include <iterator>

namespace
{

using U = Unit_capabilities;
using capability::has;
using Page = State_page;
using live_param::digital_output_base;
using live_param::ext_output_base;

// Must equal the literal context in the QT_TRANSLATE_NOOP calls below. That macro leaves just the
// source text in the table, so the lookup has to supply the context again; the calls repeat the
// literal because lupdate collects it from the source as written.
constexpr const char texts[] = "MainWindow";

// The other two row makers, text() and on_off(), start from this one; what it leaves alone keeps
// the defaults of State_display_row: shown as a number, not counted, no section, present for every
// unit type. The row stores bare pointers, so the texts must outlive it, as string literals do.
constexpr State_display_row value(Page page, uint16_t param_id, const char *name,
                                  const char *unit = nullptr)
{
    // Fills the first two members by position, so page and param_id must stay first, in this
    // order, in State_display_row.
    State_display_row r{page, param_id};
    r.name = name;
    r.unit = unit;
    return r;
}

// Has no unit argument: a text row's unit stays nullptr.
constexpr State_display_row text(Page page, uint16_t param_id, const char *name)
{
    State_display_row r = value(page, param_id, name);
    r.display = DISPLAY_TEXT;
    return r;
}

// The word for on comes before the word for off. Both are plain pointers, so swapping them
// compiles and shows the opposite state.
constexpr State_display_row on_off(Page page, uint16_t param_id, const char *name, const char *on,
                                   const char *off)
{
    State_display_row r = value(page, param_id, name);
    r.display = DISPLAY_ON_OFF;
    r.on_text = on;
    r.off_text = off;
    return r;
}

// Wraps a finished row and changes its display alone, so a unit given to value() survives: the
// clock row keeps its "UTC".
constexpr State_display_row date_time(State_display_row r)
{
    r.display = DISPLAY_DATE_TIME;
    return r;
}

// Makes param_id a base that the row itself does not show. Base 2007 with four servers gives 2008
// to 2011, and base 2011 gives 2012 to 2015, so the two traffic rows do not overlap. Likewise
// geozone 1 is parameter 117, although base 116 is also the jamming sensor's own row. Pass
// State_name::plain when the section title carries the number instead.
constexpr State_display_row counted(State_display_row r, uint8_t U::*count,
                                    State_name form = State_name::numbered)
{
    r.count = count;
    r.name_form = form;
    return r;
}

// The title also decides grouping: adjacent counted rows of a page with the same title and the
// same count are interleaved by element. when_empty matters just for a counted row, since an
// uncounted one is expanded as a single element, and it is read from the first row of a group.
constexpr State_display_row in_section(State_display_row r, const char *section,
                                       bool when_empty = false)
{
    r.section = section;
    r.section_when_empty = when_empty;
    return r;
}

// Replaces the row's rule rather than adding to it, so with nested calls the outermost rule would
// win. The rule is tested when the row is expanded for a unit.
constexpr State_display_row only(State_display_row r, Capability_rule rule)
{
    r.when = rule;
    return r;
}

// Texts used by several rows are kept once here, so a changed wording or translation reaches all
// the rows that name the constant.
constexpr const char *on = QT_TRANSLATE_NOOP("MainWindow", "вкл.");
constexpr const char *off = QT_TRANSLATE_NOOP("MainWindow", "выкл.");
constexpr const char *moving = QT_TRANSLATE_NOOP("MainWindow", "движение");
constexpr const char *parked = QT_TRANSLATE_NOOP("MainWindow", "стоянка");
// Serves as the off word of the jamming, tamper and alarm button rows, so it has to read well for
// each of them.
constexpr const char *normal = QT_TRANSLATE_NOOP("MainWindow", "норма");
constexpr const char *pieces = QT_TRANSLATE_NOOP("MainWindow", "шт.");
// Stands after the course as well as after temperatures, so a translation has to suit both.
constexpr const char *degrees = QT_TRANSLATE_NOOP("MainWindow", "град.");
constexpr const char *volts = QT_TRANSLATE_NOOP("MainWindow", "В");
constexpr const char *pulses = QT_TRANSLATE_NOOP("MainWindow", "имп.");
constexpr const char *hertz = QT_TRANSLATE_NOOP("MainWindow", "Гц");
constexpr const char *kilobytes = QT_TRANSLATE_NOOP("MainWindow", "кБ");
// The trailing space here and in the input and output names below is part of the text: name()
// appends the number directly, and a translation without the space would run the two together.
constexpr const char *server = QT_TRANSLATE_NOOP("MainWindow", "Сервер ");
constexpr const char *analog_input = QT_TRANSLATE_NOOP("MainWindow", "Аналоговый вход ");
constexpr const char *digital_input = QT_TRANSLATE_NOOP("MainWindow", "Цифровой вход ");
constexpr const char *digital_output = QT_TRANSLATE_NOOP("MainWindow", "Цифровой выход ");
constexpr const char *pulse_input = QT_TRANSLATE_NOOP("MainWindow", "Импульсный вход ");
constexpr const char *frequency_input = QT_TRANSLATE_NOOP("MainWindow", "Частотный вход ");

// The rows, page by page, in the order each page shows them.
constexpr State_display_row display_rows[] = {
    // System: the unit, its firmware, its clock and its servers.
    value(Page::system, live_param::unit_type, QT_TRANSLATE_NOOP("MainWindow", "Тип устройства:")),
    text(Page::system, live_param::imei, "IMEI:"),
    value(Page::system, 6, QT_TRANSLATE_NOOP("MainWindow", "Серийный номер устройства:")),
    text(Page::system, live_param::firmware_version,
         QT_TRANSLATE_NOOP("MainWindow", "Версия прошивки:")),
    text(Page::system, 3, QT_TRANSLATE_NOOP("MainWindow", "Версия прошивки модема:")),
    text(Page::system, 4, QT_TRANSLATE_NOOP("MainWindow", "Версия прошивки GPS приемника:")),
    text(Page::system, 8, QT_TRANSLATE_NOOP("MainWindow", "ICCID SIM-карты:")),
    date_time(value(Page::system, 10, QT_TRANSLATE_NOOP("MainWindow", "Текущее время:"), "UTC")),
    value(Page::system, 9, QT_TRANSLATE_NOOP("MainWindow", "Время с последней перезагрузки:"),
          QT_TRANSLATE_NOOP("MainWindow", "сек.")),
    in_section(
        counted(value(Page::system, 12, server, pieces), &U::server_count, State_name::counted),
        QT_TRANSLATE_NOOP("MainWindow", "Количество записей в черных ящиках:"), true),
    in_section(counted(on_off(Page::system, 16, server, QT_TRANSLATE_NOOP("MainWindow", "на связи"),
                              QT_TRANSLATE_NOOP("MainWindow", "нет соединения")),
                       &U::server_count, State_name::counted),
               QT_TRANSLATE_NOOP("MainWindow", "Состояние соединений:"), true),

    // Navigation.
    value(Page::navigation, 101, QT_TRANSLATE_NOOP("MainWindow", "Широта:")),
    value(Page::navigation, 102, QT_TRANSLATE_NOOP("MainWindow", "Долгота:")),
    value(Page::navigation, 103, QT_TRANSLATE_NOOP("MainWindow", "Скорость:")),
    value(Page::navigation, 104, QT_TRANSLATE_NOOP("MainWindow", "Курс:"), degrees),
    value(Page::navigation, 105, QT_TRANSLATE_NOOP("MainWindow", "Высота:"),
          QT_TRANSLATE_NOOP("MainWindow", "м.")),
    value(Page::navigation, 106, QT_TRANSLATE_NOOP("MainWindow", "HDOP:")),
    value(Page::navigation, 107, QT_TRANSLATE_NOOP("MainWindow", "PDOP:")),
    value(Page::navigation, 108, QT_TRANSLATE_NOOP("MainWindow", "VDOP:")),
    value(Page::navigation, 109, QT_TRANSLATE_NOOP("MainWindow", "Видимых спутников GPS:"), pieces),
    value(Page::navigation, 110, QT_TRANSLATE_NOOP("MainWindow", "Видимых спутников ГЛОНАСС:"),
          pieces),
    value(Page::navigation, 112, QT_TRANSLATE_NOOP("MainWindow", "Используемых спутников:"),
          pieces),
    value(Page::navigation, live_param::odometer, QT_TRANSLATE_NOOP("MainWindow", "Одометр GPS:"),
          QT_TRANSLATE_NOOP("MainWindow", "км.")),
    on_off(Page::navigation, 114, QT_TRANSLATE_NOOP("MainWindow", "Датчик движения GPS:"), moving,
           parked),
    value(Page::navigation, live_param::trip_counter,
          QT_TRANSLATE_NOOP("MainWindow", "Счетчик поездок:"), pieces),
    on_off(Page::navigation, 116, QT_TRANSLATE_NOOP("MainWindow", "Датчик глушения GPS:"),
           QT_TRANSLATE_NOOP("MainWindow", "глушение"), normal),
    in_section(counted(on_off(Page::navigation, 116, QT_TRANSLATE_NOOP("MainWindow", "Геозона "),
                              QT_TRANSLATE_NOOP("MainWindow", "внутри"),
                              QT_TRANSLATE_NOOP("MainWindow", "снаружи")),
                       &U::geozone_count, State_name::counted),
               QT_TRANSLATE_NOOP("MainWindow", "Геозоны:"), true),

    // Inputs and outputs.
    counted(value(Page::inputs, 1000, analog_input, volts), &U::analog_input_count),
    counted(on_off(Page::inputs, 1040, digital_input, on, off), &U::digital_input_count),
    counted(on_off(Page::inputs, digital_output_base, digital_output, on, off),
            &U::digital_output_count),
    counted(value(Page::inputs, 1080, pulse_input, pulses), &U::pulse_input_count),
    counted(value(Page::inputs, 1100, frequency_input, hertz), &U::frequency_input_count),
    counted(value(Page::inputs, 1120, QT_TRANSLATE_NOOP("MainWindow", "Частотный выход "), hertz),
            &U::frequency_output_count),
    in_section(
        counted(value(Page::inputs, 1140, QT_TRANSLATE_NOOP("MainWindow", "Датчик уровня топлива "),
                      QT_TRANSLATE_NOOP("MainWindow", "польз. код")),
                &U::fuel_sensor_count),
        QT_TRANSLATE_NOOP("MainWindow", "Датчики уровня топлива:")),
    in_section(counted(value(Page::inputs, 1180,
                             QT_TRANSLATE_NOOP("MainWindow", "Датчик температуры "), degrees),
                       &U::temp_sensor_count),
               QT_TRANSLATE_NOOP("MainWindow", "Датчики температуры 1-Wire:")),
    in_section(
        counted(on_off(Page::inputs, 1200, QT_TRANSLATE_NOOP("MainWindow", "Датчик вскрытия "),
                       QT_TRANSLATE_NOOP("MainWindow", "вскрытие"), normal),
                &U::tamper_count),
        QT_TRANSLATE_NOOP("MainWindow", "Датчики вскрытия корпуса:")),
    on_off(Page::inputs, 1241, QT_TRANSLATE_NOOP("MainWindow", "Зажигание:"), on, off),
    // The Х of the X axis is Cyrillic, as the units' documents write it.
    only(value(Page::inputs, 1243, QT_TRANSLATE_NOOP("MainWindow", "Ось акселерометра Х:"), "g"),
         has(&U::has_accelerometer)),
    only(value(Page::inputs, 1244, QT_TRANSLATE_NOOP("MainWindow", "Ось акселерометра Y:"), "g"),
         has(&U::has_accelerometer)),
    only(value(Page::inputs, 1245, QT_TRANSLATE_NOOP("MainWindow", "Ось акселерометра Z:"), "g"),
         has(&U::has_accelerometer)),
    only(on_off(Page::inputs, 1249,
                QT_TRANSLATE_NOOP("MainWindow", "Датчик движения акселерометра:"), moving, parked),
         has(&U::has_accelerometer)),
    value(Page::inputs, 1250, QT_TRANSLATE_NOOP("MainWindow", "Датчик температуры внутренний:"),
          degrees),
    only(on_off(Page::inputs, 1251, QT_TRANSLATE_NOOP("MainWindow", "Тревожная кнопка:"),
                QT_TRANSLATE_NOOP("MainWindow", "тревога"), normal),
         has(&U::has_alarm_button)),
    value(Page::inputs, 1252, QT_TRANSLATE_NOOP("MainWindow", "Напряжение бортовой сети:"), volts),
    only(value(Page::inputs, 1253,
               QT_TRANSLATE_NOOP("MainWindow", "Напряжение встроенного аккумулятора:"), volts),
         has(&U::has_battery_voltage)),
    only(on_off(Page::inputs, 1256, QT_TRANSLATE_NOOP("MainWindow", "Датчик авторизации:"),
                QT_TRANSLATE_NOOP("MainWindow", "пройдена"),
                QT_TRANSLATE_NOOP("MainWindow", "не пройдена")),
         has(&U::has_authorization)),
    only(text(Page::inputs, 1257, QT_TRANSLATE_NOOP("MainWindow", "Текущий авторизованный ключ:")),
         has(&U::has_authorization)),
    only(value(Page::inputs, live_param::engine_hours, QT_TRANSLATE_NOOP("MainWindow", "Моточасы:"),
               QT_TRANSLATE_NOOP("MainWindow", "ч")),
         has(&U::has_engine_hours)),

    // The cellular network and each server's traffic.
    value(Page::network, 2001, "MCC:"),
    value(Page::network, 2002, "MNC:"),
    value(Page::network, 2003, "LAC:"),
    value(Page::network, 2004, "CELLID:"),
    value(Page::network, 2005, QT_TRANSLATE_NOOP("MainWindow", "Уровень сигнала:")),
    in_section(counted(value(Page::network, live_param::traffic_sent_base,
                             QT_TRANSLATE_NOOP("MainWindow", "Отправлено:"), kilobytes),
                       &U::server_count, State_name::plain),
               QT_TRANSLATE_NOOP("MainWindow", "Трафик сервер %1:")),
    in_section(counted(value(Page::network, live_param::traffic_received_base,
                             QT_TRANSLATE_NOOP("MainWindow", "Принято:"), kilobytes),
                       &U::server_count, State_name::plain),
               QT_TRANSLATE_NOOP("MainWindow", "Трафик сервер %1:")),

    // The extension board's inputs and outputs.
    counted(value(Page::extension, 1260, analog_input, volts), &U::ext_input_count),
    counted(on_off(Page::extension, 1320, digital_input, on, off), &U::ext_input_count),
    counted(value(Page::extension, 1300, pulse_input, pulses), &U::ext_input_count),
    counted(value(Page::extension, 1280, frequency_input, hertz), &U::ext_input_count),
    counted(on_off(Page::extension, ext_output_base, digital_output, on, off),
            &U::ext_output_count),
};

// Looks the text up at each call and keeps no copy. A row without a unit, section or on/off words
// passes nullptr through here, so translated_text has to cope with it.
QString window_text(const char *source)
{
    return translated_text(texts, source, text_language::as_installed(0));
}

// Counted rows of one section stand element by element (a server's sent, then received).
bool same_group(const State_display_row &a, const State_display_row &b)
{
    // Testing a.count and then equality covers b.count too, and both sections are known to be
    // non-null before strcmp. Titles are compared by content because equal literals written in two
    // rows need not share an address. The two server rows of the system page share a count but not
    // a title, so they stay separate groups: all the record counts, then all the connections.
    return a.page == b.page && a.count && a.count == b.count && a.section && b.section &&
           std::strcmp(a.section, b.section) == 0;
}

// Appends the lines of one group, the half-open range from first to end. The count is taken from
// the first row, which is enough because same_group() admits just rows with the same count. An
// uncounted row comes alone and passes through the loop once, keeping its own id and number 0.
void expand_group(const State_display_row *first, const State_display_row *end,
                  const Unit_capabilities &caps, QVector<State_line> &out)
{
    // The arrow binds tighter than .*, so this reads from caps the member that first->count points
    // to.
    const uint8_t elements = first->count ? caps.*first->count : 1;
    // Leaves a line with parameter 0 and number 0 so that the title still appears. It stands for
    // no parameter: a page should check param_id before using its name, which would end in 0. The
    // row's rule is not consulted here.
    if (elements == 0 && first->section_when_empty)
        out.append({first, 0, 0});
    // Elements outside, rows inside: with two servers the traffic group gives 2008, 2012, 2009,
    // 2013. The counter is wider than the uint8_t limit so that it can pass 255; a uint8_t would
    // wrap to 0 and never end the loop at that count.
    for (uint16_t element = 1; element <= elements; ++element)
        for (const State_display_row *row = first; row != end; ++row)
            if (row->when.holds(caps))
                out.append({row, uint16_t(row->count ? row->param_id + element : row->param_id),
                            row->count ? element : uint16_t(0)});
}

} // namespace

// The number goes after the translated base, so a language cannot place it elsewhere in the name.
QString State_line::name() const
{
    const QString base = window_text(row->name);
    switch (row->name_form) {
    case State_name::plain:
        return base;
    case State_name::numbered:
        return base + QString::number(number) + QStringLiteral(":  ");
    case State_name::counted:
        return base + QString::number(number);
    }
    // Reached just for a value outside the three enumerators. The switch has no default, which
    // lets a compiler warn when a new form is added without a case.
    return base;
}

// The placeholder is sought in the translated title, so a translation has to keep %1 or the
// servers' titles become identical. For element 2 "Трафик сервер %1:" becomes "Трафик сервер 2:".
// Titles without it skip arg(), which would otherwise print a Qt warning about a missing argument.
QString State_line::section() const
{
    const QString title = window_text(row->section);
    return title.contains(QLatin1String("%1")) ? title.arg(number) : title;
}

QString State_line::unit() const
{
    return window_text(row->unit);
}

QString State_line::on_text() const
{
    return window_text(row->on_text);
}

QString State_line::off_text() const
{
    return window_text(row->off_text);
}

// An id the catalogue lacks gives index -1, which must not reach catalogue_entry(). The fallback
// here and the one in size() belong together: an unsigned byte, one byte long. Change them as a
// pair.
uint8_t State_line::type() const
{
    const int index = catalogue_index_of(param_id);
    return index >= 0 ? catalogue_entry(index).type : TYPE_U8;
}

uint16_t State_line::size() const
{
    const int index = catalogue_index_of(param_id);
    return index >= 0 ? catalogue_entry(index).size : 1;
}

namespace state_display
{

// Visits each group once and keeps those of the wanted page. The lines point into the constant
// table, so they stay usable after the call and after caps is gone.
QVector<State_line> lines(const Unit_capabilities &caps, State_page page)
{
    QVector<State_line> out;
    const State_display_row *row = std::begin(display_rows);
    while (row != std::end(display_rows)) {
        const State_display_row *end = row + 1;
        // Extends the group by comparing with its first row, so just neighbours join: a row with
        // the same title placed further down would start a group of its own. An uncounted row
        // matches nothing and stays alone.
        while (end != std::end(display_rows) && same_group(*row, *end))
            ++end;
        // One test covers the whole group, because its rows share a page.
        if (row->page == page)
            expand_group(row, end, caps, out);
        // end is at least row + 1, so the walk moves forward even past groups of other pages.
        row = end;
    }
    return out;
}

// Any number other than 1, 2 or 3 gets the last range, not just 4, so a wrong group is not
// reported. The ranges leave gaps, such as 2135 to 2150, that belong to no group.
Id_range can_group(int group)
{
    switch (group) {
    case 1:
        return {2101, 2134};
    case 2:
        return {2151, 2173};
    case 3:
        return {2201, 2220};
    default:
        return {2251, 2303};
    }
}

} // namespace state_display
