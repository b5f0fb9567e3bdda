/*
 * Runs the window's connection to a unit: opens it over USB or through the relay, turns button
 * presses into session requests, and shows the session's reports in the buttons, the title and the
 * status line. connect_requests() ties this class's signals to Unit_session, and connect_reports()
 * brings the answers back. unit_connected follows those reports, not the button presses, and
 * guards reading and writing settings. The relay takes two steps: a list is fetched, the user
 * picks a unit, and open_target() opens it.
 */
#include "connection_controller.h"

#include "connection_window.h"
#include "device_config.h"
#include "peer_text.h"
#include "program_settings.h"
#include "state_catalogue.h"
#include "status_line.h"
#include "ui_mainwindow.h"
#include "unit_session.h"
#include "usb_handler.h" // the worker's texts the window repeats
#include "user_dialogs.h"

#include <QMainWindow>
#include <QTextCodec>
#include <QTimer>

#include <cstring>
#include <utility>

namespace
{

const char version_text[] = CONFIGURATOR_VERSION; // the project version in CMakeLists.txt
constexpr int state_tick_ms = 1000;

} // namespace

Connection_controller::Connection_controller(QMainWindow *main_window, Ui::MainWindow &form,
                                             Device_config &unit_record, Status_line *status,
                                             Dialogs dialogs_of)
    : QObject(main_window), window(main_window), ui(form), record(unit_record), status_line(status),
      dialogs(std::move(dialogs_of))
{
    window->setWindowTitle(window_title());
    set_unit_buttons_visible(false);
    // The session has to exist first: both connect steps below take its pointer.
    create_session();
    connect_requests();
    connect_reports();
    set_up_dialog();
    pin_handed_over = Program_settings::instance().default_pin; // the worker starts with it
    connect(ui.ConnectToDevice, &QAbstractButton::clicked, this,
            &Connection_controller::connect_or_disconnect);
    connect(ui.DownloadSettings, &QAbstractButton::clicked, this,
            &Connection_controller::read_settings);
    status_line->routine(tr("Соединение не установлено"));
}

Connection_controller::~Connection_controller() = default;

QStringList Connection_controller::idle_status_texts()
{
    // The first two must stay word for word what the constructor and unit_disconnected_report()
    // show, or a comparison with the status line would miss them. The third is looked up in
    // usb_handler's translation context, where its translation belongs.
    return {tr("Соединение не установлено"), tr("Устройство отключено"),
            usb_handler::tr("Устройство подключено")};
}

void Connection_controller::create_session()
{
    unit_session = std::make_unique<Unit_session>(record);
    // The result handed over is not used: ask_pin() works out from pin_handed_over whether to
    // speak of a refusal.
    unit_session->set_pin_asker([this](Outcome_result) { return ask_pin(); });
    state_timer = new QTimer(this);
    // The timer belongs to this controller and runs with or without a unit. The connection ends
    // with the session, so ticks after stop_worker() reach nothing.
    connect(state_timer, &QTimer::timeout, unit_session.get(), &Unit_session::state_tick);
    state_timer->start(state_tick_ms);
}

void Connection_controller::connect_requests()
{
    // Requests only raise flags, so a transfer under way still sees them: the session
    // forwards them at once.
    Unit_session *s = unit_session.get();
    connect(this, &Connection_controller::Stop_device_connection, s, &Unit_session::stop);
    connect(this, &Connection_controller::device_pin, s, &Unit_session::set_pin);
    connect(this, &Connection_controller::download_settings, s, &Unit_session::read_settings);
    connect(this, &Connection_controller::upload_settings, s, &Unit_session::write_settings);
    // Start_firmware_update goes to the firmware update's own controller: it keeps the settings.
    connect(this, &Connection_controller::start_add_dallas_keys, s, [s] { s->learn_keys(true); });
    connect(this, &Connection_controller::stop_add_dallas_keys, s, [s] { s->learn_keys(false); });
    connect(this, &Connection_controller::start_add_dallas_temp, s,
            [s] { s->learn_sensors(true); });
    connect(this, &Connection_controller::stop_add_dallas_temp, s,
            [s] { s->learn_sensors(false); });
}

