/*
 * Saves and loads settings files, and saves the log, through a real main window whose dialogs are
 * answered from a script, then checks the resulting bytes, messages and record values. A test puts
 * a file name or an answer into the script, calls a controller, and reads back what the dialogs
 * were asked. Before each test the window and script are made anew and the process-wide settings
 * record is marked as filled, since saving is refused otherwise; afterwards the record is blanked
 * again. No unit is connected, so tests choose the unit type by setting the record's capabilities.
 * The temporary folder lasts for the whole run, so files of one test are still there in the next.
 */
#include "device_config.h"
#include "log_controller.h"
#include "mainwindow.h"
#include "program_settings.h"
#include "scripted_dialogs.h"
#include "settings_files_controller.h"
#include "settings_image.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace
{

// At file level because a Qt message handler is a plain function and cannot carry a pointer to the
// test.
QStringList captured_debug;
QtMessageHandler test_handler = nullptr;

// Other kinds of message are dropped while the capture is on, so it is kept to the single call
// under test.
void capture_debug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        captured_debug << message;
}

// Has to be paired with stop_capture(). A second start without a stop would remember capture_debug
// itself as the handler to put back.
void start_capture()
{
    captured_debug.clear();
    test_handler = qInstallMessageHandler(capture_debug);
}

void stop_capture()
{
    qInstallMessageHandler(test_handler);
}

// A file that cannot be opened gives the same empty result as an empty one; callers compare with
// content that is not empty.
QByteArray read_file(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void write_file(const QString &path, const QByteArray &bytes)
{
    // The file object closes at the end of this function, which flushes it, so the bytes are on
    // disk before the caller loads them.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Builds one record as it stands in a settings file: id, subid and length as 16-bit numbers, low
// byte first, then the value. For 3251, 0 and "98765" that is b3 0c 00 00 05 00 and five
// characters, 11 bytes in all.
QByteArray record_bytes(uint16_t id, uint16_t subid, const QByteArray &value)
{
    QByteArray bytes;
    for (uint16_t field : {id, subid, uint16_t(value.size())})
        bytes += char(field & 0xFF), bytes += char(field >> 8);
    return bytes + value;
}

} // namespace

// The helpers save_as() and load_from() call the controller directly, with no button click, and
// return when it is done, so the checks can follow at once without waiting.
class tst_settings_files : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saved_file_is_the_signed_image_and_loads_back();
    void saving_again_leaves_no_old_tail();
    void a_file_from_another_unit_type_applies_what_fits();
    void damaged_files_are_refused_data();
    void damaged_files_are_refused();
    void a_foreign_signature_is_the_users_choice_data();
    void a_foreign_signature_is_the_users_choice();
    void special_files_are_left_alone_data();
    void special_files_are_left_alone();
    void without_a_signing_key_nothing_is_saved();
    void unopenable_files_are_reported();
    void unopenable_files_are_reported_data();
    void cancelled_dialogs_do_nothing();
    void log_is_saved_as_utf8();
    void blank_or_partial_settings_are_not_saved();
    void a_typed_name_gets_the_suffix_data();
    void a_typed_name_gets_the_suffix();

private:
    QString path(const char *name) const { return QDir(dir.path()).filePath(name); }
    void set_setting(uint16_t id, uint16_t subid, char fill);
    // Every setting counts as read from a unit, as after a settings download.
    static void fill_record();
    QByteArray setting(uint16_t id, uint16_t subid)
    {
        return Device_config::shared().read_setting_value(id, subid);
    }
    void save_as(const QString &file_name)
    {
        script.file_name = file_name;
        window->settings_files()->save_to_file();
    }
    void load_from(const QString &file_name)
    {
        script.file_name = file_name;
        window->settings_files()->load_from_file();
    }

    QTemporaryDir dir;
    // Referred to by the window's dialogs; declared before `window`, it is destroyed after it.
    scripted_dialogs::Shared script;
    std::unique_ptr<MainWindow> window;
    // The program's own key, copied once at the start, with which the tests compute the signatures
    // they expect.
    Signing_key key{};
};

