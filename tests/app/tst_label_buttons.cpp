// The main window's label buttons: hidden unless the program settings turn them on, the printer
// dialog, and the label button's refusals in their order, then a printer that fails reported in
// the status bar. No printer is ever reached: the names chosen here do not exist.

#include "connection_controller.h"
#include "device_config.h"
#include "mainwindow.h"
#include "program_settings.h"
#include "scripted_dialogs.h"

#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{

constexpr uint16_t imei_param = 5;

// Writes the whole 16-byte field, so no digits of a longer earlier value remain. Pass at most 15
// characters to keep the final zero; an empty array clears the IMEI, which is how cleanup() uses
// it.
void set_imei(const QByteArray &imei)
{
    QByteArray text(16, '\0'); // the text ends at the first zero
    text.replace(0, imei.size(), imei);
    Device_config &record = Device_config::shared();
    record.copy_in(record.live_storage(imei_param), text.constData(), size_t(text.size()));
}

} // namespace

// The window is built by each test and not by init(), because one test has to install its program
// settings first. The script is declared before the window, so the dialogs can use it for as long
// as the window lives.
class tst_label_buttons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void buttons_follow_the_program_setting_data();
    void buttons_follow_the_program_setting();
    void refusals_come_in_their_order();
    void cancelled_printer_dialog_changes_nothing();
    void failing_printer_is_reported_in_the_status_bar();

private:
    // Ends the whole run when the name is not found, so callers may use the pointer unchecked.
    // QVERIFY would not do here, as it returns without a value.
    QPushButton *button(const char *name) const
    {
        auto *b = window->findChild<QPushButton *>(QLatin1String(name));
        if (!b)
            qFatal("no button %s", name);
        return b;
    }
    void create_window();

    QTemporaryDir dir;
    Program_settings original_settings;
    scripted_dialogs::Shared script;
    std::unique_ptr<MainWindow> window;
};

void tst_label_buttons::initTestCase()
{
    // The connection window keeps "settings.cfg" in the working directory.
    QVERIFY(QDir::setCurrent(dir.path()));
    original_settings = Program_settings::instance();
}

void tst_label_buttons::init()
{
    // Drops the answers and recorded messages of the previous test; the checks below count
    // messages from zero.
    script = scripted_dialogs::Shared();
}

void tst_label_buttons::create_window()
{
    window = std::make_unique<MainWindow>();
    window->set_user_dialogs(std::make_unique<scripted_dialogs>(script));
}

void tst_label_buttons::cleanup()
{
    // The window goes first, so the record and settings it works with are not changed under it.
    window.reset();
    set_imei(QByteArray());
    Program_settings::set_instance(original_settings);
}

void tst_label_buttons::buttons_follow_the_program_setting_data()
{
    QTest::addColumn<bool>("show");
    QTest::newRow("absent or false: hidden") << false;
    QTest::newRow("labels/show_buttons=true: shown") << true;
}

void tst_label_buttons::buttons_follow_the_program_setting()
{
    QFETCH(bool, show);
    Program_settings settings = original_settings;
    settings.labels_show_buttons = show;
    Program_settings::set_instance(settings);
    create_window();
    // isHidden() reads the widget's own flag. The window is not shown in this test, so isVisible()
    // would be false in both rows.
    QCOMPARE(button("PrinterSettingsBtn")->isHidden(), !show);
    QCOMPARE(button("LabelButton")->isHidden(), !show);
    QCOMPARE(button("LabelButton")->text(), QStringLiteral("Этикетка"));
}

// Each step removes one obstacle, so the next click meets the next check: printer, then
// connection, then IMEI. Swapping two checks in the handler would bring up another text.
void tst_label_buttons::refusals_come_in_their_order()
{
    create_window();
    const QString title = QStringLiteral("Ошибка");

    // No printer chosen: said first, even without a unit.
    QTest::ignoreMessage(QtDebugMsg, "Big printer settings empty");
    // The expected debug line has to be announced before the click. Qt Test fails the test if an
    // announced message does not arrive, so this also proves which branch was taken.
    button("LabelButton")->click();
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages[0].kind, QStringLiteral("critical"));
    QCOMPARE(script.messages[0].title, title);
    QCOMPARE(script.messages[0].text,
             QStringLiteral("Не заданы настройки принтера для печати больших этикеток"));

    script.printer_answer = QStringLiteral("no-such-label-printer");
    button("PrinterSettingsBtn")->click();
    QCOMPARE(script.printer_dialogs, 1);
    QTest::ignoreMessage(QtDebugMsg, "Device not connected");
    button("LabelButton")->click();
    QCOMPARE(script.messages.size(), 2);
    QCOMPARE(script.messages[1].title, title);
    QCOMPARE(script.messages[1].text, QStringLiteral("Устройство не подключено"));

    // Connected, the IMEI not read yet.
    window->connection()->unit_connected_report();
    QTest::ignoreMessage(QtDebugMsg, "IMEI not readed");
    button("LabelButton")->click();
    QCOMPARE(script.messages.size(), 3);
    QCOMPARE(script.messages[2].title, title);
    QCOMPARE(script.messages[2].text, QStringLiteral("Дождитесь пока будет считан IMEI"));
}

// The script has no printer answer, which counts as cancelling the dialog. The label button must
// then still give its first refusal, showing that no printer was stored.
void tst_label_buttons::cancelled_printer_dialog_changes_nothing()
{
    create_window();
    button("PrinterSettingsBtn")->click(); // cancelled
    QCOMPARE(script.printer_dialogs, 1);
    QTest::ignoreMessage(QtDebugMsg, "Big printer settings empty");
    button("LabelButton")->click();
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages[0].text,
             QStringLiteral("Не заданы настройки принтера для печати больших этикеток"));
}

// With printer, connection and IMEI all in place the three refusals are passed, and the label is
// composed before the printer turns out to be unavailable.
void tst_label_buttons::failing_printer_is_reported_in_the_status_bar()
{
    create_window();
    script.printer_answer = QStringLiteral("no-such-label-printer");
    button("PrinterSettingsBtn")->click();
    window->connection()->unit_connected_report();
    set_imei("860000000000001");
    // The inner quotes are part of the message, because QDebug prints a QString in quotes.
    QTest::ignoreMessage(QtDebugMsg, "Composing front label for DevEUI: \"860000000000001\" ...");
    QTest::ignoreMessage(QtDebugMsg, "Composing finished");
    button("LabelButton")->click();
    // This failure must not open a dialog; the status bar alone reports it.
    QVERIFY(script.messages.isEmpty());
    QCOMPARE(
        window->statusBar()->currentMessage(),
        QStringLiteral("Принтер \"no-such-label-printer\" недоступен, этикетка не напечатана"));
}

QTEST_MAIN(tst_label_buttons)
#include "tst_label_buttons.moc"
