// What the window shows must not survive a change it does not survive itself. Each row reads
// unit A, edits one setting, lists a search and opens the history, then makes one change a user
// makes (a language switch, another unit, the same unit again, a read, a write) and checks every
// view: the marks of changed settings, the notice over the pages and what the pages show, the
// search list, the status line and the history view. New settings made without a unit go through
// the changes that touch them (a language switch, new settings of another type, a unit connected,
// gone again, a read) with their notice, marks, search list and title.
#include "changed_settings_controller.h"
#include "check_edit_widget.h"
#include "connection_controller.h"
#include "device_config.h"
#include "mainwindow.h"
#include "named_child.h"
#include "new_settings_controller.h"
#include "page_set_controller.h"
#include "program_settings.h"
#include "relay_window_connection.h"
#include "scripted_dialogs.h"
#include "settings_history_controller.h"
#include "settings_history_dialog.h"
#include "settings_search_controller.h"
#include "simulator_process.h"
#include "status_line.h"
#include "track_switch.h"
#include "tsan_queued_calls.h"
#include "unit_capabilities.h"
#include "usb_handler.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace
{

constexpr int link_wait_ms = 20000;
constexpr uint16_t unit_a_only = 3106; // on (1) on unit A, off on unit B and in a fresh record
constexpr uint16_t edited = 3105;      // the one setting the user edits
const QString unit_a = QStringLiteral("3101: Unit A");
const QString unit_b = QStringLiteral("3102: Unit B");
const QString unit_c = QStringLiteral("3103: Unit C"); // of type 41, like the new settings

enum class Change { language, another_unit, same_unit_again, read, write };
enum class New_change { language, another_type, unit_connected, unit_gone, read };

// Types `text` into the field a character at a time (QTest's key clicks know ASCII only).
void type(QLineEdit *field, const QString &text)
{
    for (const QChar ch : text)
        field->insert(QString(ch));
}

QStringList list_texts(const QTreeWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        texts << list->topLevelItem(row)->text(0);
    return texts;
}

} // namespace

class tst_window_follows_changes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void every_view_follows_the_change_data();
    void every_view_follows_the_change();
    void new_settings_follow_the_change_data();
    void new_settings_follow_the_change();

private:
    bool connect_to(const QString &unit);
    bool disconnect_dropping_edits();
    bool read_settings();
    bool connected() const { return window->connection()->connected(); }

    QTemporaryDir data;
    Simulator_process simulator;
    scripted_dialogs::Shared script;
    std::unique_ptr<MainWindow> window;
    QStringList shown; // every text the status bar showed
    int unit_reads = 0;
};

void tst_window_follows_changes::initTestCase()
{
    model_queued_calls_for_tsan();
    QVERIFY(data.isValid());
    Program_settings settings = Program_settings::instance(); // the history of these units only
    settings.history_folder = data.path();
    Program_settings::set_instance(settings);
    // Type 36: its CAN processor is read after every connection and every settings read.
    QVERIFY2(simulator.start_relay({"3101:Unit A:36", "3102:Unit B:36", "3103:Unit C:41"}),
             qPrintable(simulator.error_string()));
    QVERIFY(simulator.send(QStringLiteral("@3101 set %1 0 01").arg(unit_a_only)));
    QVERIFY(simulator.send(QStringLiteral("@3102 set %1 0 00").arg(unit_a_only)));
}

void tst_window_follows_changes::init()
{
    script = scripted_dialogs::Shared();
    script.unwritten_answer = Unwritten_edits_answer::discard;
    Device_config &record = Device_config::shared(); // nothing of an earlier row's unit
    record.forget_settings();
    window = std::make_unique<MainWindow>();
    window->set_user_dialogs(std::make_unique<scripted_dialogs>(script));
    Status_line::Timing quick; // routine texts show at once, not 5 s after an outcome
    quick.hold_ms = 1;
    window->status_line()->set_timing(quick);
    shown.clear();
    unit_reads = 0;
    connect(window->statusBar(), &QStatusBar::messageChanged, window.get(),
            [this](const QString &text) { shown << text; });
    connect(window->connection(), &Connection_controller::request_finished, window.get(),
            [this](const Outcome &outcome) {
                unit_reads += outcome.kind == Request_kind::read_settings && outcome.ok();
            });
    window->show();
}