void Connection_controller::connect_reports()
{
    connect(unit_session.get(), &Unit_session::connected, this,
            &Connection_controller::unit_connected_report);
    connect(unit_session.get(), &Unit_session::disconnected, this,
            &Connection_controller::unit_disconnected_report);
    connect(unit_session.get(), &Unit_session::unit_list, this,
            &Connection_controller::take_unit_list);
    // Slots of one signal run in the order they were connected. Whoever listens to
    // request_finished, connected last, therefore finds the remembered way and list_asked already
    // up to date.
    connect(unit_session.get(), &Unit_session::finished, this,
            &Connection_controller::remember_way);
    connect(unit_session.get(), &Unit_session::finished, this, [this](const Outcome &outcome) {
        // Left raised, the flag would make the next list, perhaps one fetched by a firmware
        // update, open the choice dialog.
        if (outcome.kind == Request_kind::unit_list && !outcome.ok())
            list_asked = false; // no list comes of it
    });
    connect(unit_session.get(), &Unit_session::finished, this,
            &Connection_controller::request_finished);
}

void Connection_controller::set_up_dialog()
{
    connection_dialog = new connection_window(window);
    // With CustomizeWindowHint the dialog gets only the hints named here: a title bar without a
    // close button.
    connection_dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    connect(connection_dialog, &connection_window::start_connection, this,
            &Connection_controller::open_usb);
    connect(connection_dialog, &connection_window::sendServerParameters, this,
            &Connection_controller::fetch_relay_units);
    last_way = Last_connection::load(Last_connection::default_path());
    connection_dialog->offer(last_way);
}

bool Connection_controller::stop_worker(int)
{
    // unit_session is null from here on, so methods that call it directly must not run any more.
    // The argument has no effect and the result is always true.
    unit_session.reset(); // bounded by the session itself
    return true;
}

void Connection_controller::release_thread()
{
    // Session reports reach the dialog through remember_way(), so the session has to be stopped
    // before this.
    delete connection_dialog;
    connection_dialog = nullptr;
}

void Connection_controller::open_usb()
{
    open_target(Unit_session::Target::usb(), Last_connection());
}

void Connection_controller::open_target(const Unit_session::Target &target,
                                        const Last_connection &way)
{
    // Both are stored before open(), because remember_way() reads pending_way when the connect
    // request reports its end.
    current_target = target;
    pending_way = way;
    unit_session->open(target);
}

// Only a way that reached a unit is offered again.
void Connection_controller::remember_way(const Outcome &outcome)
{
    // Other requests and failed connections leave the remembered way alone, and a way equal to the
    // last one is not saved again.
    if (outcome.kind != Request_kind::connect || !outcome.ok() || pending_way == last_way)
        return;
    last_way = pending_way;
    last_way.save(Last_connection::default_path());
    connection_dialog->offer(last_way);
}

void Connection_controller::fetch_relay_units(const TServerAddress &server)
{
    // Kept for the second step: relay_units_received() builds the target from this address and the
    // unit chosen. list_asked is raised before the request, since take_unit_list() drops a list
    // nobody asked for.
    relay_server = server;
    list_asked = true;
    unit_session->fetch_unit_list(server);
}

void Connection_controller::hold_connect_button(bool held)
{
    ui.ConnectToDevice->setEnabled(!held);
    ui.ConnectToDevice->setToolTip(
        held ? tr("Идет обновление ПО: дождитесь устройства или отмените ожидание") : QString());
}

QString Connection_controller::window_title() const
{
    return tr("Конфигуратор ") + QLatin1String(version_text);
}

// Without a unit nothing may be asked of one: a request would wait for the next connection,
// which could be another unit.
void Connection_controller::set_unit_buttons_visible(bool visible)
{
    for (QWidget *button :
         {static_cast<QWidget *>(ui.DownloadSettings), static_cast<QWidget *>(ui.UploadSettings),
          static_cast<QWidget *>(ui.UpdateFirmware)}) {
        button->setVisible(visible);
        button->setEnabled(visible);
    }
    // This one stays in sight and is only disabled.
    ui.GetLOG->setEnabled(visible);
}

QString Connection_controller::imei_text() const
{
    return record.live_text(live_param::imei);
}

uint8_t Connection_controller::unit_type() const
{
    return record.live_unit_type();
}

