// Settings edited and not yet written, against the relay stand-in: the markers, the counts on the
// tabs and the status bar, going back to the reference, what a write leaves marked, and the
// question before any of the five ways the window lets the edits go.
#include "changed_settings_controller.h"
#include "check_edit_widget.h"
#include "connection_controller.h"
#include "connection_window.h"
#include "device_config.h"
#include "mainwindow.h"
#include "named_child.h"
#include "page_set_controller.h"
#include "program_settings.h"
#include "relay_window_connection.h"
#include "scripted_dialogs.h"
#include "settings_file.h"
#include "settings_files_controller.h"
#include "simulator_process.h"
#include "tsan_queued_calls.h"
#include "usb_handler.h"
#include "window_outcomes.h"

#include <QCheckBox>
#include <QCommandLinkButton>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{

// Drives a complete MainWindow over a relay link to a simulator process and checks what it does
// with edited settings. One simulator serves the whole run, while init() gives each test a new
// window, a new dialog script and new recorders of statuses and request outcomes. Tests begin with
// connect_and_read(), because the pages need the unit's capabilities and the marks need freshly
// read values to compare with. They then toggle track page switches, click the window's own
// buttons and compare the marks, texts and recorded questions. The helpers and the window work on
// the same Device_config::shared() record.
constexpr int link_wait_ms = 20000;

// Both enums travel through the test tables as int: the data functions cast them with int(), and
// the tests cast back or compare as int.
enum class Leave { close, disconnect, choose_unit, read_again, load_file };
enum class Write_end { none, taken_whole, partly_taken };

QTabWidget *settings_tabs(MainWindow &window)
{
    return child<QTabWidget>(&window, "sysSettingsTabs");
}

// Looked up by tag, so the tests do not depend on the order of the tabs.
int track_tab(MainWindow &window)
{
    return Page_set_controller::index_of(settings_tabs(window), Page_tag::settings_track);
}

// The setting a field of the record belongs to.
QPair<uint16_t, uint16_t> setting_of(const uint8_t *field)
{
    // The match is by address, so it works only for pointers into this shared record, not for
    // copies of a value.
    Device_config &record = Device_config::shared();
    for (uint16_t index = 0; index < Device_config::max_setting_index; ++index) {
        const Indexed_setting s = record.setting_by_index(index);
        // A result of 0 ends the list. A negative one fails the test below and is passed over, and
        // the search goes on.
        if (s.result == 0)
            break;
        // The range is half open: a setting stored at offset 100 with a result of 9 owns offsets
        // 100 to 108, and a field at 109 belongs to another.
        if (s.result > 0 && field >= s.storage && field < s.storage + s.result)
            return {s.id, s.subid};
    }
    // No setting owns the field.
    return {0, 0};
}

// Switches on the track page, each of a setting of its own.
QList<check_edit_widget *> track_switches(MainWindow &window)
{
    QList<check_edit_widget *> found;
    // Runs parallel to `found`: the settings already represented there, so that two toggles make
    // two changed settings and a refusal of one leaves the other untouched.
    QList<QPair<uint16_t, uint16_t>> settings;
    QWidget *page = settings_tabs(window)->widget(track_tab(window));
    for (check_edit_widget *w : page->findChildren<check_edit_widget *>()) {
        const auto setting = setting_of(w->descriptor().value);
        // The tests flip the box and read the caption, so an editor lacking either is of no use to
        // them.
        if (w->check_box() && w->caption_label() && !settings.contains(setting)) {
            settings << setting;
            found << w;
        }
    }
    return found;
}

// Flips whatever state the unit's value gave, so the first call is a real change for any stored
// value, and a second call takes it back.
void toggle(check_edit_widget *w)
{
    w->check_box()->setChecked(!w->check_box()->isChecked());
}

} // namespace

class tst_unwritten_edits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void markers_follow_the_unit_data();
    void markers_follow_the_unit();
    void a_loaded_file_is_the_reference();
    void leaving_asks_only_with_edits_data();
    void leaving_asks_only_with_edits();
    void write_first_then_go_on();
    void do_not_write_puts_the_edits_back();
    void reconnecting_the_same_unit_asks_nothing();

private:
    // The window on the relay's unit, its settings read.
    void connect_and_read();
    void read_settings();
    void disconnect_unasked();

    QTemporaryDir dir;
    Simulator_process simulator;
    // Kept by the test and handed to the window's dialogs: answers set here steer later questions,
    // and the questions asked are read back from it.
    scripted_dialogs::Shared script;
    std::unique_ptr<MainWindow> window;
    QStringList statuses;
    // Context object of the status connection. Deleting it also drops the texts still queued for
    // it.
    std::unique_ptr<QObject> collector;
    std::unique_ptr<Window_outcomes> outcomes;
};

