/*
 * Drives a real main window through its widgets, controllers and session signals, and checks
 * titles, status texts, button states, emitted requests and the dialogs shown. Each test function,
 * and each data row, gets a new window whose dialogs are answered from a shared script, so a test
 * fills in the answers first, acts, and then reads back what was asked. The session's signals are
 * emitted by hand in place of a worker, and the tests that go through that path wait for the
 * result with QTRY macros, because delivery needs the event loop. The unit record and the program
 * settings are shared by the whole process and outlive the window, so whatever a test changes in
 * them has to be put back.
 */
#include "changed_settings_controller.h"
#include "connection_controller.h"
#include "connection_window.h"
#include "device_config.h"
#include "line_edit_widget.h"
#include "log_controller.h"
#include "mainwindow.h"
#include "page_set_controller.h"
#include "program_settings.h"
#include "scripted_dialogs.h"
#include "settings_files_controller.h"
#include "tab_titles.h"
#include "unit_actions_controller.h"
#include "unit_session.h"
#include "usb_handler.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextCodec>
#include <QTreeView>
#include <QtTest>

#include <cstring>

namespace
{

// Builds one entry of the relay list. strncpy fills the rest of each array with zeros, so the
// short texts used here end properly and leave no stray bytes behind them. The tail byte does not
// appear in the offered text, which lets a test tell two entries with equal id and name apart.
TDeviceToConfigInfo relay_unit(const char *id, const char *name, uint8_t tail)
{
    TDeviceToConfigInfo unit;
    std::strncpy(unit.id_text, id, sizeof unit.id_text);
    std::strncpy(unit.name_text, name, sizeof unit.name_text);
    unit.tail_byte = tail;
    return unit;
}

// Compares pixels rather than storage. QImage's comparison also looks at the format, and a pixmap
// turned back into an image may have another format than the decoded resource, so both sides are
// first brought to ARGB32.
bool same_picture(const QPixmap &shown, const QString &resource)
{
    return shown.toImage().convertToFormat(QImage::Format_ARGB32) ==
           QImage(resource).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Lets Page_tag travel through QVariant, which the data column of state_tabs_map_to_groups_data()
// and its QFETCH need. The macro specialises a Qt template, so it has to stand outside any
// namespace and before the first use.
Q_DECLARE_METATYPE(Page_tag)

class tst_mainwindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() once before the tests, and init() and cleanup() around each test
    // function and each of its data rows. A slot whose name ends in _data is not run as a test; it
    // supplies the rows for the slot of the same name.
    void initTestCase();
    void init();
    void cleanup();

    void starts_disconnected_in_russian();
    void pin_dialog_sends_only_four_characters();
    void pin_dialog_sends_only_four_characters_data();
    void relay_unit_is_chosen_named_and_forgotten_with_the_link();
    void empty_or_declined_relay_list_stops_the_worker();
    void empty_or_declined_relay_list_stops_the_worker_data();
    void connect_and_disconnect_change_the_window();
    void connect_button_opens_the_dialog_or_disconnects();
    void page_buttons_switch_polling_and_interrupt();
    void page_buttons_switch_polling_and_interrupt_data();
    void tab_changes_interrupt_the_worker_at_once();
    void state_tabs_map_to_groups();
    void state_tabs_map_to_groups_data();
    void empty_settings_are_never_uploaded();
    void firmware_update_needs_a_unit_and_a_file();
    void log_pieces_are_assembled_in_file_order();
    void language_switch_and_back();
    void state_updates_refresh_the_views();
    void pin_dialog_says_why_it_is_asked_again();
    void title_names_the_unit_in_either_language();
    void title_names_the_unit_in_either_language_data();
    void idle_status_and_dates_follow_the_language();
    void unit_requests_need_a_unit();
    void irreversible_commands_ask_first();
    void irreversible_commands_ask_first_data();
    void firmware_upload_asks_with_the_file();
    void usb_without_a_unit_says_what_was_searched();
    void tab_follows_the_reading_order();
    void a_mark_does_not_move_a_table_cell();

private:
    // Finds a widget by object name anywhere below the window. A missing name, or a widget of
    // another type than T, ends the whole run through qFatal, so callers can use the result
    // without a null check. Code that wants a plain test failure calls findChild itself and checks
    // the pointer.
    template <typename T> T *child(const char *name)
    {
        T *widget = window->findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    void set_access_pin(const QByteArray &digits);
    void set_unit(uint8_t unit_type, const char *imei);
    QAbstractButton *state_button(const char *view, const QString &row_caption);

    // The order of these members matters on destruction: they go in reverse, so the window goes
    // before the script its dialogs work with and before the directory that serves as working
    // directory.
    QTemporaryDir dir;
    scripted_dialogs::Shared script;
    std::unique_ptr<MainWindow> window;
};

void tst_mainwindow::initTestCase()
{
    // state_upd carries a QVector<int> as its third argument. QSignalSpy records arguments as
    // QVariant and needs the type registered for that; state_updates_refresh_the_views() reads it
    // back.
    qRegisterMetaType<QVector<int>>();
    // The connection window keeps "settings.cfg" in the working directory.
    QVERIFY(QDir::setCurrent(dir.path()));
}

void tst_mainwindow::init()
{
    // The script is emptied by assignment, so it stays the same object that the dialogs refer to,
    // and a test can change an answer halfway through. The scripted dialogs are installed before
    // any test step, because a real modal dialog would wait for a user and hang the run.
    script = scripted_dialogs::Shared();
    window = std::make_unique<MainWindow>();
    window->set_user_dialogs(std::make_unique<scripted_dialogs>(script));
}

void tst_mainwindow::cleanup()
{
    // The window goes first, so nothing is left to react when the shared record is cleared. Type 0
    // and an empty IMEI keep the unit of one test out of the titles and questions of the next.
    // This runs after a failed test too.
    window.reset();
    set_unit(0, "");
}

// What the worker reads from a unit: its type, then its IMEI.
void tst_mainwindow::set_unit(uint8_t unit_type, const char *imei)
{
    // Writes straight into the live values: item 1 holds the type in one byte, item 5 the IMEI in
    // 16. At most 15 characters are copied into a zeroed buffer, so "861234567890123" fits exactly
    // and keeps its closing zero. The full 16 bytes are written each time, so a shorter IMEI
    // leaves nothing of a longer one.
    Device_config &record = Device_config::shared();
    char text[16] = {};
    std::strncpy(text, imei, sizeof text - 1);
    record.copy_in(record.live_storage(1), &unit_type, 1);
    record.copy_in(record.live_storage(5), text, sizeof text);
}

// The command button placed in the row captioned `row_caption` (or, for a row of buttons only,
// the button with that caption), searched through the whole tree.
QAbstractButton *tst_mainwindow::state_button(const char *view_name, const QString &row_caption)
{
    // Walks the tree level by level, starting from the invalid index that stands for the root.
    // Only the first cell of a row is queued as a parent, as children hang there. The first match
    // wins: for "Сбросить" in the network view that is the button for server 1, which
    // irreversible_commands_ask_first() relies on. Without a match the result is null, and callers
    // have to check it.
    auto *view = child<QTreeView>(view_name);
    QList<QModelIndex> pending = {QModelIndex()};
    while (!pending.isEmpty()) {
        const QModelIndex parent = pending.takeFirst();
        const QAbstractItemModel *model = view->model();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex first = model->index(row, 0, parent);
            pending << first;
            for (int column = 0; column < model->columnCount(parent); ++column) {
                // indexWidget() gives null for a cell without a widget, and the cast passes null
                // on and also turns any other kind of widget into null, so plain cells and editors
                // are skipped alike.
                auto *button = qobject_cast<QAbstractButton *>(
                    view->indexWidget(model->index(row, column, parent)));
                if (button &&
                    (button->text() == row_caption || first.data().toString() == row_caption))
                    return button;
            }
        }
    }
    return nullptr;
}

// The unit's PIN as typed into its editor; empty digits leave it blank, as never read.
void tst_mainwindow::set_access_pin(const QByteArray &digits)
{
    // The stored value is read first only to learn its length. It is zeroed and the digits are
    // laid over its start, so the length stays the same as long as the digits fit. A failed
    // QVERIFY here leaves this helper only, not the test that called it, though the test is still
    // marked as failed.
    Device_config &record = Device_config::shared();
    QByteArray pin = record.read_setting_value(3251, 0);
    QVERIFY(!pin.isEmpty());
    pin.fill('\0');
    pin.replace(0, digits.size(), digits);
    QVERIFY(record.write_setting_value(3251, 0, pin));
}

void tst_mainwindow::starts_disconnected_in_russian()
{
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Соединение не установлено"));
    auto *progress = window->findChild<QProgressBar *>();
    QVERIFY(progress);
    QCOMPARE(progress->value(), 0);
    QVERIFY(!progress->isTextVisible());
    QCOMPARE(progress->size(), QSize(200, 10));
    // The window is not shown in this test, so isVisible() would be false for every child whatever
    // its state. isHidden() tells whether the button itself was hidden, and that is what will
    // count once the window is shown.
    for (const char *name : {"DownloadSettings", "UploadSettings", "UpdateFirmware"})
        QVERIFY2(child<QWidget>(name)->isHidden(), name);
    for (const char *name : {"LabelButton", "PrinterSettingsBtn", "DorventLogol", "NirakLogo"})
        QVERIFY2(child<QWidget>(name)->isHidden(), name);

    // The other tests switch language by index, 0 for Russian and 1 for English, so the order of
    // the entries and their data are fixed here.
    auto *languages = child<QComboBox>("LanguageCombo");
    QCOMPARE(languages->count(), 2);
    QCOMPARE(languages->itemText(0), QStringLiteral("Russian"));
    QCOMPARE(languages->itemData(0).toInt(), 0);
    QCOMPARE(languages->itemText(1), QStringLiteral("English"));
    QCOMPARE(languages->itemData(1).toInt(), 1);
    QCOMPARE(languages->currentIndex(), 0);
    QCOMPARE(languages->accessibleName(), QStringLiteral("Язык"));
    // The source texts are Russian themselves, so in Russian the translation gives back its key.
    // language_switch_and_back() asks for the same key and expects "State" in English.
    QCOMPARE(QCoreApplication::translate("MainWindow", "Состояние"), QStringLiteral("Состояние"));

    QCOMPARE(window->windowTitle(), QStringLiteral("Конфигуратор 1.19"));
    QCOMPARE(child<QCommandLinkButton>("ConnectToDevice")->text(), QStringLiteral("Соединиться"));
    QVERIFY(same_picture(child<QLabel>("ZorvLogo")->pixmap(Qt::ReturnByValue),
                         ":/icons/Zorv_logo.png"));
    QCOMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), 0);
    QCOMPARE(child<QTabWidget>("sysStateTabs")->currentIndex(), 0);
    QCOMPARE(child<QTabWidget>("sysSettingsTabs")->currentIndex(), 0);
    QVERIFY(child<QCommandLinkButton>("SystemState")->isChecked());
    QVERIFY(!window->connection()->session()->is_open());
}

