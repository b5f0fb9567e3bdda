// Asking a connected unit to learn 1-Wire devices or take a firmware: refused without a unit,
// and the unit's adding mode spans exactly the message box the user closes.
#include "connection_controller.h"
#include "mainwindow.h"
#include "scripted_dialogs.h"
#include "settings_files_controller.h"
#include "unit_actions_controller.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Drives the window's unit actions with scripted dialogs and watches the signals that would start
// work on a unit. Each action is tried without a unit, where a message must appear and no start
// signal may follow. Adding 1-Wire devices is then repeated after a reported connection, to see
// when the start and stop signals come relative to the message box. init gives each test and data
// row a fresh script and window.
class tst_unit_actions_controller : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(QDir::setCurrent(dir.path())); }
    void init()
    {
        script = scripted_dialogs::Shared();
        window = std::make_unique<MainWindow>();
        window->set_user_dialogs(std::make_unique<scripted_dialogs>(script));
    }
    void cleanup() { window.reset(); }
    void one_wire_adding_mode_spans_the_message_box_data();
    void one_wire_adding_mode_spans_the_message_box();
    void firmware_needs_a_unit();

private:
    QTemporaryDir dir;
    // Declared before window, so it is destroyed after the window and the dialogs that work with
    // it.
    scripted_dialogs::Shared script;
    std::unique_ptr<MainWindow> window;
};

void tst_unit_actions_controller::one_wire_adding_mode_spans_the_message_box_data()
{
    QTest::addColumn<bool>("keys");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("mode_title");
    QTest::newRow("temperature sensors")
        << false << "Для добавления датчиков необходимо подключить устройство"
        << "Режим добавления датчиков";
    QTest::newRow("keys") << true << "Для добавления ключей необходимо подключить устройство"
                          << "Режим добавления ключей";
}

void tst_unit_actions_controller::one_wire_adding_mode_spans_the_message_box()
{
    QFETCH(bool, keys);
    QFETCH(QString, refusal);
    QFETCH(QString, mode_title);
    // The keys flag picks the signals here and the action in add below, so one body serves both
    // rows.
    QSignalSpy starts(window->connection(), keys ? &Connection_controller::start_add_dallas_keys
                                                 : &Connection_controller::start_add_dallas_temp);
    QSignalSpy stops(window->connection(), keys ? &Connection_controller::stop_add_dallas_keys
                                                : &Connection_controller::stop_add_dallas_temp);
    QSignalSpy views(window->settings_files(), &Settings_files_controller::update_set_views);
    const auto add = [&] {
        keys ? window->unit_actions()->add_key() : window->unit_actions()->add_temp_sensor();
    };

    add();
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages[0].kind, QStringLiteral("critical"));
    QCOMPARE(script.messages[0].title, QStringLiteral("Добавление невозможно"));
    QCOMPARE(script.messages[0].text, refusal);
    QCOMPARE(starts.count(), 0);

    // Reports a connection directly to the controller, so the second attempt is accepted with no
    // real unit attached.
    window->connection()->unit_connected_report();
    // Starting from -1 tells a callback that never ran from one that counted no signals.
    int starts_while_open = -1, stops_while_open = -1;
    // The counts must be taken while the box is open: 1 start and 0 stops. Afterwards only the
    // totals are left, which would not show that the stop waited for the box to close.
    script.while_information_open = [&] {
        starts_while_open = starts.count();
        stops_while_open = stops.count();
    };
    add();
    QCOMPARE(script.messages.last().kind, QStringLiteral("information"));
    QCOMPARE(script.messages.last().title, mode_title);
    QCOMPARE(starts_while_open, 1);
    QCOMPARE(stops_while_open, 0);
    QCOMPARE(stops.count(), 1);
    // One view update in total over the refused and the accepted attempt.
    QCOMPARE(views.count(), 1);
}

// Nothing is chosen or sent without a unit: the user learns why first.
void tst_unit_actions_controller::firmware_needs_a_unit()
{
    QSignalSpy updates(window->connection(), &Connection_controller::Start_firmware_update);
    // A file name is ready in case the dialog is opened, so the empty list of captions below means
    // that the user was not asked for a file at all.
    script.file_name = QStringLiteral("never-asked.zbf");
    window->unit_actions()->update_firmware();
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages[0].kind, QStringLiteral("warning"));
    QCOMPARE(script.messages[0].text,
             QStringLiteral("Для загрузки ПО необходимо подключить устройство"));
    QVERIFY(script.file_captions.isEmpty());
    QCOMPARE(updates.count(), 0);
}

QTEST_MAIN(tst_unit_actions_controller)
#include "tst_unit_actions_controller.moc"
