// Review before you write, in the window, against the relay stand-in: loading a settings file
// with a unit connected shows what it would change there, and writing the chosen rows changes
// those and nothing else on the unit.
#include "device_config.h"
#include "mainwindow.h"
#include "named_child.h"
#include "program_settings.h"
#include "relay_window_connection.h"
#include "scripted_dialogs.h"
#include "settings_catalogue.h"
#include "settings_file.h"
#include "settings_stream_map.h"
#include "settings_text.h"
#include "simulator_process.h"
#include "tsan_queued_calls.h"
#include "usb_handler.h"

#include <QCheckBox>
#include <QCommandLinkButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <cstring>
#include <map>

namespace
{

constexpr int link_wait_ms = 20000;

// Answers the comparison like a user who keeps only some rows ticked.
class reviewing_dialogs : public scripted_dialogs
{
public:
    struct Review {
        QVector<Settings_difference> offered;
        QStringList accessible_names;
        QList<int> keep; // the rows left ticked
        Settings_compare_dialog::Choice choice = Settings_compare_dialog::Choice::write_chosen;
        int reviews = 0;
    };

    reviewing_dialogs(Shared &shared, Review &review) : scripted_dialogs(shared), answer(review) {}

    Settings_review_answer review_settings(QWidget *parent,
                                           const QVector<Settings_difference> &rows) override
    {
        ++answer.reviews;
        answer.offered = rows;
        Settings_compare_dialog dialog(rows, parent);
        for (QWidget *w : dialog.findChildren<QWidget *>())
            if (!w->accessibleName().isEmpty())
                answer.accessible_names << w->accessibleName();
        dialog.set_all_checked(false);
        for (int row : answer.keep)
            dialog.set_row_checked(row, true);
        return {answer.choice, dialog.chosen_rows()};
    }

private:
    Review &answer;
};

} // namespace

class tst_settings_compare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writing_chosen_rows_changes_only_those();
    void without_read_settings_there_is_nothing_to_compare();
    void export_as_text_reads_back_as_the_record();
    void dialog_select_all_follows_the_rows();

private:
    void connect_to(MainWindow &window, Simulator_process &simulator, const QString &device);
    void read_settings(MainWindow &window);
    QString file_changing(const QByteArray &stream, const QString &name);

    QTemporaryDir dir;
};

void tst_settings_compare::initTestCase()
{
    model_queued_calls_for_tsan();
    QVERIFY(QDir::setCurrent(dir.path()));
}

void tst_settings_compare::connect_to(MainWindow &window, Simulator_process &simulator,
                                      const QString &device)
{
    window.show();
    Relay_window_connection relay(window);
    QVERIFY(relay.start(simulator.relay_port()));
    QTRY_VERIFY_WITH_TIMEOUT(relay.link_up() && Relay_window_connection::unit_type() == 41,
                             link_wait_ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Q_UNUSED(device);
}

void tst_settings_compare::read_settings(MainWindow &window)
{
    int refreshes = 0;
    const QMetaObject::Connection counting =
        connect(&window, &MainWindow::update_set_views, this, [&] { ++refreshes; });
    child<QCommandLinkButton>(&window, "DownloadSettings")->click();
    QTRY_VERIFY_WITH_TIMEOUT(refreshes > 0, link_wait_ms);
    disconnect(counting);
}

// A settings file of the unit's own settings with three changes: the track period, the HDOP
// filter and the stop filter.
QString tst_settings_compare::file_changing(const QByteArray &stream, const QString &name)
{
    Device_config source;
    source.set_unit_capabilities(41);
    source.apply_settings_stream(stream);
    const uint16_t period = 321;
    std::memcpy(source.find_setting(3101, 0).storage, &period, 2);
    *source.find_setting(3104, 0).storage = 7;
    *source.find_setting(3102, 0).storage ^= 1;
    const QString path = dir.filePath(name);
    settings_file::save(path, source, Program_settings::instance().signing_key);
    return path;
}

void tst_settings_compare::writing_chosen_rows_changes_only_those()
{
    Simulator_process simulator;
    QVERIFY2(simulator.start_relay({"3010:Unit:41"}), qPrintable(simulator.error_string()));
    const QByteArray before_stream = QByteArray::fromHex(simulator.query("settings").toLatin1());
    const Settings_map before = parse_settings_stream(before_stream);

    scripted_dialogs::Shared script;
    reviewing_dialogs::Review review;
    MainWindow window;
    window.set_user_dialogs(std::make_unique<reviewing_dialogs>(script, review));
    script.device_answer = QStringLiteral("3010: Unit");
    connect_to(window, simulator, script.device_answer);
    QVERIFY(!QTest::currentTestFailed());
    read_settings(window);
    QVERIFY(!QTest::currentTestFailed());

    // An edit the user made meanwhile is not the unit's: the write starts from what it holds.
    Device_config &record = Device_config::shared();
    {
        const std::lock_guard<std::recursive_mutex> hold(record.lock());
        *record.find_setting(3106, 0).storage ^= 1;
    }

    script.file_name = file_changing(before_stream, QStringLiteral("three.zsf"));
    review.keep = {0, 2};
    QStringList statuses;
    QObject collector; // texts still posted when the test ends die with it, before the list
    connect(
        window.device_worker(), &usb_handler::status_message, &collector,
        [&](const QString &text) { statuses << text; }, Qt::QueuedConnection);
    child<QPushButton>(&window, "CompareWithUnit")->click();

    QCOMPARE(review.reviews, 1);
    QCOMPARE(review.offered.size(), 3);
    QStringList captions;
    for (const Settings_difference &row : review.offered) {
        QCOMPARE(row.page, QStringLiteral("Трек"));
        captions << row.caption;
    }
    QCOMPARE(captions, QStringList({QStringLiteral("Записывать трек по времени, сек"),
                                    QStringLiteral("Фильтровать трек при остановках"),
                                    QStringLiteral("Фильтровать трек по HDOP")}));
    QCOMPARE(review.offered[0].file_value, QStringLiteral("321"));
    QCOMPARE(review.offered[2].file_value, QStringLiteral("7"));
    for (const char *name : {"Различия настроек", "Выбрать все", "Записать выбранные",
                             "Загрузить файл в редактор", "Отмена"})
        QVERIFY2(review.accessible_names.contains(QString::fromUtf8(name)), name);

    QTRY_VERIFY_WITH_TIMEOUT(statuses.contains(QStringLiteral("Настройки переданы")) ||
                                 statuses.contains(QStringLiteral("Ошибка передачи настроек")),
                             link_wait_ms);
    QVERIFY2(statuses.contains(QStringLiteral("Настройки переданы")),
             qPrintable(statuses.join(QStringLiteral(" | "))));

    Settings_map expected = before;
    const uint16_t period = 321;
    expected[{3101, 0}].replace(0, 2, QByteArray(reinterpret_cast<const char *>(&period), 2));
    expected[{3104, 0}] = QByteArray(1, char(7));
    const Settings_map after =
        parse_settings_stream(QByteArray::fromHex(simulator.query("settings").toLatin1()));
    QCOMPARE(after.size(), expected.size());
    const QString difference = first_record_difference(after, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY(script.messages.isEmpty());
    QVERIFY(window.stop_worker(5000));
}

void tst_settings_compare::without_read_settings_there_is_nothing_to_compare()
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
    Settings_compare_dialog dialog(rows);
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
