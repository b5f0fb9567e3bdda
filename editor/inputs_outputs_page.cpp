/*
 * Builds the settings tree for a unit's inputs, outputs, sensors and attached devices, leaving out
 * the sections its capabilities rule out. A short-lived builder object walks the capabilities in
 * display order; each step opens a section in a shared Settings_tree, asks it for the storage of a
 * setting by id, sub-index and byte offset, and binds a check box, spin box, combo box or
 * identifier editor to that address. The tree is shown once all sections are in. Values are
 * neither read nor written here; the bound widgets are handed the addresses and deal with them.
 */
#include "inputs_outputs_page.h"

#include "check_edit_shapes.h"
#include "check_edit_widget.h"
#include "combo_widget.h"
#include "device_config.h"
#include "line_edit_widget.h"
#include "own_setting.h"
#include "settings_tree.h"
#include "settings_views.h"

#include <QPushButton>
#include <QStandardItem>

namespace
{

constexpr uint16_t pulse_input_setting = 3351;
constexpr uint16_t frequency_input_setting = 3352;
constexpr uint16_t frequency_output_setting = 3353;
constexpr uint16_t fuel_sensor_setting = 3354;
constexpr uint16_t ignition_input_setting = 3357;
constexpr uint16_t accelerometer_stop_setting = 3359;
constexpr uint16_t gps_stop_setting = 3360;
constexpr uint16_t alarm_button_setting = 3361;
constexpr uint16_t can_ignition_setting = 3362;
constexpr uint16_t authorisation_setting = 3363;
constexpr uint16_t engine_hours_setting = 3364;
constexpr uint16_t camera_setting = 3365;
constexpr uint16_t camera_type_setting = 3366;
constexpr uint16_t digital_input_setting = 3367;
constexpr uint16_t multi_input_setting = 3371;
// Type and level ids sit in adjacent blocks: input 1 uses 5001 and 5016, input 15 uses 5015 and
// 5030. A sixteenth input would take 5016 for its type and collide with the level of input 1.
constexpr uint16_t ext_input_type_base = 5000;  // + input number 1..15
constexpr uint16_t ext_input_level_base = 5015; // + input number 1..15
constexpr uint16_t ext_board_setting = 5031;
constexpr uint16_t scales_setting = 5036;
constexpr uint16_t scales_address_setting = 5037;

constexpr int ignition_input_max = 4;
constexpr int fuel_address_max = 100;
constexpr int scales_address_max = 159;
// Twice this number must equal the count of H positions in the temperature sensor mask: 8 bytes
// are 16 hexadecimal digits.
constexpr int identifier_bytes = 8;

// Builds the page section by section; every widget is named after its section and caption,
// since the same captions recur from section to section.
class Inputs_outputs_page
{
    // Texts are looked up in the translation context "MainWindow", not under this class's name;
    // with another context here, texts translated under "MainWindow" would no longer be found.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
public:
    // `caps` is a reference obtained from the record, not a copy, so the record has to outlive
    // this object.
    Inputs_outputs_page(const Settings_page_context &ctx, QTreeView *view)
        : tree(ctx, view), caps(ctx.record->caps())
    {
    }

