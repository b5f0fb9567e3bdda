// The settings editor against the relay stand-in: what the pages show is what the unit holds,
// an edit on a page reaches the unit and nothing else does, and a file comes back as it went.
#include "connection_controller.h"
#include "device_config.h"
#include "mainwindow.h"
#include "named_child.h"
#include "page_set_controller.h"
#include "program_settings.h"
#include "relay_window_connection.h"
#include "scripted_dialogs.h"
#include "settings_file.h"
#include "settings_files_controller.h"
#include "settings_stream_map.h"
#include "simulator_process.h"
#include "tsan_queued_calls.h"
#include "unit_actions_controller.h"
#include "usb_handler.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTreeView>
#include <QtTest>

#include <cstring>
#include <functional>
#include <map>

namespace
{

// Upper limit in milliseconds for the waits on the link, on settings transfers and on the
// presented key. The QTRY macros go on as soon as their condition holds, so a generous limit costs
// time only when something fails.
constexpr int link_wait_ms = 20000;

// The parameter table keeps its names as Windows-1251 bytes, while accessible names are Unicode.
// Decoding here lets page_edits() build a label that compares equal to the one on the page.
QString russian_name(uint16_t param_id)
{
    return QTextCodec::codecForName("Windows-1251")->toUnicode(find_param(param_id, 0).name);
}

// Copies the value as it lies in memory, so the result is little-endian on a little-endian host,
// which the tests rely on: 77 gives 4d 00.
QByteArray le16(uint16_t value)
{
    return QByteArray(reinterpret_cast<const char *>(&value), 2);
}

// Same copy for a 32-bit float. 56.25 is exactly representable (0x42610000, bytes 00 00 61 42), so
// typing it into an editor and converting the text back loses nothing and the bytes can be
// compared exactly.
QByteArray le_float(float value)
{
    return QByteArray(reinterpret_cast<const char *>(&value), 4);
}

// Fills a text field with zeros up to its full width, so that the comparison also catches the tail
// of an older, longer text. The 20 characters of the server address get 11 zeros for a width of
// 31. The text must not be longer than `width`, as nothing is cut.
QByteArray padded(const char *text, int width)
{
    QByteArray bytes(text);
    bytes.append(QByteArray(width - bytes.size(), '\0'));
    return bytes;
}

// The first widget of type W under `scope` that a screen reader would call `name`.
template <typename W> W *named(QWidget *scope, const QString &name)
{
    // findChildren() descends through all levels, so widgets on tabs that are not showing are
    // found too. A label used in more than one section can be told apart only by passing the right
    // section as `scope`.
    for (W *widget : scope->findChildren<W *>())
        if (widget->accessibleName() == name)
            return widget;
    return nullptr;
}

// One user edit on a settings page, and the bytes of the setting it must change.
struct Page_edit {
    Page_tag tab;  // the settings tab the widget is on
    QString scope; // accessible name of the section holding the widget; empty: the whole window
    // Serves the failure message only; the `edit` function carries its own copy of the name.
    QString widget;
    std::function<bool(QWidget *)> edit; // false when the widget is not of the expected kind
    // Together with `subid` this is the key of the record in a Settings_map.
    uint16_t id;
    uint16_t subid;
    // Where in the record's value the edited field starts, counted in bytes. Protocol and address
    // share record 3001/0, the address at 0 and the protocol at 34.
    int offset;
    // What the unit must hold from `offset` on after the write; its length is the width of the
    // field.
    QByteArray bytes;
};

// The check box and the spin box of such a value carry the same accessible name, so one name finds
// both. QSpinBox::setValue() clamps to the box's range, so a row has to use a value within it; a
// clamped one would show up later as a difference in the unit's bytes.
bool set_spin(QWidget *scope, const QString &name, int value)
{
    // A value that can be switched off is switched on first.
    if (auto *box = named<QCheckBox>(scope, name))
        box->setChecked(true);
    auto *spin = named<QSpinBox>(scope, name);
    if (!spin)
        return false;
    spin->setValue(value);
    return true;
}

// False also when the text did not arrive as typed: a validator, mask or length limit that
// swallows a keystroke leaves the editor with something else than `text`.
bool set_text(QWidget *scope, const QString &name, const QString &text)
{
    auto *edit = named<QLineEdit>(scope, name);
    if (!edit)
        return false;
    // With the old text selected, the first key typed replaces it; otherwise the new text would be
    // mixed into the old.
    edit->selectAll();
    QTest::keyClicks(edit, text); // typed, so that the editor's checks apply
    return edit->text() == text;
}

// `index` is the position in the list. That the entry stands for the right value is not checked
// here but by the row's expected byte: entry 4 of the protocol list must arrive as the byte 4.
bool choose(QWidget *scope, const QString &name, int index)
{
    auto *list = named<QComboBox>(scope, name);
    if (!list)
        return false;
    list->setCurrentIndex(index);
    return true;
}

// One edit per row: add a row for every further widget that must reach the unit.
QList<Page_edit> page_edits()
{
    const QString period_name = russian_name(2) + QStringLiteral(": Передача с периодом");
    return {
        {Page_tag::settings_track,
         {},
         "Записывать трек по времени, сек:",
         [](QWidget *s) { return set_spin(s, "Записывать трек по времени, сек:", 77); },
         3101,
         0,
         0,
         le16(77)},
        {Page_tag::settings_connection, "Настройки сервера 1", "Настройки сервера 1: Адрес сервера",
         [](QWidget *s) { return set_text(s, "Настройки сервера 1: Адрес сервера", "gps.example.org:5000"); }, 3001, 0,
         0, padded("gps.example.org:5000", 31)},
        {Page_tag::settings_connection, "Настройки сервера 1", "Настройки сервера 1: Протокол обмена данными с сервером",
         [](QWidget *s) { return choose(s, "Настройки сервера 1: Протокол обмена данными с сервером", 4); }, 3001, 0, 34,
         QByteArray(1, 4)},
        {Page_tag::settings_connection, "Настройки SIM-карты 1",
         "Настройки SIM-карты 1: APN",
         [](QWidget *s) { return set_text(s, "Настройки SIM-карты 1: APN", "internet.test"); }, 3002, 0, 0,
         padded("internet.test", 29)},
        {Page_tag::settings_geozones,
         {},
         "Геозона 3: Широта",
         [](QWidget *s) { return set_text(s, "Геозона 3: Широта", "56.25"); },
         3301,
         2,
         0,
         le_float(56.25f)},
        {Page_tag::settings_transfer,
         {},
         period_name,
         [period_name](QWidget *s) { return set_spin(s, period_name, 600); },
         3004,
         2,
         1,
         le16(600)},
        {Page_tag::settings_security,
         {},
         "Ключ 2",
         [](QWidget *s) { return set_text(s, "Ключ 2", "AABBCCDDEEFF0011"); },
         3254,
         1,
         0,
         QByteArray::fromHex("1100ffeeddccbbaa")},
        {Page_tag::settings_inputs_outputs,
         {},
         "Датчик уровня топлива 1: Тип датчика",
         [](QWidget *s) { return choose(s, "Датчик уровня топлива 1: Тип датчика", 1); },
         3354,
         0,
         0,
         QByteArray(1, 1)},
        {Page_tag::settings_can,
         {},
         "Интервал времени между кадрами CAN, сек.:",
         [](QWidget *s) { return set_spin(s, "Интервал времени между кадрами CAN, сек.:", 42); },
         3370,
         0,
         2,
         QByteArray(1, 42)},
        {Page_tag::settings_radio_tags,
         {},
         "Радиометка 5",
         [](QWidget *s) { return set_text(s, "Радиометка 5", "CAFE0001"); },
         5035,
         4,
         0,
         QByteArray::fromHex("0100feca")},
    };
}

} // namespace

