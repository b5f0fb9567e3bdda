/*
 * Keeps one constant table that maps the bytes of a unit's settings to fields, and turns it into
 * the fields, texts and storage pointers for a given unit type. Small constexpr builders make the
 * rows, and static_asserts compare them with the settings registry and with one another during
 * compilation. At run time expand() walks the table in order, groups neighbouring rows that repeat
 * together and emits Schema_field values filtered by Unit_capabilities. Each field points at its
 * row and derives its names and its place in a Device_config from it. Table order is therefore
 * also output order.
 */
#include "settings_schema.h"

#include "cp1251_codec.h"
#include "device_config.h"
#include "own_setting.h"
#include "scenario_conditions.h"
#include "settings_registry.h"
#include "state_catalogue.h"
#include "translated_text.h"

#include <QCoreApplication>
#include <QTextCodec>

#include <array>
#include <cstring>
#include <iterator>

namespace
{

using U = Unit_capabilities;
using capability::has;
using capability::lacks;
using Page = Settings_page;
using Section = Settings_section;

// ---- kinds of rows

constexpr Setting_row field(uint16_t id, uint16_t offset, uint16_t size, Field_kind kind,
                            uint8_t value_type = 0, int32_t min = 0, int32_t max = 0)
{
    // Whatever is not set here, such as the page, the texts, the repetition and the condition,
    // keeps the defaults of Setting_row until the calls chained after a builder fill it in. A kind
    // without a numeric range leaves value_type, min and max at 0. The whole chain is constexpr,
    // which is what lets the static_asserts below read the finished table.
    Setting_row r;
    r.id = id;
    r.offset = offset;
    r.size = size;
    r.kind = kind;
    r.value_type = value_type;
    r.min = min;
    r.max = max;
    return r;
}

// Windows-1251 text of at most `chars` bytes (the byte after them stays the terminating zero).
constexpr Setting_row text(uint16_t id, uint16_t offset, uint16_t chars)
{
    // The size counts the editable bytes alone, so the next field of the setting may start no
    // earlier than offset + chars + 1. In setting 3002 the APN takes bytes 0 to 28, its zero is
    // byte 29, and the user name starts at byte 30.
    return field(id, offset, chars, Field_kind::text);
}
// A four-byte value without min or max: its limits come from the row's Value_rule instead. A
// 12-byte geozone element holds one at 0 for the latitude and one at 4 for the longitude, with the
// radius after them at 8.
constexpr Setting_row decimal(uint16_t id, uint16_t offset)
{
    return field(id, offset, 4, Field_kind::decimal);
}
// Bytes shown most significant first.
constexpr Setting_row identifier(uint16_t id, uint16_t size)
{
    // Starts at offset 0 because the identifier is the whole element: keys and temperature sensors
    // are 8 bytes here and 8 bytes in the registry.
    return field(id, 0, size, Field_kind::hex);
}
// A kind of its own next to `hex`, for an identifier held in 4 bytes; it fills the whole 4-byte
// element of setting 5035.
constexpr Setting_row identifier32(uint16_t id)
{
    return field(id, 0, 4, Field_kind::hex32);
}
// One byte held to 0 and 1. The type and range are given although the editor is a check box,
// because Schema_field::integer() counts check fields among the integer ones.
constexpr Setting_row on_off(uint16_t id, uint16_t offset = 0)
{
    return field(id, offset, 1, Field_kind::check, TYPE_U8, 0, 1);
}
constexpr Setting_row number(uint16_t id, uint16_t offset, uint8_t type, int32_t min, int32_t max)
{
    // The size follows from the type, so the two cannot disagree in a row. The range may be
    // narrower than the type allows: the RS-485 address of a fuel sensor is a TYPE_U8 that stops
    // at 100.
    return field(id, offset, uint16_t(integer_value_width(type)), Field_kind::spin, type, min, max);
}
// A number that can be switched off: 0.
constexpr Setting_row switched(uint16_t id, uint16_t offset, uint8_t type, int32_t min, int32_t max)
{
    // Since 0 is the off state, a range here usually starts at 1. Rows whose top depends on the
    // unit type pass min 1 and max 0 and chain up_to(); that 0 is no limit, because field_at()
    // takes the maximum from the unit type's count when the row has max_count.
    return field(id, offset, uint16_t(integer_value_width(type)), Field_kind::check_spin, type, min,
                 max);
}
constexpr Setting_row choice(uint16_t id, uint16_t offset, const Schema_list &list)
{
    // A list takes one byte however many entries it offers. Its entries are translated in items()
    // with the row's own context, so a list must be marked for translation under the same context
    // that its row names, or the lookup would search the wrong one.
    return field(id, offset, 1, Field_kind::list, TYPE_U8).entries(list);
}

// ---- list entries

constexpr const char *protocol_entries[] = {QT_TRANSLATE_NOOP("ServerSettingsWidget", "Выключен"),
                                            "EGTS",
                                            "WIALON IPS",
                                            "ZORV",
                                            "NDTP",
                                            "WIALON COMBINE"};
// The list points at the array, which has static storage and so lives as long as the program.
// std::size keeps the count in step when an entry is added, and the cast to uint8_t limits a list
// to 255 entries. items() returns them in this order, so a new entry in the middle moves the
// position of those after it.
constexpr Schema_list protocols{protocol_entries, uint8_t(std::size(protocol_entries))};

constexpr const char *input_type_entries[] = {
    QT_TRANSLATE_NOOP("MainWindow", "Цифровой"), QT_TRANSLATE_NOOP("MainWindow", "Частотный"),
    QT_TRANSLATE_NOOP("MainWindow", "Импульсный"), QT_TRANSLATE_NOOP("MainWindow", "Аналоговый")};
// Shared by the unit's own multifunction inputs (3371) and those of the extension board (5001
// onwards), so a change here shows in both. The active levels below are shared the same way, by
// 3371 and 5016 onwards.
constexpr Schema_list input_types{input_type_entries, uint8_t(std::size(input_type_entries))};

constexpr const char *active_level_entries[] = {QT_TRANSLATE_NOOP("MainWindow", "Низкий"),
                                                QT_TRANSLATE_NOOP("MainWindow", "Высокий")};
constexpr Schema_list active_levels{active_level_entries, uint8_t(std::size(active_level_entries))};

constexpr const char *interface_entries[] = {QT_TRANSLATE_NOOP("MainWindow", "Выключена"),
                                             QT_TRANSLATE_NOOP("MainWindow", "RS-232"),
                                             QT_TRANSLATE_NOOP("MainWindow", "RS-485")};
// Shared by the camera and the extension board. The lists for the scales and the radio tag reader
// offer the same choices but word the first one differently, because the Russian for "off" has to
// agree with the noun it describes; merging the lists would break that agreement.
constexpr Schema_list interfaces{interface_entries, uint8_t(std::size(interface_entries))};

constexpr const char *fuel_sensor_entries[] = {QT_TRANSLATE_NOOP("MainWindow", "Выключен"),
                                               QT_TRANSLATE_NOOP("MainWindow", "RS-485")};
// RS-485 is at position 1 here but at position 2 in `interfaces`, so neither list can take the
// place of the other.
constexpr Schema_list fuel_sensor_types{fuel_sensor_entries,
                                        uint8_t(std::size(fuel_sensor_entries))};

constexpr const char *camera_type_entries[] = {QT_TRANSLATE_NOOP("MainWindow", "OV528"),
                                               QT_TRANSLATE_NOOP("MainWindow", "QQZM"),
                                               QT_TRANSLATE_NOOP("MainWindow", "QQZM 2")};
constexpr Schema_list camera_types{camera_type_entries, uint8_t(std::size(camera_type_entries))};

// Resolutions read the same in every language.
constexpr const char *resolution_entries[] = {"320x240", "640x480", "1024x768", "1280x1024"};
constexpr Schema_list resolutions{resolution_entries, uint8_t(std::size(resolution_entries))};

constexpr const char *scales_entries[] = {QT_TRANSLATE_NOOP("MainWindow", "Выключены"),
                                          QT_TRANSLATE_NOOP("MainWindow", "RS-232"),
                                          QT_TRANSLATE_NOOP("MainWindow", "RS-485")};
constexpr Schema_list scales_interfaces{scales_entries, uint8_t(std::size(scales_entries))};

constexpr const char *reader_entries[] = {QT_TRANSLATE_NOOP("NRFBeaconsSettingsWidget", "Выключен"),
                                          "RS-232", "RS-485"};
constexpr Schema_list reader_interfaces{reader_entries, uint8_t(std::size(reader_entries))};

// "Не отправлять", then the authorised phones by number.
constexpr const char *sms_entries[] = {QT_TRANSLATE_NOOP("scenario_action_cell", "Не отправлять")};
// The third member names the capability that adds numbered entries after the fixed one. For a unit
// type with 5 phones items() gives six entries: the fixed text, then "1" to "5". With the fixed
// text at position 0, phone n is at position n, so a second fixed entry would shift every phone by
// one.
constexpr Schema_list sms_recipients{sms_entries, uint8_t(std::size(sms_entries)), &U::phone_count};

// ---- the texts that recur

constexpr const char server_texts[] = "ServerSettingsWidget";
// These contexts are passed to the rows at run time, while QT_TRANSLATE_NOOP needs the same name
// as a literal so that the translation tools can collect the text. Each context is therefore
// written in two places, and the two must match for a translation to be found.
constexpr const char sim_texts[] = "connection_page";
constexpr const char transmission_texts[] = "TranslationSettingsWidget";
constexpr const char track_texts[] = "track_page";
constexpr const char power_texts[] = "power_saving_page";
constexpr const char page_texts[] = "MainWindow";
constexpr const char geozone_texts[] = "geozone_page";
constexpr const char condition_texts[] = "scenario_widget";
constexpr const char action_texts[] = "scenario_action_cell";
constexpr const char radio_tag_texts[] = "NRFBeaconsSettingsWidget";

constexpr const char *use_pin_caption =
    QT_TRANSLATE_NOOP("ServerSettingsWidget", "Использовать PIN для этого сервера:");
// Used in four sections: pulse input, frequency input, ignition and alarm button. The caption
// alone does not tell them apart; name_from() does, by putting the section's title in front. The
// stop time caption below relies on the same thing for the accelerometer and GPS sections.
constexpr const char *digital_input_caption =
    QT_TRANSLATE_NOOP("MainWindow", "Использовать для этого датчика цифровой вход №:");
constexpr const char *stop_time_caption =
    QT_TRANSLATE_NOOP("MainWindow", "Время, через которое фиксируется остановка, с:");
constexpr const char *with_track_tip = QT_TRANSLATE_NOOP(
    "TranslationSettingsWidget",
    "Если галочка установлена, показания датчика будут передаваться с каждой новой точкой трека");
constexpr const char *with_period_tip = QT_TRANSLATE_NOOP(
    "TranslationSettingsWidget", "Если галочка установлена, показания датчика будут передаваться "
                                 "с фиксированным периодом, в секундах");
constexpr const char *on_change_tip = QT_TRANSLATE_NOOP(
    "TranslationSettingsWidget", "Если галочка установлена, показания датчика будут передаваться "
                                 "при изменении более чем на указанную величину");
// Name and tip serve two rows over the same byte, a number for some parameters and a check box for
// others. parameter_fits() lets at most one of them through for a parameter, so they can share one
// column.
constexpr const char *on_change_name =
    QT_TRANSLATE_NOOP("TranslationSettingsWidget", "Передача при изменении");
// Limits the shape of the text, not its value: "-55.75396" matches as a whole and "55.753961" does
// not, but an empty text or a lone minus matches too. The permitted range is the matter of the
// latitude and longitude rules.
constexpr const char *coordinate_pattern = "[-]?\\d*[\\.]?\\d{0,5}"; // five decimals at most
// In a Qt input mask ">" turns the letters after it to upper case and each H demands one
// hexadecimal digit. Sixteen of them spell the 8 bytes of a key or temperature sensor; the 4-byte
// radio tags use a mask of eight.
constexpr const char *identifier_mask = ">HHHHHHHHHHHHHHHH";
// Stands under four different outputs, so by itself it does not say what is being timed. Its rows
// are marked after(), and name_from() then puts the name of the row before them in front. Such a
// row must stay directly below the output it belongs to.
constexpr const char *duration_caption = QT_TRANSLATE_NOOP("scenario_action_cell", "На время, с:");
constexpr const char *can_only_tip = QT_TRANSLATE_NOOP(
    "scenario_action_cell", "Данная функция поддерживается только на моделях 13 и 32");

// ---- the rows, page by page, in the order each page shows them

constexpr Setting_row schema_rows[] = {
    // Connection: one panel per monitoring server, one per SIM card.
    choice(3001, 34, protocols)
        .at(Page::connection, Section::server)
        .texts(server_texts,
               QT_TRANSLATE_NOOP("ServerSettingsWidget", "Протокол обмена данными с сервером"),
               QT_TRANSLATE_NOOP("ServerSettingsWidget", "Описание"))
        .each(&U::server_count),
    text(3001, 0, 31)
        .at(Page::connection, Section::server)
        .texts(server_texts, QT_TRANSLATE_NOOP("ServerSettingsWidget", "Адрес сервера:"),
               QT_TRANSLATE_NOOP("ServerSettingsWidget",
                                 "IP-адрес и порт через двоеточие, например 192.168.1.10:20332,\n"
                                 "или имя сервера и порт через двоеточие, например "
                                 "monitoring.example.com:20332"))
        .ruled(Value_rule::server_address)
        .each(&U::server_count),
    switched(3001, 32, TYPE_U16, 1, 65000)
        .at(Page::connection, Section::server)
        .texts(server_texts,
               QT_TRANSLATE_NOOP("ServerSettingsWidget", "Выходить на связь с периодом, мин."),
               QT_TRANSLATE_NOOP("ServerSettingsWidget",
                                 "Если галочка установлена, устройство будет связываться\n"
                                 "с сервером с заданным периодом в секундах, если снята,\n"
                                 "соединение будет поддерживаться постоянно"))
        .each(&U::server_count),
    number(3005, 0, TYPE_U32, 0, 2000000000)
        .at(Page::connection, Section::server)
        .texts(server_texts,
               QT_TRANSLATE_NOOP("ServerSettingsWidget", "Идентификатор терминала на сервере"),
               QT_TRANSLATE_NOOP("ServerSettingsWidget",
                                 "Данный идентификатор использутся в протоколах EGTS, NDTP и "
                                 "WIALON COMBINE (если не 0)"))
        .each(&U::server_count),
    field(own_setting::use_pin, 0, 1, Field_kind::use_switch, TYPE_U8)
        .at(Page::connection, Section::server)
        .texts(server_texts, use_pin_caption)
        .each(&U::server_count),
    // The switch's caption stands beside the PIN; a screen reader hears the PIN by its own name.
    text(3007, 0, 4)
        .at(Page::connection, Section::server)
        .texts(server_texts, use_pin_caption)
        .named(QT_TRANSLATE_NOOP("ServerSettingsWidget", "PIN-код сервера"))
        .typed_as("[0-9]{1,4}")
        .secret_value()
        .each(&U::server_count),
    text(3002, 0, 29)
        .at(Page::connection, Section::sim)
        .texts(sim_texts, "APN:")
        .each(&U::sim_count),
    text(3002, 30, 15)
        .at(Page::connection, Section::sim)
        .texts(sim_texts, QT_TRANSLATE_NOOP("connection_page", "Имя пользователя:"))
        .secret_value()
        .each(&U::sim_count),
    text(3002, 46, 15)
        .at(Page::connection, Section::sim)
        .texts(sim_texts, QT_TRANSLATE_NOOP("connection_page", "Пароль:"))
        .secret_value()
        .each(&U::sim_count),
    // The balance request code has no editor; the text form shows it under its SIM card.
    text(3003, 0, 7)
        .at(Page::connection, Section::sim)
        .texts(sim_texts, QT_TRANSLATE_NOOP("connection_page", "Код запроса баланса SIM:"))
        .not_edited()
        .each(&U::sim_count),

    // Transmission: for every live parameter offered, with the track, with a period, on change.
    on_off(own_setting::transmission, 0)
        .at(Page::transmission, Section::live_parameter)
        .column(transmission_texts,
                QT_TRANSLATE_NOOP("TranslationSettingsWidget", "Передача с треком"), with_track_tip)
        .per_parameter(Parameter_filter::all),
    switched(own_setting::transmission, 1, TYPE_U16, 1, 65535)
        .at(Page::transmission, Section::live_parameter)
        .column(transmission_texts,
                QT_TRANSLATE_NOOP("TranslationSettingsWidget", "Передача с периодом"),
                with_period_tip)
        .per_parameter(Parameter_filter::all),
    switched(own_setting::transmission, 3, TYPE_U8, 1, 255)
        .at(Page::transmission, Section::live_parameter)
        .column(transmission_texts, on_change_name, on_change_tip)
        .per_parameter(Parameter_filter::number_threshold),
    on_off(own_setting::transmission, 3)
        .at(Page::transmission, Section::live_parameter)
        .column(transmission_texts, on_change_name, on_change_tip)
        .per_parameter(Parameter_filter::switch_threshold),

    // Track.
    switched(3101, 0, TYPE_U16, 1, 65535)
        .at(Page::track)
        .texts(track_texts, QT_TRANSLATE_NOOP("track_page", "Записывать трек по времени, сек:"),
               QT_TRANSLATE_NOOP("track_page", "Если галочка установлена, то точки трека будут\n"
                                               "записываться через заданный промежутокк времени")),
    switched(3101, 2, TYPE_U16, 1, 65535)
        .at(Page::track)
        .texts(track_texts, QT_TRANSLATE_NOOP("track_page", "Записывать трек по расстоянию, м:"),
               QT_TRANSLATE_NOOP("track_page",
                                 "Если галочка установлена, то точки трека будут\n"
                                 "записываться при прохождении заданного расстояния")),
    switched(3101, 4, TYPE_U8, 1, 255)
        .at(Page::track)
        .texts(track_texts, QT_TRANSLATE_NOOP("track_page", "Записывать трек по курсу, град:"),
               QT_TRANSLATE_NOOP("track_page",
                                 "Если галочка установлена, то точки трека будут\n"
                                 "записываться при изменении курса на заданную величину")),
    on_off(3102)
        .at(Page::track)
        .texts(track_texts, QT_TRANSLATE_NOOP("track_page", "Фильтровать трек при остановках"),
               QT_TRANSLATE_NOOP("track_page", "Если галочка установлена, то на остановках\n"
                                               "выбросы трека будут игнорироваться")),
    switched(3104, 0, TYPE_U8, 1, 255)
        .at(Page::track)
        .texts(track_texts, QT_TRANSLATE_NOOP("track_page", "Фильтровать трек по HDOP:"),
               QT_TRANSLATE_NOOP("track_page", "Если галочка установлена, то при превышени HDOP\n"
                                               "заданного значения трек записываться не будет")),
    // Only units that have it: an option nobody sees must not touch its setting either.
    on_off(3103)
        .at(Page::track)
        .texts(track_texts, QT_TRANSLATE_NOOP("track_page", "Использовать инерциальную навигацию"),
               QT_TRANSLATE_NOOP("track_page", "Если галочка установлена, то блок будет "
                                               "пытаться достроить трек даже при отсутствии "
                                               "спутников"))
        .only(has(&U::has_inertial_navigation)),
    on_off(3105)
        .at(Page::track)
        .texts(track_texts, QT_TRANSLATE_NOOP("track_page", "Сбрасывать одометр на стоянках"),
               QT_TRANSLATE_NOOP("track_page",
                                 "Если галочка установлена, то при фиксации остановки\n"
                                 "встроенный одометр будет сброшен")),
    on_off(3107)
        .at(Page::track)
        .texts(track_texts,
               QT_TRANSLATE_NOOP("track_page", "Считать пробег только при включенном зажигании"),
               QT_TRANSLATE_NOOP("track_page", "Если галочка установлена, то показания встроенного "
                                               "одометра будут увеличиваться только при "
                                               "подключенном зажигании")),
    on_off(3106)
        .at(Page::track)
        .texts(track_texts, QT_TRANSLATE_NOOP("track_page", "Запоминать последние координаты"),
               QT_TRANSLATE_NOOP("track_page", "Если галочка установлена, то при невозможности "
                                               "решения навигационной задачи будет использоваться "
                                               "последняя валидная координата")),

    // Power saving.
    switched(3201, 0, TYPE_U8, 1, 255)
        .at(Page::power_saving)
        .texts(power_texts, QT_TRANSLATE_NOOP("power_saving_page",
                                              "Засыпать после выключения зажигания через, мин:")),
    switched(3201, 1, TYPE_U8, 1, 255)
        .at(Page::power_saving)
        .texts(power_texts,
               QT_TRANSLATE_NOOP("power_saving_page", "Засыпать после остановки через, мин:"))
        .only(has(&U::has_accelerometer)),
    switched(3201, 2, TYPE_U16, 1, 65535)
        .at(Page::power_saving)
        .texts(power_texts,
               QT_TRANSLATE_NOOP("power_saving_page", "Засыпать после пробуждения через, мин:")),
    on_off(3201, 4)
        .at(Page::power_saving)
        .texts(
            power_texts,
            QT_TRANSLATE_NOOP("power_saving_page",
                              "Засыпать при выполнении всех выбранных условий"),
            QT_TRANSLATE_NOOP("power_saving_page",
                              "Если галочка установлена, то устройство перейдет в спящий режим\n"
                              "только при одновременном выполнении всех выбранных выше условий.\n"
                              "Если галочка сброшена, то срабатывание любого из условий "
                              "приведет к\nпереходу в спящий режим")),
    on_off(3201, 5)
        .at(Page::power_saving)
        .texts(power_texts,
               QT_TRANSLATE_NOOP("power_saving_page", "Просыпаться по включению зажигания"),
               QT_TRANSLATE_NOOP("power_saving_page",
                                 "Если галочка установлена, то устройство проснется при включени "
                                 "зажигания")),
    on_off(3201, 6)
        .at(Page::power_saving)
        .texts(power_texts, QT_TRANSLATE_NOOP("power_saving_page", "Просыпаться по движению"),
               QT_TRANSLATE_NOOP("power_saving_page",
                                 "Если галочка установлена, то устройство проснется при наличии "
                                 "движения"))
        .only(has(&U::has_accelerometer)),
    switched(3201, 7, TYPE_U16, 1, 65535)
        .at(Page::power_saving)
        .texts(power_texts, QT_TRANSLATE_NOOP("power_saving_page", "Просыпаться по времени, мин:"),
               QT_TRANSLATE_NOOP("power_saving_page",
                                 "Если галочка установлена, то устройство проснется через заданное "
                                 "количество\nминут после перехода в спящий режим, даже если "
                                 "отсутствует движение и зажигание выключено")),
    on_off(3202)
        .at(Page::power_saving)
        .texts(power_texts,
               QT_TRANSLATE_NOOP("power_saving_page", "Просыпаться по активности на CAN-шине"),
               QT_TRANSLATE_NOOP("power_saving_page",
                                 "Если галочка установлена, то устройство проснется при наличии "
                                 "активности на CAN-шине автомобиля"))
        .only(has(&U::has_can)),

    // Security: the unit's PIN; authorised phones and keys.
    on_off(3252)
        .at(Page::security)
        .texts(page_texts, QT_TRANSLATE_NOOP("MainWindow",
                                             "Защитить устройство пин-кодом при использовании USB, "
                                             "Bluetooth, SMS-команд:")),
    text(own_setting::access_pin, 0, 4)
        .at(Page::security)
        .texts(page_texts, QT_TRANSLATE_NOOP("MainWindow", "Пин-код доступа к устройству:"))
        .mask("0000;-")
        .ruled(Value_rule::pin)
        .secret_value(),
    // A plus and digits, no more than the field holds.
    text(3253, 0, 12)
        .at(Page::security, Section::phones)
        .texts(page_texts, QT_TRANSLATE_NOOP("MainWindow", "Номер телефона %1:"))
        .mask("+99999999999")
        .ruled(Value_rule::phone)
        .secret_value(Secret_mask::last_two_kept)
        .only(has(&U::has_authorization))
        .each(&U::phone_count),
    identifier(own_setting::key_list, 8)
        .at(Page::security, Section::keys)
        .texts(page_texts, QT_TRANSLATE_NOOP("MainWindow", "Ключ %1"))
        .mask(identifier_mask)
        .secret_value(Secret_mask::last_two_kept)
        .only(has(&U::has_authorization))
        .each(&U::key_count),

    // Geozones: centre and radius.
    decimal(3301, 0)
        .at(Page::geozones, Section::geozone)
        .column(geozone_texts, QT_TRANSLATE_NOOP("geozone_page", "Широта"))
        .typed_as(coordinate_pattern)
        .ruled(Value_rule::latitude)
        .each(&U::geozone_count),
    decimal(3301, 4)
        .at(Page::geozones, Section::geozone)
        .column(geozone_texts, QT_TRANSLATE_NOOP("geozone_page", "Долгота"))
        .typed_as(coordinate_pattern)
        .ruled(Value_rule::longitude)
        .each(&U::geozone_count),
    // The radius field is 32 bits wide; the editor stops at 65535.
    number(3301, 8, TYPE_U32, 0, 65535)
        .at(Page::geozones, Section::geozone)
        .column(geozone_texts, QT_TRANSLATE_NOOP("geozone_page", "Радиус, м."))
        .each(&U::geozone_count),

    // Inputs and outputs.
    choice(3371, 0, input_types)
        .at(Page::inputs_outputs, Section::multi_input)
        .texts(page_texts, QT_TRANSLATE_NOOP("MainWindow", "Тип входа:"),
               QT_TRANSLATE_NOOP("MainWindow", "Выберите тип входа"))
        .each(&U::multi_input_count),
    choice(3371, 1, active_levels)
        .at(Page::inputs_outputs, Section::multi_input)
        .texts(page_texts, QT_TRANSLATE_NOOP("MainWindow", "Активный уровень:"),
               QT_TRANSLATE_NOOP("MainWindow", "При подаче на вход активного уровня состояние "
                                               "датчика станет равно 1"))
        .each(&U::multi_input_count),
    // Units without multifunction inputs: pulse and frequency inputs on a digital input.
    switched(3351, 0, TYPE_U8, 1, 0)
        .up_to(&U::digital_input_count)
        .at(Page::inputs_outputs, Section::pulse_input)
        .texts(page_texts, digital_input_caption,
               QT_TRANSLATE_NOOP("MainWindow", "Если галочка снята, импульсный датчик выключен"))
        .only(lacks(&U::multi_input_count))
        .each(&U::pulse_input_count),
    switched(3352, 0, TYPE_U8, 1, 0)
        .up_to(&U::digital_input_count)
        .at(Page::inputs_outputs, Section::frequency_input)
        .texts(page_texts, digital_input_caption,
               QT_TRANSLATE_NOOP("MainWindow", "Если галочка снята, частотный вход выключен"))
        .only(lacks(&U::multi_input_count))
        .each(&U::frequency_input_count),
    switched(3353, 0, TYPE_U8, 1, 0)
        .up_to(&U::digital_output_count)
        .at(Page::inputs_outputs, Section::frequency_output)
        .texts(page_texts,
               QT_TRANSLATE_NOOP("MainWindow", "Использовать для этого датчика цифровой выход №:"),
               QT_TRANSLATE_NOOP("MainWindow", "Если галочка снята, частотный выход выключен"))
        .each(&U::frequency_output_count),
    choice(3354, 0, fuel_sensor_types)
        .at(Page::inputs_outputs, Section::fuel_sensor)
        .texts(page_texts, QT_TRANSLATE_NOOP("MainWindow", "Тип датчика:"),
               QT_TRANSLATE_NOOP("MainWindow", "выберите тип подключенного датчика"))
        .each(&U::fuel_sensor_count),
    number(3354, 1, TYPE_U8, 0, 100)
        .at(Page::inputs_outputs, Section::fuel_sensor)
        .texts(page_texts, QT_TRANSLATE_NOOP("MainWindow", "Адрес на шине RS-485:"),
               QT_TRANSLATE_NOOP("MainWindow", "Настройка используется только для варианта "
                                               "датчика \"RS-485\""))
        .each(&U::fuel_sensor_count),
    identifier(own_setting::temp_sensor_list, 8)
        .at(Page::inputs_outputs, Section::temp_sensors)
        .texts(page_texts, QT_TRANSLATE_NOOP("MainWindow", "Датчик температуры %1"))
        .mask(identifier_mask)
        .learnt()
        .each(&U::temp_sensor_count),
    switched(3357, 0, TYPE_U8, 1, 4)
        .at(Page::inputs_outputs, Section::ignition)
        .texts(page_texts, digital_input_caption,
               QT_TRANSLATE_NOOP("MainWindow", "Если галочка снята, датчик выключен"))
        .only(lacks(&U::dedicated_ignition_input)),
    on_off(3362)
        .at(Page::inputs_outputs, Section::ignition)
        .texts(page_texts,
               QT_TRANSLATE_NOOP("MainWindow", "Использовать для этого датчика показания CAN-шины "
                                               "автомобиля:"),
               QT_TRANSLATE_NOOP("MainWindow", "Если галочка установлена, для определения "
                                               "подключенного зажигания будут\n использованы даные "
                                               "CAN-шины"))
        .only(has(&U::has_can)),
    number(3359, 0, TYPE_U16, 10, 65535)
        .at(Page::inputs_outputs, Section::accelerometer)
        .texts(page_texts, stop_time_caption)
        .only(has(&U::has_accelerometer)),
    number(3360, 0, TYPE_U16, 10, 65535)
        .at(Page::inputs_outputs, Section::gps)
        .texts(page_texts, stop_time_caption),
    switched(3361, 0, TYPE_U8, 1, 0)
        .up_to(&U::digital_input_count)
        .at(Page::inputs_outputs, Section::alarm_button)
        .texts(page_texts, digital_input_caption)
        .only(has(&U::has_alarm_button)),
    switched(3363, 0, TYPE_U8, 0, 255)
        .at(Page::inputs_outputs, Section::authorisation)
        .texts(page_texts, QT_TRANSLATE_NOOP("MainWindow",
                                             "Сбрасывать авторизацию после остановки через, мин.:"))
        .only(has(&U::has_authorization)),
    on_off(3363, 1)
        .at(Page::inputs_outputs, Section::authorisation)
        .texts(page_texts,
               QT_TRANSLATE_NOOP("MainWindow", "Сбрасывать авторизацию при выключении зажигания"))
        .only(has(&U::has_authorization)),
    on_off(3364)
        .at(Page::inputs_outputs, Section::engine_hours)
        .texts(page_texts, QT_TRANSLATE_NOOP("MainWindow", "Работать по напряжению бортовой сети"),
               QT_TRANSLATE_NOOP("MainWindow", "Если галочка снята, датчик работает по зажиганию"))
        .only(has(&U::has_engine_hours)),
    choice(3365, 2, interfaces)
        .at(Page::inputs_outputs, Section::camera)
        .texts(page_texts, QT_TRANSLATE_NOOP("MainWindow", "Интерфейс подключения"),
               QT_TRANSLATE_NOOP("MainWindow", "Если выбрано Выключена - камера не используется"))
        .only(has(&U::has_camera)),
    choice(3366, 0, camera_types)
        .at(Page::inputs_outputs, Section::camera)
        .texts(page_texts, QT_TRANSLATE_NOOP("MainWindow", "Тип камеры"))
        .only(has(&U::has_camera)),
    switched(3365, 0, TYPE_U16, 0, 255)
        .at(Page::inputs_outputs, Section::camera)
        .texts(page_texts,
               QT_TRANSLATE_NOOP("MainWindow", "Делать снимки через промежуток времени, мин:"),
               QT_TRANSLATE_NOOP("MainWindow", "Если галочка снята, снимки по времени делаться не "
                                               "будут"))
        .only(has(&U::has_camera)),
    choice(3365, 3, resolutions)
        .at(Page::inputs_outputs, Section::camera)
        .texts(page_texts, QT_TRANSLATE_NOOP("MainWindow", "Разрешение камеры"))
        .only(has(&U::has_camera)),
    on_off(3367)
        .at(Page::inputs_outputs, Section::digital_input)
        .texts(page_texts, QT_TRANSLATE_NOOP("MainWindow", "Инвертировать"),
               QT_TRANSLATE_NOOP("MainWindow", "Если галочка установлена, показания входа "
                                               "инвертируются"))
        .only(lacks(&U::multi_input_count))
        .each(&U::digital_input_count),
    choice(5031, 0, interfaces)
        .at(Page::inputs_outputs, Section::extension_board)
        .texts(page_texts, QT_TRANSLATE_NOOP("MainWindow", "Интерфейс подключения"),
               QT_TRANSLATE_NOOP("MainWindow", "Если выбрано Выключена - внешняя плата расширения "
                                               "не используется"))
        .only(has(&U::has_extension_board)),
    // Input n of the board: its type is setting 5000 + n, its active level 5015 + n.
    choice(5001, 0, input_types)
        .at(Page::inputs_outputs, Section::ext_input)
        .texts(page_texts, QT_TRANSLATE_NOOP("MainWindow", "Тип входа:"),
               QT_TRANSLATE_NOOP("MainWindow", "Выберите тип входа"))
        .only(has(&U::has_extension_board))
        .each(&U::ext_input_count, Repeat::by_id),
    choice(5016, 0, active_levels)
        .at(Page::inputs_outputs, Section::ext_input)
        .texts(page_texts, QT_TRANSLATE_NOOP("MainWindow", "Активный уровень:"),
               QT_TRANSLATE_NOOP("MainWindow", "При подаче на вход активного уровня состояние "
                                               "датчика станет равно 1"))
        .only(has(&U::has_extension_board))
        .each(&U::ext_input_count, Repeat::by_id),
    choice(5036, 0, scales_interfaces)
        .at(Page::inputs_outputs, Section::scales)
        .texts(page_texts, QT_TRANSLATE_NOOP("MainWindow", "Интерфейс подключения"),
               QT_TRANSLATE_NOOP("MainWindow", "Если выбрано Выключена - весы не используются"))
        .only(has(&U::has_scales)),
    number(5037, 0, TYPE_U8, 1, 159)
        .at(Page::inputs_outputs, Section::scales)
        .texts(page_texts, QT_TRANSLATE_NOOP("MainWindow", "Адрес весов на интерфейсе"))
        .only(has(&U::has_scales)),

    // Scenarios: the condition, then the actions the unit type has.
    field(own_setting::scenario, 0, Scenario_conditions::size, Field_kind::scenario)
        .at(Page::scenarios, Section::scenario_condition)
        .column(condition_texts, QT_TRANSLATE_NOOP("scenario_widget", "Условие"))
        .each(&U::scenario_count),
    switched(own_setting::scenario, 15, TYPE_U8, 1, 10)
        .at(Page::scenarios, Section::scenario_action)
        .texts(action_texts,
               QT_TRANSLATE_NOOP("scenario_action_cell", "Звонок на авторизованный номер"))
        .only(has(&U::has_call_action))
        .each(&U::scenario_count),
    switched(own_setting::scenario, 16, TYPE_U8, 1, 0)
        .up_to(&U::digital_output_count)
        .at(Page::scenarios, Section::scenario_action)
        .texts(action_texts, QT_TRANSLATE_NOOP("scenario_action_cell", "Включить цифровой выход:"))
        .only(has(&U::digital_output_count))
        .each(&U::scenario_count),
    switched(own_setting::scenario, 17, TYPE_U8, 1, 255)
        .at(Page::scenarios, Section::scenario_action)
        .texts(action_texts, duration_caption)
        .after()
        .only(has(&U::digital_output_count))
        .each(&U::scenario_count),
    switched(own_setting::scenario, 18, TYPE_U8, 1, 0)
        .up_to(&U::digital_output_count)
        .at(Page::scenarios, Section::scenario_action)
        .texts(action_texts, QT_TRANSLATE_NOOP("scenario_action_cell", "Выключить цифровой выход:"))
        .only(has(&U::digital_output_count))
        .each(&U::scenario_count),
    switched(own_setting::scenario, 19, TYPE_U8, 1, 255)
        .at(Page::scenarios, Section::scenario_action)
        .texts(action_texts, duration_caption)
        .after()
        .only(has(&U::digital_output_count))
        .each(&U::scenario_count),
    switched(own_setting::scenario, 45, TYPE_U8, 1, 0)
        .up_to(&U::ext_output_count)
        .at(Page::scenarios, Section::scenario_action)
        .texts(action_texts,
               QT_TRANSLATE_NOOP("scenario_action_cell", "Включить внешний цифровой выход:"))
        .only(has(&U::ext_output_count))
        .each(&U::scenario_count),
    switched(own_setting::scenario, 46, TYPE_U8, 1, 255)
        .at(Page::scenarios, Section::scenario_action)
        .texts(action_texts, duration_caption)
        .after()
        .only(has(&U::ext_output_count))
        .each(&U::scenario_count),
    switched(own_setting::scenario, 47, TYPE_U8, 1, 0)
        .up_to(&U::ext_output_count)
        .at(Page::scenarios, Section::scenario_action)
        .texts(action_texts,
               QT_TRANSLATE_NOOP("scenario_action_cell", "Выключить внешний цифровой выход:"))
        .only(has(&U::ext_output_count))
        .each(&U::scenario_count),
    switched(own_setting::scenario, 48, TYPE_U8, 1, 255)
        .at(Page::scenarios, Section::scenario_action)
        .texts(action_texts, duration_caption)
        .after()
        .only(has(&U::ext_output_count))
        .each(&U::scenario_count),
    choice(own_setting::scenario, 20, sms_recipients)
        .at(Page::scenarios, Section::scenario_action)
        .texts(action_texts, QT_TRANSLATE_NOOP("scenario_action_cell", "Отправить СМС на номер"),
               QT_TRANSLATE_NOOP("scenario_action_cell",
                                 "Отправка СМС на один из авторизованных телефонных номеров"))
        .only(has(&U::phone_count))
        .each(&U::scenario_count),
    text(own_setting::scenario, 21, 19) // byte 40 stays the text's terminating zero
        .at(Page::scenarios, Section::scenario_action)
        .texts(action_texts, QT_TRANSLATE_NOOP("scenario_action_cell", "Текст СМС:"))
        .only(has(&U::phone_count))
        .each(&U::scenario_count),
    on_off(own_setting::scenario, 41)
        .at(Page::scenarios, Section::scenario_action)
        .texts(action_texts, QT_TRANSLATE_NOOP("scenario_action_cell", "Сделать фото"))
        .only(has(&U::has_camera))
        .each(&U::scenario_count),
    on_off(own_setting::scenario, 42)
        .at(Page::scenarios, Section::scenario_action)
        .texts(action_texts, QT_TRANSLATE_NOOP("scenario_action_cell", "Вспышка поворотников"),
               can_only_tip)
        .only(has(&U::has_can))
        .each(&U::scenario_count),
    on_off(own_setting::scenario, 43)
        .at(Page::scenarios, Section::scenario_action)
        .texts(action_texts, QT_TRANSLATE_NOOP("scenario_action_cell", "Открыть двери"),
               can_only_tip)
        .only(has(&U::has_can))
        .each(&U::scenario_count),
    on_off(own_setting::scenario, 44)
        .at(Page::scenarios, Section::scenario_action)
        .texts(action_texts, QT_TRANSLATE_NOOP("scenario_action_cell", "Закрыть двери"),
               can_only_tip)
        .only(has(&U::has_can))
        .each(&U::scenario_count),

    // CAN: the program number and the interval between frames.
    number(3370, 0, TYPE_U16, 0, 65535)
        .at(Page::can)
        .texts(page_texts, QT_TRANSLATE_NOOP("MainWindow", "Номер программы CAN:"))
        .only(has(&U::has_can)),
    number(3370, 2, TYPE_U8, 0, 255)
        .at(Page::can)
        .texts(page_texts,
               QT_TRANSLATE_NOOP("MainWindow", "Интервал времени между кадрами CAN, сек.:"),
               QT_TRANSLATE_NOOP("MainWindow", "Данные с CAN-шины автомобиля будут выдаваться с "
                                               "этим интервалом"))
        .only(has(&U::has_can)),

    // Radio tags: the reader's interface and the tags' identifiers.
    choice(5034, 0, reader_interfaces)
        .at(Page::radio_tags)
        .texts(radio_tag_texts, QT_TRANSLATE_NOOP("NRFBeaconsSettingsWidget",
                                                  "Интерфейс подключения считывателя радиометок"))
        .only(has(&U::has_radio_tags)),
    identifier32(5035)
        .at(Page::radio_tags)
        .texts(radio_tag_texts, QT_TRANSLATE_NOOP("NRFBeaconsSettingsWidget", "Радиометка %1"))
        .mask(">HHHHHHHH")
        .only(has(&U::has_radio_tags))
        .each(&U::radio_tag_count),
};

// ---- checked against the registry as the program is compiled

constexpr bool fits_registry(const Setting_row &row)
{
    // A size of 0 means that the registry does not know the id, so a mistyped id fails here just
    // as a field that runs past the end does.
    const uint16_t size = settings_registry::element_size(row.id);
    // Both operands are promoted to int, so the sum cannot wrap round at 65536. The protocol byte
    // shows the boundary: offset 34 plus size 1 is 35, the exact size of setting 3001.
    return size != 0 && row.offset + row.size <= size;
}

// The bytes a row edits, and for a text the terminating zero after them.
constexpr int row_end(const Setting_row &row)
{
    // The result is one past the last byte taken. The server address starts at 0 with 31
    // characters, so it ends at 32, where the connection period begins.
    return row.offset + row.size + (row.kind == Field_kind::text ? 1 : 0);
}

// Rows of one setting that edit the same bytes; the two thresholds of a parameter's
// transmission are for different parameters.
constexpr bool overlap(const Setting_row &a, const Setting_row &b)
{
    // Rows with different parameter filters are taken to be apart without a look at their offsets.
    // This is what allows byte 3 of a transmission element to be both a number and a check box.
    if (a.id != b.id || a.parameters != b.parameters)
        return false;
    // The usual test for two half-open ranges: each must start before the other ends. Server
    // address [0, 32) and period [32, 34) do not meet, since 32 < 32 is false. One character more
    // in the address would end it at 33, and the build would stop.
    return a.offset < row_end(b) && b.offset < row_end(a);
}

constexpr bool every_row_fits_registry()
{
    // The assert below reports that some row failed but not which one. After editing the table,
    // compare the id, offset and size of the changed rows with the registry's tables.
    for (const Setting_row &row : schema_rows)
        if (!fits_registry(row))
            return false;
    return true;
}
static_assert(every_row_fits_registry(), "every schema row lies inside its setting");

constexpr bool no_bytes_edited_twice()
{
    // Starting j at i + 1 compares each pair once and never a row with itself, which would always
    // overlap. The work grows with the square of the number of rows, but all of it is done by the
    // compiler.
    for (size_t i = 0; i < std::size(schema_rows); ++i)
        for (size_t j = i + 1; j < std::size(schema_rows); ++j)
            if (overlap(schema_rows[i], schema_rows[j]))
                return false;
    return true;
}
// This also ties down sizes defined elsewhere. The scenario condition starts at byte 0 and the
// call action at byte 15, so the build stops if Scenario_conditions::size grows beyond 15.
static_assert(no_bytes_edited_twice(),
              "no two rows edit the same bytes, and a text's terminating zero is no other field's");

// ---- pages and sections

struct Page_title {
    // Found by comparing this value in page_title(), so the entries may stand in any order, unlike
    // the section titles further down.
    Page page;
    const char *context;
    const char *title;
};

// The tabs of the form and the two optional ones; "CAN" reads the same in every language.
constexpr Page_title page_titles[] = {
    {Page::connection, "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Соединение")},
    {Page::transmission, "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Передача")},
    {Page::track, "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Трек")},
    {Page::power_saving, "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Энергосбережение")},
    {Page::security, "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Безопасность")},
    {Page::geozones, "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Геозоны")},
    {Page::inputs_outputs, "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Входы/выходы")},
    {Page::scenarios, "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Сценарии")},
    {Page::can, "MainWindow", "CAN"},
    {Page::radio_tags, "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Радиометки")},
};

