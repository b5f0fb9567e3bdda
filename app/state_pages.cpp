#include "state_pages.h"

#include "cp1251_codec.h"
#include "device_config.h"
#include "nrfbeaconsstatewidget.h"
#include "row_widgets_accessible.h"
#include "state_catalogue.h"
#include "state_item.h"
#include "unit_session.h"
#include "usb_handler.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTextCodec>
#include <QTreeView>

#include <array>

namespace
{

constexpr int radio_tag_page_min_width = 640;

// The unit switches its own outputs 1-2 and its extension's 101-115.
constexpr int builtin_first_output = 1;
constexpr int builtin_switchable = 2;
constexpr int ext_first_output = 101;
constexpr int ext_switchable = 15;

constexpr std::array<Unit_session::Counter, 4> traffic_counters = {
    Unit_session::Counter::traffic_1, Unit_session::Counter::traffic_2,
    Unit_session::Counter::traffic_3, Unit_session::Counter::traffic_4};

state_pages::Request command(Unit_command_kind kind)
{
    return [kind](Unit_session &session) { session.send_command(kind); };
}

state_pages::Request counter_reset(Unit_session::Counter counter)
{
    return [counter](Unit_session &session) { session.reset_counter(counter); };
}

state_pages::Request output_switch(int output, bool on)
{
    return [output, on](Unit_session &session) { session.switch_output(output, on); };
}

struct Can_range {
    uint16_t first;
    uint16_t last;
};

Can_range can_range(int group)
{
    switch (group) {
    case state_pages::can_numeric:
        return {2101, 2134};
    case state_pages::can_instruments:
        return {2151, 2173};
    case state_pages::can_security:
        return {2201, 2220};
    default:
        return {2251, 2303};
    }
}

} // namespace

state_pages::state_pages(const Views &views_, const Page_set &page_set_, Unit_session *session_,
                         Device_config &record_, const uint8_t *connected_flag_,
                         QStyle *view_style_, uint8_t language_)
    : views(views_), page_set(page_set_), session(session_), record(record_),
      connected_flag(connected_flag_), view_style(view_style_), language(language_)
{
}

// ---- system, navigation, inputs, network: the form's own views

void state_pages::build_system_page()
{
    QStandardItemModel *model = new_model();
    const Unit_capabilities &caps = record.caps();

    // Read from the connected unit like every other value: "---" while there is none.
    model->appendRow(row(tr("Тип устройства:"), live_value(1, DISPLAY_NUMBER, TYPE_U8)));
    model->appendRow(row(QStringLiteral("IMEI:"), text_value(5, 16)));
    model->appendRow(
        row(tr("Серийный номер устройства:"), live_value(6, DISPLAY_NUMBER, TYPE_U32)));
    model->appendRow(row(tr("Версия прошивки:"), text_value(2, 50)));
    model->appendRow(row(tr("Версия прошивки модема:"), text_value(3, 36)));
    model->appendRow(row(tr("Версия прошивки GPS приемника:"), text_value(4, 50)));
    model->appendRow(row(tr("ICCID SIM-карты:"), text_value(8, 20)));
    model->appendRow(row(tr("Текущее время:"), live_value(10, DISPLAY_DATE_TIME, TYPE_U32),
                         QStringLiteral("UTC")));
    model->appendRow(row(tr("Время с последней перезагрузки:"),
                         live_value(9, DISPLAY_NUMBER, TYPE_U32), tr("сек.")));

    QStandardItem *records = section(model, tr("Количество записей в черных ящиках:"));
    for (int n = 1; n <= caps.server_count; ++n)
        records->appendRow(row(tr("Сервер ") + QString::number(n),
                               live_value(uint16_t(12 + n), DISPLAY_NUMBER, TYPE_U32), tr("шт.")));
    QStandardItem *links = section(model, tr("Состояние соединений:"));
    for (int n = 1; n <= caps.server_count; ++n)
        links->appendRow(row(tr("Сервер ") + QString::number(n),
                             on_off(uint16_t(16 + n), tr("на связи"), tr("нет соединения"))));

    QStandardItem *unit = section(model, tr("Управление блоком:"));
    add_button_row(unit, tr("Рестарт блока"), command(Unit_command_kind::restart),
                   tr("Перезагрузить устройство"));
    add_button_row(unit, tr("Очистка черного ящика"), command(Unit_command_kind::clear_black_box),
                   tr("Очистить черный ящик"));
    add_button_row(unit, tr("Сброс к заводским настройкам"),
                   command(Unit_command_kind::factory_reset),
                   tr("Сбросить настройки устройства к заводским"));
    // Commands for hardware the unit lacks are not offered (the link refuses them anyway).
    if (caps.has_hardware_for(Unit_command_kind::take_photo)) {
        QStandardItem *camera = section(model, tr("Управление фотокамерой:"));
        add_button_row(camera, tr("Сделать фото"), command(Unit_command_kind::take_photo));
    }
    if (caps.has_hardware_for(Unit_command_kind::flash_turn_signals)) {
        QStandardItem *can = section(model, tr("Управление по CAN-шине:"));
        add_button_row(can, tr("Моргнуть поворотниками"),
                       command(Unit_command_kind::flash_turn_signals));
        add_button_row(can, tr("Открыть двери"), command(Unit_command_kind::open_doors));
        add_button_row(can, tr("Закрыть двери"), command(Unit_command_kind::close_doors));
        add_button_row(can, tr("Открыть дверь водителя"),
                       command(Unit_command_kind::open_driver_door));
    }

    show_model(views.system, model);
}