// The tests share the process-wide Device_config record, while the window and the simulator are
// made anew inside a test. A failed QVERIFY returns only from the function it stands in, so after
// connect_to(), read_settings() and write_settings() the tests ask currentTestFailed() before
// going on.
class tst_settings_editor_relay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void page_edits_reach_the_unit_and_nothing_else();
    void untouched_settings_go_back_unchanged_data();
    void untouched_settings_go_back_unchanged();
    void file_comes_back_byte_for_byte();
    void key_presented_in_acquisition_mode_lands_in_the_record();
    void load_names_the_settings_brought_into_range();

private:
    // Connects `window` to unit `device` ("ID: NAME") of the relay and waits for its type.
    void connect_to(MainWindow &window, scripted_dialogs::Shared &script,
                    Simulator_process &simulator, const QString &device, int unit_type);
    void read_settings(MainWindow &window);
    void write_settings(MainWindow &window);
    void show_settings_tab(MainWindow &window, Page_tag tag);

    // Holds the settings files the tests write and is also the working directory, so files opened
    // by a relative name land here and go away with the object.
    QTemporaryDir dir;
};

void tst_settings_editor_relay::initTestCase()
{
    model_queued_calls_for_tsan();
    QVERIFY(QDir::setCurrent(dir.path()));
}