// How the fields of a section are named for a screen reader.
enum class Naming : uint8_t {
    caption,    // by their captions alone
    // Example: with two SIM cards the APN field is called "Настройки SIM-карты 1: APN", with one
    // SIM card just "APN:".
    repeated,   // "section: caption" where the section stands more than once, else the caption
    in_section, // "section: caption"
    formatted,  // by the section's title, a format of the number (%1) and the caption (%2)
};

// What one section of a page is called and how its fields borrow that name. Context and title are
// null for two sections: `none` has no heading at all, and `live_parameter` takes its title from
// the state catalogue in Schema_field::section_title().
struct Section_title {
    Section section;
    const char *context;
    const char *title;
    Naming naming;
    // The section this one belongs under, or `none` at the top level. In the table below just the
    // extension board's inputs have a parent, the board itself.
    Section parent;
};

// Indexed directly by the enum's value, so a new section needs its entry at the same position as
// in the enum. A "%1" in a title stands for the element's number, and numbered_section()
// recognises repeated sections by it.
constexpr Section_title section_titles[] = {
    {Section::none, nullptr, nullptr, Naming::caption, Section::none},
    {Section::server, "ServerSettingsWidget",
     QT_TRANSLATE_NOOP("ServerSettingsWidget", "Настройки сервера %1"), Naming::repeated,
     Section::none},
    {Section::sim, "connection_page",
     QT_TRANSLATE_NOOP("connection_page", "Настройки SIM-карты %1"), Naming::repeated,
     Section::none},
    {Section::phones, "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Авторизованные телефоны"),
     Naming::caption, Section::none},
    {Section::keys, "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Авторизованные ключи"),
     Naming::caption, Section::none},
    {Section::multi_input, "MainWindow",
     QT_TRANSLATE_NOOP("MainWindow", "Мультифункциональный вход %1"), Naming::in_section,
     Section::none},
    {Section::pulse_input, "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Импульстный вход %1"),
     Naming::in_section, Section::none},
    {Section::frequency_input, "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Частотный вход %1"),
     Naming::in_section, Section::none},
    {Section::frequency_output, "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Частотный выход %1"),
     Naming::in_section, Section::none},
    {Section::fuel_sensor, "MainWindow",
     QT_TRANSLATE_NOOP("MainWindow", "Датчик уровня топлива %1"), Naming::in_section,
     Section::none},
    {Section::temp_sensors, "MainWindow",
     QT_TRANSLATE_NOOP("MainWindow", "Внешние датчики температуры"), Naming::caption,
     Section::none},
    {Section::ignition, "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Датчик зажигания"),
     Naming::in_section, Section::none},
    {Section::accelerometer, "MainWindow",
     QT_TRANSLATE_NOOP("MainWindow", "Датчик движения акселерометра"), Naming::in_section,
     Section::none},
    {Section::gps, "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Датчик движения GPS"),
     Naming::in_section, Section::none},
    {Section::alarm_button, "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Тревожная кнопка"),
     Naming::in_section, Section::none},
    {Section::authorisation, "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Датчик авторизации"),
     Naming::in_section, Section::none},
    {Section::engine_hours, "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Датчик моточасов"),
     Naming::in_section, Section::none},
    {Section::camera, "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Фотокамера"),
     Naming::in_section, Section::none},
    {Section::digital_input, "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Цифровой вход %1"),
     Naming::in_section, Section::none},
    {Section::extension_board, "MainWindow",
     QT_TRANSLATE_NOOP("MainWindow", "Внешняя плата расширения"), Naming::in_section,
     Section::none},
    {Section::ext_input, "MainWindow",
     QT_TRANSLATE_NOOP("MainWindow", "Внешний мультифункциональный вход %1"), Naming::in_section,
     Section::extension_board},
    {Section::scales, "MainWindow", QT_TRANSLATE_NOOP("MainWindow", "Автомобильные весы Тензо-М"),
     Naming::in_section, Section::none},
    {Section::geozone, "geozone_page", QT_TRANSLATE_NOOP("geozone_page", "Геозона %1:"),
     Naming::in_section, Section::none},
    {Section::live_parameter, nullptr, nullptr, Naming::in_section, Section::none},
    {Section::scenario_condition, "scenario_widget",
     QT_TRANSLATE_NOOP("scenario_widget", "Сценарий %1: %2"), Naming::formatted, Section::none},
    {Section::scenario_action, "scenario_action_cell",
     QT_TRANSLATE_NOOP("scenario_action_cell", "Сценарий %1: %2"), Naming::formatted,
     Section::none},
};