void tst_settings_files::initTestCase()
{
    QVERIFY(QDir::setCurrent(dir.path()));
    // Checked before it is dereferenced: without a key the program saves nothing and the tests
    // below would have no base.
    QVERIFY(Program_settings::instance().signing_key);
    key = *Program_settings::instance().signing_key;
}

void tst_settings_files::init()
{
    // Clears the messages, captions and answers left by the previous test before a new window
    // starts using them.
    script = scripted_dialogs::Shared();
    window = std::make_unique<MainWindow>();
    window->set_user_dialogs(std::make_unique<scripted_dialogs>(script));
    fill_record();
}

// The window goes first, so that no page is looking at the record while it is changed. The type is
// raised to 41 for the clearing, as in fill_record(), and left at 36, the type with which init()
// also ends.
void tst_settings_files::cleanup()
{
    window.reset();
    Device_config &record = Device_config::shared();
    record.set_unit_capabilities(41);
    record.forget_filled_settings();
    QVERIFY(record.write_setting_value(3251, 0, QByteArray(5, '\0')));
    record.set_unit_capabilities(36);
}

void tst_settings_files::fill_record()
{
    Device_config &record = Device_config::shared();
    record.set_unit_capabilities(41); // the largest set: every other type's settings are in it
    // A PIN that is not blank is needed, as a blank one counts as settings never read and stops
    // the save.
    QVERIFY(record.write_setting_value(3251, 0, QByteArray(5, '1')));
    // Applying the record's own stream to itself leaves the values as they are but makes each
    // setting in it count as received.
    record.apply_settings_stream(record.build_settings_stream());
    record.set_unit_capabilities(36);
}

// Reads the current value first to learn its length, so the write has exactly the size the setting
// expects: '7' gives five characters for 3251 and 62 for 3002. An empty value means that the
// present unit type has no such setting.
void tst_settings_files::set_setting(uint16_t id, uint16_t subid, char fill)
{
    QByteArray value = setting(id, subid);
    QVERIFY(!value.isEmpty());
    value.fill(fill);
    QVERIFY(Device_config::shared().write_setting_value(id, subid, value));
}

void tst_settings_files::saved_file_is_the_signed_image_and_loads_back()
{
    Device_config &record = Device_config::shared();
    record.set_unit_capabilities(41);
    set_setting(3251, 0, '7');
    set_setting(3002, 1, 'S');
    save_as(path("unit.zsf"));
    QVERIFY(script.messages.isEmpty());
    QCOMPARE(script.file_captions, QStringList{"Укажите место сохранения"});
    QCOMPARE(script.file_filters, QStringList{"Файлы настроек (*.zsf)"});
    // No unit, so no IMEI: the name suggested is the day's.
    QCOMPARE(script.suggested_names,
             QStringList{QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                         QStringLiteral(".zsf")});

    const QByteArray file = read_file(path("unit.zsf"));
    // The layout checked here and below: bytes 0 to 7 hold the signature, 8 to 23 the title padded
    // with zeros, and the records start at 24.
    QCOMPARE(file.mid(8, 16), QByteArray("SETTINGS") + QByteArray(8, '\0'));
    // sign() puts the tag in front of what it is given, so signing the file without its first
    // eight bytes must produce the same file again.
    QCOMPARE(file, settings_image::sign(file.mid(8), key)); // the tag covers everything after it
    QCOMPARE(file.mid(24), record.build_settings_stream());

    // Different values are put in, so that finding the old ones after the load proves they came
    // from the file.
    set_setting(3251, 0, '0');
    set_setting(3002, 1, 'x');
    QSignalSpy views(window->settings_files(), &Settings_files_controller::update_set_views);
    load_from(path("unit.zsf"));
    // One load gives one refresh of the pages, not one per setting.
    QCOMPARE(views.count(), 1);
    QCOMPARE(setting(3251, 0), QByteArray(5, '7'));
    QCOMPARE(setting(3002, 1), QByteArray(62, 'S'));
    QCOMPARE(script.file_captions.last(), QStringLiteral("Выберите файл настроек"));
}