    void build()
    {
        // A unit with multifunction inputs gets no separate pulse, frequency or digital input
        // sections, because each input's kind is chosen in its own section. The digital ones are
        // held back by the opposite test further down, and both tests must change together.
        if (caps.multi_input_count > 0) {
            add_multi_inputs();
        } else {
            add_counted_inputs(caps.pulse_input_count, tr("Импульстный вход %1"),
                               pulse_input_setting,
                               tr("Если галочка снята, импульсный датчик выключен"));
            add_counted_inputs(caps.frequency_input_count, tr("Частотный вход %1"),
                               frequency_input_setting,
                               tr("Если галочка снята, частотный вход выключен"));
        }
        add_frequency_outputs();
        add_fuel_sensors();
        if (caps.temp_sensor_count > 0)
            add_temp_sensors();
        // At least one of the two rows that add_ignition() can make must apply, otherwise the
        // section would stand empty.
        if (caps.dedicated_ignition_input == 0 || caps.has_can)
            add_ignition();
        if (caps.has_accelerometer)
            add_stop_time(tr("Датчик движения акселерометра"), accelerometer_stop_setting);
        add_stop_time(tr("Датчик движения GPS"), gps_stop_setting);
        if (caps.has_alarm_button)
            add_alarm_button();
        if (caps.has_authorization)
            add_authorisation();
        if (caps.has_engine_hours)
            add_engine_hours();
        if (caps.has_camera)
            add_camera();
        if (caps.multi_input_count == 0)
            add_digital_inputs();
        if (caps.has_extension_board)
            add_extension_board();
        if (caps.has_scales)
            add_scales();
        tree.show();
    }

private:
    const QString digital_input_label = tr("Использовать для этого датчика цифровой вход №:");
    const QStringList input_types{tr("Цифровой"), tr("Частотный"), tr("Импульсный"),
                                  tr("Аналоговый")};
    const QStringList active_levels{tr("Низкий"), tr("Высокий")};
    const QStringList interfaces{tr("Выключена"), tr("RS-232"), tr("RS-485")};

    // A widget in a row of `section`, named "<section title>: <caption>".
    template <typename Widget>
    void add(QStandardItem *section, Widget *widget, const QString &caption)
    {
        widget->set_accessible_caption(Settings_tree::accessible_caption(section->text(), caption));
        tree.add_widget_row(section, widget);
    }
    void add_check(QStandardItem *section, const check_edit_descriptor &descriptor)
    {
        add(section, tree.check_edit(descriptor), descriptor.label);
    }
    void add_combo(QStandardItem *section, const combo_descriptor &descriptor)
    {
        add(section, tree.combo(descriptor), descriptor.label);
    }

    // Input type and active level of a multifunction input, built in or on the extension board.
    void add_input_kind(QStandardItem *section, uint8_t *type, uint8_t *level)
    {
        add_combo(section,
                  {tr("Тип входа:"), type, TYPE_U8, tr("Выберите тип входа"), input_types});
        add_combo(section, {tr("Активный уровень:"), level, TYPE_U8,
                            tr("При подаче на вход активного уровня состояние датчика станет "
                               "равно 1"),
                            active_levels});
    }

    void add_multi_inputs()
    {
        for (int i = 0; i < caps.multi_input_count; ++i) {
            QStandardItem *section =
                tree.add_section(tr("Мультифункциональный вход %1").arg(i + 1));
            // The sub-index counts from 0 while the title counts from 1: "Мультифункциональный
            // вход 3" edits sub-index 2, with its type at byte 0 and its level at byte 1.
            const auto subid = uint16_t(i);
            add_input_kind(section, tree.field(multi_input_setting, subid, 0),
                           tree.field(multi_input_setting, subid, 1));
        }
    }

    // `title` arrives translated and must still contain %1, which takes the one-based number. The
    // spin box picks a digital input from 1 to the unit's digital input count, so `count` limits
    // the sections and not the choices.
    void add_counted_inputs(int count, const QString &title, uint16_t setting,
                            const QString &tooltip)
    {
        for (int i = 0; i < count; ++i)
            add_check(tree.add_section(title.arg(i + 1)),
                      check_and_spin_box(digital_input_label, tree.field(setting, uint16_t(i)),
                                         TYPE_U8, 1, caps.digital_input_count, tooltip));
    }

    void add_frequency_outputs()
    {
        for (int i = 0; i < caps.frequency_output_count; ++i)
            add_check(tree.add_section(tr("Частотный выход %1").arg(i + 1)),
                      check_and_spin_box(tr("Использовать для этого датчика цифровой выход №:"),
                                         tree.field(frequency_output_setting, uint16_t(i)), TYPE_U8,
                                         1, caps.digital_output_count,
                                         tr("Если галочка снята, частотный выход выключен")));
    }