constexpr bool sections_in_order()
{
    // Entry i must describe the section whose value is i. Two swapped entries would otherwise
    // compile and quietly give both sections the wrong title, naming and parent.
    for (size_t i = 0; i < std::size(section_titles); ++i)
        if (size_t(section_titles[i].section) != i)
            return false;
    return true;
}
static_assert(sections_in_order(), "a title for every section, in the enum's order");

const Section_title &section_of(Section section)
{
    // There is no search and no range check: the lookup relies on the order asserted above and on
    // `section` being a value of the enum.
    return section_titles[size_t(section)];
}

QString without_colon(QString text)
{
    // Spaces go first, so that a colon with a space after it is still found at the end. At most
    // one colon is removed, and spaces standing before it stay. The text is taken by value, so the
    // caller's string keeps its colon.
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

QString numbered(QString text, uint16_t number)
{
    // Number 0 marks a field that does not repeat. The test for "%1" comes first because
    // QString::arg() prints a warning when the text has no place for the argument. "Ключ %1" with
    // number 3 gives "Ключ 3"; with number 0 the "%1" stays as it is.
    return number > 0 && text.contains(QLatin1String("%1")) ? text.arg(number) : text;
}

// The catalogue's names of the live parameters, decoded once: Russian, then English.
QString parameter_name(int catalogue_index, int language)
{
    // A static local filled by a lambda: the first call decodes the whole catalogue, and later
    // calls just index the result. The initialisation runs once even if several threads arrive
    // together.
    static const std::array<QVector<QString>, 2> names = [] {
        std::array<QVector<QString>, 2> decoded;
        // Entry 0 is decoded as well although no field is made for it, so that a position in these
        // vectors equals the catalogue index.
        for (int index = 0; index < catalogue_size; ++index) {
            const State_param_entry &entry = catalogue_entry(index);
            // The catalogue holds the Russian names as Windows-1251 bytes and the English ones as
            // Latin-1, so each needs its own conversion; reading the Russian bytes as Latin-1
            // would give the wrong letters.
            decoded[0].append(cp1251_codec()->toUnicode(entry.name_ru.c_str()));
            decoded[1].append(QString::fromLatin1(entry.name_en));
        }
        return decoded;
    }();
    // A negative index means that the field belongs to no parameter and gives an empty name. There
    // is no check against the upper end, so the index must come from the catalogue, as
    // expand_group() sets it. Any language whose `names` value is not 0 gets the English names.
    return catalogue_index < 0
               ? QString()
               : names[text_language::names(language) != 0 ? 1 : 0][catalogue_index];
}

// ---- expansion for a unit type

// The navigation solution itself (101..105) always goes with the track.
bool transmitted(const State_param_entry &entry, const Unit_capabilities &caps)
{
    // Three conditions must hold: the entry has an id, the unit type offers the parameter, and the
    // id lies outside 101 to 105. The limits themselves are excluded, so 100 and 106 can still
    // pass.
    return entry.id != 0 && caps.offers_parameter(entry.id) && (entry.id < 101 || entry.id > 105);
}

bool without_threshold(uint16_t param_id)
{
    // Parameters 9, 10 and 13 to 16 can go with the track or with a period but have no setting for
    // sending on change: both threshold filters turn them away.
    return param_id == 9 || param_id == 10 || (param_id >= 13 && param_id <= 16);
}

bool parameter_fits(Parameter_filter filter, const State_param_entry &entry)
{
    // For a transmitted parameter `all` passes, and of the two thresholds one at most: text
    // parameters get the check box, the others the number. So a parameter normally has three
    // fields, and one listed in without_threshold(), such as 9, has two.
    switch (filter) {
    case Parameter_filter::all:
        return true;
    case Parameter_filter::number_threshold:
        return !without_threshold(entry.id) && entry.type != TYPE_TEXT;
    case Parameter_filter::switch_threshold:
        return !without_threshold(entry.id) && entry.type == TYPE_TEXT;
    }
    // Reached by a value that none of the cases names. Without a default branch compilers can warn
    // about a filter added to the enum but not handled here; until it is handled its rows would
    // appear for no parameter.
    return false;
}

// Rows that repeat together: one section's rows of the same repetition stand element by
// element (a server's protocol, address, … then the next server's).
bool same_group(const Setting_row &a, const Setting_row &b)
{
    // The condition is left out on purpose of grouping: rows shown under different conditions
    // still belong to one element, and expand_group() tests each by itself. The section does
    // count, so all scenario conditions come out before the first scenario action.
    return a.page == b.page && a.section == b.section && a.repeat == b.repeat && a.count == b.count;
}

// Makes one field from a row and the zero-based element it stands for. Whatever depends on the
// unit type is resolved here, so a field can later be used without the capabilities at hand.
Schema_field field_at(const Setting_row &row, const Unit_capabilities &caps, uint16_t element,
                      uint8_t repeats)
{
    Schema_field f;
    // Points into the static table, so it stays valid in every copy of the field. name_from() also
    // relies on this when it steps back to the row before.
    f.row = &row;
    // Elements are told apart either by id or by subid, and the other of the two stays as in the
    // row. Element 2 of the extension board's inputs gives 5001 + 2 = 5003 for the type and 5016 +
    // 2 = 5018 for the level, both as number 3.
    f.id = row.repeat == Repeat::by_id ? uint16_t(row.id + element) : row.id;
    f.subid = row.repeat == Repeat::by_subid ? uint16_t(row.subid + element) : row.subid;
    // People count from 1, so the first element gets number 1. Zero is kept for fields that do not
    // repeat, and numbered() then leaves their texts alone.
    f.number = row.repeat == Repeat::once ? 0 : uint16_t(element + 1);
    // Example: the pulse input row has min 1 and max 0 in the table. On a unit type with 4 digital
    // inputs the field's range becomes 1 to 4.
    f.max = row.max_count ? int32_t(caps.*row.max_count) : row.max;
    f.numbered_entries = row.items && row.items->numbered ? caps.*row.items->numbered : 0;
    // Kept for name_from(), which leaves out the section's title when there is a single element.
    f.section_repeats = repeats;
    return f;
}

// Appends the fields of one run of rows [first, end) to `out`. The rows share page, section,
// repetition and count, so the first row answers for all of them when the number of elements is
// worked out; their conditions may differ and are tested row by row.
void expand_group(const Setting_row *first, const Setting_row *end, const Unit_capabilities &caps,
                  QVector<Schema_field> &out)
{
    // Parameters are the outer loop and rows the inner one, so all the fields of a parameter come
    // out side by side, as one line of a grid would need them.
    if (first->repeat == Repeat::per_parameter) {
        for (int index = 1; index < catalogue_size; ++index) { // entry 0, the unit type, never
            const State_param_entry &entry = catalogue_entry(index);
            if (!transmitted(entry, caps))
                continue;
            for (const Setting_row *row = first; row != end; ++row) {
                if (!row->when.holds(caps) || !parameter_fits(row->parameters, entry))
                    continue;
                Schema_field f = field_at(*row, caps, 0, 1);
                // A transmission element is addressed by the parameter's own id, not by its
                // position in the catalogue. The position is kept as well, in param_index, because
                // the names are looked up by it.
                f.subid = f.param_id = entry.id;
                f.param_index = int16_t(index);
                out.append(f);
            }
        }
        // Must not run on into the code below, which would read a count from the unit type; the
        // number of parameters comes from the catalogue instead.
        return;
    }
    // A count of 0 gives no fields at all. With two SIM cards the four SIM rows give eight fields:
    // APN, user name, password and balance code of the first card, then the same four of the
    // second. A row marked as not edited is expanded like the rest, so a caller building a form
    // has to look at that mark.
    const uint8_t elements = first->repeat == Repeat::once ? 1 : caps.*first->count;
    for (uint16_t element = 0; element < elements; ++element)
        for (const Setting_row *row = first; row != end; ++row)
            if (row->when.holds(caps))
                out.append(field_at(*row, caps, element, elements));
}

// Cuts the table into runs and expands those of `page`, or of every page when `page` is null. Only
// neighbours are joined: a row placed apart from its group starts a new run, and its elements then
// follow the group's instead of mixing with them.
void expand(const Unit_capabilities &caps, const Page *page, QVector<Schema_field> &out)
{
    const Setting_row *row = std::begin(schema_rows);
    while (row != std::end(schema_rows)) {
        const Setting_row *end = row + 1;
        // The end of the table is tested before the row is compared, since the position after the
        // last row must not be read.
        while (end != std::end(schema_rows) && same_group(*row, *end))
            ++end;
        if (!page || row->page == *page)
            expand_group(row, end, caps, out);
        row = end;
    }
}

} // namespace