void Connection_controller::refresh_window_title()
{
    status_line->set_unit(history_unit_name());
    QString title = window_title();
    // The relay's name comes first, then what is known over USB, and the pages' own title only
    // without a unit. A USB unit whose IMEI is still empty leaves the plain window title.
    if (unit_connected && !server_device_name.isEmpty()) {
        title += QStringLiteral(" - ") + server_device_name;
    } else if (unit_connected) {
        const QString imei = peer_text::escaped(imei_text());
        const uint8_t type = unit_type(); // read before the IMEI
        // A type of 0 is left out: type 7 gives "USB, тип 7, IMEI ...", type 0 just "USB, IMEI
        // ...".
        if (!imei.isEmpty())
            title += QStringLiteral(" - ") + (type ? tr("USB, тип %1, IMEI %2").arg(type).arg(imei)
                                                   : tr("USB, IMEI %1").arg(imei));
    } else if (const QString pages = title_without_unit ? title_without_unit() : QString();
               !pages.isEmpty()) {
        title += QStringLiteral(" - ") + pages;
    }
    window->setWindowTitle(title);
}

void Connection_controller::retranslate(uint8_t language)
{
    connection_dialog->retranslate();
    refresh_window_title();
    ui.ConnectToDevice->setText(unit_connected ? tr("Отключиться") : tr("Соединиться"));
    unit_session->set_language(language);
}

QString Connection_controller::unit_designation() const
{
    if (!server_device_name.isEmpty())
        return server_device_name;
    // The IMEI is asked for only once the unit is connected, so a question can come up before it
    // is there.
    const QString imei = peer_text::escaped(imei_text());
    return imei.isEmpty() ? tr("подключенное по USB (IMEI еще не считан)")
                          : QStringLiteral("IMEI ") + imei;
}

// The relay's list name names a unit as the user chose it; over USB its IMEI, once read.
QString Connection_controller::history_unit_name() const
{
    if (!unit_connected)
        return QString();
    return server_device_name.isEmpty() ? peer_text::escaped(imei_text()) : server_device_name;
}

bool Connection_controller::confirm_unit_action(const QString &action)
{
    const bool yes = dialogs().question(
        window, tr("Подтверждение"),
        tr("%1?\n\nУстройство: %2\nЭто действие нельзя отменить.").arg(action, unit_designation()));
    return yes && unit_connected; // the unit may have gone while the question was open
}

void Connection_controller::connect_or_disconnect()
{
    // The guard is optional. It is handed this same call, so it can repeat the action later when
    // it answers false now.
    if (leave_guard && !leave_guard([this] { connect_or_disconnect(); }))
        return;
    if (!unit_connected) {
        connection_dialog->show();
        return;
    }
    // The request goes in before interrupt(), so it is already waiting when the session is
    // interrupted; reading and writing settings keep the same order. unit_connected stays true
    // until the session reports the disconnection.
    emit Stop_device_connection();
    unit_session->interrupt();
}

void Connection_controller::read_settings()
{
    // The unit is checked before the guard, so the guard is not consulted when there is nothing to
    // read from.
    if (!unit_connected || (leave_guard && !leave_guard([this] { read_settings(); })))
        return;
    read_settings_unasked();
}

void Connection_controller::read_settings_unasked()
{
    // Checked here as well, since the unit may have gone while the guard had control.
    if (!unit_connected)
        return;
    emit download_settings();
    unit_session->interrupt();
}

void Connection_controller::write_settings()
{
    if (!unit_connected)
        return;
    emit upload_settings();
    unit_session->interrupt();
}

void Connection_controller::update_firmware(const QString &file_name)
{
    emit Start_firmware_update(file_name);
}

void Connection_controller::learn_one_wire_devices(bool keys, bool on)
{
    if (on)
        keys ? emit start_add_dallas_keys() : emit start_add_dallas_temp();
    else
        keys ? emit stop_add_dallas_keys() : emit stop_add_dallas_temp();
}

void Connection_controller::request_can_info()
{
    unit_session->read_can_info();
}

void Connection_controller::unit_connected_report()
{
    set_unit_buttons_visible(true);
    ui.ConnectToDevice->setText(tr("Отключиться"));
    // Set before presence_changed and the title: refresh_window_title() reads the flag, and
    // listeners may ask for it.
    unit_connected = true;
    emit presence_changed(true);
    refresh_window_title();
    // Over USB the title above is made before this answer arrives, so it has to be refreshed again
    // once the IMEI is in the record.
    unit_session->read_imei();
}