void tst_settings_files::saving_again_leaves_no_old_tail()
{
    Device_config &record = Device_config::shared();
    record.set_unit_capabilities(41);
    save_as(path("twice.zsf"));
    const qint64 long_size = QFileInfo(path("twice.zsf")).size();
    // Type 40 has fewer settings than 41, so the second file is shorter. The size check below
    // confirms this, as otherwise no old tail could be left and the test would prove nothing.
    record.set_unit_capabilities(40);
    const QByteArray shorter = settings_image::build(record, key);
    save_as(path("twice.zsf"));
    QVERIFY(shorter.size() < long_size);
    QCOMPARE(read_file(path("twice.zsf")), shorter);
}

void tst_settings_files::a_file_from_another_unit_type_applies_what_fits()
{
    Device_config &record = Device_config::shared();
    record.set_unit_capabilities(41);
    set_setting(3251, 0, '4');
    set_setting(3002, 0, 'A');
    save_as(path("type41.zsf"));

    // The file holds the settings of type 41 but is loaded into a record of type 40, whose values
    // are first changed so that the effect of the load can be seen.
    record.set_unit_capabilities(40);
    set_setting(3251, 0, '0');
    set_setting(3002, 0, 'z');
    start_capture();
    load_from(path("type41.zsf"));
    stop_capture();

    QCOMPARE(setting(3251, 0), QByteArray(5, '4'));
    QCOMPARE(setting(3002, 0), QByteArray(62, 'A'));
    // Setting 3002/0 fits and was applied just above, so this line is about another 3002 record of
    // the file, one that type 40 has no place for. Such a record is skipped with a debug line and
    // the rest still applies.
    QVERIFY(captured_debug.contains(QStringLiteral("Error setting size, ID = 3002 SIZE = 62")));
    QVERIFY(!captured_debug.isEmpty());
    // Nothing but size complaints may come up: a different line would mean that the load met some
    // other trouble.
    for (const QString &line : qAsConst(captured_debug))
        QVERIFY2(line.startsWith(QStringLiteral("Error setting size, ID = ")), qPrintable(line));
}

// A file is checked whole before anything of it is applied: nothing of a damaged one lands.
void tst_settings_files::damaged_files_are_refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QByteArray pin_record = record_bytes(3251, 0, "98765");
    const QByteArray header = settings_image::header("SETTINGS");
    QTest::newRow("empty") << QByteArray() << "Файл настроек пуст";
    // The signature and title take 24 bytes together, so 20 cannot hold them.
    QTest::newRow("shorter than the header")
        << QByteArray(20, '\0') << "Файл настроек обрезан: в нем нет даже заголовка";
    QTest::newRow("signature and header only")
        << settings_image::sign(header, key) << "В файле настроек нет ни одной настройки";
    // The 24 filler bytes stand in place of both signature and title. The title is judged before
    // the signature, so the user gets this refusal and not the question about a foreign key.
    QTest::newRow("another header")
        << QByteArray(24, '\xA5') + pin_record << "Это не файл настроек: нет заголовка SETTINGS";
    // Offset 35 is 8 for the signature, 16 for the title and 11 for the intact PIN record. The cut
    // comes after signing, so the signature is wrong too, yet the broken record is what gets
    // reported.
    QTest::newRow("cut short")
        << settings_image::sign(header + pin_record + record_bytes(3201, 0, "222222222"), key)
               .chopped(3)
        << "Файл настроек поврежден: запись на смещении 35 обрезана или неверной длины";
    // The record is consistent in itself, but 3251 holds five bytes and this one brings four. It
    // is the first record, hence offset 24.
    QTest::newRow("broken record length")
        << settings_image::sign(header + record_bytes(3251, 0, "9876"), key)
        << "Файл настроек поврежден: запись на смещении 24 обрезана или неверной длины";
}