    void add_fuel_sensors()
    {
        const QStringList sensor_types{tr("Выключен"), tr("RS-485")};
        for (int i = 0; i < caps.fuel_sensor_count; ++i) {
            QStandardItem *section = tree.add_section(tr("Датчик уровня топлива %1").arg(i + 1));
            const auto subid = uint16_t(i);
            add_combo(section, {tr("Тип датчика:"), tree.field(fuel_sensor_setting, subid, 0),
                                TYPE_U8, tr("выберите тип подключенного датчика"), sensor_types});
            // The address row is present whatever type is selected; nothing here hides or disables
            // it for a sensor that is switched off. It occupies the byte after the type.
            add_check(section,
                      spin_box_only(tr("Адрес на шине RS-485:"),
                                    tree.field(fuel_sensor_setting, subid, 1), TYPE_U8, 0,
                                    fuel_address_max,
                                    tr("Настройка используется только для варианта датчика "
                                       "\"RS-485\"")));
        }
    }

    // Unlike the fuel sensors, all temperature sensors share one section, one row each, with the
    // button in the last row.
    void add_temp_sensors()
    {
        QStandardItem *section = tree.add_section(tr("Внешние датчики температуры"));
        // The mask asks for 16 hexadecimal digits and turns letters to capitals; LINE_HEX shows
        // the bytes from last to first, so the final byte of the field supplies the leftmost pair.
        for (int i = 0; i < caps.temp_sensor_count; ++i)
            tree.add_widget_row(
                section,
                tree.identifier_row({tr("Датчик температуры %1").arg(i + 1),
                                     tree.field(own_setting::temp_sensor_list, uint16_t(i)),
                                     identifier_bytes, QString(),
                                     QStringLiteral(">HHHHHHHHHHHHHHHH"), QString(), LINE_HEX},
                                    false));
        tree.add_widget_row(section,
                            tree.request_button(tr("Добавить датчики"),
                                                &Settings_views::add_temp_sensor_requested));
    }

    // The two rows are independent. A unit with a dedicated ignition input and CAN gets only the
    // CAN check box, one with neither gets only the input choice, and one with CAN but no
    // dedicated input gets both.
    void add_ignition()
    {
        QStandardItem *section = tree.add_section(tr("Датчик зажигания"));
        if (caps.dedicated_ignition_input == 0)
            add_check(section,
                      check_and_spin_box(digital_input_label, tree.field(ignition_input_setting),
                                         TYPE_U8, 1, ignition_input_max,
                                         tr("Если галочка снята, датчик выключен")));
        if (caps.has_can)
            add_check(section,
                      check_box_only(tr("Использовать для этого датчика показания CAN-шины "
                                        "автомобиля:"),
                                     tree.field(can_ignition_setting),
                                     tr("Если галочка установлена, для определения подключенного "
                                        "зажигания будут\n использованы даные CAN-шины")));
    }

    // Shared by the accelerometer and GPS sections, which differ in title and setting id. The time
    // is a 16-bit count of seconds from 10 to 65535, a little over 18 hours.
    void add_stop_time(const QString &title, uint16_t setting)
    {
        add_check(tree.add_section(title),
                  spin_box_only(tr("Время, через которое фиксируется остановка, с:"),
                                tree.field(setting), TYPE_U16, 10, 65535));
    }

    void add_alarm_button()
    {
        add_check(tree.add_section(tr("Тревожная кнопка")),
                  check_and_spin_box(digital_input_label, tree.field(alarm_button_setting), TYPE_U8,
                                     1, caps.digital_input_count));
    }

    void add_authorisation()
    {
        // Both rows edit one setting: the delay in minutes is byte 0, where 0 to 255 is the whole
        // range of the type, and the ignition flag is byte 1.
        QStandardItem *section = tree.add_section(tr("Датчик авторизации"));
        add_check(section,
                  check_and_spin_box(tr("Сбрасывать авторизацию после остановки через, мин.:"),
                                     tree.field(authorisation_setting, 0, 0), TYPE_U8, 0, 255));
        add_check(section, check_box_only(tr("Сбрасывать авторизацию при выключении зажигания"),
                                          tree.field(authorisation_setting, 0, 1)));
    }