// ---- a field's texts

bool Schema_field::integer() const
{
    // Lists and the PIN switch are left out although their rows carry TYPE_U8 as well: the kind
    // decides here, not the value type.
    return row->kind == Field_kind::check || row->kind == Field_kind::spin ||
           row->kind == Field_kind::check_spin;
}

QString Schema_field::label(int language) const
{
    // The number goes in after translation, so a translated text may place "%1" wherever its
    // language needs it.
    return numbered(translated_text(row->context, row->label, language), number);
}

QString Schema_field::tooltip(int language) const
{
    return translated_text(row->context, row->tooltip, language);
}

QStringList Schema_field::items(int language) const
{
    QStringList entries;
    if (!row->items)
        return entries;
    // Fixed entries come first and are translated; the numbers after them are the same in each
    // language. Their count was taken from the unit type in field_at(), so two unit types may get
    // lists of different length from the same row.
    for (uint8_t i = 0; i < row->items->count; ++i)
        entries << translated_text(row->context, row->items->entries[i], language);
    for (uint8_t n = 1; n <= numbered_entries; ++n)
        entries << QString::number(n);
    return entries;
}

QString Schema_field::section_title(int language) const
{
    // The section table has no title for live parameters, because each of them is a section of its
    // own, named by the catalogue.
    if (row->section == Section::live_parameter)
        return parameter_name(param_index, language);
    // The qualified name is needed: inside this class a plain section_title would find the member
    // function, which takes other arguments.
    return settings_schema::section_title(row->section, number, language);
}