void tst_mainwindow::pin_dialog_sends_only_four_characters_data()
{
    // Length is the only thing varied among the answers: 4 characters go through, 3, 5 and 0 do
    // not. The last row has a usable PIN in its answer column but is cancelled, so that the
    // refusal can only come from the cancelling.
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("sent");
    QTest::newRow("four digits") << false << "4321" << true;
    QTest::newRow("three") << false << "432" << false;
    QTest::newRow("five") << false << "43210" << false;
    QTest::newRow("empty") << false << "" << false;
    QTest::newRow("cancelled") << true << "4321" << false;
}

void tst_mainwindow::pin_dialog_sends_only_four_characters()
{
    QFETCH(bool, cancelled);
    QFETCH(QString, answer);
    QFETCH(bool, sent);
    // In the cancelled row the list of answers stays empty, which is how a cancelled dialog is
    // scripted. An answer of the wrong length then has to give the same empty result as no answer
    // at all.
    if (!cancelled)
        script.pin_answers = {answer};
    // The session tries again with the PIN given, or gives up on an empty one.
    QCOMPARE(window->connection()->ask_pin(), sent ? answer : QString());
}

void tst_mainwindow::relay_unit_is_chosen_named_and_forgotten_with_the_link()
{
    // The last two entries have the same id and name and differ only in the tail byte, 22 and 33.
    // The dialog returns the chosen text, not a row number, so "861002: Bus" fits both.
    const QList<TDeviceToConfigInfo> units = {relay_unit("861001", "Truck 7", 11),
                                              relay_unit("861002", "Bus", 22),
                                              relay_unit("861002", "Bus", 33)};
    script.device_answer = QStringLiteral("861002: Bus");
    // The spy catches the request at the session's own signal, before anything is opened. Its
    // single argument carries the target, so via_server and the tail byte show which unit would be
    // contacted.
    QSignalSpy connects(window->connection()->session(), &Unit_session::connecting);
    window->connection()->relay_units_received(units);

    QCOMPARE(script.offered_devices,
             QStringList({"861001: Truck 7", "861002: Bus", "861002: Bus"}));
    QCOMPARE(connects.count(), 1);
    const auto chosen = connects.at(0).at(0).value<TDeviceToConnect>();
    QCOMPARE(chosen.via_server, uint8_t(1));
    QCOMPARE(chosen.device.tail_byte, uint8_t(22)); // the first of two equal entries

    // The retry after a refused PIN goes to the same unit: the session keeps its target
    // (the session's and the relay window test show it against the relay stand-in).
    window->connection()->unit_connected_report();
    QCOMPARE(window->windowTitle(), QStringLiteral("Конфигуратор 1.19 - 861002: Bus"));
    window->connection()->unit_disconnected_report(false);
    QCOMPARE(window->windowTitle(), QStringLiteral("Конфигуратор 1.19"));

    // The relay unit is forgotten with the disconnection: the next attempt is a USB one.
    window->connection()->open_usb();
    QCOMPARE(connects.last().at(0).value<TDeviceToConnect>().via_server, uint8_t(0));
}

