// The window after a settings write against the relay stand-in: the read-back's verdict on the
// status bar, the settings the unit did not take in a report the user can copy, and the program
// setting that turns the read-back off.
#include "connection_controller.h"
#include "device_config.h"
#include "mainwindow.h"
#include "named_child.h"
#include "program_settings.h"
#include "relay_window_connection.h"
#include "report_dialog.h"
#include "scripted_dialogs.h"
#include "simulator_process.h"
#include "tsan_queued_calls.h"
#include "usb_handler.h"

#include <QApplication>
#include <QClipboard>
#include <QCommandLinkButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace
{

constexpr int link_wait_ms = 20000;

// Connects the window to the relay's only unit and waits until the pages are built for it.
bool connect_window(MainWindow &window, Simulator_process &simulator)
{
    window.show();
    Relay_window_connection relay(window);
    if (!relay.start(simulator.relay_port()))
        return false;
    return QTest::qWaitFor(
        [&] { return relay.link_up() && Relay_window_connection::capabilities_known(); },
        link_wait_ms);
}

} // namespace

class tst_verify_after_write : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { model_queued_calls_for_tsan(); }
    void outcome_of_a_write_data();
    void outcome_of_a_write();
    void report_is_selectable_and_copied_whole();
};

void tst_verify_after_write::outcome_of_a_write_data()
{
    QTest::addColumn<bool>("verify");
    QTest::addColumn<QString>("unit_control"); // a control line for the stand-in before the write
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("report_kind"); // with the title "Проверка настроек" unless critical
    const QString drops_3201 = QStringLiteral("ignore-setting 3201 0");
    QTest::newRow("taken") << true << QString() << "Настройки переданы и проверены" << QString()
                           << QString();
    QTest::newRow("one setting dropped")
        << true << drops_3201 << "Устройство приняло не все настройки (не принято: 1)"
        << "Устройство не приняло эти настройки (передано и хранится в устройстве):\n"
           "Энергосбережение (3201/0): передано %1, в устройстве 01 02 03 04 05 06 07 08 09"
        << "report";
    QTest::newRow("verification turned off")
        << false << drops_3201 << "Настройки переданы" << QString() << QString();
    // Written, but the link ends at the read-back: never called verified.
    QTest::newRow("link lost at the read-back")
        << true << QStringLiteral("fault close on download")
        << "Настройки переданы, но не проверены: ошибка чтения настроек"
        << "Потеряно соединение с устройством, проверьте подключение"
        << "critical";
}

void tst_verify_after_write::outcome_of_a_write()
{
    QFETCH(bool, verify);
    QFETCH(QString, unit_control);
    QFETCH(QString, outcome);
    QFETCH(QString, report);
    QFETCH(QString, report_kind);
    const Program_settings saved = Program_settings::instance();
    Program_settings settings = saved;
    settings.verify_after_write = verify;
    Program_settings::set_instance(settings);
    Simulator_process simulator;
    QVERIFY2(simulator.start_relay({"3002:Truck 41:41"}), qPrintable(simulator.error_string()));

    scripted_dialogs::Shared script;
    script.device_answer = QStringLiteral("3002: Truck 41");
    MainWindow window;
    Program_settings::set_instance(saved);
    window.set_user_dialogs(std::make_unique<scripted_dialogs>(script));
    QVERIFY(connect_window(window, simulator));
    QStringList statuses;
    QObject collector; // texts still posted when the test ends die with it, before the list
    connect(
        window.connection()->session(), &Unit_session::status, &collector,
        [&](const QString &text) { statuses << text; }, Qt::QueuedConnection);
    child<QCommandLinkButton>(&window, "DownloadSettings")->click();
    QTRY_VERIFY_WITH_TIMEOUT(statuses.contains(QStringLiteral("Настройки загружены")),
                             link_wait_ms);
    const QByteArray read_3201 = Device_config::shared().read_setting_value(3201, 0);

    // The unit's value changes behind the window's back; an upload that it drops leaves it.
    QVERIFY(simulator.send(QStringLiteral("set 3201 0 010203040506070809")));
    if (!unit_control.isEmpty())
        QVERIFY(simulator.send(unit_control));
    statuses.clear();
    child<QCommandLinkButton>(&window, "UploadSettings")->click();
    QTRY_VERIFY_WITH_TIMEOUT(statuses.contains(outcome), link_wait_ms);
    QCOMPARE(statuses.contains(QStringLiteral("Проверка настроек")), verify);
    if (report.isEmpty()) {
        QTest::qWait(50); // a report would follow the status at once
        QVERIFY(script.messages.isEmpty());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(script.messages.size(), 1, link_wait_ms);
        QCOMPARE(script.messages[0].kind, report_kind);
        if (report_kind == QLatin1String("report"))
            QCOMPARE(script.messages[0].title, QStringLiteral("Проверка настроек"));
        QCOMPARE(script.messages[0].text,
                 report.contains(QLatin1String("%1"))
                     ? report.arg(QString::fromLatin1(read_3201.toHex(' ')))
                     : report);
    }
    // The window keeps what the user sent, whatever the unit holds.
    QCOMPARE(Device_config::shared().read_setting_value(3201, 0), read_3201);
}

void tst_verify_after_write::report_is_selectable_and_copied_whole()
{
    const QString lines =
        QStringLiteral("3201/0: передано 01, в устройстве 02\n3005/1: передано 03, "
                       "в устройстве нет");
    Report_dialog dialog(QStringLiteral("Проверка настроек"), QStringLiteral("Не приняты:"), lines);
    auto *view = dialog.findChild<QPlainTextEdit *>();
    QVERIFY(view);
    QVERIFY(view->isReadOnly());
    QVERIFY(view->textInteractionFlags() & Qt::TextSelectableByMouse);
    QCOMPARE(view->lineWrapMode(), QPlainTextEdit::WidgetWidth); // long lines are not cut
    QCOMPARE(view->accessibleName(), QStringLiteral("Не приняты:"));
    QCOMPARE(view->toPlainText(), lines);
    QPushButton *copy = nullptr;
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Копировать"))
            copy = button;
    QVERIFY(copy);
    QApplication::clipboard()->clear();
    copy->click();
    QCOMPARE(QApplication::clipboard()->text(), lines);
}

QTEST_MAIN(tst_verify_after_write)
#include "tst_verify_after_write.moc"