QString Schema_field::own_caption(int language) const
{
    // The separate name wins over the label. For the server PIN the label is the caption of the
    // switch beside it, so using it would give two fields the same name.
    return row->name ? translated_text(row->context, row->name, language) : label(language);
}

QString Schema_field::name_from(const QString &own, int language) const
{
    // Builds the spoken name around `own`, which the caller passes in so that a text already
    // translated is not looked up again. A row that continues the one before is handled first and
    // skips the section's naming, because the leading field's name already contains it.
    if (row->after_previous) {
        Schema_field lead = *this;
        // Steps back one row in the table, so a row marked after() can never be the first one. The
        // copy keeps the element's number: the duration below an output in scenario 2 becomes
        // "Сценарий 2: Включить цифровой выход: На время, с". The copy serves for its name alone,
        // as its other members still describe the later row.
        lead.row = row - 1;
        return lead.accessible_name(language) + QStringLiteral(": ") + without_colon(own);
    }
    const Section_title &section = section_of(row->section);
    switch (section.naming) {
    case Naming::caption:
        return own;
    case Naming::repeated:
        // With a single element the title would add nothing, so the caption goes out unchanged,
        // its colon included. Callers that want it without the colon use caption().
        if (section_repeats < 2)
            return own;
        return without_colon(section_title(language)) + QStringLiteral(": ") + without_colon(own);
    case Naming::in_section: {
        // A parameter's name stands as the catalogue spells it, trailing space included.
        const QString title = section_title(language);
        return (row->section == Section::live_parameter ? title : without_colon(title)) +
               QStringLiteral(": ") + without_colon(own);
    }
    case Naming::formatted:
        // The title is read from the table directly, because section_title() would fill in the
        // number and leave "%2" standing. Each arg() replaces the lowest marker left, so the
        // number has to come before the caption: scenario 2 and "Условие" give "Сценарий 2:
        // Условие".
        return translated_text(section.context, section.title, language)
            .arg(number)
            .arg(without_colon(own));
    }
    return own;
}

