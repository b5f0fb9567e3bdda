// The settings history: every read and every write of a unit kept as a signed settings file
// under its IMEI, the oldest pruned beyond the limit; in the window an entry compared with the
// unit and written back through the comparison, or two entries compared.
#include "changed_settings_controller.h"
#include "connection_controller.h"
#include "device_config.h"
#include "mainwindow.h"
#include "named_child.h"
#include "program_settings.h"
#include "relay_window_connection.h"
#include "scripted_dialogs.h"
#include "settings_history.h"
#include "settings_history_controller.h"
#include "settings_history_dialog.h"
#include "settings_image.h"
#include "settings_stream_map.h"
#include "simulator_process.h"
#include "state_catalogue.h"
#include "tsan_queued_calls.h"
#include "unit_session.h"
#include "usb_handler.h"

#include <QCommandLinkButton>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

// Exercises the settings history twice over: directly, by keeping small byte strings through a
// Settings_history on a temporary folder, and end to end, by clicking buttons in a real MainWindow
// linked through a relay to a simulated unit. Session builds that second setup and gathers the
// status texts that tell a test when a transfer has ended. Before each test or data row init()
// points the program settings at a fresh history folder, and cleanup() puts the saved settings
// back. A kept file is checked by its signature first and then by the stream inside it.
Q_DECLARE_METATYPE(Settings_history::Event)
Q_DECLARE_METATYPE(Settings_history::Result)

namespace
{

constexpr int link_wait_ms = 20000;
constexpr uint16_t edited_id = 3106; // a switch: flipping it changes one row
const QString imei = QStringLiteral("861234567890123");

// The stream a kept file holds, when it is signed with the program's key.
QByteArray stream_of(const QString &path)
{
    // An unreadable file and one whose signature does not match both give an empty array, so
    // comparing the result with the expected stream also checks the signature. The program
    // settings must hold a signing key, because it is dereferenced here.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray image = file.readAll();
    return settings_image::signature_matches(image, *Program_settings::instance().signing_key)
               ? image.mid(settings_image::stream_offset)
               : QByteArray();
}

// One window connected to one unit of type 41 behind the relay.
struct Session {
    Simulator_process simulator;
    scripted_dialogs::Shared script;
    std::unique_ptr<MainWindow> window;
    QStringList statuses;
    std::unique_ptr<QObject> collector;

    bool start(bool verify)
    {
        if (!simulator.start_relay({QStringLiteral("3010:Unit:41")}))
            return false;
        Device_config &record = Device_config::shared(); // no IMEI of a window before
        const char none = 0;
        record.copy_in(record.live_storage(live_param::imei), &none, 1);
        Program_settings settings = Program_settings::instance();
        const bool saved_verify = settings.verify_after_write;
        settings.verify_after_write = verify;
        Program_settings::set_instance(settings);
        window = std::make_unique<MainWindow>();
        settings.verify_after_write = saved_verify;
        Program_settings::set_instance(settings);
        window->set_user_dialogs(std::make_unique<scripted_dialogs>(script));
        script.device_answer = QStringLiteral("3010: Unit");
        collector = std::make_unique<QObject>();
        QObject::connect(
            window->connection()->session(), &Unit_session::status, collector.get(),
            [this](const QString &text) { statuses << text; }, Qt::QueuedConnection);
        window->show();
        Relay_window_connection relay(*window);
        return relay.start(simulator.relay_port()) &&
               QTest::qWaitFor(
                   [&] {
                       return relay.link_up() && Relay_window_connection::unit_type() == 41 &&
                              !window->connection()->imei_text().isEmpty();
                   },
                   link_wait_ms);
    }
    bool click_and_wait(const char *button, const QString &outcome)
    {
        statuses.clear();
        child<QCommandLinkButton>(window.get(), button)->click();
        return QTest::qWaitFor([&] { return statuses.contains(outcome); }, link_wait_ms);
    }
    QByteArray unit_stream() { return QByteArray::fromHex(simulator.query("settings").toLatin1()); }
    QVector<Settings_history::Entry> entries()
    {
        return Settings_history::from_program_settings().entries(window->connection()->imei_text());
    }
    ~Session()
    {
        if (window)
            window->stop_worker(5000);
    }
};

void flip_edited_setting()
{
    // Toggles the lowest bit under the record's lock, so a second call would undo the first. Only
    // the program's record changes; the unit learns of it with the next UploadSettings.
    Device_config &record = Device_config::shared();
    const std::lock_guard<std::recursive_mutex> hold(record.lock());
    *record.find_setting(edited_id, 0).storage ^= 1;
}

} // namespace