void tst_unwritten_edits::initTestCase()
{
    model_queued_calls_for_tsan();
    QVERIFY(dir.isValid());
    // Id, name and type of the only unit. The answer set in init() has to name the same unit,
    // there written as "3002: Truck 41".
    QVERIFY2(simulator.start_relay({"3002:Truck 41:41"}), qPrintable(simulator.error_string()));
}

void tst_unwritten_edits::init()
{
    // Clears the answers and recorded questions of the test before, and has to come before the new
    // dialogs take the script.
    script = scripted_dialogs::Shared();
    script.device_answer = QStringLiteral("3002: Truck 41");
    window = std::make_unique<MainWindow>();
    window->set_user_dialogs(std::make_unique<scripted_dialogs>(script));
    statuses.clear();
    collector = std::make_unique<QObject>();
    // Queued, so the list is touched only on the test's thread, whichever thread emits. A text
    // therefore arrives only while events are processed, and the tests wait for it instead of
    // looking once.
    connect(
        window->connection()->session(), &Unit_session::status, collector.get(),
        [this](const QString &text) { statuses << text; }, Qt::QueuedConnection);
    outcomes = std::make_unique<Window_outcomes>(window->connection());
}

void tst_unwritten_edits::cleanup()
{
    // The simulator outlives the test, so a refusal left in place would make a later write come
    // out as partly taken.
    QVERIFY(simulator.send(QStringLiteral("ignore-setting clear")));
    // The two observers go before the window whose connection they watch.
    collector.reset();
    outcomes.reset();
    window.reset();
}

void tst_unwritten_edits::connect_and_read()
{
    window->show();
    // This helper only starts and queries the link. The link outlasts it, and disconnect_unasked()
    // makes another one to watch the same window.
    Relay_window_connection relay(*window);
    QVERIFY(relay.start(simulator.relay_port()));
    QVERIFY(QTest::qWaitFor(
        [&] { return relay.link_up() && Relay_window_connection::capabilities_known(); },
        link_wait_ms));
    window->page_set()->show_settings();
    read_settings();
}

void tst_unwritten_edits::read_settings()
{
    // Cleared before the click, or the waits below could be met by the outcome and text of an
    // earlier read.
    statuses.clear();
    outcomes->clear();
    child<QCommandLinkButton>(window.get(), "DownloadSettings")->click();
    QVERIFY(outcomes->wait_for(Request_kind::read_settings, link_wait_ms));
    QTRY_VERIFY_WITH_TIMEOUT(statuses.contains(QStringLiteral("Настройки загружены")),
                             link_wait_ms);
    // What was just read is the new reference, so nothing may count as changed, even if an edit
    // was pending before the read.
    QCOMPARE(window->changed_settings()->count(), 0);
}

void tst_unwritten_edits::disconnect_unasked()
{
    // The same button connects and disconnects, so this is for a connected window. With an edit
    // pending, the script must already hold an answer that lets it go.
    child<QCommandLinkButton>(window.get(), "ConnectToDevice")->click();
    Relay_window_connection relay(*window);
    QTRY_VERIFY_WITH_TIMEOUT(!relay.link_up(), link_wait_ms);
}

void tst_unwritten_edits::markers_follow_the_unit_data()
{
    QTest::addColumn<bool>("revert");
    QTest::addColumn<int>("write_end");
    // Where one mark is left it is on the first switch: "revert" undoes the second, and "partly
    // taken" has the unit refuse the first. The checks after the write rely on this.
    QTest::addColumn<int>("marked_after"); // of the two switches edited
    QTest::newRow("edit") << false << int(Write_end::none) << 2;
    QTest::newRow("revert") << true << int(Write_end::none) << 1;
    QTest::newRow("write taken whole") << false << int(Write_end::taken_whole) << 0;
    QTest::newRow("write partly taken") << false << int(Write_end::partly_taken) << 1;
}