void tst_mainwindow::empty_or_declined_relay_list_stops_the_worker_data()
{
    QTest::addColumn<bool>("empty_list");
    QTest::newRow("no units on the server") << true;
    QTest::newRow("selection cancelled") << false;
}

void tst_mainwindow::empty_or_declined_relay_list_stops_the_worker()
{
    QFETCH(bool, empty_list);
    QList<TDeviceToConfigInfo> units;
    if (!empty_list)
        units << relay_unit("861001", "Truck 7", 1);
    // Both rows must end in exactly one stop and no connection attempt. They differ in what the
    // user sees: an empty list is explained in a message, while a user who cancelled the choice
    // gets none.
    QSignalSpy stops(window->connection(), &Connection_controller::Stop_device_connection);
    QSignalSpy connects(window->connection()->session(), &Unit_session::connecting);
    window->connection()->relay_units_received(units);
    QCOMPARE(stops.count(), 1);
    QCOMPARE(connects.count(), 0);
    if (empty_list) {
        QCOMPARE(script.messages.size(), 1);
        QCOMPARE(script.messages[0].kind, QStringLiteral("information"));
        QCOMPARE(script.messages[0].title, QStringLiteral("Устройства не найдены"));
        QCOMPARE(script.messages[0].text,
                 QStringLiteral("В данный момент к серверу не подключено ни одно устройство"));
    } else {
        QVERIFY(script.messages.isEmpty());
    }
}

void tst_mainwindow::connect_and_disconnect_change_the_window()
{
    Device_config &record = Device_config::shared();
    // The record is filled before the session reports the connection, because the title is
    // composed from the type and IMEI found there. An empty IMEI would leave the plain title, as
    // title_names_the_unit_in_either_language() shows.
    set_unit(41, "861234567890123");

    emit window->connection()->session()->connected(); // through the queued wiring
    QTRY_VERIFY_WITH_TIMEOUT(!child<QWidget>("UploadSettings")->isHidden(), 5000);
    QVERIFY(!child<QWidget>("DownloadSettings")->isHidden());
    QVERIFY(!child<QWidget>("UpdateFirmware")->isHidden());
    QCOMPARE(child<QCommandLinkButton>("ConnectToDevice")->text(), QStringLiteral("Отключиться"));
    QCOMPARE(window->windowTitle(),
             QStringLiteral("Конфигуратор 1.19 - USB, тип 41, IMEI 861234567890123"));

    // The spy is set up before the signal, as the PIN is sent while the disconnection is handled.
    // The argument true of disconnected() means the link was lost, which brings the critical
    // message; false further down means it was closed on request.
    QSignalSpy pins(window->connection(), &Connection_controller::device_pin);
    emit window->connection()->session()->disconnected(true);
    QTRY_VERIFY_WITH_TIMEOUT(child<QWidget>("UploadSettings")->isHidden(), 5000);
    QVERIFY(child<QWidget>("DownloadSettings")->isHidden());
    QVERIFY(child<QWidget>("UpdateFirmware")->isHidden());
    QCOMPARE(child<QCommandLinkButton>("ConnectToDevice")->text(), QStringLiteral("Соединиться"));
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Устройство отключено"));
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages[0].kind, QStringLiteral("critical"));
    QCOMPARE(script.messages[0].title, QStringLiteral("Ошибка"));
    QCOMPARE(script.messages[0].text,
             QStringLiteral("Потеряно соединение с устройством, проверьте подключение"));
    // Losing the unit puts the PIN back to the default, so a PIN typed for one unit is not carried
    // over to the next.
    QCOMPARE(pins.count(), 1);
    QCOMPARE(pins.at(0).at(0).toString(), QStringLiteral("1234")); // the demo default PIN
    // The IMEI in the shared record must be gone as well. Its first byte being zero is enough,
    // since the text is read up to the first zero.
    char imei[16];
    record.copy_out(record.live_storage(5), imei, sizeof imei);
    QCOMPARE(imei[0], '\0');

    QCOMPARE(window->windowTitle(), QStringLiteral("Конфигуратор 1.19"));
    window->connection()->unit_disconnected_report(false); // on request: no message
    QCOMPARE(script.messages.size(), 1);
}

// One button has two meanings, chosen by the connection state: without a unit it opens the
// connection window and stops nothing, with a unit it asks the worker to stop and leaves that
// window closed.
void tst_mainwindow::connect_button_opens_the_dialog_or_disconnects()
{
    auto *dialog = window->findChild<connection_window *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isHidden());
    QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QSignalSpy stops(window->connection(), &Connection_controller::Stop_device_connection);
    child<QCommandLinkButton>("ConnectToDevice")->click();
    QVERIFY(dialog->isVisible());
    QCOMPARE(stops.count(), 0);
    dialog->hide();

    window->connection()->unit_connected_report();
    // Cleared right before the click, so that a pending interrupt afterwards can only come from
    // the click.
    window->connection()->session()->clear_interrupt();
    child<QCommandLinkButton>("ConnectToDevice")->click();
    QCOMPARE(stops.count(), 1);
    QVERIFY(window->connection()->session()->interrupt_pending());
    QVERIFY(dialog->isHidden());
    // The window stays "connected" until the worker reports the disconnection.
    QCOMPARE(child<QCommandLinkButton>("ConnectToDevice")->text(), QStringLiteral("Отключиться"));
}