void Connection_controller::unit_disconnected_report(bool lost)
{
    set_unit_buttons_visible(false);
    // Only a loss that was not expected brings a dialog; a disconnection without loss, or an
    // absence announced by unit_away_expected, passes without one.
    if (lost && !unit_away_expected)
        dialogs().critical(window, tr("Ошибка"),
                           tr("Потеряно соединение с устройством, проверьте подключение"));
    ui.ConnectToDevice->setText(tr("Соединиться"));
    // The worker has said why; a firmware update's success must stay readable.
    status_line->routine(tr("Устройство отключено"));
    status_line->progress(0); // a CAN processor update is no longer watched
    unit_connected = false;
    // A PIN typed for one unit goes with it: the default is restored here and handed to the
    // session below, so the next unit is not offered the old one.
    pin_handed_over = Program_settings::instance().default_pin;
    emit presence_changed(false);
    emit device_pin(pin_handed_over);
    if (!unit_away_expected) // the same unit comes back under the same name
        server_device_name.clear();
    // No label may carry the previous unit's IMEI.
    const uint8_t empty = 0;
    record.copy_in(record.live_storage(live_param::imei), &empty, 1);
    refresh_window_title();
}

QString Connection_controller::ask_pin()
{
    // Asked after a well-formed PIN: the unit refused it. Otherwise there was none to send.
    const QString notice = Program_settings::is_valid_pin(pin_handed_over)
                               ? tr("Устройство отклонило пин-код. Введите верный пин-код.")
                               : QString();
    const std::optional<QString> pin = dialogs().ask_pin(window, notice);
    // Cancelling, or a PIN that is not four characters long, gives an empty answer and leaves
    // pin_handed_over as it was.
    if (!pin || pin->size() != 4)
        return QString();
    // Remembered so that the next question can tell a refusal from a missing PIN: if no valid PIN
    // was handed over, the first question has no notice, and once a valid one has been typed and
    // asked about again, the notice appears.
    pin_handed_over = *pin;
    return *pin;
}

// Only a list the user asked for is offered: a firmware update fetches its own to see its unit
// return, and one may still arrive after its wait was cancelled.
void Connection_controller::take_unit_list(const QList<TDeviceToConfigInfo> &units)
{
    // Reading the flag also lowers it, so one request opens at most one choice; a second list is
    // dropped until the user asks again.
    if (std::exchange(list_asked, false))
        relay_units_received(units);
}

void Connection_controller::relay_units_received(QList<TDeviceToConfigInfo> units)
{
    // Each way out of this method without a unit to open, whether an empty list, a cancelled
    // choice or an unknown entry, sends the stop request.
    if (units.isEmpty()) {
        dialogs().information(window, tr("Устройства не найдены"),
                              tr("В данный момент к серверу не подключено ни одно устройство"));
        emit Stop_device_connection();
        return;
    }
    // One entry for each unit, in the same order, so a position here is also the position in
    // units. A unit with id 17 and name Van gives "17: Van". qstrnlen() stops at the array's size,
    // so a text that fills its array without a closing zero is not read past the end.
    QStringList entries;
    // The server's ids and names are shown as data: a control character in one never reaches
    // the list or the window's title as it is.
    for (const TDeviceToConfigInfo &device : units)
        entries << peer_text::escaped(QString::fromUtf8(
                       device.id_text, int(qstrnlen(device.id_text, sizeof device.id_text)))) +
                       QStringLiteral(": ") +
                       peer_text::escaped(QString::fromUtf8(
                           device.name_text,
                           int(qstrnlen(device.name_text, sizeof device.name_text))));

    const std::optional<QString> chosen =
        dialogs().choose_device(entries, last_way.preselected_entry(entries));
    if (!chosen) {
        emit Stop_device_connection();
        return;
    }
    // The whole entry, id and name, serves as the unit's name in the title and in questions. It is
    // set before the connection opens, so unit_connected_report() already finds it.
    server_device_name = *chosen;
    const int position = entries.indexOf(*chosen); // the first of equal entries
    if (position < 0) {
        emit Stop_device_connection();
        return;
    }
    const Unit_session::Target target =
        Unit_session::Target::listed_relay_unit(relay_server, units.at(position));
    // Only pending for now: remember_way() saves it once the connection has succeeded.
    Last_connection way;
    way.via = Last_connection::Via::relay;
    way.unit_id = target.unit_id;
    open_target(target, way);
}
