// Review before you write, in the window, against the relay stand-in: loading a settings file
// with a unit connected shows what it would change there, starting from what the unit holds
// now, and writing the chosen rows leaves the unit with its own values and those rows, nothing
// else, whatever was written to it before and whether writes are read back.
#include "connection_controller.h"
#include "device_config.h"
#include "mainwindow.h"
#include "named_child.h"
#include "program_settings.h"
#include "relay_window_connection.h"
#include "scripted_dialogs.h"
#include "settings_catalogue.h"
#include "settings_file.h"
#include "settings_image.h"
#include "settings_stream_map.h"
#include "settings_text.h"
#include "simulator_process.h"
#include "tsan_queued_calls.h"
#include "unit_file_name.h"
#include "usb_handler.h"
#include "window_outcomes.h"

#include <QCheckBox>
#include <QCommandLinkButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <cstring>
#include <map>
#include <memory>

// What happened to the unit's settings before the file is compared.
enum class Before {
    read_only,        // read, nothing written
    write,            // a page edit written (read back or not, as the program says)
    write_unit_drops, // a page edit written that the unit silently keeps its own value for
};

Q_DECLARE_METATYPE(Before)

namespace
{

constexpr int link_wait_ms = 20000;
const QString written_verified = QStringLiteral("Настройки переданы и проверены");
const QString written = QStringLiteral("Настройки переданы");

// Answers the comparison like a user who ticks only some rows, chosen by setting.
class reviewing_dialogs : public scripted_dialogs
{
public:
    struct Review {
        QVector<Settings_difference> offered;
        QStringList accessible_names;
        QString summary;
        QDateTime unit_read_at;
        QStringList tick; // "id/subid" of the rows to tick
        Settings_compare_dialog::Choice choice = Settings_compare_dialog::Choice::write_chosen;
        int reviews = 0;
    };

    reviewing_dialogs(Shared &shared, Review &review) : scripted_dialogs(shared), answer(review) {}

    Settings_review_answer review_settings(QWidget *parent,
                                           const QVector<Settings_difference> &rows,
                                           const QDateTime &unit_read_at) override
    {
        ++answer.reviews;
        answer.offered = rows;
        answer.unit_read_at = unit_read_at;
        Settings_compare_dialog dialog(rows, unit_read_at, parent);
        for (QWidget *w : dialog.findChildren<QWidget *>())
            if (!w->accessibleName().isEmpty())
                answer.accessible_names << w->accessibleName();
        answer.summary = child<QLabel>(&dialog, "CompareSummary")->text();
        dialog.set_all_checked(false);
        for (int row = 0; row < rows.size(); ++row)
            if (answer.tick.contains(
                    QStringLiteral("%1/%2").arg(rows[row].id).arg(rows[row].subid)))
                dialog.set_row_checked(row, true);
        return {answer.choice, dialog.chosen_rows()};
    }

private:
    Review &answer;
};

// The setting a page edit changes before the comparison; the file keeps its old value.
constexpr uint16_t edited_id = 3106;

QByteArray u16_bytes(uint16_t value)
{
    return QByteArray(reinterpret_cast<const char *>(&value), 2);
}

// The unit's settings stream as the stand-in holds it.
Settings_map unit_holds(Simulator_process &simulator)
{
    return parse_settings_stream(QByteArray::fromHex(simulator.query("settings").toLatin1()));
}

// One window connected to one unit of type 41 behind the relay.
struct Session {
    Simulator_process simulator;
    scripted_dialogs::Shared script;
    reviewing_dialogs::Review review;
    std::unique_ptr<MainWindow> window;
    QStringList statuses;
    std::unique_ptr<QObject> collector; // texts posted after the test die with it
    std::unique_ptr<Window_outcomes> outcomes;