QString Schema_field::accessible_name(int language) const
{
    return name_from(own_caption(language), language);
}

QString Schema_field::caption(int language) const
{
    // The accessible name can still end in a colon when the section adds nothing to it; this form
    // is for places where the name stands in running text.
    return without_colon(accessible_name(language));
}

Schema_texts Schema_field::texts(int language) const
{
    Schema_texts t;
    t.label = label(language);
    t.tooltip = tooltip(language);
    // Gives the same result as accessible_name(), but reuses the label translated just above when
    // it is also the field's own caption. A row with a separate name, or without a label, needs
    // its own lookup.
    t.accessible_name =
        name_from(row->label && !row->name ? t.label : own_caption(language), language);
    return t;
}

Search_place Schema_field::search_place(int language) const
{
    const QString own = own_caption(language);
    // The section is found by cutting the caption off the full name, so it always agrees with what
    // name_from() built. "Настройки SIM-карты 1: APN" ends in ": APN" and leaves "Настройки
    // SIM-карты 1". With one SIM card the name is just "APN", so the section's title is asked for
    // instead. A field outside any section gets an empty place.
    Search_place place{QString(), without_colon(own)};
    // Named "section: caption": the section is what stands before the caption; else its title.
    const QString name = without_colon(name_from(own, language));
    const QString suffix = QStringLiteral(": ") + place.caption;
    // For a row marked after() the part left over is the whole name of the leading field, so a
    // duration is placed under its scenario and its output.
    if (name.endsWith(suffix))
        place.section = name.left(name.size() - suffix.size());
    else if (row->section != Section::none)
        place.section = without_colon(section_title(language));
    return place;
}