void tst_unwritten_edits::markers_follow_the_unit()
{
    QFETCH(bool, revert);
    QFETCH(int, write_end);
    QFETCH(int, marked_after);
    connect_and_read();
    Changed_settings_controller *changes = window->changed_settings();
    const QList<check_edit_widget *> switches = track_switches(*window);
    QVERIFY(switches.size() >= 2);
    check_edit_widget *first = switches[0];
    // Caption and tab title are taken before the edits, since marking changes both texts.
    const QString caption = first->caption_label()->text();
    const QByteArray name = first->accessible_caption().toUtf8();
    const int tab = track_tab(*window);
    const QString title = settings_tabs(*window)->tabText(tab);

    toggle(switches[0]);
    toggle(switches[1]);
    QCOMPARE(changes->count(), 2);
    QCOMPARE(changes->count_on_tab(tab), 2);
    QCOMPARE(settings_tabs(*window)->tabText(tab), title + QStringLiteral(" (2)"));
    auto *total = child<QLabel>(window.get(), "ChangedSettingsCount");
    // isVisibleTo() asks about the label's own state relative to the window, not whether it is on
    // screen at this moment.
    QVERIFY(total->isVisibleTo(window.get()));
    QCOMPARE(total->text(), QStringLiteral("Изменено настроек: 2"));
    QVERIFY2(changes->is_changed(first), name.constData());
    QCOMPARE(first->caption_label()->text(), QStringLiteral("• ") + caption);
    // Bold may come from the font or from a style sheet; either is accepted.
    QVERIFY(first->caption_label()->font().bold() ||
            first->caption_label()->styleSheet().contains(QStringLiteral("bold")));
    QVERIFY(first->check_box()->accessibleDescription().startsWith(QStringLiteral("Изменено")));

    if (revert)
        changes->revert_editor(switches[1]);
    // The refusal has to reach the simulator before the upload starts. It covers the first
    // switch's setting only, hence "не принято: 1" below.
    if (write_end == int(Write_end::partly_taken)) {
        const auto setting = setting_of(first->descriptor().value);
        QVERIFY(simulator.send(
            QStringLiteral("ignore-setting %1 %2").arg(setting.first).arg(setting.second)));
    }
    if (write_end != int(Write_end::none)) {
        const bool whole = write_end == int(Write_end::taken_whole);
        statuses.clear();
        outcomes->clear();
        child<QCommandLinkButton>(window.get(), "UploadSettings")->click();
        QVERIFY(outcomes->wait_for(Request_kind::write_settings, link_wait_ms,
                                   whole ? Outcome_result::done : Outcome_result::not_taken));
        QTRY_VERIFY_WITH_TIMEOUT(
            statuses.contains(
                whole ? QStringLiteral("Настройки переданы и проверены")
                      : QStringLiteral("Устройство приняло не все настройки (не принято: 1)")),
            link_wait_ms);
    }
    QCOMPARE(changes->count(), marked_after);
    QCOMPARE(changes->is_changed(first), marked_after > 0);
    QCOMPARE(changes->is_changed(switches[1]), marked_after > 1);
    QCOMPARE(total->isVisibleTo(window.get()), marked_after > 0);
    // With one mark left the title ends in " (1)"; with none it is the plain title again, not "
    // (0)".
    QCOMPARE(settings_tabs(*window)->tabText(tab),
             marked_after > 0 ? title + QStringLiteral(" (%1)").arg(marked_after) : title);
    if (marked_after == 0) {
        QCOMPARE(first->caption_label()->text(), caption);
        QVERIFY(first->check_box()->accessibleDescription().isEmpty());
    }
}

// A file loaded is the reference until the next read: what differs from it is marked.
void tst_unwritten_edits::a_loaded_file_is_the_reference()
{
    connect_and_read();
    const QList<check_edit_widget *> switches = track_switches(*window);
    QVERIFY(!switches.isEmpty());
    // Makes the file differ from what the unit holds; without this the load below could not show
    // which of the two is the reference.
    toggle(switches[0]);
    const QString file = dir.filePath(QStringLiteral("edited.zsf"));
    QCOMPARE(settings_file::save(file, Device_config::shared(),
                                 Program_settings::instance().signing_key),
             settings_file::Result::ok);
    // Set before disconnecting, because the pending edit raises the question and the default
    // answer would keep the link up.
    script.unwritten_answer = Unwritten_edits_answer::discard;
    disconnect_unasked();
    QCOMPARE(window->changed_settings()->count(), 0); // put back to what was read

    script.file_name = file;
    window->settings_files()->load_from_file();
    // Compared with the unit's values the loaded switch would count as one change; zero shows that
    // the file has replaced them.
    QCOMPARE(window->changed_settings()->count(), 0);
    QVERIFY(!window->changed_settings()->is_changed(switches[0]));
    // This returns the switch to the value read from the unit, and it is still marked. If the unit
    // had it off, the file has it on, and off now differs from the file.
    toggle(switches[0]);
    QCOMPARE(window->changed_settings()->count(), 1);
}

void tst_unwritten_edits::leaving_asks_only_with_edits_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<bool>("edited");
    const QList<QPair<const char *, Leave>> ways{{"close", Leave::close},
                                                 {"disconnect", Leave::disconnect},
                                                 {"choose another unit", Leave::choose_unit},
                                                 {"read again", Leave::read_again},
                                                 {"load a file", Leave::load_file}};
    // Five ways, each with and without an edit, give ten rows.
    for (const auto &way : ways) {
        QTest::addRow("%s, edited", way.first) << int(way.second) << true;
        QTest::addRow("%s, not edited", way.first) << int(way.second) << false;
    }
}