void tst_mainwindow::page_buttons_switch_polling_and_interrupt_data()
{
    // irq is the state the interrupt flag must have after the click, polling says whether the
    // start or the stop signal is expected. Leaving the state page stops the polling and
    // interrupts the worker; returning to it starts the polling and takes the interrupt back.
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("irq");
    QTest::addColumn<bool>("polling");
    QTest::newRow("settings page") << "SystemSettings" << 1 << true << false;
    QTest::newRow("diagnostics page") << "SystemDiag" << 2 << true << false;
    QTest::newRow("state page") << "SystemState" << 0 << false << true;
}

void tst_mainwindow::page_buttons_switch_polling_and_interrupt()
{
    QFETCH(QString, button);
    QFETCH(int, page);
    QFETCH(bool, irq);
    QFETCH(bool, polling);
    Unit_session *session = window->connection()->session();
    window->connection()->unit_connected_report(); // the LOG can only be asked of a unit
    // Moves off the start page first, so that the row for the state page is a real change of page.
    // The spies come later, so the signals of this preparatory click are not counted.
    child<QCommandLinkButton>("SystemDiag")->click();
    // Puts the flag into the opposite of the expected state. With irq true it is cleared, with irq
    // false it is raised, so a click that left the flag alone would fail in either case.
    irq ? session->clear_interrupt() : session->interrupt();
    QSignalSpy starts(window->page_set(), &Page_set_controller::start_update_state);
    QSignalSpy stops(window->page_set(), &Page_set_controller::stop_update_state);

    window->findChild<QCommandLinkButton *>(button)->click();
    QCOMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), page);
    QCOMPARE(session->interrupt_pending(), irq);
    QCOMPARE(starts.count(), polling ? 1 : 0);
    QCOMPARE(stops.count(), polling ? 0 : 1);

    // Reading the LOG leaves the interrupt as it is.
    QSignalSpy logs(window->log_view(), &Log_controller::download_log);
    child<QPushButton>("GetLOG")->click();
    QCOMPARE(logs.count(), 1);
    QCOMPARE(session->interrupt_pending(), irq);
}

void tst_mainwindow::tab_changes_interrupt_the_worker_at_once()
{
    Unit_session *session = window->connection()->session();
    for (const char *tabs : {"sysStateTabs", "sysSettingsTabs", "stateCanTabs"}) {
        // Cleared for each tab widget, otherwise the flag raised by the first one would make the
        // other two pass. It is checked straight after the change with no event loop in between,
        // so a queued connection would fail here.
        session->clear_interrupt();
        child<QTabWidget>(tabs)->setCurrentIndex(2);
        QVERIFY2(session->interrupt_pending(), tabs);
    }
}

void tst_mainwindow::state_tabs_map_to_groups_data()
{
    // The tag identifies the page, not its position or title, so tabs may be reordered or
    // translated without changing what is polled. radio_tags says whether the unit supports them:
    // the same tag gives group 12 with it and no group without.
    QTest::addColumn<Page_tag>("tag");
    QTest::addColumn<bool>("radio_tags");
    QTest::addColumn<int>("group"); // -1: the group stays as it was
    QTest::newRow("system") << Page_tag::state_system << true << 0;
    QTest::newRow("navigation") << Page_tag::state_navigation << true << 1;
    QTest::newRow("inputs/outputs") << Page_tag::state_inputs << true << 2;
    QTest::newRow("network") << Page_tag::state_network << true << 3;
    QTest::newRow("CAN numeric") << Page_tag::state_can_numeric << true << 4;
    QTest::newRow("CAN instruments") << Page_tag::state_can_instruments << true << 5;
    QTest::newRow("CAN security") << Page_tag::state_can_security << true << 6;
    QTest::newRow("CAN special") << Page_tag::state_can_special << true << 7;
    QTest::newRow("extension unit") << Page_tag::state_extension << true << 10;
    QTest::newRow("radio tags") << Page_tag::state_radio_tags << true << 12;
    // The next four rows expect no group: a page the unit lacks, the tab that only holds the inner
    // CAN tabs, a settings page, and a page without a tag. state_group() returns an empty optional
    // for them, and value_or(-1) in the test turns that into -1.
    QTest::newRow("radio tags on a unit without them") << Page_tag::state_radio_tags << false << -1;
    QTest::newRow("the CAN tab holding the groups") << Page_tag::state_can << true << -1;
    QTest::newRow("a settings tab") << Page_tag::settings_connection << true << -1;
    QTest::newRow("untagged") << Page_tag::none << true << -1;
}

void tst_mainwindow::state_tabs_map_to_groups()
{
    QFETCH(Page_tag, tag);
    QFETCH(bool, radio_tags);
    QFETCH(int, group);
    QCOMPARE(Page_set_controller::state_group(tag, radio_tags).value_or(-1), group);
}

void tst_mainwindow::empty_settings_are_never_uploaded()
{
    QSignalSpy uploads(window->connection(), &Connection_controller::upload_settings);
    // A blank PIN is what the upload takes as settings that were not read, and it is the first of
    // two refusals. The second one, with its own text, is reached only once a PIN is present.
    set_access_pin({});
    window->connection()->unit_connected_report();
    child<QCommandLinkButton>("UploadSettings")->click();
    QCOMPARE(uploads.count(), 0);
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages[0].kind, QStringLiteral("critical"));
    QCOMPARE(script.messages[0].title, QStringLiteral("Ошибка"));
    // The refusal says what to do; the pages said so already.
    QCOMPARE(script.messages[0].text,
             QStringLiteral("Попытка передачи пустых настроек\nСначала считайте настройки "
                            "устройства: «Соединиться», затем «Загрузить» в панели слева; или "
                            "откройте файл настроек кнопкой «Загрузить настройки из файла»."));
    auto *notice = child<QLabel>("UnreadSettingsNotice");
    QVERIFY(!notice->isHidden());
    QVERIFY(notice->text().startsWith(QStringLiteral("Настройки устройства еще не считаны")));

    // A PIN typed in, but nothing read from the unit or loaded from a file: still refused.
    set_access_pin("1234");
    child<QCommandLinkButton>("UploadSettings")->click();
    QCOMPARE(uploads.count(), 0);
    QCOMPARE(script.messages.size(), 2);
    QVERIFY(script.messages[1].text.startsWith(QStringLiteral("Настройки не переданы: ")));

    Device_config &record = Device_config::shared();
    // The record is written out and read back into itself. No value needs to change; what counts
    // is that the settings then pass as filled, which lifts the second refusal and hides the
    // notice once the pages are refreshed.
    record.apply_settings_stream(record.build_settings_stream()); // as a read from the unit
    window->settings_files()->refresh_pages();                    // as after a read
    QVERIFY(notice->isHidden());
    window->connection()->session()->clear_interrupt();
    child<QCommandLinkButton>("UploadSettings")->click();
    QCOMPARE(uploads.count(), 1);
    QVERIFY(window->connection()->session()->interrupt_pending());
    // cleanup() resets only the type and the IMEI. The filled state and the PIN set here also live
    // in the shared record, so the test takes them back itself.
    record.forget_filled_settings();
    set_access_pin({});
}