void tst_settings_editor_relay::connect_to(MainWindow &window, scripted_dialogs::Shared &script,
                                           Simulator_process &simulator, const QString &device,
                                           int unit_type)
{
    // The answer has to be in place before the link starts, since the choice of a unit is asked
    // for while connecting.
    script.device_answer = device;
    window.set_user_dialogs(std::make_unique<scripted_dialogs>(script));
    window.show();
    // Needed only until the type is known. The window keeps its link after this local is gone, and
    // the later reads and writes run over it.
    Relay_window_connection relay(window);
    QVERIFY(relay.start(simulator.relay_port()));
    // The unit's type rebuilds the pages for it.
    QTRY_VERIFY_WITH_TIMEOUT(relay.link_up() && Relay_window_connection::capabilities_known() &&
                                 Relay_window_connection::unit_type() == unit_type,
                             link_wait_ms);
    // Pages replaced by the rebuild may still be waiting for their deferred deletion. Deleting
    // them now keeps named() and child() from finding a widget of the old pages.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Reads the unit's settings and waits until the pages have shown them.
void tst_settings_editor_relay::read_settings(MainWindow &window)
{
    int refreshes = 0;
    // Connected before the click, so that a refresh cannot slip by uncounted.
    const QMetaObject::Connection counting =
        connect(window.settings_files(), &Settings_files_controller::update_set_views, this,
                [&] { ++refreshes; });
    child<QCommandLinkButton>(&window, "DownloadSettings")->click();
    QTRY_VERIFY_WITH_TIMEOUT(refreshes > 0, link_wait_ms);
    // The lambda refers to the local counter, which ends with this function, so the connection is
    // cut first.
    disconnect(counting);
}

// Writes the settings to the unit and waits for the worker's verdict. Its status texts are
// collected as they come: the status bar may already show a later one. The worker goes on
// (reading the settings back) after the verdict: texts it has posted meanwhile die with
// `collector`, before the list they would be added to.
void tst_settings_editor_relay::write_settings(MainWindow &window)
{
    QStringList statuses;
    QObject collector;
    const QMetaObject::Connection collecting = connect(
        window.connection()->session(), &Unit_session::status, &collector,
        [&](const QString &text) { statuses << text; }, Qt::QueuedConnection);
    child<QCommandLinkButton>(&window, "UploadSettings")->click();
    QTRY_VERIFY_WITH_TIMEOUT(statuses.contains(QStringLiteral("Настройки переданы")) ||
                                 statuses.contains(QStringLiteral("Ошибка передачи настроек")),
                             link_wait_ms);
    disconnect(collecting);
    QVERIFY2(statuses.contains(QStringLiteral("Настройки переданы")),
             qPrintable(statuses.join(QStringLiteral(" | "))));
}

void tst_settings_editor_relay::show_settings_tab(MainWindow &window, Page_tag tag)
{
    // Tabs are looked up by tag because their positions can differ between unit types; a negative
    // index means that the tag has no tab.
    auto *tabs = child<QTabWidget>(&window, "sysSettingsTabs");
    const int index = Page_set_controller::index_of(tabs, tag);
    QVERIFY(index >= 0);
    tabs->setCurrentIndex(index);
}

void tst_settings_editor_relay::page_edits_reach_the_unit_and_nothing_else()
{
    Simulator_process simulator;
    QVERIFY2(simulator.start_relay({"3002:Truck 41:41"}), qPrintable(simulator.error_string()));
    const Settings_map before =
        parse_settings_stream(QByteArray::fromHex(simulator.query("settings").toLatin1()));
    QVERIFY(!before.empty());

    scripted_dialogs::Shared script;
    MainWindow window;
    connect_to(window, script, simulator, QStringLiteral("3002: Truck 41"), 41);
    QVERIFY(!QTest::currentTestFailed());
    child<QCommandLinkButton>(&window, "SystemSettings")->click();
    read_settings(window);
    QVERIFY(!QTest::currentTestFailed());

    // The pages show the unit's values.
    const QByteArray apn = before.at({3002, 0});
    auto *sim = named<QWidget>(&window, QStringLiteral("Настройки SIM-карты 1"));
    QVERIFY(sim);
    QCOMPARE(named<QLineEdit>(sim, QStringLiteral("Настройки SIM-карты 1: APN"))->text(),
             QString::fromLatin1(apn.left(int(qstrnlen(apn.constData(), 29)))));
    uint16_t period = 0;
    std::memcpy(&period, before.at({3101, 0}).constData(), 2);
    auto *track_period =
        named<QSpinBox>(&window, QStringLiteral("Записывать трек по времени, сек:"));
    QVERIFY(track_period);
    QCOMPARE(track_period->text(), period ? QString::number(period) : QString());

    Settings_map expected = before;
    for (const Page_edit &edit : page_edits()) {
        show_settings_tab(window, edit.tab);
        QWidget *scope = edit.scope.isEmpty() ? static_cast<QWidget *>(&window)
                                              : named<QWidget>(&window, edit.scope);
        QVERIFY2(scope && edit.edit(scope), qPrintable(edit.widget));
        expected[{edit.id, edit.subid}].replace(edit.offset, edit.bytes.size(), edit.bytes);
    }
    write_settings(window);
    QVERIFY(!QTest::currentTestFailed());

    const Settings_map after =
        parse_settings_stream(QByteArray::fromHex(simulator.query("settings").toLatin1()));
    QCOMPARE(after.size(), expected.size());
    const QString difference = first_record_difference(after, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY(window.stop_worker(5000));
}

void tst_settings_editor_relay::untouched_settings_go_back_unchanged_data()
{
    QTest::addColumn<int>("unit_type");
    // The pages and the set of settings depend on the unit type, so each type goes through its own
    // round trip.
    for (int type : {36, 40, 41, 45})
        QTest::newRow(qPrintable(QString::number(type))) << type;
}

void tst_settings_editor_relay::untouched_settings_go_back_unchanged()
{
    QFETCH(int, unit_type);
    Simulator_process simulator;
    QVERIFY2(simulator.start_relay({QStringLiteral("3003:Unit:%1").arg(unit_type)}),
             qPrintable(simulator.error_string()));
    const QString before = simulator.query("settings");

    scripted_dialogs::Shared script;
    MainWindow window;
    connect_to(window, script, simulator, QStringLiteral("3003: Unit"), unit_type);
    QVERIFY(!QTest::currentTestFailed());
    read_settings(window);
    QVERIFY(!QTest::currentTestFailed());
    show_settings_tab(window, Page_tag::settings_transfer); // its rows too
    write_settings(window);
    QVERIFY(!QTest::currentTestFailed());
    // The raw hex text is compared, not parsed maps, so the order of the records counts too.
    QCOMPARE(simulator.query("settings"), before);
    QVERIFY(window.stop_worker(5000));
}

void tst_settings_editor_relay::file_comes_back_byte_for_byte()
{
    // A file made from a unit's own settings, as a technician would have saved it.
    Simulator_process simulator;
    QVERIFY2(simulator.start_relay({"3004:Unit:41"}), qPrintable(simulator.error_string()));
    const QByteArray stream = QByteArray::fromHex(simulator.query("settings").toLatin1());
    // A record separate from the shared one that the window uses. The type is set before the
    // stream is applied, because it decides which settings the record accepts.
    Device_config source;
    source.set_unit_capabilities(41);
    QVERIFY(source.apply_settings_stream(stream).isEmpty());
    const QString loaded = dir.filePath(QStringLiteral("unit41.zsf"));
    // Signed with the program's own key, so loading it raises no question about the signature; the
    // empty message list at the end depends on this.
    QCOMPARE(settings_file::save(loaded, source, Program_settings::instance().signing_key),
             settings_file::Result::ok);

    scripted_dialogs::Shared script;
    MainWindow window;
    window.set_user_dialogs(std::make_unique<scripted_dialogs>(script));
    Device_config &record = Device_config::shared();
    // No unit is connected here, so the type is put into the record by hand. The order matters:
    // type and capabilities first, then the notice that makes the window rebuild its pages from
    // them.
    const uint8_t unit_type = 41;
    record.copy_in(record.live_storage(1), &unit_type, 1);
    record.set_unit_capabilities(unit_type); // as the session does
    window.if_dev_type_received();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The dialog takes its answer from here when the button is clicked, so the name is set before
    // the click.
    script.file_name = loaded;
    child<QPushButton>(&window, "SettingsFromFile")->click();
    const Settings_map values = parse_settings_stream(stream);
    const QByteArray zone = values.at({3301, 2});
    float latitude = 0;
    std::memcpy(&latitude, zone.constData(), 4);
    auto *cell = named<QLineEdit>(&window, QStringLiteral("Геозона 3: Широта"));
    QVERIFY(cell);
    // QCOMPARE compares floats with a tolerance, so this shows only that the page displays the
    // right latitude. Exactness is left to the byte comparison of the two files.
    QCOMPARE(cell->text().toFloat(), latitude);
    // Opened before saving, so that anything the showing of its rows changes in the record would
    // turn up in the saved file.
    show_settings_tab(window, Page_tag::settings_transfer);

    script.file_name = dir.filePath(QStringLiteral("saved.zsf"));
    child<QPushButton>(&window, "SettingsToFile")->click();
    QFile first(loaded), second(script.file_name);
    QVERIFY(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
    QCOMPARE(second.readAll(), first.readAll());
    QVERIFY(script.messages.isEmpty());
    QVERIFY(window.stop_worker(5000));
}

void tst_settings_editor_relay::key_presented_in_acquisition_mode_lands_in_the_record()
{
    Simulator_process simulator;
    QVERIFY2(simulator.start_relay({"3005:Unit:36"}), qPrintable(simulator.error_string()));
    scripted_dialogs::Shared script;
    MainWindow window;
    connect_to(window, script, simulator, QStringLiteral("3005: Unit"), 36);
    QVERIFY(!QTest::currentTestFailed());
    read_settings(window);
    QVERIFY(!QTest::currentTestFailed());
    // Looks through slots 0 to 9 for one whose eight bytes are zero, read as 16 hex zeros. The
    // learned key is expected in the first such slot; -1 means that the list is full and the test
    // cannot go on.
    const int free_slot = [&] {
        for (int slot = 0; slot < 10; ++slot)
            if (simulator.query(QStringLiteral("get 3254 %1").arg(slot)) == QString(16, '0'))
                return slot;
        return -1;
    }();
    QVERIFY(free_slot >= 0);

    // While the box is open the unit learns; the key is presented once it listens.
    const QString key = QStringLiteral("01a1b2c3d4e5f601");
    bool presented = false;
    // Runs while the information box is up. The macro evaluates its expression again on each
    // attempt, so the key is presented anew until the simulator accepts it. A timeout leaves only
    // the lambda, hence the separate check of `presented` after add_key().
    script.while_information_open = [&] {
        QTRY_VERIFY_WITH_TIMEOUT(
            presented = simulator.send(QStringLiteral("present-key %1").arg(key)), link_wait_ms);
    };
    // Counting starts after read_settings(), so the refresh of that first reading is not included.
    int refreshes = 0;
    connect(window.settings_files(), &Settings_files_controller::update_set_views, this,
            [&] { ++refreshes; });
    window.unit_actions()->add_key();
    QVERIFY(presented);
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages.first().title, QStringLiteral("Режим добавления ключей"));

    // The box closed: the mode ends, the list is read back and the pages refreshed with it.
    Device_config &record = Device_config::shared();
    QTRY_COMPARE_WITH_TIMEOUT(record.read_setting_value(3254, uint16_t(free_slot)).toHex(),
                              key.toLatin1(), link_wait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(refreshes >= 2, link_wait_ms);
    QCOMPARE(simulator.query("get 3369"), QStringLiteral("00"));
    QVERIFY(window.stop_worker(5000));
}

void tst_settings_editor_relay::load_names_the_settings_brought_into_range()
{
    // A file whose geozone 3 radius lies beyond what its editor holds.
    Device_config source;
    source.set_unit_capabilities(41);
    // Geozone 3 is subid 2 and its radius is a 32-bit number at offset 8. Writing into the storage
    // directly goes round the editor's limit, which is how 70000 gets into the file.
    const uint32_t radius = 70000;
    std::memcpy(source.find_setting(3301, 2).storage + 8, &radius, 4);
    const QString loaded = dir.filePath(QStringLiteral("out_of_range.zsf"));
    QCOMPARE(settings_file::save(loaded, source, Program_settings::instance().signing_key),
             settings_file::Result::ok);

    scripted_dialogs::Shared script;
    MainWindow window;
    window.set_user_dialogs(std::make_unique<scripted_dialogs>(script));
    Device_config &record = Device_config::shared();
    const uint8_t unit_type = 41;
    record.copy_in(record.live_storage(1), &unit_type, 1);
    record.set_unit_capabilities(unit_type); // as the session does
    window.if_dev_type_received();
    script.file_name = loaded;
    child<QPushButton>(&window, "SettingsFromFile")->click();

    // Other settings of this all-zero file may be named too; the radius must be.
    const QString message = window.statusBar()->currentMessage();
    QVERIFY2(message.startsWith(QStringLiteral(
                 "Значения вне допустимых пределов заменены ближайшими допустимыми: ")),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("Геозона 3: Радиус, м.")), qPrintable(message));
    QVERIFY(!message.contains(QStringLiteral("Геозона 2:")));
    // The radius has been cut to 65535, 0x0000ffff, which reads ff ff 00 00 with the lowest byte
    // first. As mid(8) runs to the end, this also shows that the radius is the last field of the
    // value.
    QCOMPARE(record.read_setting_value(3301, 2).mid(8).toHex(), QByteArray("ffff0000"));
    QVERIFY(window.stop_worker(5000));
}

QTEST_MAIN(tst_settings_editor_relay)
#include "tst_settings_editor_relay.moc"