// Cancel, the default, stays where the user was; with nothing edited nothing asks.
void tst_unwritten_edits::leaving_asks_only_with_edits()
{
    QFETCH(int, way);
    QFETCH(bool, edited);
    connect_and_read();
    const auto leave = Leave(way);
    // A file goes straight onto the pages only without a unit (with one, the comparison with
    // the unit asks about the edits).
    const bool unit_left = leave == Leave::choose_unit || leave == Leave::load_file;
    // Done before the edit, so this disconnection asks nothing and the question counted below
    // belongs to the way under test.
    if (unit_left)
        disconnect_unasked();
    if (edited)
        toggle(track_switches(*window).first());

    Connection_controller *link = window->connection();
    // The spies start after the preparation, so its own read and disconnection are not counted.
    QSignalSpy stops(link, &Connection_controller::Stop_device_connection);
    QSignalSpy reads(link, &Connection_controller::download_settings);
    script.file_name.clear(); // the file dialog is cancelled: only whether it opened counts
    bool went = false;
    // Each way is judged right after its call, with no waiting: a question is answered by the
    // script at once, and the way has either started or not.
    switch (leave) {
    case Leave::close:
        window->close();
        went = !window->isVisible();
        break;
    case Leave::disconnect:
        child<QCommandLinkButton>(window.get(), "ConnectToDevice")->click();
        went = stops.count() == 1;
        break;
    // The same button as for disconnecting; without a link it opens the choice of units.
    case Leave::choose_unit: {
        child<QCommandLinkButton>(window.get(), "ConnectToDevice")->click();
        auto *dialog = window->findChild<connection_window *>();
        went = dialog && dialog->isVisible();
        break;
    }
    case Leave::read_again:
        child<QCommandLinkButton>(window.get(), "DownloadSettings")->click();
        went = reads.count() == 1;
        break;
    case Leave::load_file:
        window->settings_files()->load_from_file();
        went = !script.file_captions.isEmpty();
        break;
    }
    QCOMPARE(went, !edited);
    QCOMPARE(script.unwritten_questions.size(), edited ? 1 : 0);
    if (edited) {
        // Only a connected unit can take the edits.
        const bool can_write = !unit_left;
        // The pair is the number of edited settings and whether writing is offered.
        QCOMPARE(script.unwritten_questions[0], std::make_pair(1, can_write));
        QCOMPARE(window->changed_settings()->count(), 1);
    }
}

void tst_unwritten_edits::write_first_then_go_on()
{
    connect_and_read();
    toggle(track_switches(*window).first());
    script.unwritten_answer = Unwritten_edits_answer::write;
    statuses.clear();
    // One click has to lead through the write and its check to the disconnection, with no second
    // click.
    child<QCommandLinkButton>(window.get(), "ConnectToDevice")->click();
    QTRY_VERIFY_WITH_TIMEOUT(statuses.contains(QStringLiteral("Настройки переданы и проверены")),
                             link_wait_ms);
    Relay_window_connection relay(*window);
    QTRY_VERIFY_WITH_TIMEOUT(!relay.link_up(), link_wait_ms);
    QCOMPARE(window->changed_settings()->count(), 0);
    // Asked once: the disconnection after the write finds nothing left to ask about.
    QCOMPARE(script.unwritten_questions.size(), 1);
    // The write's outcome stays readable: the disconnection it led to waits behind it.
    QCOMPARE(window->statusBar()->currentMessage(),
             QStringLiteral("Настройки переданы и проверены"));
}

void tst_unwritten_edits::do_not_write_puts_the_edits_back()
{
    connect_and_read();
    check_edit_widget *edited = track_switches(*window).first();
    // Noted before the toggle, as the value the discarded edit must return to.
    const bool read_state = edited->check_box()->isChecked();
    toggle(edited);
    script.unwritten_answer = Unwritten_edits_answer::discard;
    read_settings(); // asks, then reads
    QCOMPARE(script.unwritten_questions.size(), 1);
    QCOMPARE(edited->check_box()->isChecked(), read_state);
}

void tst_unwritten_edits::reconnecting_the_same_unit_asks_nothing()
{
    connect_and_read();
    disconnect_unasked();
    Relay_window_connection relay(*window);
    QVERIFY(relay.start(simulator.relay_port()));
    QTRY_VERIFY_WITH_TIMEOUT(relay.link_up() && Relay_window_connection::capabilities_known(),
                             link_wait_ms);
    // If reconnecting had left stray marks, this second disconnection would bring up the question.
    disconnect_unasked();
    QVERIFY(script.unwritten_questions.isEmpty());
    QCOMPARE(window->changed_settings()->count(), 0);
}

QTEST_MAIN(tst_unwritten_edits)
#include "tst_unwritten_edits.moc"