class tst_settings_history : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        model_queued_calls_for_tsan();
        // Relative paths used during the run now land in a temporary folder.
        QVERIFY(QDir::setCurrent(dir.path()));
        saved = Program_settings::instance();
    }
    void init()
    {
        // Qt Test calls init() for each data row too, so no row sees entries of another. Assigning
        // the new folder removes the previous one.
        data = std::make_unique<QTemporaryDir>();
        Program_settings settings = saved;
        settings.history_folder = data->path();
        Program_settings::set_instance(settings);
    }
    void cleanup() { Program_settings::set_instance(saved); }

    void kept_named_and_pruned_data();
    void kept_named_and_pruned();
    void reads_and_writes_are_kept_data();
    void reads_and_writes_are_kept();
    void a_read_served_before_the_imei_is_kept_under_it();
    void an_entry_against_the_unit_and_another_entry();
    void another_units_entry_is_written_only_when_asked_data();
    void another_units_entry_is_written_only_when_asked();

private:
    QTemporaryDir dir;
    std::unique_ptr<QTemporaryDir> data;
    Program_settings saved;
};

void tst_settings_history::kept_named_and_pruned_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("key");
    QTest::addColumn<Settings_history::Result>("result");
    QTest::addColumn<int>("left");

    using R = Settings_history::Result;
    // The result column is expected from each keep() call of a row, while left counts the entries
    // once all copies are made. Pruning is therefore no failure: five copies with a limit of 3
    // each report kept, and three remain.
    QTest::newRow("under the limit") << 5 << 3 << imei << true << R::kept << 3;
    QTest::newRow("the oldest pruned") << 3 << 5 << imei << true << R::kept << 3;
    QTest::newRow("limit 0 keeps none") << 0 << 2 << imei << true << R::off << 0;
    QTest::newRow("an IMEI that is a path")
        << 5 << 1 << QStringLiteral("../../x") << true << R::not_an_imei << 0;
    QTest::newRow("no IMEI read") << 5 << 1 << QString() << true << R::not_an_imei << 0;
    QTest::newRow("no signing key") << 5 << 1 << imei << false << R::no_signing_key << 0;
}