    bool start(bool verify)
    {
        if (!simulator.start_relay({"3010:Unit:41"}))
            return false;
        const Program_settings saved = Program_settings::instance();
        Program_settings settings = saved;
        settings.verify_after_write = verify;
        Program_settings::set_instance(settings);
        window = std::make_unique<MainWindow>();
        Program_settings::set_instance(saved);
        window->set_user_dialogs(std::make_unique<reviewing_dialogs>(script, review));
        outcomes = std::make_unique<Window_outcomes>(window->connection());
        script.device_answer = QStringLiteral("3010: Unit");
        collector = std::make_unique<QObject>();
        QObject::connect(
            window->connection()->session(), &Unit_session::status, collector.get(),
            [this](const QString &text) { statuses << text; }, Qt::QueuedConnection);
        window->show();
        Relay_window_connection relay(*window);
        if (!relay.start(simulator.relay_port()))
            return false;
        return QTest::qWaitFor(
            [&] { return relay.link_up() && Relay_window_connection::unit_type() == 41; },
            link_wait_ms);
    }

    // Clicks "Загрузить" and waits until the window has taken the read's outcome.
    bool read_settings()
    {
        statuses.clear();
        outcomes->clear();
        child<QCommandLinkButton>(window.get(), "DownloadSettings")->click();
        return outcomes->wait_for(Request_kind::read_settings, link_wait_ms) &&
               QTest::qWaitFor(
                   [&] { return statuses.contains(QStringLiteral("Настройки загружены")); },
                   link_wait_ms);
    }

    // Clicks "Сохранить" and waits until the window has taken the write's outcome and the status
    // line named it as `text` (the two travel apart).
    bool write(Outcome_result result, const QString &text)
    {
        statuses.clear();
        outcomes->clear();
        child<QCommandLinkButton>(window.get(), "UploadSettings")->click();
        return outcomes->wait_for(Request_kind::write_settings, link_wait_ms, result) &&
               QTest::qWaitFor([&] { return statuses.contains(text); }, link_wait_ms);
    }

    ~Session()
    {
        if (window)
            window->stop_worker(5000);
    }
};

void edit_page_setting()
{
    Device_config &record = Device_config::shared();
    const std::lock_guard<std::recursive_mutex> hold(record.lock());
    *record.find_setting(edited_id, 0).storage ^= 1;
}

} // namespace

class tst_settings_compare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void write_selected_starts_from_what_the_unit_holds_data();
    void write_selected_starts_from_what_the_unit_holds();
    void unwritten_page_edits_go_only_when_the_user_agrees_data();
    void unwritten_page_edits_go_only_when_the_user_agrees();
    void without_a_unit_there_is_nothing_to_compare();
    void export_as_text_reads_back_as_the_record();
    void dialog_select_all_follows_the_rows();

private:
    QString file_changing(const QByteArray &stream, int rows, const QString &name);

    QTemporaryDir dir;
};

void tst_settings_compare::initTestCase()
{
    model_queued_calls_for_tsan();
    QVERIFY(QDir::setCurrent(dir.path()));
}

// A settings file of the given settings with one change (the track period) or three (also the
// HDOP filter and the stop filter).
QString tst_settings_compare::file_changing(const QByteArray &stream, int rows, const QString &name)
{
    Device_config source;
    source.set_unit_capabilities(41);
    source.apply_settings_stream(stream);
    const uint16_t period = 321;
    std::memcpy(source.find_setting(3101, 0).storage, &period, 2);
    if (rows == 3) {
        *source.find_setting(3104, 0).storage = 7;
        *source.find_setting(3102, 0).storage ^= 1;
    }
    const QString path = dir.filePath(name);
    settings_file::save(path, source, Program_settings::instance().signing_key);
    return path;
}

void tst_settings_compare::write_selected_starts_from_what_the_unit_holds_data()
{
    QTest::addColumn<Before>("before");
    QTest::addColumn<bool>("verify");
    QTest::addColumn<int>("file_rows");
    QTest::addColumn<QStringList>("tick");

    const QString period = QStringLiteral("3101/0");
    const QString edited = QStringLiteral("%1/0").arg(edited_id);
    QTest::newRow("read, 3 rows, 2 ticked")
        << Before::read_only << true << 3 << QStringList{period, QStringLiteral("3104/0")};
    QTest::newRow("read, 1 row, none ticked") << Before::read_only << true << 1 << QStringList{};
    QTest::newRow("verified write, 3 rows, file row ticked")
        << Before::write << true << 3 << QStringList{period};
    QTest::newRow("verified write, 1 row, written row ticked back")
        << Before::write << true << 1 << QStringList{edited};
    QTest::newRow("verified write, 1 row, none ticked")
        << Before::write << true << 1 << QStringList{};
    QTest::newRow("unverified write, 3 rows, file row ticked")
        << Before::write << false << 3 << QStringList{period, QStringLiteral("3102/0")};
    QTest::newRow("unverified write, 1 row, all ticked")
        << Before::write << false << 1 << QStringList{period, edited};
    QTest::newRow("write the unit dropped, 3 rows, file row ticked")
        << Before::write_unit_drops << true << 3 << QStringList{period};
}