void state_pages::build_navigation_page()
{
    QStandardItemModel *model = new_model();
    const auto number = [this](uint16_t id, uint8_t type) {
        return live_value(id, DISPLAY_NUMBER, type);
    };
    model->appendRow(row(tr("Широта:"), number(101, TYPE_FLOAT)));
    model->appendRow(row(tr("Долгота:"), number(102, TYPE_FLOAT)));
    model->appendRow(row(tr("Скорость:"), number(103, TYPE_FLOAT)));
    model->appendRow(row(tr("Курс:"), number(104, TYPE_FLOAT), tr("град.")));
    model->appendRow(row(tr("Высота:"), number(105, TYPE_FLOAT), tr("м.")));
    model->appendRow(row(tr("HDOP:"), number(106, TYPE_FLOAT)));
    model->appendRow(row(tr("PDOP:"), number(107, TYPE_FLOAT)));
    model->appendRow(row(tr("VDOP:"), number(108, TYPE_FLOAT)));
    model->appendRow(row(tr("Видимых спутников GPS:"), number(109, TYPE_U8), tr("шт.")));
    model->appendRow(row(tr("Видимых спутников ГЛОНАСС:"), number(110, TYPE_U8), tr("шт.")));
    model->appendRow(row(tr("Используемых спутников:"), number(112, TYPE_U8), tr("шт.")));

    Row odometer = row(tr("Одометр GPS:"), number(live_param::odometer, TYPE_FLOAT), tr("км."));
    odometer.append(label(QString()));
    pending_widgets.append(
        {odometer.last(),
         command_button(tr("Сбросить"), counter_reset(Unit_session::Counter::odometer),
                        tr("Сбросить одометр GPS"))});
    model->appendRow(odometer);
    model->appendRow(row(tr("Датчик движения GPS:"), on_off(114, tr("движение"), tr("стоянка"))));
    Row trips = row(tr("Счетчик поездок:"), number(live_param::trip_counter, TYPE_U32), tr("шт."));
    trips.append(label(QString()));
    pending_widgets.append(
        {trips.last(), command_button(tr("Сбросить"), counter_reset(Unit_session::Counter::trip),
                                      tr("Сбросить счетчик поездок"))});
    model->appendRow(trips);
    model->appendRow(row(tr("Датчик глушения GPS:"), on_off(116, tr("глушение"), tr("норма"))));

    QStandardItem *geozones = section(model, tr("Геозоны:"));
    for (int n = 1; n <= record.caps().geozone_count; ++n)
        geozones->appendRow(row(tr("Геозона ") + QString::number(n),
                                on_off(uint16_t(116 + n), tr("внутри"), tr("снаружи"))));

    show_model(views.navigation, model);
}