void tst_settings_history::kept_named_and_pruned()
{
    QFETCH(int, limit);
    QFETCH(int, copies);
    QFETCH(QString, unit);
    QFETCH(bool, key);
    QFETCH(Settings_history::Result, result);
    QFETCH(int, left);

    const Settings_history history(data->path(), limit);
    const std::optional<Signing_key> signing =
        key ? saved.signing_key : std::optional<Signing_key>();
    // The milliseconds are there on purpose: the times read back are compared exactly, so a name
    // that dropped the 345 would fail.
    const QDateTime first = QDateTime(QDate(2026, 12, 16), QTime(5, 40, 12, 345), Qt::UTC);
    const Settings_history::Event events[] = {Settings_history::Event::read,
                                              Settings_history::Event::written};
    for (int i = 0; i < copies; ++i) {
        const QByteArray stream = QByteArray("record ") + QByteArray::number(i);
        const Settings_history::Kept kept =
            history.keep(unit, stream, events[i % 2], 41, signing, first.addSecs(i));
        QCOMPARE(kept.result, result);
    }
    const QVector<Settings_history::Entry> entries = history.entries(unit);
    QCOMPARE(entries.size(), left);
    // Newest first; what happened, when and to which type come back from the name.
    for (int i = 0; i < left; ++i) {
        // Turns a position in the newest-first list into the number of the copy. With 5 copies and
        // 3 left, positions 0, 1 and 2 are copies 4, 3 and 2, whose events are read, written and
        // read.
        const int copy = copies - 1 - i;
        QCOMPARE(entries[i].at, first.addSecs(copy));
        QCOMPARE(entries[i].event, events[copy % 2]);
        QCOMPARE(entries[i].unit_type, uint8_t(41));
        QCOMPARE(stream_of(entries[i].path), QByteArray("record ") + QByteArray::number(copy));
    }
    if (left == 0) // nothing written anywhere, not even a folder outside the history
        QCOMPARE(QDir(data->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    QCOMPARE(history.imeis(), left ? QStringList{unit} : QStringList{});
}

void tst_settings_history::reads_and_writes_are_kept_data()
{
    QTest::addColumn<bool>("verify");
    QTest::addColumn<bool>("unit_drops");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<Settings_history::Event>("event");

    QTest::newRow("verified") << true << false << QStringLiteral("Настройки переданы и проверены")
                              << Settings_history::Event::written;
    // The two rows with verify set differ only in what the unit accepts; the last row sends the
    // same change without reading it back, and so expects the shorter status text.
    QTest::newRow("the unit dropped one")
        << true << true << QStringLiteral("Устройство приняло не все настройки (не принято: 1)")
        << Settings_history::Event::written_partly;
    QTest::newRow("not read back") << false << false << QStringLiteral("Настройки переданы")
                                   << Settings_history::Event::written_unverified;
}

void tst_settings_history::reads_and_writes_are_kept()
{
    QFETCH(bool, verify);
    QFETCH(bool, unit_drops);
    QFETCH(QString, outcome);
    QFETCH(Settings_history::Event, event);

    Session session;
    QVERIFY2(session.start(verify), qPrintable(session.simulator.error_string()));
    // Connecting alone must keep nothing, otherwise the counts of 1 and 2 below would be off.
    QVERIFY(session.entries().isEmpty());
    QVERIFY(session.click_and_wait("DownloadSettings", QStringLiteral("Настройки загружены")));
    // The status text and the new file need not appear together, so the count is polled.
    QTRY_COMPARE_WITH_TIMEOUT(session.entries().size(), 1, link_wait_ms);
    QCOMPARE(session.entries().first().event, Settings_history::Event::read);
    QCOMPARE(session.entries().first().unit_type, uint8_t(41));
    const QByteArray read = session.unit_stream();
    QCOMPARE(stream_of(session.entries().first().path), read);

    if (unit_drops)
        QVERIFY(session.simulator.send(QStringLiteral("ignore-setting %1 0").arg(edited_id)));
    flip_edited_setting();
    // Taken before the upload, so the expected bytes do not depend on what the transfer does to
    // the record. When the unit drops the setting, the entry must still hold these bytes and not
    // the unit's.
    const QByteArray sent = Device_config::shared().build_settings_stream();
    QVERIFY(session.click_and_wait("UploadSettings", outcome));
    QTRY_COMPARE_WITH_TIMEOUT(session.entries().size(), 2, link_wait_ms);
    QCOMPARE(session.entries().first().event, event);
    QCOMPARE(stream_of(session.entries().first().path), sent); // what was sent, as sent
}

// The worker serves a settings read before an IMEI read raised with it: the copy waits for
// the IMEI that names its folder.
void tst_settings_history::a_read_served_before_the_imei_is_kept_under_it()
{
    Session session;
    QVERIFY2(session.start(true), qPrintable(session.simulator.error_string()));
    const QString unit_imei = session.window->connection()->imei_text();
    Device_config &record = Device_config::shared();
    const char none = 0;
    record.copy_in(record.live_storage(live_param::imei), &none, 1);
    QSignalSpy kept(session.window->settings_history(), &Settings_history_controller::kept);
    Unit_session *unit = session.window->connection()->session();
    unit->read_settings();
    unit->read_imei();
    QVERIFY(kept.wait(link_wait_ms));
    QCOMPARE(kept.first().at(0).value<Settings_history::Event>(), Settings_history::Event::read);
    QCOMPARE(session.window->connection()->imei_text(), unit_imei);
    QCOMPARE(Settings_history::from_program_settings().entries(unit_imei).size(), 1);
}

void tst_settings_history::an_entry_against_the_unit_and_another_entry()
{
    Session session;
    QVERIFY2(session.start(true), qPrintable(session.simulator.error_string()));
    QVERIFY(session.click_and_wait("DownloadSettings", QStringLiteral("Настройки загружены")));
    const Settings_map first = parse_settings_stream(session.unit_stream());
    flip_edited_setting();
    QVERIFY(
        session.click_and_wait("UploadSettings", QStringLiteral("Настройки переданы и проверены")));
    QTRY_COMPARE_WITH_TIMEOUT(session.entries().size(), 2, link_wait_ms);

    child<QPushButton>(session.window.get(), "SettingsHistoryButton")->click();
    Settings_history_dialog *view = session.window->settings_history()->view();
    QVERIFY(view && view->isVisible());
    QCOMPARE(view->imei(), session.window->connection()->imei_text());
    QCOMPARE(view->list()->topLevelItemCount(), 2);
    QCOMPARE(view->list()->topLevelItem(0)->text(1), QStringLiteral("Записаны и проверены"));
    QCOMPARE(view->list()->topLevelItem(1)->text(1), QStringLiteral("Считаны с устройства"));

    // Two entries: the setting written between them, and nothing to write from there.
    view->select_rows({0, 1});
    QVERIFY(!view->compare_with_unit_button()->isEnabled());
    view->compare_entries_button()->click();
    QCOMPARE(session.script.comparisons.size(), 1);
    const auto &between = session.script.comparisons.first();
    QCOMPARE(between.rows.size(), 1);
    QCOMPARE(between.rows.first().id, edited_id);
    QVERIFY(between.texts.write_button.isEmpty());

    // The read entry against the unit: the write undone, through the review, which names
    // whose entry it is.
    const QString unit_imei = session.window->connection()->imei_text();
    view->select_rows({1});
    QVERIFY(view->compare_with_unit_button()->isEnabled());
    session.statuses.clear();
    session.script.comparison_choice = Settings_compare_dialog::Choice::write_chosen;
    view->compare_with_unit_button()->click();
    QCOMPARE(session.script.comparisons.size(), 2);
    const auto &against_unit = session.script.comparisons.last();
    QCOMPARE(against_unit.rows.size(), 1);
    QCOMPARE(against_unit.rows.first().id, edited_id);
    QVERIFY2(against_unit.texts.summary.startsWith(
                 QStringLiteral("Запись «Истории» от %1 (Считаны с устройства): устройство "
                                "IMEI %2, тип 41.")
                     .arg(view->list()->topLevelItem(1)->text(0), unit_imei)),
             qPrintable(against_unit.texts.summary));
    QVERIFY(session.script.messages.isEmpty()); // its own unit's: nothing to ask
    QTRY_VERIFY_WITH_TIMEOUT(
        session.statuses.contains(QStringLiteral("Настройки переданы и проверены")), link_wait_ms);
    QCOMPARE(parse_settings_stream(session.unit_stream()), first);
    // The write back is kept too, and the open view shows it.
    QTRY_COMPARE_WITH_TIMEOUT(view->list()->topLevelItemCount(), 3, link_wait_ms);
}

// An entry of another unit is named as such, and written only when the user says so.
void tst_settings_history::another_units_entry_is_written_only_when_asked_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("no: nothing written") << false;
    QTest::newRow("yes: written") << true;
}

void tst_settings_history::another_units_entry_is_written_only_when_asked()
{
    QFETCH(bool, yes);
    Session session;
    QVERIFY2(session.start(true), qPrintable(session.simulator.error_string()));
    QVERIFY(session.click_and_wait("DownloadSettings", QStringLiteral("Настройки загружены")));
    QTRY_COMPARE_WITH_TIMEOUT(session.entries().size(), 1, link_wait_ms);
    const QByteArray unit_before = session.unit_stream();
    // Another unit's copy: the same settings, one of them flipped.
    flip_edited_setting();
    const QString other = QStringLiteral("861234567890131");
    QVERIFY(Settings_history::from_program_settings()
                .keep(other, Device_config::shared().build_settings_stream(),
                      Settings_history::Event::read, 41, Program_settings::instance().signing_key)
                .result == Settings_history::Result::kept);
    flip_edited_setting();

    child<QPushButton>(session.window.get(), "SettingsHistoryButton")->click();
    Settings_history_dialog *view = session.window->settings_history()->view();
    view->show_unit(other);
    view->select_rows({0});
    session.script.comparison_choice = Settings_compare_dialog::Choice::write_chosen;
    session.script.question_answer = yes;
    session.statuses.clear();
    view->compare_with_unit_button()->click();
    QCOMPARE(session.script.comparisons.size(), 1);
    QVERIFY2(session.script.comparisons.first().texts.summary.contains(
                 QStringLiteral("устройство IMEI %1, тип 41.").arg(other)),
             qPrintable(session.script.comparisons.first().texts.summary));
    QCOMPARE(session.script.messages.size(), 1);
    QCOMPARE(session.script.messages.first().kind, QStringLiteral("question"));
    QVERIFY2(session.script.messages.first().text.startsWith(
                 QStringLiteral("Это настройки другого устройства: IMEI %1, тип 41. Подключено "
                                "устройство IMEI %2, тип 41.")
                     .arg(other, session.window->connection()->imei_text())),
             qPrintable(session.script.messages.first().text));
    if (yes) {
        QTRY_VERIFY_WITH_TIMEOUT(
            session.statuses.contains(QStringLiteral("Настройки переданы и проверены")),
            link_wait_ms);
        QVERIFY(session.unit_stream() != unit_before);
    } else {
        QCOMPARE(session.window->changed_settings()->count(), 0);
        QCOMPARE(session.unit_stream(), unit_before);
    }
}

QTEST_MAIN(tst_settings_history)
#include "tst_settings_history.moc"
