// The scenario tab against the relay stand-in and with settings files: scenarios read from a
// unit or a file go back byte for byte, and an edit of one scenario reaches the unit exactly.
#include "device_config.h"
#include "mainwindow.h"
#include "named_child.h"
#include "program_settings.h"
#include "relay_window_connection.h"
#include "scenario_set.h"
#include "scripted_dialogs.h"
#include "settings_file.h"
#include "settings_files_controller.h"
#include "simulator_process.h"
#include "tsan_queued_calls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

namespace
{

// An upper bound and not a pause: the QTRY macros poll and go on as soon as their condition holds,
// so the full 20 s pass only when a step fails.
constexpr int link_wait_ms = 20000;
// The simulator's start argument, its "@3007" commands and the scripted choice of device are built
// from this one id, so all three must keep agreeing on it.
const QString unit_id = QStringLiteral("3007");

// Returns the first match, or null. The widget type is part of the key, because an output's check
// box and its spin box carry the same accessible name.
template <typename W> W *named(QWidget *scope, const QString &name)
{
    for (W *widget : scope->findChildren<W *>())
        if (widget->accessibleName() == name)
            return widget;
    return nullptr;
}

// Numbers here count from 1 while elements count from 0: "Сценарий 7" is element 6.
QString scenario(int number, const QString &caption)
{
    return QStringLiteral("Сценарий %1: %2").arg(number).arg(caption);
}

// The scenario elements (setting 4001) of a settings record stream, by element.
std::map<int, QByteArray> scenarios_in(const QByteArray &stream)
{
    std::map<int, QByteArray> elements;
    // Little-endian: bytes a1 0f give 0x0fa1, which is 4001. The uint8_t casts keep a byte of 0x80
    // or more from being sign-extended where char is signed.
    const auto u16 = [&](int at) {
        return uint16_t(uint8_t(stream[at]) | uint8_t(stream[at + 1]) << 8);
    };
    // A record is a six-byte header (setting id, element, payload length, two bytes each) and then
    // the payload. The condition lets the header be read only when all six bytes are there.
    for (int at = 0; at + 6 <= stream.size();) {
        const uint16_t length = u16(at + 4);
        if (u16(at) == scenario_set::setting_id)
            elements[u16(at + 2)] = stream.mid(at + 6, length);
        // Records of other settings are stepped over by their length as well. The step is at least
        // 6, so the loop ends even on empty payloads.
        at += 6 + length;
    }
    return elements;
}

// A file that cannot be opened gives an empty array, which the caller's size check then reports.
QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test builds its own window and drives it through the helpers below. A QVERIFY that fails
// inside a helper returns from the helper only, so the unit test asks currentTestFailed() after
// groups of calls before it goes on.
class tst_scenario_relay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unit_scenarios_go_back_unchanged_and_an_edit_arrives_exactly();
    void file_scenarios_come_back_byte_for_byte();

private:
    void connect_to_unit(MainWindow &window, Simulator_process &simulator);
    void show_scenarios(MainWindow &window);
    void click_and_wait(MainWindow &window, const char *button, const QString &status);
    void read_settings(MainWindow &window);
    void write_settings(MainWindow &window);
    QByteArray unit_scenario(Simulator_process &simulator, int n);

    QTemporaryDir dir;
    // The dialogs given to a window answer from this object, and the tests change file_name
    // between clicks to steer the next file dialog.
    scripted_dialogs::Shared script;
};

void tst_scenario_relay::initTestCase()
{
    model_queued_calls_for_tsan();
    QLoggingCategory::setFilterRules(QStringLiteral("configurator.link.debug=false"));
    // Relative paths used from here on resolve inside the temporary directory, which is removed
    // with the test object.
    QVERIFY(QDir::setCurrent(dir.path()));
}

// Brings the window up against the simulator and returns once the link is up, the unit type is 41
// and the pages are rebuilt. The dialogs are set first, so that the choice of device is already
// scripted when the window asks.
void tst_scenario_relay::connect_to_unit(MainWindow &window, Simulator_process &simulator)
{
    script.device_answer = unit_id + QStringLiteral(": Truck");
    window.set_user_dialogs(std::make_unique<scripted_dialogs>(script));
    window.show();
    // "Устройство подключено" follows the unit type's signal, so once it is seen the pages
    // have been rebuilt for the unit's type.
    QStringList shown;
    // Connected before the relay starts, so that a status text which is soon overwritten is still
    // recorded.
    const QMetaObject::Connection recording =
        connect(window.statusBar(), &QStatusBar::messageChanged, this,
                [&](const QString &message) { shown << message; });
    Relay_window_connection relay(window);
    QVERIFY(relay.start(simulator.relay_port()));
    QTRY_VERIFY_WITH_TIMEOUT(relay.link_up() && Relay_window_connection::unit_type() == 41 &&
                                 shown.contains(QStringLiteral("Устройство подключено")),
                             link_wait_ms);
    // The lambda writes to the local list, so the connection has to go before the list does.
    disconnect(recording);
    // Widgets replaced by the rebuild wait for deletion. They are deleted now, because a search by
    // accessible name could otherwise return an old widget instead of its successor.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The settings page, on the scenario tab: its rows are made as it shows.
void tst_scenario_relay::show_scenarios(MainWindow &window)
{
    child<QCommandLinkButton>(&window, "SystemSettings")->click();
    auto *tabs = child<QTabWidget>(&window, "sysSettingsTabs");
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QStringLiteral("Сценарии"))
            tabs->setCurrentIndex(i);
    // The loop leaves the current tab alone when no title matches, and this check turns that into
    // a failure.
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("Сценарии"));
    // Scenario 25 is the last row, so finding its sensor list shows that the rows were made down
    // to the end.
    QVERIFY(named<QComboBox>(&window, scenario(25, QStringLiteral("Датчик 1"))));
}

