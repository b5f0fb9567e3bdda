// New settings for a unit type, made in the window without a unit: the pages of that type with
// its defaults, named as belonging to no unit, edited, saved and exported. Then a unit connects
// while they are open, and each choice the user makes leaves the unit (the stand-in's journal of
// what it holds and what it took) with exactly what was chosen, nothing written before.
#include "changed_settings_controller.h"
#include "check_edit_widget.h"
#include "connection_controller.h"
#include "device_config.h"
#include "mainwindow.h"
#include "named_child.h"
#include "page_set_controller.h"
#include "program_settings.h"
#include "relay_window_connection.h"
#include "scripted_dialogs.h"
#include "settings_catalogue.h"
#include "settings_defaults.h"
#include "settings_image.h"
#include "settings_search_controller.h"
#include "settings_stream_map.h"
#include "settings_text.h"
#include "simulator_process.h"
#include "test_file.h"
#include "track_switch.h"
#include "tsan_queued_calls.h"
#include "unit_capabilities.h"

#include <QCheckBox>
#include <QCommandLinkButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace
{

constexpr int link_wait_ms = 20000;
constexpr uint16_t edited = 3105; // the one setting edited on the new settings: off → on
const QString unit_41 = QStringLiteral("3201: Truck 41");
const QString unit_40 = QStringLiteral("3202: Van 40");

using Choice = Settings_compare_dialog::Choice;

// `stream` with the value of id/0 replaced.
QByteArray with_value(const QByteArray &stream, uint16_t id, const QByteArray &value)
{
    QByteArray out;
    for (int at = 0; at + 6 <= stream.size();) {
        const uint16_t record_id = uint16_t(uint8_t(stream[at]) | uint8_t(stream[at + 1]) << 8);
        const uint16_t length = uint16_t(uint8_t(stream[at + 4]) | uint8_t(stream[at + 5]) << 8);
        const bool replaced = record_id == id && stream[at + 2] == 0 && stream[at + 3] == 0;
        out += stream.mid(at, 6) + (replaced ? value : stream.mid(at + 6, length));
        at += 6 + length;
    }
    return out;
}


int index_of_type(uint8_t unit_type)
{
    const std::vector<uint8_t> types = Unit_capabilities::known_types();
    return int(std::find(types.cbegin(), types.cend(), unit_type) - types.cbegin());
}

} // namespace

class tst_new_settings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void new_settings_of_each_type_data();
    void new_settings_of_each_type();
    void each_choice_writes_what_was_chosen_data();
    void each_choice_writes_what_was_chosen();

private:
    void make_new_settings(uint8_t unit_type);
    QByteArray unit_holds(const QString &id) { return QByteArray::fromHex(query(id, "settings")); }
    int uploads_taken(const QString &id) { return query(id, "count settings").toInt(); }
    QByteArray query(const QString &id, const char *what)
    {
        return simulator.query(QStringLiteral("@%1 %2").arg(id, QLatin1String(what))).toLatin1();
    }
    QLabel *notice() const { return child<QLabel>(window.get(), "UnreadSettingsNotice"); }

    QTemporaryDir data;
    Simulator_process simulator;
    scripted_dialogs::Shared script;
    std::unique_ptr<MainWindow> window;
    QStringList shown; // every text the status bar showed
};

void tst_new_settings::initTestCase()
{
    model_queued_calls_for_tsan();
    QVERIFY(data.isValid());
    Program_settings settings = Program_settings::instance(); // the history of these units only
    settings.history_folder = data.path();
    Program_settings::set_instance(settings);
}

void tst_new_settings::init()
{
    script = scripted_dialogs::Shared();
    Device_config::shared().forget_settings(); // nothing of an earlier row's
    window = std::make_unique<MainWindow>();
    window->set_user_dialogs(std::make_unique<scripted_dialogs>(script));
    shown.clear();
    connect(window->statusBar(), &QStatusBar::messageChanged, window.get(),
            [this](const QString &text) { shown << text; });
    window->show();
    window->page_set()->show_settings();
}

void tst_new_settings::cleanup()
{
    window.reset();
    simulator.stop();
}

void tst_new_settings::make_new_settings(uint8_t unit_type)
{
    script.item_answer = index_of_type(unit_type);
    child<QPushButton>(window.get(), "NewSettings")->click();
}

