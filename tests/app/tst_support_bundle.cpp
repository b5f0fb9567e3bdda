// The support bundle from the window, against the relay stand-in: every state page read afresh,
// the preview naming the files and the masked values, the zip saved with no secret of the
// unit, its settings history or the program settings in it in any form; without a unit too.
#include "bundle_secrets.h"
#include "connection_controller.h"
#include "device_config.h"
#include "mainwindow.h"
#include "named_child.h"
#include "program_settings.h"
#include "relay_window_connection.h"
#include "scripted_dialogs.h"
#include "state_catalogue.h"
#include "status_line.h"
#include "support_bundle.h"
#include "support_bundle_controller.h"
#include "tsan_queued_calls.h"
#include "usb_handler.h"

#include <QAction>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{

// An upper limit, not a pause: each wait ends as soon as its condition holds.
constexpr int link_wait_ms = 20000;

// A file that cannot be opened reads as empty, so make_bundle() can call this after a declined
// bundle, when nothing was written.
QByteArray read_file(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the preview as told and keeps what it showed.
class bundle_dialogs : public scripted_dialogs
{
public:
    using scripted_dialogs::scripted_dialogs;
    bool save = true;
    int previews = 0;
    QStringList files;
    QStringList masked;
    bool preview_support_bundle(QWidget *, const Support_bundle &bundle) override
    {
        // The lists describe the latest preview only, while the counter runs on for as long as
        // this object lives.
        ++previews;
        files.clear();
        masked.clear();
        for (const Support_bundle::File &file : bundle.files())
            files << file.name;
        // The checks below compare whole entries, so they depend on this exact form: the field, a
        // dash with spaces, then how it is masked.
        for (const Support_bundle::Masked &field : bundle.masked_fields())
            masked << field.what + QStringLiteral(" — ") + Support_bundle::how_text(field.how);
        // False declines the bundle, true lets it be saved.
        return save;
    }
};

} // namespace

class tst_support_bundle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void bundle_of_a_relay_unit();
    void bundle_without_a_unit();

private:
    void open_window();
    bool wait_for_status(const QString &text);
    QMap<QString, QByteArray> make_bundle(const QString &name);

    QTemporaryDir dir;
    // Started once in initTestCase() and kept for all the tests, so a parameter changed in one of
    // them stays changed for the next.
    Simulator_process relay;
    scripted_dialogs::Shared script;
    // Owned by the window and valid only as long as it is; open_window() points it at the new
    // window's dialogs.
    bundle_dialogs *dialogs = nullptr;
    std::unique_ptr<MainWindow> window;
    QStringList statuses;
};

void tst_support_bundle::initTestCase()
{
    model_queued_calls_for_tsan();
    QVERIFY(dir.isValid() && QDir::setCurrent(dir.path()));
    const QString ini = dir.filePath(QStringLiteral("configurator.ini"));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bundle_secrets::program_settings(dir.filePath("data")));
    // Closed before load() below, so that the written text is in the file when it is read.
    file.close();
    // Before anything reads the program settings: the window, the bundle and the stand-in.
    qputenv("CONFIGURATOR_SETTINGS", ini.toLocal8Bit());
    // This process gets its settings here, while processes started later inherit the variable set
    // above. Both name the same file.
    Program_settings::set_instance(Program_settings::load(ini));
    QVERIFY2(relay.start_relay({QStringLiteral("7:Truck:41")}), qPrintable(relay.error_string()));
    QString error;
    QVERIFY2(bundle_secrets::give_unit_secrets(relay, QString(), error), qPrintable(error));
    // Needs the settings installed above: the signing key is taken from them and dereferenced, so
    // the file must supply one.
    QVERIFY(bundle_secrets::keep_history_entry(relay, QString(), dir.filePath("data"),
                                               *Program_settings::instance().signing_key));
}

void tst_support_bundle::cleanup()
{
    // Also runs after a test that stopped at a failed check. The window is null if it was never
    // opened; otherwise its worker is stopped before the window is destroyed.
    if (window)
        window->stop_worker(5000);
    window.reset();
}

void tst_support_bundle::open_window()
{
    window = std::make_unique<MainWindow>();
    auto owned = std::make_unique<bundle_dialogs>(script);
    // Kept before the move, which leaves the local pointer empty.
    dialogs = owned.get();
    window->set_user_dialogs(std::move(owned));
    script.device_answer = QStringLiteral("7: Truck");
    statuses.clear();
    // With the window as context the list is filled from the window's event loop, whichever thread
    // sends the status, and the connection ends with the window.
    connect(
        window->connection()->session(), &Unit_session::status, window.get(),
        [this](const QString &text) { statuses << text; }, Qt::QueuedConnection);
    window->show();
}

bool tst_support_bundle::wait_for_status(const QString &text)
{
    // A text received at any time since open_window() counts, so waiting twice for the same one
    // returns at once the second time.
    return QTest::qWaitFor([&] { return statuses.contains(text); }, link_wait_ms);
}

// Asks for the bundle, waits until it is saved (or declined) and unpacks it.
QMap<QString, QByteArray> tst_support_bundle::make_bundle(const QString &name)
{
    script.file_name = dir.filePath(name);
    // The spy must exist before the action is triggered. If finished() comes during trigger(), a
    // later wait() would look for another signal and time out, hence the isEmpty() check first.
    QSignalSpy done(window->support_bundle(), &Support_bundle_controller::finished);
    window->support_bundle()->action()->trigger();
    if (done.isEmpty() && !done.wait(link_wait_ms))
        return {};
    return bundle_secrets::unpack(read_file(script.file_name));
}