void tst_window_follows_changes::cleanup()
{
    // The search field's clear button fades in and out; it is let finish before the window goes
    // (Qt leaves a fade cut short behind).
    QLineEdit *field = window->settings_search()->field();
    const qreal opacity = field->text().isEmpty() ? 0.0 : 1.0;
    for (QWidget *button : field->findChildren<QToolButton *>())
        QTRY_COMPARE(button->property("opacity").toReal(), opacity);
    window.reset();
}

bool tst_window_follows_changes::connect_to(const QString &unit)
{
    script.device_answer = unit;
    if (!Relay_window_connection(*window).start(simulator.relay_port()))
        return false;
    return QTest::qWaitFor(
        [&] {
            return connected() && Relay_window_connection::capabilities_known() &&
                   !window->connection()->imei_text().isEmpty();
        },
        link_wait_ms);
}

bool tst_window_follows_changes::disconnect_dropping_edits()
{
    child<QCommandLinkButton>(window.get(), "ConnectToDevice")->click();
    return QTest::qWaitFor([&] { return !connected(); }, link_wait_ms);
}

// The read's outcome, and its text on the status line: the worker sends that on its own way.
bool tst_window_follows_changes::read_settings()
{
    const int before = unit_reads;
    child<QCommandLinkButton>(window.get(), "DownloadSettings")->click();
    return QTest::qWaitFor(
        [&] {
            return unit_reads == before + 1 &&
                   shown.count(QStringLiteral("Настройки загружены")) == unit_reads;
        },
        link_wait_ms);
}

void tst_window_follows_changes::every_view_follows_the_change_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("marked");        // settings marked as changed afterwards
    QTest::addColumn<bool>("notice");       // "not read yet" over the pages
    QTest::addColumn<bool>("unit_a_value"); // the pages show unit A's value of unit_a_only
    QTest::addColumn<bool>("list_closed");  // the search list closed, its field empty

    QTest::newRow("language switch") << int(Change::language) << 1 << false << true << true;
    QTest::newRow("another unit") << int(Change::another_unit) << 0 << true << false << true;
    QTest::newRow("the same unit again")
        << int(Change::same_unit_again) << 0 << true << false << true;
    QTest::newRow("a read") << int(Change::read) << 0 << false << true << false;
    QTest::newRow("a write") << int(Change::write) << 0 << false << true << false;
}