void tst_mainwindow::firmware_update_needs_a_unit_and_a_file()
{
    QSignalSpy updates(window->connection(), &Connection_controller::Start_firmware_update);
    // Without a unit the refusal comes before the file dialog: the list of captions stays empty,
    // so the user is not sent to look for a file that could not be used.
    window->unit_actions()->update_firmware();
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages[0].kind, QStringLiteral("warning"));
    QCOMPARE(script.messages[0].title, QStringLiteral("Загрузка невозможна"));
    QCOMPARE(script.messages[0].text,
             QStringLiteral("Для загрузки ПО необходимо подключить устройство"));
    QVERIFY(script.file_captions.isEmpty());

    window->connection()->unit_connected_report();
    // The confirmation is answered Yes from here on, so a missing update in the next steps is due
    // to the file and not to the question.
    script.question_answer = true;
    script.file_name.clear(); // dialog cancelled
    window->unit_actions()->update_firmware();
    QCOMPARE(updates.count(), 0);
    QCOMPARE(script.file_captions, QStringList{"Выберите файл прошивки"});
    QCOMPARE(script.file_filters, QStringList{"Файлы прошивок Zorv (*.zbf)"});

    // An empty file is refused with the reason before anything reaches the worker.
    QTemporaryFile firmware;
    // Opening a QTemporaryFile creates it with 0 bytes, which gives the empty file for this step.
    // The refusal is the second message after the warning, so neither the cancelled dialog nor a
    // confirmation added one in between.
    QVERIFY(firmware.open());
    script.file_name = firmware.fileName();
    window->unit_actions()->update_firmware();
    QCOMPARE(updates.count(), 0);
    QCOMPARE(script.messages.size(), 2);
    QCOMPARE(script.messages[1].text,
             QStringLiteral("Файл прошивки пуст: %1").arg(firmware.fileName()));

    // flush() is needed because the update reads the file by name. Without it the bytes could
    // still sit in this object's buffer and the file would look empty again.
    QVERIFY(firmware.write("firmware") > 0 && firmware.flush());
    window->unit_actions()->update_firmware();
    QCOMPARE(updates.count(), 1);
    QCOMPARE(updates.at(0).at(0).toString(), firmware.fileName());
}

void tst_mainwindow::log_pieces_are_assembled_in_file_order()
{
    // The pieces are written as UTF-8 literals and converted to Windows-1251, the encoding in
    // which the log arrives. A view that took the bytes as UTF-8 would show broken Cyrillic.
    QTextCodec *cp1251 = QTextCodec::codecForName("Windows-1251");
    const auto piece = [cp1251](const char *utf8) {
        return cp1251->fromUnicode(QString::fromUtf8(utf8));
    };
    auto *log = child<QPlainTextEdit>("LOGOutput");
    QSignalSpy requests(window->log_view(), &Log_controller::download_log);

    // The unit sends the last part first; a "\r\n" may be split between two parts.
    window->connection()->unit_connected_report();
    child<QPushButton>("GetLOG")->click();
    QCOMPARE(requests.count(), 1);
    // The first piece goes through the session's signal to check the wiring, so the result is
    // waited for. The later ones are handed directly to take_piece() and can be compared at once.
    emit window->connection()->session()->log_data(piece("\nGPS ок\r\nконец"));
    QTRY_COMPARE_WITH_TIMEOUT(log->toPlainText(), QStringLiteral("\nGPS ок\nконец"), 5000);
    QTextCursor start = log->textCursor(); // the user moving the cursor changes nothing
    start.movePosition(QTextCursor::Start);
    log->setTextCursor(start);
    // The earlier part of the file arrives second and must land in front of the first piece. Its
    // closing "\r" meets the "\n" already shown, and the pair has to count as one line break:
    // "Старт", then "GPS ок", not an empty line between them.
    window->log_view()->take_piece(piece("Старт\r"));
    QCOMPARE(log->toPlainText(), QStringLiteral("Старт\nGPS ок\nконец"));
    QVERIFY(log->textCursor().atEnd());

    // A second LOG follows the first.
    child<QPushButton>("GetLOG")->click();
    // The second LOG starts where the text ended when it was requested. "B" with its line break
    // comes first and "A" is put before it, still behind "конец", giving "конецA" and then "B". No
    // separator is added between the two logs.
    window->log_view()->take_piece(piece("\r\nB"));
    window->log_view()->take_piece(piece("A"));
    QCOMPARE(log->toPlainText(), QStringLiteral("Старт\nGPS ок\nконецA\nB"));
    QVERIFY(log->textCursor().atEnd());

    // Clearing must also reset the place where pieces are inserted. A piece that arrives
    // afterwards then goes to the start of the empty view, not to a position in text that is gone.
    child<QPushButton>("ClearLOGOutput")->click();
    QCOMPARE(log->toPlainText(), QString());
    window->log_view()->take_piece(piece("after clearing")); // a piece still in flight
    QCOMPARE(log->toPlainText(), QStringLiteral("after clearing"));
}