void tst_support_bundle::bundle_of_a_relay_unit()
{
    open_window();
    Relay_window_connection connection(*window);
    QVERIFY(connection.start(relay.relay_port()));
    // The link alone is not enough: the type, 41 as the relay was told at its start, and the IMEI
    // arrive by later reads.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return connection.link_up() && Relay_window_connection::unit_type() == 41 &&
                   !window->connection()->imei_text().isEmpty();
        },
        link_wait_ms));
    // The settings and the log are fetched first so that the bundle has both to include; the
    // summary and log.txt are checked for them below.
    child<QCommandLinkButton>(window.get(), "DownloadSettings")->click();
    QVERIFY(wait_for_status(QStringLiteral("Настройки загружены")));
    child<QPushButton>(window.get(), "GetLOG")->click();
    QVERIFY(wait_for_status(QStringLiteral("LOG файл успешно загружен")));

    // Declined: nothing is asked further, nothing written.
    dialogs->save = false;
    QVERIFY(make_bundle(QStringLiteral("declined.zip")).isEmpty());
    QCOMPARE(dialogs->previews, 1);
    QVERIFY(!QFile::exists(dir.filePath("declined.zip")));

    dialogs->save = true;
    const QMap<QString, QByteArray> files = make_bundle(QStringLiteral("unit.zip"));
    QVERIFY2(bundle_secrets::leaks(files).isEmpty(),
             qPrintable(bundle_secrets::leaks(files).join('\n')));
    // The preview must name exactly what the zip holds. The map gives its keys sorted, so a copy
    // of the previewed names is sorted before they are compared.
    QCOMPARE(QStringList(files.keys()), [&] {
        QStringList shown = dialogs->files;
        shown.sort();
        return shown;
    }());
    QVERIFY2(dialogs->masked.contains(
        QStringLiteral("Безопасность: Пин-код доступа к устройству (3251/0) — скрыто полностью")), qPrintable(dialogs->masked.join('\n')));
    QVERIFY(dialogs->masked.contains(
        QStringLiteral("Безопасность: Номер телефона 1 (3253/0) — видны 2 последних знака")));
    QVERIFY(script.suggested_names.last().endsWith(QStringLiteral("_support.zip")));

    // Every state page was read for it, though only the system tab is shown.
    for (const char *page : {"live/navigation.txt", "live/can-special.txt", "live/radio-tags.txt"})
        QVERIFY2(!files.value(page).contains("\t---\n"), page);
    const QString summary = QString::fromUtf8(files.value("summary.txt"));
    QVERIFY2(summary.contains(QStringLiteral("\nProgram: configurator " CONFIGURATOR_VERSION
                                             " (window)\n")),
             qPrintable(summary));
    QVERIFY(summary.contains(QStringLiteral("\nSettings: read from the unit at ")));
    QVERIFY(summary.contains(QStringLiteral("\nUnit: relay server 127.0.0.1:%1, unit 7\n")
                                 .arg(relay.relay_port())));
    // The words around each secret stay readable and only the values are replaced, so the log
    // still shows which settings it mentions.
    QVERIFY(files.value("log.txt").contains("APN *** password *** PIN *** server PIN ***"));
    QVERIFY(files.value("status-history.txt").contains("Настройки загружены"));
    QVERIFY(files.value("status-history.txt")
                .contains("Отчёт для поддержки: текущие значения всех страниц считаны"));
    QVERIFY(files.contains("settings-history-diff.txt"));
    // The shown system tab is polled again afterwards.
    QVERIFY(relay.send(QStringLiteral("set-param 13 424242")));
    // The value was changed after the bundle was made, so 424242 can reach the shared record only
    // through a new read. The copy starts at 0 and cannot match by chance.
    QTRY_VERIFY_WITH_TIMEOUT(
        [] {
            uint32_t records = 0;
            Device_config &record = Device_config::shared();
            record.copy_out(record.live_storage(13), &records, sizeof records);
            return records == 424242;
        }(),
        link_wait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(window->status_line()->history().last().text ==
                                 QStringLiteral("Отчёт для поддержки сохранён в файл %1")
                                     .arg(script.file_name),
                             link_wait_ms);
}

// The program's side alone, and the menu follows the language.
void tst_support_bundle::bundle_without_a_unit()
{
    // This record belongs to the whole process and outlives the window of the test before; values
    // left in it could end up in a bundle that should have none.
    Device_config &record = Device_config::shared(); // nothing of the unit before
    record.forget_read_values();
    record.forget_filled_settings();
    open_window();
    const QMap<QString, QByteArray> files = make_bundle(QStringLiteral("no-unit.zip"));
    // An exact match in sorted order, so it also rules out a log, live pages and settings of a
    // unit.
    QCOMPARE(files.keys(), QStringList({"configurator.ini", "manifest.txt", "status-history.txt",
                                        "summary.txt"}));
    QVERIFY(files.value("summary.txt").contains("\nUnit: none connected\n"));
    // No field is listed as masked, yet configurator.ini is in the zip, so the search for leaked
    // secrets still has something to check.
    QVERIFY(dialogs->masked.isEmpty());
    QVERIFY(bundle_secrets::leaks(files).isEmpty());

    child<QComboBox>(window.get(), "LanguageCombo")->setCurrentIndex(1);
    // Polled, because the new language may reach the action only after the event loop has run.
    QTRY_COMPARE(window->support_bundle()->action()->text(), QStringLiteral("Support bundle…"));
}

QTEST_MAIN(tst_support_bundle)
#include "tst_support_bundle.moc"