// The file is made from the settings read first, so after a write it also carries the written
// setting's old value: the comparison must offer that row (the unit holds the new value) and
// must not write it back unless it is ticked.
void tst_settings_compare::write_selected_starts_from_what_the_unit_holds()
{
    QFETCH(Before, before);
    QFETCH(bool, verify);
    QFETCH(int, file_rows);
    QFETCH(QStringList, tick);

    Session session;
    QVERIFY2(session.start(verify), qPrintable(session.simulator.error_string()));
    QVERIFY(session.read_settings());
    const QByteArray first_read =
        QByteArray::fromHex(session.simulator.query("settings").toLatin1());

    const QString write_outcome = verify ? written_verified : written;
    if (before == Before::write_unit_drops)
        QVERIFY(session.simulator.send(QStringLiteral("ignore-setting %1 0").arg(edited_id)));
    if (before != Before::read_only) {
        edit_page_setting();
        QVERIFY(before == Before::write_unit_drops
                    ? session.write(Outcome_result::not_taken,
                                    QStringLiteral(
                                        "Устройство приняло не все настройки (не принято: 1)"))
                    : session.write(Outcome_result::done, write_outcome));
        QVERIFY(session.simulator.send(QStringLiteral("ignore-setting clear")));
        session.script.messages.clear(); // the report of what the unit did not take
    }
    const QDateTime written_at = QDateTime::currentDateTime().addSecs(-1);
    const Settings_map unit_before = unit_holds(session.simulator);

    session.script.file_name = file_changing(first_read, file_rows, QStringLiteral("file.zsf"));
    session.review.tick = tick;
    session.script.question_answer = true;
    QSignalSpy uploads(session.window->connection(), &Connection_controller::upload_settings);
    session.statuses.clear();
    child<QPushButton>(session.window.get(), "CompareWithUnit")->click();
    QTRY_COMPARE_WITH_TIMEOUT(session.review.reviews, 1, link_wait_ms);

    // Without a read-back the unit was read again before the comparison.
    const bool unit_unknown = before == Before::write && !verify;
    if (unit_unknown) // its text may reach the status line after its outcome
        QTRY_VERIFY_WITH_TIMEOUT(session.statuses.contains(QStringLiteral("Настройки загружены")),
                                 link_wait_ms);
    else
        QVERIFY(!session.statuses.contains(QStringLiteral("Настройки загружены")));
    // The edit the unit did not take is still only on the pages: the user is asked first.
    if (before == Before::write_unit_drops) {
        QCOMPARE(session.script.messages.size(), 1);
        QVERIFY(session.script.messages.takeFirst().text.startsWith(
            QStringLiteral("Незаписанных в устройство изменений на страницах: 1.")));
    }
    QVERIFY(session.script.messages.isEmpty());
    QVERIFY(session.review.unit_read_at >= written_at);
    QVERIFY2(session.review.summary.contains(
                 session.review.unit_read_at.toString(QStringLiteral("HH:mm:ss"))),
             qPrintable(session.review.summary));

    // Every setting the file holds otherwise than the unit now does, and only those.
    QStringList offered;
    for (const Settings_difference &row : session.review.offered)
        offered << QStringLiteral("%1/%2").arg(row.id).arg(row.subid);
    QStringList expected_rows{QStringLiteral("3101/0")};
    if (file_rows == 3)
        expected_rows << QStringLiteral("3102/0") << QStringLiteral("3104/0");
    if (before == Before::write)
        expected_rows << QStringLiteral("%1/0").arg(edited_id);
    offered.sort();
    expected_rows.sort();
    QCOMPARE(offered, expected_rows);

    Settings_map expected = unit_before;
    QFile file_bytes(session.script.file_name);
    QVERIFY(file_bytes.open(QIODevice::ReadOnly));
    const Settings_map file =
        parse_settings_stream(file_bytes.readAll().mid(settings_image::stream_offset));
    for (const QString &row : tick) {
        const QStringList parts = row.split(QLatin1Char('/'));
        const std::pair<uint16_t, uint16_t> key{uint16_t(parts[0].toUInt()),
                                                uint16_t(parts[1].toUInt())};
        expected[key] = file.at(key);
    }
    if (tick.isEmpty()) {
        QCOMPARE(uploads.count(), 0);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(session.statuses.contains(write_outcome), link_wait_ms);
        QCOMPARE(uploads.count(), 1);
    }
    const Settings_map after = unit_holds(session.simulator);
    QCOMPARE(after.size(), expected.size());
    const QString difference = first_record_difference(after, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(session.script.messages.size(), 0);
}

void tst_settings_compare::unwritten_page_edits_go_only_when_the_user_agrees_data()
{
    QTest::addColumn<bool>("discard");
    QTest::newRow("kept") << false;
    QTest::newRow("discarded") << true;
}

// An edit on the pages that was never written is named with the count before the comparison,
// which starts from the unit's own settings; "No" keeps it on the pages and writes nothing.
void tst_settings_compare::unwritten_page_edits_go_only_when_the_user_agrees()
{
    QFETCH(bool, discard);
    Session session;
    QVERIFY2(session.start(true), qPrintable(session.simulator.error_string()));
    QVERIFY(session.read_settings());
    const Settings_map unit_before = unit_holds(session.simulator);
    const QByteArray first_read =
        QByteArray::fromHex(session.simulator.query("settings").toLatin1());
    edit_page_setting();
    const QByteArray edited_value = Device_config::shared().read_setting_value(edited_id, 0);

    session.script.file_name = file_changing(first_read, 3, QStringLiteral("edits.zsf"));
    session.script.question_answer = discard;
    session.review.tick = QStringList{QStringLiteral("3101/0")};
    QSignalSpy uploads(session.window->connection(), &Connection_controller::upload_settings);
    session.statuses.clear();
    child<QPushButton>(session.window.get(), "SettingsFromFile")->click();

    QCOMPARE(session.script.messages.size(), 1);
    QCOMPARE(session.script.messages[0].kind, QStringLiteral("question"));
    QVERIFY2(session.script.messages[0].text.startsWith(
                 QStringLiteral("Незаписанных в устройство изменений на страницах: 1.")),
             qPrintable(session.script.messages[0].text));
    QCOMPARE(session.review.reviews, discard ? 1 : 0);
    if (!discard) {
        QCOMPARE(uploads.count(), 0);
        QCOMPARE(Device_config::shared().read_setting_value(edited_id, 0), edited_value);

        // Kept, they can be exported; the dialog suggests the unit's IMEI and the day.
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QTRY_VERIFY_WITH_TIMEOUT(
            Unit_file_name::for_unit(Device_config::shared(), QStringLiteral("txt")) !=
                day + QStringLiteral(".txt"),
            link_wait_ms);
        session.script.file_name = dir.filePath(QStringLiteral("kept"));
        child<QPushButton>(session.window.get(), "ExportAsText")->click();
        QCOMPARE(session.script.suggested_names.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{15}_%1\\.txt$").arg(day))
                     .match(session.script.suggested_names[0])
                     .hasMatch(),
                 qPrintable(session.script.suggested_names[0]));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(session.statuses.contains(written_verified), link_wait_ms);
    Settings_map expected = unit_before;
    expected[{3101, 0}].replace(0, 2, u16_bytes(321));
    const QString difference = first_record_difference(unit_holds(session.simulator), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_settings_compare::without_a_unit_there_is_nothing_to_compare()
{
    scripted_dialogs::Shared script;
    reviewing_dialogs::Review review;
    MainWindow window;
    window.set_user_dialogs(std::make_unique<reviewing_dialogs>(script, review));
    child<QPushButton>(&window, "CompareWithUnit")->click();
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages[0].kind, QStringLiteral("critical"));
    QVERIFY(script.file_captions.isEmpty()); // no file was asked for

    // Loading a file without a unit loads it, as before.
    Device_config source;
    source.set_unit_capabilities(36);
    const uint16_t period = 99;
    std::memcpy(source.find_setting(3101, 0).storage, &period, 2);
    script.file_name = dir.filePath(QStringLiteral("plain.zsf"));
    settings_file::save(script.file_name, source, Program_settings::instance().signing_key);
    child<QPushButton>(&window, "SettingsFromFile")->click();
    QCOMPARE(review.reviews, 0);
    uint16_t loaded = 0;
    Device_config &record = Device_config::shared();
    record.copy_out(record.find_setting(3101, 0).storage, &loaded, 2);
    QCOMPARE(loaded, period);
    QVERIFY(window.stop_worker(5000));
}

void tst_settings_compare::export_as_text_reads_back_as_the_record()
{
    scripted_dialogs::Shared script;
    MainWindow window;
    window.set_user_dialogs(std::make_unique<scripted_dialogs>(script));
    script.file_name = dir.filePath(QStringLiteral("exported"));
    // Reading a text back refuses a PIN that would lock the unit out: export a record a unit
    // may be given.
    QVERIFY(Device_config::shared().write_setting_value(3251, 0, QByteArray("1234", 5)));
    auto *button = child<QPushButton>(&window, "ExportAsText");
    QCOMPARE(button->accessibleName(), QStringLiteral("Экспорт в текст"));
    button->click();
    QVERIFY(script.messages.isEmpty());
    // No unit, so no IMEI: the day alone.
    QCOMPARE(script.suggested_names,
             QStringList{QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                         QStringLiteral(".txt")});
    QCOMPARE(window.statusBar()->currentMessage(),
             QStringLiteral("Настройки сохранены в текстовый файл %1")
                 .arg(QDir::toNativeSeparators(script.file_name + QStringLiteral(".txt"))));
    QFile text(script.file_name + QStringLiteral(".txt"));
    QVERIFY(text.open(QIODevice::ReadOnly));
    const settings_text::Parsed parsed =
        settings_text::to_stream(QString::fromUtf8(text.readAll()), Settings_catalogue::embedded());
    QCOMPARE(parsed.error, QString());
    QCOMPARE(parsed.stream, Device_config::shared().build_settings_stream());

    // A folder is never replaced.
    script.file_name = dir.filePath(QStringLiteral("folder.txt"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.txt")));
    button->click();
    QCOMPARE(script.messages.size(), 1);
    QVERIFY(QFileInfo(script.file_name).isDir());
    QVERIFY(window.stop_worker(5000));
}

void tst_settings_compare::dialog_select_all_follows_the_rows()
{
    QVector<Settings_difference> rows(3);
    for (int i = 0; i < rows.size(); ++i) {
        rows[i].id = uint16_t(3101 + i);
        rows[i].caption = QStringLiteral("row %1").arg(i);
    }
    Settings_compare_dialog dialog(rows, QDateTime());
    auto *all = dialog.findChild<QCheckBox *>();
    QVERIFY(all);
    QCOMPARE(all->checkState(), Qt::Checked);
    QCOMPARE(dialog.chosen_rows().size(), 3);
    dialog.set_row_checked(1, false);
    QCOMPARE(all->checkState(), Qt::PartiallyChecked);
    all->click(); // partial -> all
    QCOMPARE(dialog.chosen_rows().size(), all->isChecked() ? 3 : 0);
    dialog.set_all_checked(false);
    QCOMPARE(all->checkState(), Qt::Unchecked);
    QVERIFY(dialog.chosen_rows().isEmpty());
    QCOMPARE(dialog.model()->item(0, 1)->text(), QStringLiteral("row 0 (3101/0)"));
}

QTEST_MAIN(tst_settings_compare)
#include "tst_settings_compare.moc"