void tst_mainwindow::language_switch_and_back()
{
    auto *state_tabs = child<QTabWidget>("sysStateTabs");
    auto *languages = child<QComboBox>("LanguageCombo");
    // Connected first, so the connect button carries its "disconnect" caption. Changing the
    // language has to translate the caption for the current state and not fall back to the one set
    // at start.
    window->connection()->unit_connected_report();
    const QStringList russian_tabs = tab_titles(state_tabs);
    QCOMPARE(russian_tabs, QStringList({"Система", "Навигация", "Входы/выходы", "Сеть",
                                        "CAN охрана", "CAN спецтехника", "CAN приборы",
                                        "CAN числовые", "Блок расширения", "Радиометки"}));

    languages->setCurrentIndex(1);
    QCOMPARE(QCoreApplication::translate("MainWindow", "Состояние"), QStringLiteral("State"));
    QCOMPARE(child<QCommandLinkButton>("SystemState")->text(), QStringLiteral("State"));
    QCOMPARE(child<QCommandLinkButton>("UpdateFirmware")->text(), QStringLiteral("FW update"));
    QCOMPARE(child<QCommandLinkButton>("ConnectToDevice")->text(), QStringLiteral("Disconnect"));
    QCOMPARE(child<QPushButton>("GetLOG")->text(), QStringLiteral("Read LOG"));
    QCOMPARE(languages->accessibleName(), QStringLiteral("Language"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Configurator 1.19"));
    QCOMPARE(window->findChild<connection_window *>()->windowTitle(),
             QStringLiteral("Connection details"));
    QVERIFY(same_picture(child<QLabel>("ZorvLogo")->pixmap(Qt::ReturnByValue),
                         ":/icons/Zorv_logo_en.png"));
    const QStringList english_tabs = tab_titles(state_tabs);
    QCOMPARE(english_tabs, QStringList({"System", "Navigation", "Inputs/outputs", "GSM network",
                                        "CAN security", "CAN machinery", "CAN instruments",
                                        "CAN numeric", "I/O extension unit", "NRF beacons"}));
    // The expected group of each tab, in tab order. It is not a rising sequence: the CAN tabs
    // stand as security 6, machinery 7, instruments 5, numeric 4. The tags are compared after the
    // switch to English, so a mapping that depended on Russian titles would fail.
    const QList<int> groups = {0, 1, 2, 3, 6, 7, 5, 4, 10, 12};
    const QList<Page_tag> english_tags = tab_tags(state_tabs);
    QCOMPARE(english_tags.size(), english_tabs.size());
    for (int i = 0; i < english_tags.size(); ++i)
        QCOMPARE(Page_set_controller::state_group(english_tags[i], true).value_or(-1), groups[i]);
    QCOMPARE(child<QTreeView>("StateSysView")->model()->index(0, 0).data().toString(),
             QStringLiteral("Unit type:"));

    languages->setCurrentIndex(0);
    QCOMPARE(QCoreApplication::translate("MainWindow", "Состояние"), QStringLiteral("Состояние"));
    // The way back must restore the very same titles, which shows that the Russian texts are not
    // lost or translated from the English ones.
    QCOMPARE(tab_titles(state_tabs), russian_tabs);
    QCOMPARE(child<QCommandLinkButton>("ConnectToDevice")->text(), QStringLiteral("Отключиться"));
    QVERIFY(same_picture(child<QLabel>("ZorvLogo")->pixmap(Qt::ReturnByValue),
                         ":/icons/Zorv_logo.png"));
}

void tst_mainwindow::state_updates_refresh_the_views()
{
    // One update from the session must give one refresh that names no cells: both indexes are
    // invalid and the role list is empty, which in Qt's dataChanged convention stands for all
    // roles.
    QSignalSpy refreshes(window->page_set(), &Page_set_controller::state_upd);
    emit window->connection()->session()->state_updated();
    QTRY_COMPARE_WITH_TIMEOUT(refreshes.count(), 1, 5000);
    QVERIFY(!refreshes.at(0).at(0).value<QModelIndex>().isValid());
    QVERIFY(!refreshes.at(0).at(1).value<QModelIndex>().isValid());
    QVERIFY(refreshes.at(0).at(2).value<QVector<int>>().isEmpty());
}

void tst_mainwindow::pin_dialog_says_why_it_is_asked_again()
{
    const QString refused = QStringLiteral("Устройство отклонило пин-код. Введите верный пин-код.");
    // The demo settings give a default PIN: asked at all, the unit has refused it.
    window->connection()->ask_pin();
    QCOMPARE(script.pin_notices, QStringList{refused});

    // Without a default PIN nothing was sent: the first question gives no reason, the next one
    // (after the PIN typed in) does.
    const Program_settings original = Program_settings::instance();
    // The settings are changed in a copy and installed only while the new window is built, then
    // put back at once. The window must therefore take the default PIN when it is constructed,
    // since the later questions still behave as if there were none.
    Program_settings no_pin = original;
    no_pin.default_pin.clear();
    Program_settings::set_instance(no_pin);
    window = std::make_unique<MainWindow>();
    window->set_user_dialogs(std::make_unique<scripted_dialogs>(script));
    Program_settings::set_instance(original);
    script.pin_notices.clear();
    // Only one answer is scripted. The first question uses it up, so at the second one a PIN has
    // been tried and the notice says it was refused. The first notice is an empty string.
    script.pin_answers = {QStringLiteral("4321")};
    window->connection()->ask_pin();
    window->connection()->ask_pin();
    QCOMPARE(script.pin_notices, QStringList({QString(), refused}));
}

void tst_mainwindow::title_names_the_unit_in_either_language_data()
{
    QTest::addColumn<bool>("relay");
    QTest::addColumn<QString>("russian");
    QTest::addColumn<QString>("english");
    QTest::newRow("relay list name") << true << "Конфигуратор 1.19 - 861002: Bus"
                                     << "Configurator 1.19 - 861002: Bus";
    QTest::newRow("USB: type and IMEI")
        << false << "Конфигуратор 1.19 - USB, тип 41, IMEI 861234567890123"
        << "Configurator 1.19 - USB, type 41, IMEI 861234567890123";
}

void tst_mainwindow::title_names_the_unit_in_either_language()
{
    QFETCH(bool, relay);
    QFETCH(QString, russian);
    QFETCH(QString, english);
    // The type is known but the IMEI is not, as early in a USB connection. The relay row names the
    // unit from the list entry and does not need either value.
    set_unit(41, "");
    if (relay) {
        script.device_answer = QStringLiteral("861002: Bus");
        window->connection()->relay_units_received({relay_unit("861002", "Bus", 1)});
    }
    window->connection()->unit_connected_report();
    if (!relay) { // named once the IMEI has been read
        // Type 41 alone does not bring the unit into the title; it stays plain until an IMEI is in
        // the record and a state update makes the window look again.
        QCOMPARE(window->windowTitle(), QStringLiteral("Конфигуратор 1.19"));
        set_unit(41, "861234567890123");
        window->if_State_updated();
    }
    QCOMPARE(window->windowTitle(), russian);
    auto *languages = child<QComboBox>("LanguageCombo");
    languages->setCurrentIndex(1);
    QCOMPARE(window->windowTitle(), english);
    languages->setCurrentIndex(0);
    QCOMPARE(window->windowTitle(), russian);
}

void tst_mainwindow::idle_status_and_dates_follow_the_language()
{
    auto *languages = child<QComboBox>("LanguageCombo");
    auto *dates =
        qobject_cast<QStyledItemDelegate *>(child<QTreeView>("StateSysView")->itemDelegate());
    QVERIFY(dates);
    const QDateTime clock(QDate(2026, 12, 15), QTime(14, 30, 5));
    // The delegate is handed the C locale and must still write the month in Russian, so the date
    // follows the language chosen in the window and not the locale passed by the view.
    QCOMPARE(dates->displayText(clock, QLocale::c()), QStringLiteral("15 дек. 2026 14:30:05"));
    // Qt's own texts (standard buttons, file dialogs) are Russian with the rest.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));

    languages->setCurrentIndex(1);
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("No connection"));
    QCOMPARE(dates->displayText(clock, QLocale::c()), QStringLiteral("15 Dec 2026 14:30:05"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));

    // Reported while the window is in English, then shown in Russian after the switch. The idle
    // status is thus kept as a state and translated anew, whereas a message from the worker is
    // plain text and stays in the language it came in.
    window->connection()->unit_disconnected_report(false);
    languages->setCurrentIndex(0);
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Устройство отключено"));
    // A text the worker sent stays as it was made.
    window->if_status_bar_message(QStringLiteral("Настройки загружены"));
    languages->setCurrentIndex(1);
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Настройки загружены"));
    languages->setCurrentIndex(0);
}

void tst_mainwindow::unit_requests_need_a_unit()
{
    const QList<QAbstractButton *> buttons = {
        child<QAbstractButton>("GetLOG"),
        child<QAbstractButton>("DownloadSettings"),
        child<QAbstractButton>("UploadSettings"),
        child<QAbstractButton>("UpdateFirmware"),
        state_button("StateSysView", QStringLiteral("Рестарт блока")),
        state_button("StateSysView", QStringLiteral("Сброс к заводским настройкам")),
        state_button("StateNavView", QStringLiteral("Одометр GPS:")),
        state_button("StateNetView", QStringLiteral("Сбросить")),
    };
    // A button that was not found counts as a failure whichever state is asked for. Without the
    // null check a renamed row caption would crash the test; with it, the first QVERIFY fails.
    const auto all_enabled = [&buttons](bool enabled) {
        for (QAbstractButton *button : buttons)
            if (!button || button->isEnabled() != enabled)
                return false;
        return true;
    };
    QVERIFY(all_enabled(false));
    QSignalSpy logs(window->log_view(), &Log_controller::download_log);
    QSignalSpy downloads(window->connection(), &Connection_controller::download_settings);
    // The disabled buttons are only the first barrier. The controllers are called directly here to
    // show that they check for a unit themselves and emit nothing without one.
    window->log_view()->start_download(); // even called directly, nothing waits for a unit
    window->connection()->read_settings();
    QCOMPARE(logs.count(), 0);
    QCOMPARE(downloads.count(), 0);

    window->connection()->unit_connected_report();
    QVERIFY(all_enabled(true));
    // The buttons have to follow the link in both directions, so the same list is checked once
    // more after the disconnection.
    window->connection()->unit_disconnected_report(false);
    QVERIFY(all_enabled(false));
}

void tst_mainwindow::irreversible_commands_ask_first_data()
{
    // caption finds the button, either by its own text or by the first cell of its row; action is
    // the opening of the question expected for it.
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("action");
    QTest::newRow("restart") << "StateSysView"
                             << "Рестарт блока"
                             << "Перезагрузить устройство";
    QTest::newRow("black box") << "StateSysView"
                               << "Очистка черного ящика"
                               << "Очистить черный ящик";
    QTest::newRow("factory settings") << "StateSysView"
                                      << "Сброс к заводским настройкам"
                                      << "Сбросить настройки устройства к заводским";
    QTest::newRow("odometer") << "StateNavView"
                              << "Одометр GPS:"
                              << "Сбросить одометр GPS";
    QTest::newRow("trips") << "StateNavView"
                           << "Счетчик поездок:"
                           << "Сбросить счетчик поездок";
    QTest::newRow("traffic") << "StateNetView"
                             << "Сбросить"
                             << "Сбросить трафик сервера 1";
}

void tst_mainwindow::irreversible_commands_ask_first()
{
    QFETCH(QString, view);
    QFETCH(QString, caption);
    QFETCH(QString, action);
    set_unit(41, "861234567890123");
    window->connection()->unit_connected_report();
    QAbstractButton *button = state_button(view.toLatin1().constData(), caption);
    QVERIFY(button);
    Unit_session *session = window->connection()->session();
    // The raised interrupt is the sign that a command was issued. It is cleared after connecting,
    // so it must still be clear after a No and set after a Yes.
    session->clear_interrupt();

    button->click(); // answered No, the default
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages[0].kind, QStringLiteral("question"));
    QCOMPARE(script.messages[0].title, QStringLiteral("Подтверждение"));
    // The question is put together from the action, the unit and the warning. With a USB unit it
    // is named by the IMEI set above, so the user can see which device is about to be changed.
    QCOMPARE(script.messages[0].text,
             action + QStringLiteral("?\n\nУстройство: IMEI 861234567890123\n"
                                     "Это действие нельзя отменить."));
    QVERIFY(!session->interrupt_pending()); // nothing was raised

    script.question_answer = true;
    button->click();
    QCOMPARE(script.messages.size(), 2);
    QVERIFY(session->interrupt_pending());
}