    void add_engine_hours()
    {
        add_check(tree.add_section(tr("Датчик моточасов")),
                  check_box_only(tr("Работать по напряжению бортовой сети"),
                                 tree.field(engine_hours_setting),
                                 tr("Если галочка снята, датчик работает по зажиганию")));
    }

    // Storage order differs from display order. In the camera setting the interval fills bytes 0
    // and 1 as a 16-bit value, the interface is byte 2 and the resolution byte 3; the camera type
    // lives in a setting of its own. Rows may be reordered freely, but the offsets must stay with
    // their widgets.
    void add_camera()
    {
        QStandardItem *section = tree.add_section(tr("Фотокамера"));
        add_combo(section, {tr("Интерфейс подключения"), tree.field(camera_setting, 0, 2), TYPE_U8,
                            tr("Если выбрано Выключена - камера не используется"), interfaces});
        add_combo(section, {tr("Тип камеры"),
                            tree.field(camera_type_setting),
                            TYPE_U8,
                            QString(),
                            {tr("OV528"), tr("QQZM"), tr("QQZM 2")}});
        add_check(section,
                  check_and_spin_box(tr("Делать снимки через промежуток времени, мин:"),
                                     tree.field(camera_setting, 0, 0), TYPE_U16, 0, 255,
                                     tr("Если галочка снята, снимки по времени делаться не "
                                        "будут")));
        // Resolutions read the same in every language.
        add_combo(section, {tr("Разрешение камеры"),
                            tree.field(camera_setting, 0, 3),
                            TYPE_U8,
                            QString(),
                            {QStringLiteral("320x240"), QStringLiteral("640x480"),
                             QStringLiteral("1024x768"), QStringLiteral("1280x1024")}});
    }

    // Reached only without multifunction inputs. Each input's inversion flag is found by its
    // zero-based number.
    void add_digital_inputs()
    {
        for (int i = 0; i < caps.digital_input_count; ++i)
            add_check(tree.add_section(tr("Цифровой вход %1").arg(i + 1)),
                      check_box_only(tr("Инвертировать"),
                                     tree.field(digital_input_setting, uint16_t(i)),
                                     tr("Если галочка установлена, показания входа "
                                        "инвертируются")));
    }

    void add_extension_board()
    {
        QStandardItem *section = tree.add_section(tr("Внешняя плата расширения"));
        add_combo(section, {tr("Интерфейс подключения"), tree.field(ext_board_setting), TYPE_U8,
                            tr("Если выбрано Выключена - внешняя плата расширения не используется"),
                            interfaces});
        // Counts from 1 because the number is added straight to the id bases; starting at 0 would
        // give 5015 as the level id of the first input, which is the type id of input 15. Passing
        // `section` nests these inputs under the board.
        for (int n = 1; n <= caps.ext_input_count; ++n) {
            QStandardItem *input =
                tree.add_section(tr("Внешний мультифункциональный вход %1").arg(n), section);
            add_input_kind(input, tree.field(uint16_t(ext_input_type_base + n)),
                           tree.field(uint16_t(ext_input_level_base + n)));
        }
    }

    void add_scales()
    {
        QStandardItem *section = tree.add_section(tr("Автомобильные весы Тензо-М"));
        // The first entry is the plural "Выключены", agreeing with the Russian word for scales, so
        // the shared `interfaces` list with its singular form does not fit here.
        add_combo(section, {tr("Интерфейс подключения"),
                            tree.field(scales_setting),
                            TYPE_U8,
                            tr("Если выбрано Выключена - весы не используются"),
                            {tr("Выключены"), tr("RS-232"), tr("RS-485")}});
        add_check(section,
                  spin_box_only(tr("Адрес весов на интерфейсе"), tree.field(scales_address_setting),
                                TYPE_U8, 1, scales_address_max));
    }

    Settings_tree tree;
    const Unit_capabilities &caps;
};

} // namespace

void build_inputs_outputs_page(const Settings_page_context &ctx, QTreeView *view)
{
    // The builder is a temporary that is gone when this statement ends, so a widget or connection
    // made by it must not refer back to it.
    Inputs_outputs_page(ctx, view).build();
}