void state_pages::build_inputs_page()
{
    QStandardItemModel *model = new_model();
    const Unit_capabilities &caps = record.caps();
    const auto number = [this](uint16_t id, uint8_t type) {
        return live_value(id, DISPLAY_NUMBER, type);
    };
    const QString on = tr("вкл.");
    const QString off = tr("выкл.");

    add_counted_rows(model, caps.analog_input_count, tr("Аналоговый вход "), 1000,
                     number(0, TYPE_FLOAT), tr("В"));
    add_counted_rows(model, caps.digital_input_count, tr("Цифровой вход "), 1040,
                     on_off(0, on, off));
    add_output_rows(model, caps.digital_output_count, live_param::digital_output_base,
                    builtin_first_output, builtin_switchable);
    add_counted_rows(model, caps.pulse_input_count, tr("Импульсный вход "), 1080,
                     number(0, TYPE_U32), tr("имп."));
    add_counted_rows(model, caps.frequency_input_count, tr("Частотный вход "), 1100,
                     number(0, TYPE_FLOAT), tr("Гц"));
    add_counted_rows(model, caps.frequency_output_count, tr("Частотный выход "), 1120,
                     number(0, TYPE_U16), tr("Гц"));

    const auto add_section = [&](int count, const QString &title, const QString &base,
                                 uint16_t first_param, const State_item_desc &prototype,
                                 const QString &unit) {
        if (count == 0)
            return;
        QStandardItem *parent = section(model, title);
        for (int n = 1; n <= count; ++n) {
            State_item_desc desc = prototype;
            desc.value = record.live_storage(uint16_t(first_param + n));
            parent->appendRow(row(numbered(base, n), desc, unit));
        }
    };
    add_section(caps.fuel_sensor_count, tr("Датчики уровня топлива:"), tr("Датчик уровня топлива "),
                1140, number(0, TYPE_FLOAT), tr("польз. код"));
    add_section(caps.temp_sensor_count, tr("Датчики температуры 1-Wire:"),
                tr("Датчик температуры "), 1180, number(0, TYPE_FLOAT), tr("град."));
    add_section(caps.tamper_count, tr("Датчики вскрытия корпуса:"), tr("Датчик вскрытия "), 1200,
                on_off(0, tr("вскрытие"), tr("норма")), QString());

    model->appendRow(row(tr("Зажигание:"), on_off(1241, on, off)));
    if (caps.has_accelerometer) {
        model->appendRow(
            row(tr("Ось акселерометра Х:"), number(1243, TYPE_FLOAT), QStringLiteral("g")));
        model->appendRow(
            row(tr("Ось акселерометра Y:"), number(1244, TYPE_FLOAT), QStringLiteral("g")));
        model->appendRow(
            row(tr("Ось акселерометра Z:"), number(1245, TYPE_FLOAT), QStringLiteral("g")));
        model->appendRow(
            row(tr("Датчик движения акселерометра:"), on_off(1249, tr("движение"), tr("стоянка"))));
    }
    model->appendRow(
        row(tr("Датчик температуры внутренний:"), number(1250, TYPE_FLOAT), tr("град.")));
    if (caps.has_alarm_button)
        model->appendRow(row(tr("Тревожная кнопка:"), on_off(1251, tr("тревога"), tr("норма"))));
    model->appendRow(row(tr("Напряжение бортовой сети:"), number(1252, TYPE_FLOAT), tr("В")));
    if (caps.has_battery_voltage)
        model->appendRow(
            row(tr("Напряжение встроенного аккумулятора:"), number(1253, TYPE_FLOAT), tr("В")));
    if (caps.has_authorization) {
        model->appendRow(
            row(tr("Датчик авторизации:"), on_off(1256, tr("пройдена"), tr("не пройдена"))));
        model->appendRow(row(tr("Текущий авторизованный ключ:"), text_value(1257, 17)));
    }
    if (caps.has_engine_hours) {
        Row hours = row(tr("Моточасы:"), number(live_param::engine_hours, TYPE_FLOAT), tr("ч"));
        hours.append(label(QString()));
        pending_widgets.append(
            {hours.last(),
             command_button(tr("Сбросить"), counter_reset(Unit_session::Counter::motohours),
                            tr("Сбросить моточасы"))});
        model->appendRow(hours);
    }

    show_model(views.inputs, model);
}