void tst_settings_files::damaged_files_are_refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // A known value that differs from the "98765" in the damaged files, so a record applied before
    // the damage was noticed would show.
    set_setting(3251, 0, '3');
    write_file(path("damaged.zsf"), bytes);
    QSignalSpy views(window->settings_files(), &Settings_files_controller::update_set_views);
    load_from(path("damaged.zsf"));
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages[0].kind, QStringLiteral("critical"));
    QCOMPARE(script.messages[0].text, text);
    QCOMPARE(setting(3251, 0), QByteArray(5, '3'));
    QCOMPARE(views.count(), 0);
}

// Well formed but signed with another key (or damaged where the records still parse): the user
// is asked, No being the default.
void tst_settings_files::a_foreign_signature_is_the_users_choice_data()
{
    QTest::addColumn<bool>("load_anyway");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

void tst_settings_files::a_foreign_signature_is_the_users_choice()
{
    QFETCH(bool, load_anyway);
    set_setting(3251, 0, '3');
    const Signing_key other{1, 2, 3, 4};
    write_file(path("foreign.zsf"),
               settings_image::sign(
                   settings_image::header("SETTINGS") + record_bytes(3251, 0, "98765"), other));
    // The scripted reply to the question. With No the PIN stays "33333" and no refresh comes; with
    // Yes it becomes "98765" and the pages are refreshed once.
    script.question_answer = load_anyway;
    QSignalSpy views(window->settings_files(), &Settings_files_controller::update_set_views);
    load_from(path("foreign.zsf"));
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages[0].kind, QStringLiteral("question"));
    QVERIFY(script.messages[0].text.startsWith(
        QStringLiteral("Файл настроек поврежден или подписан другим ключом")));
    QCOMPARE(setting(3251, 0), load_anyway ? QByteArray("98765") : QByteArray(5, '3'));
    QCOMPARE(views.count(), load_anyway ? 1 : 0);
}

// A FIFO, device or folder named as a file is refused with a clear text and left as it is;
// reading one must not block.
void tst_settings_files::special_files_are_left_alone_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("fifo");
    for (const char *action : {"save", "load", "log"}) {
        QTest::addRow("%s: FIFO", action) << action << true;
        QTest::addRow("%s: folder", action) << action << false;
    }
}

void tst_settings_files::special_files_are_left_alone()
{
    QFETCH(QString, action);
    QFETCH(bool, fifo);
    const QString name = path(fifo ? "pipe.zsf" : "folder.zsf");
    // The rows share the folder, so the FIFO or folder made by the first row is used again by the
    // later ones; making it twice would fail.
    if (!QFileInfo::exists(name))
        QVERIFY(fifo ? ::mkfifo(QFile::encodeName(name).constData(), 0600) == 0
                     : QDir(dir.path()).mkdir(QStringLiteral("folder.zsf")));
    QSignalSpy views(window->settings_files(), &Settings_files_controller::update_set_views);
    // Nobody holds the other end of the FIFO, so plainly opening it for reading would wait without
    // end. A program that did so would show as a test that hangs.
    script.file_name = name;
    if (action == "save")
        window->settings_files()->save_to_file();
    else if (action == "load")
        window->settings_files()->load_from_file();
    else
        window->log_view()->save_to_file();
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages[0].kind, QStringLiteral("critical"));
    QCOMPARE(script.messages[0].text,
             QStringLiteral("%1 не является обычным файлом (папка, устройство или канал): он не "
                            "используется")
                 .arg(name));
    const QFileInfo after(name);
    // A FIFO is neither a regular file nor a folder to QFileInfo, so this catches a save that
    // replaced it with an ordinary file.
    QVERIFY(fifo ? !after.isFile() && !after.isDir() : after.isDir());
    QCOMPARE(views.count(), 0);
}