void tst_new_settings::new_settings_of_each_type_data()
{
    QTest::addColumn<int>("unit_type");
    for (const int type : {36, 40, 41, 45})
        QTest::newRow(qPrintable(QString::number(type))) << type;
}

void tst_new_settings::new_settings_of_each_type()
{
    QFETCH(int, unit_type);
    Device_config &record = Device_config::shared();
    const QByteArray defaults =
        settings_defaults::stream(uint8_t(unit_type), QStringLiteral("1234"));
    make_new_settings(uint8_t(unit_type));

    // The pages of that type show its defaults, and showing them changed none.
    QCOMPARE(script.items_offered.value(0).value(index_of_type(uint8_t(unit_type))),
             QStringLiteral("Тип %1").arg(unit_type));
    QCOMPARE(record.build_settings_stream(), defaults);
    QTabWidget *tabs = child<QTabWidget>(window.get(), "sysSettingsTabs");
    QCOMPARE(Page_set_controller::index_of(tabs, Page_tag::settings_can) >= 0,
             record.caps().has_can != 0);
    QVERIFY(notice()->isVisible());
    QVERIFY2(notice()->text().startsWith(
                 QStringLiteral("Новые настройки для устройств типа %1:").arg(unit_type)),
             qPrintable(notice()->text()));
    QVERIFY(window->windowTitle().endsWith(
        QStringLiteral(" - новые настройки, тип %1").arg(unit_type)));
    Changed_settings_controller *changes = window->changed_settings();
    QCOMPARE(changes->count(), 0);

    // An edit is marked against the defaults and found by the search at its new value.
    track_switch(*window, edited)->check_box()->setChecked(true);
    QCOMPARE(changes->count(), 1);
    QVERIFY(tabs->tabText(Page_set_controller::index_of(tabs, Page_tag::settings_track))
                .endsWith(QStringLiteral(" (1)")));
    Settings_search_controller *search = window->settings_search();
    search->field()->setText(QStringLiteral("одометр"));
    QVERIFY(search->matches()->topLevelItemCount() > 0);

    // Saved and exported: the defaults with the edit, read as that type.
    const QByteArray expected = with_value(defaults, edited, QByteArray(1, '\1'));
    script.file_name = data.filePath(QStringLiteral("new-%1.zsf").arg(unit_type));
    child<QPushButton>(window.get(), "SettingsToFile")->click();
    QCOMPARE(test_file::read(script.file_name).mid(settings_image::stream_offset), expected);
    script.file_name = data.filePath(QStringLiteral("new-%1.txt").arg(unit_type));
    child<QPushButton>(window.get(), "ExportAsText")->click();
    const QString text = QString::fromUtf8(test_file::read(script.file_name));
    QCOMPARE(text, *settings_text::from_stream(expected, 0, Settings_catalogue::embedded()));
    QCOMPARE(text.split(QLatin1Char('\n')).value(2), QStringLiteral("unit-type %1").arg(unit_type));
    QVERIFY(script.messages.isEmpty()); // no refusal, no question
}

void tst_new_settings::each_choice_writes_what_was_chosen_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("choice");    // in the comparison (same type)
    QTest::addColumn<int>("answer");    // to the question (another type): 0 keep, 1 the unit's
    QTest::addColumn<QString>("holds"); // what the unit holds after: "unit", "edit", "new"
    QTest::addColumn<QString>("pages"); // what the pages hold after: "unit", "new"

    QTest::newRow("same type: the edited row")
        << unit_41 << int(Choice::write_chosen) << 0 << "edit"
        << "unit";
    QTest::newRow("same type: all the new settings")
        << unit_41 << int(Choice::write_all) << 0 << "new"
        << "unit";
    QTest::newRow("same type: the unit's settings")
        << unit_41 << int(Choice::take_unit) << 0 << "unit"
        << "unit";
    QTest::newRow("same type: cancelled") << unit_41 << int(Choice::cancel) << 0 << "unit"
                                          << "new";
    QTest::newRow("another type: keep the new settings")
        << unit_40 << int(Choice::cancel) << 0 << "unit"
        << "new";
    QTest::newRow("another type: the unit's settings")
        << unit_40 << int(Choice::cancel) << 1 << "unit"
        << "unit";
}