void state_pages::build_network_page()
{
    QStandardItemModel *model = new_model();
    model->appendRow(row(QStringLiteral("MCC:"), live_value(2001, DISPLAY_NUMBER, TYPE_U16)));
    model->appendRow(row(QStringLiteral("MNC:"), live_value(2002, DISPLAY_NUMBER, TYPE_U16)));
    model->appendRow(row(QStringLiteral("LAC:"), live_value(2003, DISPLAY_NUMBER, TYPE_U32)));
    model->appendRow(row(QStringLiteral("CELLID:"), live_value(2004, DISPLAY_NUMBER, TYPE_U32)));
    model->appendRow(row(tr("Уровень сигнала:"), live_value(2005, DISPLAY_NUMBER, TYPE_U8)));

    const int servers = std::min<int>(record.caps().server_count, int(traffic_counters.size()));
    for (int n = 1; n <= servers; ++n) {
        QStandardItem *traffic = section(model, tr("Трафик сервер %1:").arg(n));
        traffic->appendRow(
            row(tr("Отправлено:"),
                live_value(uint16_t(live_param::traffic_sent_base + n), DISPLAY_NUMBER, TYPE_U32),
                tr("кБ")));
        traffic->appendRow(row(
            tr("Принято:"),
            live_value(uint16_t(live_param::traffic_received_base + n), DISPLAY_NUMBER, TYPE_U32),
            tr("кБ")));
        QAbstractButton *reset =
            command_button(tr("Сбросить"), counter_reset(traffic_counters[size_t(n - 1)]),
                           tr("Сбросить трафик сервера %1").arg(n));
        reset->setAutoFillBackground(true);
        const Row cells{label(QString()), label(QString()), label(QString())};
        traffic->appendRow(cells);
        pending_widgets.append({cells.first(), reset});
    }

    show_model(views.network, model);
}

// ---- optional pages: new tabs on the state tab widget (the CAN groups inside one of them)

QTreeView *state_pages::build_can_page(int group)
{
    auto *page = new QWidget(page_set.container);
    auto *layout = new QGridLayout(page);
    layout->setContentsMargins(9, 9, 9, 9);
    auto *view = new QTreeView(page);
    layout->addWidget(view, 0, 0);
    set_up_view(view);
    view->setHeaderHidden(true);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFrameShape(QFrame::NoFrame);

    QString title;
    switch (group) {
    case can_numeric:
        title = tr("CAN числовые");
        break;
    case can_instruments:
        title = tr("CAN приборы");
        break;
    case can_security:
        title = tr("CAN охрана");
        break;
    default:
        title = tr("CAN спецтехника");
        break;
    }
    // Four CAN tabs beside the others would not fit a 1366-pixel-wide screen: they share one.
    if (!can_tab_widget) {
        can_tab_widget = new QTabWidget(page_set.container);
        can_tab_widget->setObjectName(QStringLiteral("stateCanTabs"));
        can_tab_widget->setDocumentMode(true);
        views.tabs->addTab(can_tab_widget, QStringLiteral("CAN"));
    }
    can_tab_widget->addTab(page, title);

    QStandardItemModel *model = new_model();
    add_can_rows(model, group);
    show_model(view, model);
    return view;
}