// Clicks `button` and waits for `status` among the status texts that follow (state polling
// overwrites them at once).
void tst_scenario_relay::click_and_wait(MainWindow &window, const char *button,
                                        const QString &status)
{
    // Collects every text from before the click, so the wait looks for the status in a history and
    // not in what the bar shows at that moment.
    QStringList shown;
    const QMetaObject::Connection recording =
        connect(window.statusBar(), &QStatusBar::messageChanged, this,
                [&](const QString &message) { shown << message; });
    child<QCommandLinkButton>(&window, button)->click();
    QTRY_VERIFY_WITH_TIMEOUT(shown.contains(status), link_wait_ms);
    disconnect(recording);
}

void tst_scenario_relay::read_settings(MainWindow &window)
{
    // The pages are refreshed after the status text: wait for the refresh itself.
    int refreshes = 0;
    // Counting starts before the click, so a refresh that comes early is counted too.
    const QMetaObject::Connection counting =
        connect(window.settings_files(), &Settings_files_controller::update_set_views, this,
                [&] { ++refreshes; });
    click_and_wait(window, "DownloadSettings", QStringLiteral("Настройки загружены"));
    QTRY_VERIFY_WITH_TIMEOUT(refreshes > 0, link_wait_ms);
    disconnect(counting);
}

void tst_scenario_relay::write_settings(MainWindow &window)
{
    click_and_wait(window, "UploadSettings", QStringLiteral("Настройки переданы"));
}

// The simulator answers with the element as hex text, which is turned back into bytes for
// comparing. This reads what the unit holds without going through the window.
QByteArray tst_scenario_relay::unit_scenario(Simulator_process &simulator, int n)
{
    return QByteArray::fromHex(
        simulator.query(QStringLiteral("@%1 get 4001 %2").arg(unit_id).arg(n)).toLatin1());
}

void tst_scenario_relay::unit_scenarios_go_back_unchanged_and_an_edit_arrives_exactly()
{
    Simulator_process simulator;
    QVERIFY2(simulator.start_relay({unit_id + QStringLiteral(":Truck:41")}),
             qPrintable(simulator.error_string()));
    // The unit is filled before the window connects, so the scenarios the window later reads are
    // these and not defaults.
    for (int n = 0; n < scenario_set::count; ++n)
        QVERIFY(simulator.send(QStringLiteral("@%1 set 4001 %2 %3")
                                   .arg(unit_id)
                                   .arg(n)
                                   .arg(QString::fromLatin1(scenario_set::element(n).toHex()))));

    MainWindow window;
    connect_to_unit(window, simulator);
    QVERIFY(!QTest::currentTestFailed());
    // The rows are made before the settings are read, so the read has to refresh widgets that
    // already exist.
    show_scenarios(window);
    read_settings(window);
    QVERIFY(!QTest::currentTestFailed());
    // Proves that the refresh reached the widgets; without it the untouched round trip below could
    // pass with a page that shows nothing of what was read.
    QCOMPARE(named<QComboBox>(&window, scenario(6, QStringLiteral("Датчик 2")))->currentText(),
             QStringLiteral("Уровень сигнала GSM"));

    // Read, then written back untouched.
    write_settings(window);
    QVERIFY(!QTest::currentTestFailed());
    for (int n = 0; n < scenario_set::count; ++n)
        QCOMPARE(unit_scenario(simulator, n).toHex(' '), scenario_set::element(n).toHex(' '));

    // Scenario 7: when the on-board voltage rises above 13.5 V, switch output 2 on for 30 s and
    // send phone 2 an SMS.
    const auto find_list = [&](const QString &caption) {
        return named<QComboBox>(&window, scenario(7, caption));
    };
    QComboBox *sensor = find_list(QStringLiteral("Датчик 1"));
    // Entries are found by parameter id, since their position depends on what the unit type
    // supports.
    sensor->setCurrentIndex(sensor->findData(1252));
    QComboBox *condition = find_list(QStringLiteral("Датчик 1: Показания"));
    condition->setCurrentIndex(condition->findData(1));
    named<QDoubleSpinBox>(&window, scenario(7, QStringLiteral("Датчик 1: Значение")))
        ->setValue(13.5);
    named<QCheckBox>(&window, scenario(7, QStringLiteral("Включить цифровой выход")))
        ->setChecked(true);
    named<QSpinBox>(&window, scenario(7, QStringLiteral("Включить цифровой выход")))->setValue(2);
    const QString on_time = QStringLiteral("Включить цифровой выход: На время, с");
    named<QCheckBox>(&window, scenario(7, on_time))->setChecked(true);
    named<QSpinBox>(&window, scenario(7, on_time))->setValue(30);
    find_list(QStringLiteral("Отправить СМС на номер"))->setCurrentText(QStringLiteral("2"));
    auto *text = named<QLineEdit>(&window, scenario(7, QStringLiteral("Текст СМС")));
    // With everything selected, insert() replaces the text the scenario already held instead of
    // adding to it.
    text->selectAll();
    text->insert(QStringLiteral("Напряжение высокое")); // as typed: checked by the editor
    write_settings(window);
    QVERIFY(!QTest::currentTestFailed());

    // Starting from the element as first sent, only the edited bytes are replaced, so the
    // comparison also covers the bytes the edit must leave alone.
    QByteArray expected = scenario_set::element(6);
    // Bytes 0 and 1 are the id (e4 04 is 0x04e4, 1252), bytes 2 to 5 the float 13.5 (0x41580000,
    // low byte first) and byte 6 the condition code. fromHex() skips the spaces.
    expected.replace(0, 7, QByteArray::fromHex("e404 00005841 01")); // 1252 above 13.5
    // Byte 16 is the output to switch on and byte 17 its time in seconds; byte 20 is the SMS
    // recipient.
    expected[16] = 2;
    expected[17] = 30;
    expected[20] = 2;
    // The text is 18 characters, one byte each in Windows-1251, and the terminating zero makes 19.
    // Bytes after the zero are expected to stay as they were.
    expected.replace(21, 19, scenario_set::cp1251(QStringLiteral("Напряжение высокое")) + '\0');
    QCOMPARE(unit_scenario(simulator, 6).toHex(' '), expected.toHex(' '));
    // The write sends more than the edited scenario may need, so the others are checked for side
    // effects.
    for (int n = 0; n < scenario_set::count; ++n)
        if (n != 6)
            QCOMPARE(unit_scenario(simulator, n).toHex(' '), scenario_set::element(n).toHex(' '));
    QVERIFY(script.messages.isEmpty());
    QVERIFY(window.stop_worker(5000));
}