void tst_mainwindow::firmware_upload_asks_with_the_file()
{
    set_unit(41, "861234567890123");
    window->connection()->unit_connected_report();
    const QString path = QDir(dir.path()).filePath(QStringLiteral("new.zbf"));
    QFile firmware(path);
    // The size matters: these 1000 bytes are the number that appears in the question below. The
    // file is closed before the update so that its full length is on disk.
    QVERIFY(firmware.open(QIODevice::WriteOnly) && firmware.write(QByteArray(1000, 'f')) == 1000);
    firmware.close();
    script.file_name = path;
    QSignalSpy updates(window->connection(), &Connection_controller::Start_firmware_update);

    // The scripted answer to the question is No unless a test says otherwise, so this call must
    // stop after one message. The second call, answered Yes, emits the update.
    window->unit_actions()->update_firmware();
    QCOMPARE(updates.count(), 0);
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages[0].kind, QStringLiteral("question"));
    QCOMPARE(
        script.messages[0].text,
        QStringLiteral("Загрузить прошивку new.zbf (размер в байтах: 1000)?\n\nУстройство: IMEI "
                       "861234567890123\nЭто действие нельзя отменить."));

    script.question_answer = true;
    window->unit_actions()->update_firmware();
    QCOMPARE(updates.count(), 1);
}