void tst_new_settings::each_choice_writes_what_was_chosen()
{
    QFETCH(QString, unit);
    QFETCH(int, choice);
    QFETCH(int, answer);
    QFETCH(QString, holds);
    QFETCH(QString, pages);
    QVERIFY2(simulator.start_relay({"3201:Truck 41:41", "3202:Van 40:40"}),
             qPrintable(simulator.error_string()));
    const QString id = unit.left(4);
    QVERIFY(simulator.send(QStringLiteral("@%1 set %2 0 00").arg(id).arg(edited)));
    const QByteArray unit_before = unit_holds(id);
    Device_config &record = Device_config::shared();

    make_new_settings(41);
    track_switch(*window, edited)->check_box()->setChecked(true);
    const QByteArray new_settings = record.build_settings_stream();
    script.comparison_choice = Choice(choice);
    script.comparison_ticks = [](const Settings_difference &row) { return row.id == edited; };
    script.answer_index = answer;
    int written_while_open = -1;
    script.while_comparison_open = [&] { written_while_open = uploads_taken(id); };
    QSignalSpy outcomes(window->connection(), &Connection_controller::request_finished);
    script.device_answer = unit;
    QVERIFY(Relay_window_connection(*window).start(simulator.relay_port()));

    const bool same_type = unit == unit_41;
    // A unit of another type may be let go before the test sees it connected: the question
    // (or the comparison) is what shows it came.
    QTRY_VERIFY_WITH_TIMEOUT(!script.comparisons.isEmpty() || !script.messages.isEmpty(),
                             link_wait_ms);
    if (same_type) { // the unit is read, then compared; nothing written meanwhile
        QCOMPARE(script.comparisons.size(), 1);
        QCOMPARE(written_while_open, 0);
        QCOMPARE(script.comparisons[0].texts.title, QStringLiteral("Новые настройки и устройство"));
        QVERIFY(script.messages.isEmpty());
    } else { // said so, and asked
        QCOMPARE(script.messages.value(0).kind, QStringLiteral("choice"));
        QVERIFY2(script.messages[0].text.startsWith(
                     QStringLiteral("Подключено устройство типа 40, а новые настройки сделаны "
                                    "для устройств типа 41")),
                 qPrintable(script.messages[0].text));
        QVERIFY(script.comparisons.isEmpty());
    }
    const auto ended = [&](Request_kind kind) {
        return std::any_of(outcomes.cbegin(), outcomes.cend(), [kind](const QList<QVariant> &a) {
            return a.at(0).value<Outcome>().kind == kind;
        });
    };
    const bool writes = holds != QLatin1String("unit");
    if (writes)
        QTRY_VERIFY_WITH_TIMEOUT(ended(Request_kind::write_settings), link_wait_ms);
    else if (!same_type && answer == 0) // the unit of another type is let go
        QTRY_VERIFY_WITH_TIMEOUT(!window->connection()->connected(), link_wait_ms);
    else if (!same_type)
        QTRY_VERIFY_WITH_TIMEOUT(ended(Request_kind::read_settings), link_wait_ms);

    // The journal: one upload whole, or none, and what the unit holds now.
    QCOMPARE(uploads_taken(id), writes ? 1 : 0);
    const QByteArray expected = holds == QLatin1String("new") ? new_settings
                                : holds == QLatin1String("edit")
                                    ? with_value(unit_before, edited, QByteArray(1, '\1'))
                                    : unit_before;
    const QString difference = first_record_difference(parse_settings_stream(unit_holds(id)),
                                                       parse_settings_stream(expected));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    // The pages: the unit's settings as it holds them, or the new settings as they were.
    Changed_settings_controller *changes = window->changed_settings();
    if (pages == QLatin1String("new")) {
        // A unit let go is gone from the link before the pages turn back to the new settings'
        // type: wait for the pages.
        QTRY_COMPARE_WITH_TIMEOUT(record.caps_type(), uint8_t(41), link_wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(notice()->isVisible(), link_wait_ms);
        QCOMPARE(record.build_settings_stream(), new_settings);
        QCOMPARE(changes->count(), 1); // against their defaults
        QVERIFY(notice()->isVisible());
        QVERIFY(
            notice()->text().startsWith(QStringLiteral("Новые настройки для устройств типа 41")));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(record.build_settings_stream(), unit_holds(id), link_wait_ms);
        QTRY_COMPARE_WITH_TIMEOUT(changes->count(), 0, link_wait_ms);
        QVERIFY(!notice()->isVisible());
        QVERIFY(!window->windowTitle().contains(QStringLiteral("новые настройки")));
    }
}

QTEST_MAIN(tst_new_settings)
#include "tst_new_settings.moc"