// A file whose scenarios hold everything the editor cannot offer, loaded, shown and saved
// again: its scenarios are saved as they were loaded.
void tst_scenario_relay::file_scenarios_come_back_byte_for_byte()
{
    // The file is made from a separate record, without the window, so loading it is the only way
    // its scenarios can reach the window's record.
    Device_config source;
    source.set_unit_capabilities(41);
    scenario_set::fill(source);
    // A file without an access PIN would lock a unit out, so the window refuses to save it.
    QVERIFY(source.write_setting_value(3251, 0, QByteArray("1234\0", 5)));
    const QString loaded = dir.filePath(QStringLiteral("scenarios.zsf"));
    QCOMPARE(settings_file::save(loaded, source, Program_settings::instance().signing_key),
             settings_file::Result::ok);

    MainWindow window;
    window.set_user_dialogs(std::make_unique<scripted_dialogs>(script));
    window.show();
    Device_config &record = Device_config::shared();
    const uint8_t unit_type = 41;
    // No unit is connected here: the type byte is put into the shared record and the window is
    // told of it directly, which makes it build the pages for type 41.
    record.copy_in(record.live_storage(1), &unit_type, 1);
    window.if_dev_type_received();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    show_scenarios(window);

    script.file_name = loaded;
    child<QPushButton>(&window, "SettingsFromFile")->click();
    // Element 8 names a parameter the list does not offer, so this text can only come from the
    // loaded file. It is checked right after the click, with no wait.
    QCOMPARE(named<QComboBox>(&window, scenario(9, QStringLiteral("Датчик 1")))->currentText(),
             QStringLiteral("Параметр 1234 (не поддерживается)"));
    // A second name keeps the loaded file as it was for the comparison below.
    script.file_name = dir.filePath(QStringLiteral("saved.zsf"));
    child<QPushButton>(&window, "SettingsToFile")->click();

    const QByteArray before = file_bytes(loaded);
    const QByteArray after = file_bytes(script.file_name);
    // The setting records are taken from byte 24 on in both files. The check also catches a file
    // that was not written or could not be read.
    QVERIFY(before.size() > 24 && after.size() > 24);
    const std::map<int, QByteArray> scenarios = scenarios_in(after.mid(24));
    // The map holds one entry per element number, so this count fails if a scenario is left out of
    // the saved file.
    QCOMPARE(int(scenarios.size()), scenario_set::count);
    for (const auto &[n, element] : scenarios)
        QCOMPARE(element.toHex(' '), scenario_set::element(n).toHex(' '));
    QCOMPARE(scenarios, scenarios_in(before.mid(24)));
    QVERIFY(window.stop_worker(5000));
}

QTEST_MAIN(tst_scenario_relay)
#include "tst_scenario_relay.moc"