void tst_settings_files::without_a_signing_key_nothing_is_saved()
{
    const Program_settings original = Program_settings::instance();
    Program_settings keyless = original;
    keyless.signing_key.reset();
    Program_settings::set_instance(keyless);
    save_as(path("unsigned.zsf"));
    // Put back before the first check: a failing check leaves the function at once, and the
    // remaining tests would then run without a key.
    Program_settings::set_instance(original);

    QVERIFY(!QFile::exists(path("unsigned.zsf")));
    QVERIFY(script.file_captions.isEmpty()); // refused before asking for a name
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages[0].kind, QStringLiteral("critical"));
    QCOMPARE(script.messages[0].title, QStringLiteral("Ошибка"));
    QVERIFY(script.messages[0].text.contains(QStringLiteral("signing/key")));
}

void tst_settings_files::unopenable_files_are_reported_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");
    QTest::newRow("save settings") << "save"
                                   << "Не удается открыть файл";
    QTest::newRow("load settings") << "load"
                                   << "Не удается открыть файл";
    QTest::newRow("save LOG") << "log"
                              << "Не удается открыть файл, возможно он открыт в другом приложении";
}

void tst_settings_files::unopenable_files_are_reported()
{
    QFETCH(QString, action);
    QFETCH(QString, text);
    QSignalSpy views(window->settings_files(), &Settings_files_controller::update_set_views);
    // The folder in this path does not exist, so opening fails for reading and writing alike,
    // whatever rights the test runs with.
    script.file_name = path("no such folder/file.zsf");
    // Has to come before the action. It also makes the debug line a requirement, because the test
    // fails if the announced message does not appear.
    QTest::ignoreMessage(QtDebugMsg, "Error file opening");
    if (action == "save")
        window->settings_files()->save_to_file();
    else if (action == "load")
        window->settings_files()->load_from_file();
    else
        window->log_view()->save_to_file();
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages[0].kind, QStringLiteral("critical"));
    QCOMPARE(script.messages[0].title, QStringLiteral("Ошибка"));
    QCOMPARE(script.messages[0].text, text);
    QCOMPARE(views.count(), 0);
}

void tst_settings_files::cancelled_dialogs_do_nothing()
{
    QSignalSpy views(window->settings_files(), &Settings_files_controller::update_set_views);
    const QStringList files_before = QDir(dir.path()).entryList(QDir::Files);
    // An empty name is what a cancelled file dialog returns.
    script.file_name.clear();
    window->settings_files()->save_to_file();
    window->settings_files()->load_from_file();
    window->log_view()->save_to_file();
    // Shows that the three dialogs really were asked; without this, the checks for no effect would
    // also pass if the calls did nothing at all.
    QCOMPARE(script.file_captions.size(), 3);
    QVERIFY(script.messages.isEmpty());
    QCOMPARE(views.count(), 0);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), files_before);
}

void tst_settings_files::log_is_saved_as_utf8()
{
    auto *log = window->findChild<QPlainTextEdit *>(QStringLiteral("LOGOutput"));
    log->setPlainText(QStringLiteral("Старт\nGPS: 3D фикс"));
    // The new text takes 27 bytes in UTF-8, two for each Cyrillic letter, so any of these 4096
    // left over would show that the file was not truncated.
    write_file(path("unit.log"), QByteArray(4096, 'x')); // an older, longer LOG
    script.file_name = path("unit.log");
    window->log_view()->save_to_file();
    QCOMPARE(script.file_captions, QStringList{"Укажите место сохранения"});
    QCOMPARE(script.file_filters, QStringList{"Файлы LOG (*.log)"});
    QCOMPARE(script.suggested_names,
             QStringList{QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                         QStringLiteral(".log")});
    QCOMPARE(read_file(path("unit.log")),
             QByteArray("\xD0\xA1\xD1\x82\xD0\xB0\xD1\x80\xD1\x82\nGPS: 3D "
                        "\xD1\x84\xD0\xB8\xD0\xBA\xD1\x81"));
}