void tst_window_follows_changes::every_view_follows_the_change()
{
    QFETCH(int, change);
    QFETCH(int, marked);
    QFETCH(bool, notice);
    QFETCH(bool, unit_a_value);
    QFETCH(bool, list_closed);

    QVERIFY(connect_to(unit_a));
    const QString imei_a = window->connection()->imei_text();
    window->page_set()->show_settings();
    QVERIFY(read_settings());
    Changed_settings_controller *changes = window->changed_settings();
    QTRY_COMPARE_WITH_TIMEOUT(changes->count(), 0, link_wait_ms);
    QVERIFY(track_switch(*window, unit_a_only)->check_box()->isChecked());
    QCheckBox *edit = track_switch(*window, edited)->check_box();
    edit->setChecked(!edit->isChecked());
    QCOMPARE(changes->count(), 1);

    Settings_search_controller *search = window->settings_search();
    type(search->field(), QStringLiteral("одометр"));
    QVERIFY(search->matches()->isVisible());
    const int matches = search->matches()->topLevelItemCount();
    window->settings_history()->open_view();
    Settings_history_dialog *history = window->settings_history()->view();
    QCOMPARE(history->imei(), imei_a);

    int can_reads = 0; // counted on this thread (the worker emits on its own), until the row ends
    QObject can_counter;
    connect(
        window->connection()->session(), &Unit_session::can_info, &can_counter,
        [&] { ++can_reads; }, Qt::QueuedConnection);
    QString history_imei = imei_a;
    bool reads_can = true;
    switch (Change(change)) {
    case Change::language:
        child<QComboBox>(window.get(), "LanguageCombo")->setCurrentIndex(1);
        reads_can = false;
        break;
    case Change::another_unit:
    case Change::same_unit_again: {
        QVERIFY(disconnect_dropping_edits());
        const bool other = Change(change) == Change::another_unit;
        QVERIFY(connect_to(other ? unit_b : unit_a));
        history_imei = window->connection()->imei_text();
        QCOMPARE(history_imei != imei_a, other);
        break;
    }
    case Change::read:
        QVERIFY(read_settings());
        break;
    case Change::write: {
        QSignalSpy written(window->connection(), &Connection_controller::request_finished);
        child<QCommandLinkButton>(window.get(), "UploadSettings")->click();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return std::any_of(written.cbegin(), written.cend(), [](const QList<QVariant> &a) {
                    return a.at(0).value<Outcome>().kind == Request_kind::write_settings;
                });
            },
            link_wait_ms));
        reads_can = false;
        break;
    }
    }
    if (reads_can) // the CAN processor read that follows has had its say on the status line
        QTRY_VERIFY_WITH_TIMEOUT(can_reads > 0, link_wait_ms);

    // Marks: exactly the edits left, on the tab and in the status bar.
    QTRY_COMPARE_WITH_TIMEOUT(changes->count(), marked, link_wait_ms);
    QTabWidget *tabs = child<QTabWidget>(window.get(), "sysSettingsTabs");
    const int track = Page_set_controller::index_of(tabs, Page_tag::settings_track);
    QCOMPARE(changes->count_on_tab(track), marked);
    QCOMPARE(tabs->tabText(track).endsWith(QStringLiteral(" (1)")), marked == 1);
    if (marked > 0) { // and undoing them leaves none
        changes->revert_all();
        QCOMPARE(changes->count(), 0);
        QVERIFY(!tabs->tabText(track).endsWith(QLatin1Char(')')));
    }

    // The notice says what the pages show: defaults, or unit A's values, never A's as B's.
    QCOMPARE(child<QLabel>(window.get(), "UnreadSettingsNotice")->isVisible(), notice);
    QCOMPARE(track_switch(*window, unit_a_only)->check_box()->isChecked(), unit_a_value);

    // The search list is closed after a rebuild and holds each match once when typed again;
    // after a read or a write it shows the values as they are now.
    QCOMPARE(search->field()->text().isEmpty(), list_closed);
    QCOMPARE(search->matches()->isVisible(), !list_closed);
    search->field()->clear();
    type(search->field(), Change(change) == Change::language ? QStringLiteral("odometer")
                                                             : QStringLiteral("одометр"));
    QStringList rows = list_texts(search->matches());
    QCOMPARE(rows.size(), matches);
    QCOMPARE(rows.removeDuplicates(), 0);
    if (Change(change) == Change::language)
        QVERIFY2(rows.first().startsWith(QStringLiteral("Track")), qPrintable(rows.first()));

    // The status line said the settings were read once for each read, and no more.
    QCOMPARE(shown.count(QStringLiteral("Настройки загружены")), unit_reads);

    // The history view follows the language and the unit (the IMEI read after connecting).
    QTRY_COMPARE_WITH_TIMEOUT(history->imei(), history_imei, link_wait_ms);
    QTRY_COMPARE(history->windowTitle(), Change(change) == Change::language
                                             ? QStringLiteral("History")
                                             : QStringLiteral("История"));
}

void tst_window_follows_changes::new_settings_follow_the_change_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("marked");      // settings marked as changed afterwards
    QTest::addColumn<int>("notice_type"); // the notice names new settings of this type; 0: hidden
    QTest::addColumn<QString>("title");   // what the title ends with
    QTest::addColumn<bool>("has_can");    // the pages of the type: its CAN tab

    const QString new_41 = QStringLiteral(" - новые настройки, тип 41");
    QTest::newRow("language switch") << int(New_change::language) << 1 << 41
                                     << QStringLiteral(" - new settings, type 41") << true;
    QTest::newRow("new settings of another type")
        << int(New_change::another_type) << 0 << 40 << QStringLiteral(" - новые настройки, тип 40")
        << false;
    QTest::newRow("a unit connected, the comparison cancelled")
        << int(New_change::unit_connected) << 1 << 41 << QStringLiteral(" - ") + unit_c << true;
    QTest::newRow("the unit gone again, the edit let go")
        << int(New_change::unit_gone) << 0 << 41 << new_41 << true;
    QTest::newRow("the unit's settings read over them")
        << int(New_change::read) << 0 << 0 << QStringLiteral(" - ") + unit_c << true;
}

