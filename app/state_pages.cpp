#include "state_pages.h"

#include "cp1251_codec.h"
#include "device_config.h"
#include "nrfbeaconsstatewidget.h"
#include "row_widgets_accessible.h"
#include "state_catalogue.h"
#include "state_display.h"
#include "state_item.h"
#include "unit_session.h"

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
// Outputs past this count still get a row, but their buttons are disabled.
constexpr int builtin_switchable = 2;
constexpr int ext_first_output = 101;
constexpr int ext_switchable = 15;

// Element n - 1 belongs to server n, and the array's size limits how many traffic sections the
// network page gets.
constexpr std::array<Unit_session::Counter, 4> traffic_counters = {
    Unit_session::Counter::traffic_1, Unit_session::Counter::traffic_2,
    Unit_session::Counter::traffic_3, Unit_session::Counter::traffic_4};

// The kind is captured by value and the session arrives only when the request is run, so the
// request can outlive the builder that made it.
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

} // namespace

// The session pointer is used on clicks, long after the pages are built, and the address of the
// connection flag is handed to the value items, so both must outlive the pages.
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
    add_lines(model, State_page::system);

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
    add_lines(model, State_page::navigation);
    show_model(views.navigation, model);
}

void state_pages::build_inputs_page()
{
    QStandardItemModel *model = new_model();
    add_lines(model, State_page::inputs);
    show_model(views.inputs, model);
}

void state_pages::build_network_page()
{
    QStandardItemModel *model = new_model();
    add_lines(model, State_page::network);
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
    // The cases must agree with can_range(), or a tab would carry the title of one group and the
    // parameters of another.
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
        // Made with the first CAN page only; later groups add their tabs to it in the order they
        // are built, and a unit with no CAN page gets no CAN tab.
        can_tab_widget = new QTabWidget(page_set.container);
        can_tab_widget->setObjectName(QStringLiteral("stateCanTabs"));
        can_tab_widget->setDocumentMode(true);
        views.tabs->addTab(can_tab_widget, QStringLiteral("CAN"));
    }
    can_tab_widget->addTab(page, title);

    // Widgets queued by earlier pages must be placed by now, as show_model() below sets everything
    // pending on this view.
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
    add_lines(model, State_page::extension);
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
    QObject::connect(session, &Unit_session::state_updated, widget,
                     &NRFBeaconsStateWidget::dataChanged);
    views.tabs->addTab(scroll, tr("Радиометки"));
    return widget;
}

// ---- rows

void state_pages::add_lines(QStandardItemModel *model, State_page page)
{
    QStandardItem *parent = nullptr;
    QString parent_title;
    for (const State_line &line : state_display::lines(record.caps(), page)) {
        if (!line.row->section) {
            parent = nullptr;
        } else if (const QString title = line.section(); !parent || title != parent_title) {
            parent = section(model, title);
            parent_title = title;
        }
        if (line.param_id == 0) // a section the unit has nothing of
            continue;
        Row cells = row(line.name(), line_value(line), line.unit());
        add_commands(line, cells);
        if (parent)
            parent->appendRow(cells);
        else
            model->appendRow(cells);
        if (parent && line.param_id > live_param::traffic_received_base &&
            line.param_id <= live_param::traffic_received_base + int(traffic_counters.size()))
            add_traffic_reset(parent, line.param_id - live_param::traffic_received_base);
    }
}

// The commands a row carries: a counter's reset beside it, an output's switches in its last cell.
void state_pages::add_commands(const State_line &line, Row &cells)
{
    const auto reset = [&](Unit_session::Counter counter, const QString &what) {
        cells.append(label(QString()));
        pending_widgets.append(
            {cells.last(), command_button(tr("Сбросить"), counter_reset(counter), what)});
    };
    const auto switches = [&](int first_output, int switchable, uint16_t base) {
        const int n = line.param_id - base;
        const int output = first_output + n - 1;
        const bool offered = n <= switchable;
        pending_widgets.append(
            {cells.last(), output_buttons(offered ? output_switch(output, true) : Request(),
                                          offered ? output_switch(output, false) : Request())});
    };
    switch (line.row->param_id) {
    case live_param::odometer:
        reset(Unit_session::Counter::odometer, tr("Сбросить одометр GPS"));
        break;
    case live_param::trip_counter:
        reset(Unit_session::Counter::trip, tr("Сбросить счетчик поездок"));
        break;
    case live_param::engine_hours:
        reset(Unit_session::Counter::motohours, tr("Сбросить моточасы"));
        break;
    case live_param::digital_output_base:
        switches(builtin_first_output, builtin_switchable, live_param::digital_output_base);
        break;
    case live_param::ext_output_base:
        switches(ext_first_output, ext_switchable, live_param::ext_output_base);
        break;
    default:
        break;
    }
}