void tst_settings_files::blank_or_partial_settings_are_not_saved()
{
    Device_config &record = Device_config::shared();
    record.set_unit_capabilities(41);
    // Undoes what init() did through fill_record(), to get the state of a program that has neither
    // read a unit nor loaded a file.
    record.forget_filled_settings();
    QVERIFY(record.write_setting_value(3251, 0, QByteArray(5, '\0'))); // nothing read or loaded
    save_as(path("blank.zsf"));
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages[0].kind, QStringLiteral("critical"));
    QCOMPARE(script.messages[0].title, QStringLiteral("Ошибка"));
    // The reason first, then what to do.
    QVERIFY(script.messages[0].text.startsWith(QStringLiteral(
        "Попытка сохранения пустых настроек\nСначала считайте настройки устройства")));

    // The PIN is no longer blank, so the first refusal does not apply. The other settings still
    // count as unread, which leads to a second one with its own text.
    set_setting(3251, 0, '5'); // a PIN typed in, the rest never read
    save_as(path("blank.zsf"));
    QCOMPARE(script.messages.size(), 2);
    QVERIFY(script.messages[1].text.startsWith(QStringLiteral("Настройки не сохранены: ")));
    QVERIFY(script.file_captions.isEmpty()); // refused before asking for a name
    QVERIFY(!QFile::exists(path("blank.zsf")));
}

void tst_settings_files::a_typed_name_gets_the_suffix_data()
{
    QTest::addColumn<QString>("typed");
    // Empty means that nothing is to be written, because the user declined to replace the existing
    // file.
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("replace"); // the answer when the completed name exists
    QTest::newRow("no suffix") << "unit"
                               << "unit.zsf" << false;
    QTest::newRow("upper-case suffix kept") << "UNIT.ZSF"
                                            << "UNIT.ZSF" << false;
    QTest::newRow("another suffix") << "unit.txt"
                                    << "unit.txt.zsf" << false;
    QTest::newRow("completed name exists, kept") << "old"
                                                 << "" << false;
    QTest::newRow("completed name exists, replaced") << "old"
                                                     << "old.zsf" << true;
}

void tst_settings_files::a_typed_name_gets_the_suffix()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QFETCH(bool, replace);
    // A folder of its own, so that "old.zsf" is the one file in it at the start and the listing
    // below can be exact.
    QTemporaryDir folder;
    const QString old_file = folder.filePath(QStringLiteral("old.zsf"));
    write_file(old_file, QByteArray("older"));
    // Matters only when the completed name is taken: "old" becomes "old.zsf", a name the file
    // dialog was never given and so could not ask about.
    script.question_answer = replace;
    script.file_name = folder.filePath(typed);
    window->settings_files()->save_to_file();
    QVERIFY(script.messages.size() <= 1); // at most the question about replacing
    // After No, the older file keeps its content and no file has appeared beside it under the name
    // as typed.
    if (saved.isEmpty()) {
        QCOMPARE(read_file(old_file), QByteArray("older"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"old.zsf"});
        return;
    }
    const QString target = folder.filePath(saved);
    // The title at byte 8 tells a new settings file from the old content: "older" has five bytes,
    // so nothing could be read there.
    QVERIFY(read_file(target).mid(8, 8) == QByteArray("SETTINGS"));
    QCOMPARE(window->statusBar()->currentMessage(),
             QStringLiteral("Настройки сохранены в файл %1").arg(target));
}

QTEST_MAIN(tst_settings_files)
#include "tst_settings_files.moc"