void tst_window_follows_changes::new_settings_follow_the_change()
{
    QFETCH(int, change);
    QFETCH(int, marked);
    QFETCH(int, notice_type);
    QFETCH(QString, title);
    QFETCH(bool, has_can);

    window->page_set()->show_settings();
    QVERIFY(window->new_settings()->make(41));
    track_switch(*window, edited)->check_box()->setChecked(true);
    Changed_settings_controller *changes = window->changed_settings();
    QCOMPARE(changes->count(), 1);
    Settings_search_controller *search = window->settings_search();
    type(search->field(), QStringLiteral("одометр"));
    QVERIFY(search->matches()->isVisible());

    switch (New_change(change)) {
    case New_change::language:
        child<QComboBox>(window.get(), "LanguageCombo")->setCurrentIndex(1);
        break;
    case New_change::another_type: { // the edit is asked about first, and let go
        const std::vector<uint8_t> types = Unit_capabilities::known_types();
        script.item_answer = int(std::find(types.cbegin(), types.cend(), 40) - types.cbegin());
        child<QPushButton>(window.get(), "NewSettings")->click();
        QCOMPARE(script.unwritten_questions.size(), 1);
        break;
    }
    case New_change::unit_connected:
    case New_change::unit_gone:
    case New_change::read:
        QVERIFY(connect_to(unit_c));
        QTRY_COMPARE_WITH_TIMEOUT(script.comparisons.size(), 1, link_wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(changes->count() == 1, link_wait_ms); // the new settings kept
        if (New_change(change) == New_change::unit_gone)
            QVERIFY(disconnect_dropping_edits());
        if (New_change(change) == New_change::read)
            QVERIFY(read_settings());
        break;
    }

    QTRY_COMPARE_WITH_TIMEOUT(changes->count(), marked, link_wait_ms);
    QTabWidget *tabs = child<QTabWidget>(window.get(), "sysSettingsTabs");
    QCOMPARE(Page_set_controller::index_of(tabs, Page_tag::settings_can) >= 0, has_can);
    QLabel *notice = child<QLabel>(window.get(), "UnreadSettingsNotice");
    QCOMPARE(notice->isVisible(), notice_type != 0);
    if (notice_type) { // in the language the window speaks, once it has had the switch
        const QString named = New_change(change) == New_change::language
                                  ? QStringLiteral("New settings for units of type %1:")
                                  : QStringLiteral("Новые настройки для устройств типа %1:");
        QTRY_VERIFY2(notice->text().startsWith(named.arg(notice_type)), qPrintable(notice->text()));
        // Beside a unit they are named as not written to it; without one, as no unit's.
        const bool beside_unit = New_change(change) == New_change::unit_connected;
        QCOMPARE(notice->text().contains(QStringLiteral("не записанные в подключенное устройство")),
                 beside_unit);
        QCOMPARE(notice->text().contains(QStringLiteral("ни к какому устройству")) ||
                     notice->text().contains(QStringLiteral("they belong to no unit")),
                 !beside_unit);
    }
    QTRY_VERIFY2(window->windowTitle().endsWith(title), qPrintable(window->windowTitle()));

    // The pages were built anew: the search list is closed, and lists each match once again.
    QVERIFY(search->field()->text().isEmpty());
    QVERIFY(!search->matches()->isVisible());
    type(search->field(), New_change(change) == New_change::language ? QStringLiteral("odometer")
                                                                     : QStringLiteral("одометр"));
    QStringList rows = list_texts(search->matches());
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows.removeDuplicates(), 0);
}

QTEST_MAIN(tst_window_follows_changes)
#include "tst_window_follows_changes.moc"