void tst_mainwindow::usb_without_a_unit_says_what_was_searched()
{
    const Program_settings original = Program_settings::instance();
    Program_settings by_usb_id = original;
    by_usb_id.serial_port.clear(); // search by USB id: a test machine has no such unit
    Program_settings::set_instance(by_usb_id);
    window->connection()->open_usb();
    // The search runs apart from this thread's call and its outcome comes back as a status text,
    // hence the long wait. The window was built before the setting changed, so the port must be
    // read when the connection is opened.
    QTRY_COMPARE_WITH_TIMEOUT(
        window->statusBar()->currentMessage(),
        QStringLiteral("Устройство не найдено на USB: нет порта с USB-идентификаторами 0483:5740 "
                       "(другой порт можно задать настройкой link/serial_port)"),
        10000);
    // Restored after the wait, so that the search has run with the emptied port and later tests
    // find the settings as they were.
    Program_settings::set_instance(original);
}

// Tab from the first page button: the left-hand column top to bottom (every page button a stop),
// then on the settings page its row of buttons, the search, the tabs and the page; a server's
// "use PIN" switch comes before the PIN it enables.
void tst_mainwindow::tab_follows_the_reading_order()
{
    // Keyboard focus works only in a window that is really on screen, so this test shows it and
    // waits until it is exposed. Most tests here get by without that.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->connection()->unit_connected_report(); // the unit buttons are shown
    child<QAbstractButton>("SystemSettings")->click();
    QVERIFY(child<QAbstractButton>("SystemSettings")->isChecked());
    QVERIFY(!child<QAbstractButton>("SystemState")->isChecked());
    // The walk starts from a button that is not checked, as the two checks above make sure. A
    // chain that stopped only at the checked button of the group would skip page buttons and give
    // a shorter list.
    child<QWidget>("SystemState")->setFocus(Qt::TabFocusReason);
    QStringList visited;
    // The name is noted before Tab is pressed, so the start button is the first entry. 16 stops
    // are collected and the first 15 compared; the last name belongs to the inside of a page and
    // is left open. "qt_tabwidget_tabbar" is the name Qt gives to a QTabWidget's own tab bar.
    for (int step = 0; step < 16; ++step) {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        visited << focused->objectName();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    const QStringList reading_order{
        "SystemState",           "SystemSettings", "SystemDiag",         "UpdateFirmware",
        "DownloadSettings",      "UploadSettings", "ConnectToDevice",    "LanguageCombo",
        "SettingsFromFile",      "SettingsToFile", "CompareWithUnit",    "ExportAsText",
        "SettingsHistoryButton", "SettingsSearch", "qt_tabwidget_tabbar"};
    QCOMPARE(visited.mid(0, reading_order.size()).join(QLatin1Char(' ')),
             reading_order.join(QLatin1Char(' ')));

    QTabWidget *tabs = child<QTabWidget>("sysSettingsTabs");
    QWidget *connection =
        tabs->widget(Page_set_controller::index_of(tabs, Page_tag::settings_connection));
    const auto checks = connection->findChildren<QCheckBox *>();
    int servers = 0;
    for (QCheckBox *use_pin : checks) {
        const QString name = use_pin->accessibleName(); // "Настройки сервера N: Использовать…"
        if (!name.contains(QStringLiteral(": Использовать PIN")))
            continue;
        ++servers;
        // The PIN field is the next editor after its switch, of the same server.
        QWidget *next = use_pin->nextInFocusChain();
        // The focus chain holds every widget, labels and containers included, so those that Tab
        // would pass over are skipped. The bit test also accepts policies such as StrongFocus,
        // which contain TabFocus.
        while (next && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        QVERIFY(qobject_cast<QLineEdit *>(next));
        // The part before the first ": " names the server. From "Настройки сервера 2: Использовать
        // PIN" the expected name becomes "Настройки сервера 2: PIN-код сервера", so the PIN field
        // of another server would not pass.
        QCOMPARE(next->accessibleName(),
                 name.section(QStringLiteral(": "), 0, 0) + QStringLiteral(": PIN-код сервера"));
    }
    // Without this the loop would pass unnoticed if the accessible names changed and no switch
    // matched.
    QVERIFY(servers > 0);

    // A page of sections starts with "Развернуть все" / "Свернуть все", and its editors follow.
    QWidget *security =
        tabs->widget(Page_set_controller::index_of(tabs, Page_tag::settings_security));
    QAbstractButton *collapse = nullptr;
    for (QAbstractButton *button : security->findChildren<QAbstractButton *>())
        if (button->text() == QStringLiteral("Свернуть все"))
            collapse = button;
    QVERIFY(collapse);
    QWidget *after = collapse->nextInFocusChain();
    while (after && !(after->focusPolicy() & Qt::TabFocus))
        after = after->nextInFocusChain();
    // The next stop after the button has to lie inside the same page. If Tab left the page here,
    // its editors would be reached late or out of order.
    QVERIFY(after && security->isAncestorOf(after));
}

// A geozone's coordinates are cells of a table without captions of their own: the mark of a
// changed one is the bold editor, and the editor stays where it was.
void tst_mainwindow::a_mark_does_not_move_a_table_cell()
{
    // A fixed size set before showing keeps the layout the same from run to run, so a shift of the
    // cell can only come from the mark.
    window->resize(1340, 680);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->page_set()->show_settings();
    QTabWidget *tabs = child<QTabWidget>("sysSettingsTabs");
    tabs->setCurrentIndex(Page_set_controller::index_of(tabs, Page_tag::settings_geozones));
    const auto cells = tabs->currentWidget()->findChildren<line_edit_widget *>();
    QVERIFY(cells.size() > 2);
    // The third cell is taken, which is why more than two are required above. Its position is
    // measured in window coordinates, so a move of any container around the editor would show up
    // as well.
    auto *latitude = qobject_cast<QLineEdit *>(cells.at(2)->editor());
    QVERIFY(latitude);
    const QPoint before = latitude->mapTo(window.get(), QPoint());
    latitude->setText(QStringLiteral("55.5"));
    QVERIFY(window->changed_settings()->is_changed(cells.at(2)));
    QVERIFY(latitude->font().bold());
    QCoreApplication::processEvents(); // the layout has had its turn
    QCOMPARE(latitude->mapTo(window.get(), QPoint()), before);
}

// Creates the QApplication that widgets need and runs the private slots. The .moc include below
// belongs to it: a class with Q_OBJECT defined in a .cpp file needs its generated code compiled in
// the same file.
QTEST_MAIN(tst_mainwindow)
#include "tst_mainwindow.moc"