// Below a server's traffic: the button that resets both its counters.
void state_pages::add_traffic_reset(QStandardItem *traffic, int server)
{
    QAbstractButton *reset =
        command_button(tr("Сбросить"), counter_reset(traffic_counters[size_t(server - 1)]),
                       tr("Сбросить трафик сервера %1").arg(server));
    reset->setAutoFillBackground(true);
    const Row cells{label(QString()), label(QString()), label(QString())};
    traffic->appendRow(cells);
    pending_widgets.append({cells.first(), reset});
}

State_item_desc state_pages::line_value(const State_line &line) const
{
    State_item_desc desc = live_value(line.param_id, line.row->display, line.type());
    if (line.row->display == DISPLAY_TEXT)
        desc.size = line.size();
    if (line.row->display == DISPLAY_ON_OFF) {
        desc.on_text = line.on_text();
        desc.off_text = line.off_text();
    }
    return desc;
}

void state_pages::add_can_rows(QStandardItemModel *model, int group)
{
    const state_display::Id_range range = state_display::can_group(group);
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
    // Id 0 means a prototype: no lookup is made, and the caller must set the address before the
    // row is built, or value() will take it for a missing parameter.
    desc.value = param_id ? record.live_storage(param_id) : nullptr;
    // The flag is passed by address, so the item is not tied to whether a unit was connected when
    // the page was built.
    desc.validity = connected_flag;
    desc.invalid_text = QStringLiteral("---");
    desc.type = type;
    desc.record = &record;
    return desc;
}

QStandardItem *state_pages::label(const QString &text)
{
    auto *item = new State_item(text);
    // Enabled without the selectable or editable flag: the cell looks normal but cannot be picked
    // or typed into.
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

// Takes the description by value, since it completes its own copy with the read mark and leaves
// the caller's prototype untouched.
QStandardItem *state_pages::value(State_item_desc desc) const
{
    if (!desc.value) // a parameter the catalogue does not list: the unit never reports it
        return label(desc.invalid_text);
    // A value is the unit's only once read from it since it connected; the unit type stays
    // known between units.
    if (desc.validity != &record.always_valid())
        desc.read_mark = record.read_mark(desc.value);
    // Only a State_item that has storage is tracked by State_page_refresher; the plain label
    // returned above for a missing parameter is passed over there.
    auto *item = new State_item(desc);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

state_pages::Row state_pages::row(const QString &name, const State_item_desc &desc,
                                  const QString &unit) const
{
    // The order is a contract: State_page_refresher looks for values in column 1, so a cell put in
    // front of the value would stop its updates.
    return {label(name), value(desc), label(unit)};
}

// Returns the first-column item, since children must hang there: the tree view shows only those,
// and the refresher descends only through that column.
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
        target->interrupt();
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

// The two requests are judged separately by command_button(), so an empty one disables just its
// own button.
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
    // The button gets a blank row under the section heading and is queued by its first cell, which
    // has a usable index once the model is shown.
    const Row cells{label(QString()), label(QString()), label(QString())};
    parent->appendRow(cells);
    pending_widgets.append({cells.first(), command_button(text, request, irreversible)});
}

// ---- views

QStandardItemModel *state_pages::new_model()
{
    // The holder owns the model, since a view does not take ownership of what setModel() gives it;
    // deleting the holder deletes its models.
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
    // The model goes in first, because a widget can be set only on an index of the view's current
    // model. Expanding comes before the final resize so that the texts of child rows count towards
    // the column widths.
    view->setModel(model);
    place_widgets(view);
    view->expandAll();
    view->header()->resizeSections(QHeaderView::ResizeToContents);
}

void state_pages::place_widgets(QTreeView *view)
{
    // Indexes are taken only now, when the rows are all in the model. The view takes ownership of
    // each widget it is given.
    for (const Cell_widget &cell : qAsConst(pending_widgets))
        view->setIndexWidget(cell.first->index(), cell.second);
    // The queue is shared by all pages; entries left in it would be offered again to the next
    // view, which shows another model.
    pending_widgets.clear();
}