uint8_t *Schema_field::storage(Device_config &record) const
{
    // The id and subid are those of this element, worked out when the field was made, so the
    // record should be one for the same unit type as the field.
    const Setting_ref setting = record.find_setting(id, subid);
    // Null when the setting found is too small to hold this field's bytes; a size of 0 gives null
    // too, as each row is at least one byte wide. Callers must test for it. Otherwise the pointer
    // leads to the field's first byte, and writing there changes the setting itself.
    return setting.size >= row->offset + row->size ? setting.storage + row->offset : nullptr;
}

// ---- the schema

namespace settings_schema
{

const Setting_row *rows_begin()
{
    // The bare rows, before any expansion: conditions are not applied, repeated rows stand once,
    // and a maximum taken from a count is not filled in yet.
    return std::begin(schema_rows);
}

const Setting_row *rows_end()
{
    return std::end(schema_rows);
}

QVector<Schema_field> fields(const Unit_capabilities &caps, Settings_page page)
{
    // The table is expanded anew on each call, and the caller owns the result. Its row pointers
    // lead into the static table, so the fields outlive both `caps` and this call.
    QVector<Schema_field> out;
    expand(caps, &page, out);
    return out;
}

QVector<Schema_field> fields(const Unit_capabilities &caps)
{
    QVector<Schema_field> out;
    // A null page asks for all pages, in table order, which starts with the connection page and
    // ends with the radio tags.
    expand(caps, nullptr, out);
    return out;
}

QVector<Schema_field> element_fields(const Unit_capabilities &caps, Settings_page page,
                                     Settings_section section, uint16_t number)
{
    QVector<Schema_field> out;
    // Expands the whole page and keeps what matches, so asking for many elements one by one
    // repeats that work. The number is 1 for the first element and 0 in sections that do not
    // repeat. Live parameters all carry number 1 and cannot be told apart this way; use their
    // param_id.
    for (const Schema_field &f : fields(caps, page))
        if (f.row->section == section && f.number == number)
            out.append(f);
    return out;
}

QString page_title(Settings_page page, int language)
{
    for (const Page_title &p : page_titles)
        if (p.page == page)
            return translated_text(p.context, p.title, language);
    // A page without an entry in the table gets an empty title instead of an error.
    return QString();
}

QString section_title(Settings_section section, uint16_t number, int language)
{
    const Section_title &s = section_of(section);
    // For a repeated section pass the element's number, counted from 1; with 0 the "%1" stays in
    // the text. For a live parameter ask the field itself, since the table has no title for that
    // section.
    return numbered(translated_text(s.context, s.title, language), number);
}

Settings_section parent_section(Settings_section section)
{
    return section_of(section).parent;
}

bool numbered_section(Settings_section section)
{
    // Looks at the source text, not at a translation, so the answer does not depend on the
    // language. The null test has to come first, because std::strstr must not be given a null
    // pointer and two sections have no title.
    const char *title = section_of(section).title;
    return title && std::strstr(title, "%1");
}

const QVector<Ruled_field> &ruled_fields()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. There is one entry per row, not per element: the offset counts from the start of any
    // element with that id. Setting 3301 thus gives two entries, latitude at 0 and longitude at 4,
    // which hold for each geozone.
    static const QVector<Ruled_field> ruled = [] {
        QVector<Ruled_field> all;
        for (const Setting_row &row : schema_rows)
            if (row.rule != Value_rule::none)
                all.append({row.id, row.offset, row.size, row.rule});
        return all;
    }();
    return ruled;
}

const QVector<Secret_field> &secret_fields()
{
    // Collected like the ruled fields and independent of the unit type, so fields that a given
    // type lacks are listed too. Secrecy belongs to a range of bytes, not to a whole setting: in
    // 3002 the user name at 30 and the password at 46 are listed, while the APN at 0 is not.
    static const QVector<Secret_field> secrets = [] {
        QVector<Secret_field> all;
        for (const Setting_row &row : schema_rows)
            if (row.secret)
                all.append({row.id, row.offset, row.size, row.secret_mask, row.kind});
        return all;
    }();
    return secrets;
}

} // namespace settings_schema