QTreeView *state_pages::build_extension_page()
{
    auto *view = new QTreeView(page_set.container);
    set_up_view(view);
    view->setHeaderHidden(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    views.tabs->addTab(view, tr("Блок расширения"));

    QStandardItemModel *model = new_model();
    const Unit_capabilities &caps = record.caps();
    const auto number = [this](uint8_t type) { return live_value(0, DISPLAY_NUMBER, type); };
    add_counted_rows(model, caps.ext_input_count, tr("Аналоговый вход "), 1260, number(TYPE_FLOAT),
                     tr("В"));
    add_counted_rows(model, caps.ext_input_count, tr("Цифровой вход "), 1320,
                     on_off(0, tr("вкл."), tr("выкл.")));
    add_counted_rows(model, caps.ext_input_count, tr("Импульсный вход "), 1300, number(TYPE_U32),
                     tr("имп."));
    add_counted_rows(model, caps.ext_input_count, tr("Частотный вход "), 1280, number(TYPE_FLOAT),
                     tr("Гц"));
    add_output_rows(model, caps.ext_output_count, live_param::ext_output_base, ext_first_output,
                    ext_switchable);
    show_model(view, model);
    return view;
}

NRFBeaconsStateWidget *state_pages::build_radio_tag_state_page()
{
    auto *widget = new NRFBeaconsStateWidget(record, page_set.container);
    widget->setMinimumWidth(radio_tag_page_min_width);
    auto *scroll = new QScrollArea(page_set.container);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setBackgroundRole(QPalette::Light);
    scroll->setWidgetResizable(true);
    scroll->setWidget(widget);
    QObject::connect(&session->worker(), &usb_handler::state_updated, widget,
                     &NRFBeaconsStateWidget::dataChanged);
    views.tabs->addTab(scroll, tr("Радиометки"));
    return widget;
}

// ---- rows

void state_pages::add_counted_rows(QStandardItemModel *model, int count, const QString &base,
                                   uint16_t first_param, const State_item_desc &prototype,
                                   const QString &unit)
{
    for (int n = 1; n <= count; ++n) {
        State_item_desc desc = prototype;
        desc.value = record.live_storage(uint16_t(first_param + n));
        model->appendRow(row(numbered(base, n), desc, unit));
    }
}

void state_pages::add_output_rows(QStandardItemModel *model, int count, uint16_t first_param,
                                  int first_output, int switchable)
{
    for (int n = 1; n <= count; ++n) {
        Row cells = row(numbered(tr("Цифровой выход "), n),
                        on_off(uint16_t(first_param + n), tr("вкл."), tr("выкл.")));
        const int output = first_output + n - 1;
        const bool offered = n <= switchable;
        pending_widgets.append(
            {cells.last(), output_buttons(offered ? output_switch(output, true) : Request(),
                                          offered ? output_switch(output, false) : Request())});
        model->appendRow(cells);
    }
}

void state_pages::add_can_rows(QStandardItemModel *model, int group)
{
    const Can_range range = can_range(group);
    QTextCodec *cp1251 = cp1251_codec();
    for (uint16_t id = range.first; id <= range.last; ++id) {
        const Param_lookup param = find_param(id, language, record);
        if (param.size == 0)
            continue;
        State_item_desc desc;
        desc.display_kind = group == can_numeric ? DISPLAY_NUMBER : DISPLAY_ON_OFF;
        desc.value = param.storage;
        desc.validity = connected_flag;
        desc.invalid_text = QStringLiteral("---");
        desc.size = param.size;
        desc.type = param.type;
        desc.record = &record;
        if (group != can_numeric) {
            desc.on_text = tr("Да");
            desc.off_text = tr("Нет");
        }
        model->appendRow({label(cp1251->toUnicode(param.name)), value(desc)});
    }
}

State_item_desc state_pages::live_value(uint16_t param_id, uint8_t display_kind, uint8_t type) const
{
    State_item_desc desc;
    desc.display_kind = display_kind;
    desc.value = param_id ? record.live_storage(param_id) : nullptr;
    desc.validity = connected_flag;
    desc.invalid_text = QStringLiteral("---");
    desc.type = type;
    desc.record = &record;
    return desc;
}

State_item_desc state_pages::on_off(uint16_t param_id, const QString &on, const QString &off) const
{
    State_item_desc desc = live_value(param_id, DISPLAY_ON_OFF, TYPE_U8);
    desc.on_text = on;
    desc.off_text = off;
    return desc;
}

State_item_desc state_pages::text_value(uint16_t param_id, uint16_t size) const
{
    State_item_desc desc = live_value(param_id, DISPLAY_TEXT, TYPE_TEXT);
    desc.size = size;
    return desc;
}

QStandardItem *state_pages::label(const QString &text)
{
    auto *item = new State_item(text);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

QStandardItem *state_pages::value(State_item_desc desc) const
{
    if (!desc.value) // a parameter the catalogue does not list: the unit never reports it
        return label(desc.invalid_text);
    // A value is the unit's only once read from it since it connected; the unit type stays
    // known between units.
    if (desc.validity != &record.always_valid())
        desc.read_mark = record.read_mark(desc.value);
    auto *item = new State_item(desc);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

state_pages::Row state_pages::row(const QString &name, const State_item_desc &desc,
                                  const QString &unit) const
{
    return {label(name), value(desc), label(unit)};
}

QString state_pages::numbered(const QString &base, int n)
{
    return base + QString::number(n) + QStringLiteral(":  ");
}

QStandardItem *state_pages::section(QStandardItemModel *model, const QString &title)
{
    QStandardItem *head = label(title);
    model->appendRow({head, label(QString()), label(QString())});
    return head;
}

// ---- buttons

QAbstractButton *state_pages::command_button(const QString &text, const Request &request,
                                             const QString &irreversible)
{
    auto *button = new QPushButton(text, page_set.container);
    if (!request) {
        // The unit has no switching request for this output: shown, but not offered.
        button->setEnabled(false);
        return button;
    }
    commands.append(button);
    // The request wakes the worker from a state read under way.
    Unit_session *target = session;
    const auto send = [target, request] {
        request(*target);
        target->worker().on_irq();
    };
    if (!irreversible.isEmpty() && confirm) {
        // Nothing reaches the unit unless the user says yes.
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [send, ask = confirm, irreversible] {
                             if (ask(irreversible))
                                 send();
                         });
        return button;
    }
    QObject::connect(button, &QAbstractButton::clicked, button, send);
    return button;
}

QWidget *state_pages::output_buttons(const Request &switch_on, const Request &switch_off)
{
    auto *panel = new QWidget(page_set.container);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(command_button(tr("Вкл."), switch_on));
    layout->addWidget(command_button(tr("Выкл."), switch_off));
    return panel;
}

void state_pages::add_button_row(QStandardItem *parent, const QString &text, const Request &request,
                                 const QString &irreversible)
{
    const Row cells{label(QString()), label(QString()), label(QString())};
    parent->appendRow(cells);
    pending_widgets.append({cells.first(), command_button(text, request, irreversible)});
}

// ---- views

QStandardItemModel *state_pages::new_model()
{
    return new QStandardItemModel(page_set.holder);
}

void state_pages::set_up_view(QTreeView *view)
{
    view->setStyle(view_style);
    row_widgets_accessible::expose(view); // the command buttons sit in its cells
    view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->header()->setStretchLastSection(false);
}

void state_pages::show_model(QTreeView *view, QStandardItemModel *model)
{
    set_up_view(view);
    view->setModel(model);
    place_widgets(view);
    view->expandAll();
    view->header()->resizeSections(QHeaderView::ResizeToContents);
}

void state_pages::place_widgets(QTreeView *view)
{
    for (const Cell_widget &cell : qAsConst(pending_widgets))
        view->setIndexWidget(cell.first->index(), cell.second);
    pending_widgets.clear();
}
