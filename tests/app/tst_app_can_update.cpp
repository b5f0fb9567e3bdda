// A whole CAN processor update from the window, against the two stand-ins: the relay server
// with a unit that has a CAN processor, and the CAN-LOG service.
#include "can_update_controller.h"
#include "canlog_process.h"
#include "mainwindow.h"
#include "named_child.h"
#include "program_settings.h"
#include "relay_window_connection.h"
#include "scripted_dialogs.h"
#include "simulator_process.h"
#include "tsan_queued_calls.h"

#include <QCommandLinkButton>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace
{

constexpr int link_wait_ms = 20000;

// The CAN page's information label, once the page set has one.
QLabel *information_label(QWidget *window)
{
    for (QLabel *label : window->findChildren<QLabel *>())
        if (label->text().startsWith(QStringLiteral("Информация о CAN-процессоре:")))
            return label;
    return nullptr;
}

} // namespace

class tst_app_can_update : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void update_from_the_window_runs_to_the_end_data();
    void update_from_the_window_runs_to_the_end();

private:
    QTemporaryDir dir;
};

void tst_app_can_update::initTestCase()
{
    model_queued_calls_for_tsan();
    QVERIFY(QDir::setCurrent(dir.path()));
}

// Reaching 100 ends the update however the processor got there.
void tst_app_can_update::update_from_the_window_runs_to_the_end_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("0, 40, 80, 100") << QStringLiteral("40");
    QTest::newRow("0, 100") << QStringLiteral("100");
}

void tst_app_can_update::update_from_the_window_runs_to_the_end()
{
    QFETCH(QString, step);
    Simulator_process simulator;
    QVERIFY2(simulator.start_relay({"4001:Bus:36"}), qPrintable(simulator.error_string()));
    QVERIFY(simulator.send(QStringLiteral("@4001 can-step ") + step));
    Canlog_process canlog;
    QVERIFY2(canlog.start({"--login", "tech", "--password", "secret"}),
             qPrintable(canlog.error_string()));
    Program_settings settings = Program_settings::instance();
    settings.canlog_address = QStringLiteral("127.0.0.1");
    settings.canlog_port = canlog.port();
    settings.canlog_login = QStringLiteral("tech");
    settings.canlog_password = QStringLiteral("secret");
    Program_settings::set_instance(settings);

    scripted_dialogs::Shared script;
    script.device_answer = QStringLiteral("4001: Bus");
    MainWindow window;
    window.set_user_dialogs(std::make_unique<scripted_dialogs>(script));
    window.show();
    Relay_window_connection relay(window);
    QVERIFY(relay.start(simulator.relay_port(), Relay_window_connection::Dialog_check::shown));
    QTRY_COMPARE_WITH_TIMEOUT(child<QCommandLinkButton>(&window, "ConnectToDevice")->text(),
                              QStringLiteral("Отключиться"), link_wait_ms);

    // The CAN page's button where the page set has it; the slot it calls otherwise.
    QTRY_VERIFY_WITH_TIMEOUT(simulator.query(QStringLiteral("@4001 count request")).toInt() > 2,
                             link_wait_ms);
    // The update waits for the processor's information, which names what to fetch.
    QTRY_VERIFY_WITH_TIMEOUT(
        information_label(&window) &&
            information_label(&window)->text().contains(QStringLiteral("X03-0a-1f")),
        link_wait_ms);
    QLabel *label = information_label(&window);
    QPushButton *button = nullptr;
    for (QPushButton *candidate : window.findChildren<QPushButton *>())
        if (candidate->text() == QStringLiteral("Обновить ПО CAN-процессора"))
            button = candidate;
    const auto press = [&] {
        if (button)
            button->click();
        else
            window.can_update()->start();
    };
    auto *timer = window.findChild<QTimer *>(QStringLiteral("can_info_timer"));
    QVERIFY(timer);

    // The firmware is fetched, then written only on a Yes to a question naming the unit, the
    // processor and the file. No writes nothing.
    const QString nothing_written = simulator.query(QStringLiteral("@4001 can-firmware"));
    const QString file_size = canlog.query(QStringLiteral("firmware")).section(' ', 0, 0);
    press();
    QTRY_COMPARE_WITH_TIMEOUT(script.messages.size(), 1, link_wait_ms);
    const scripted_dialogs::Message question = script.messages.takeFirst();
    QCOMPARE(question.kind, QStringLiteral("question"));
    QCOMPARE(question.text,
             QStringLiteral("Записать в CAN-процессор (версия X03-0a-1f) ПО с сервера CAN-LOG "
                            "(размер в байтах: %1)?\n\nУстройство: 4001: Bus\nЭто действие "
                            "нельзя отменить.")
                 .arg(file_size));
    QCOMPARE(window.statusBar()->currentMessage(),
             QStringLiteral("Обновление ПО CAN-процессора отменено"));
    QVERIFY(!timer->isActive());
    QCOMPARE(simulator.query(QStringLiteral("@4001 can-firmware")), nothing_written);

    // Yes: uploaded, then watched once a second (shortened here) until it finishes.
    script.question_answer = true;
    press();
    QTRY_VERIFY_WITH_TIMEOUT(timer->isActive(), link_wait_ms);
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages.takeFirst().kind, QStringLiteral("question"));
    QCOMPARE(timer->interval(), 1000);
    timer->setInterval(200);
    QTRY_VERIFY_WITH_TIMEOUT(!timer->isActive(), link_wait_ms);
    QCOMPARE(simulator.query(QStringLiteral("@4001 can-firmware")),
             canlog.query(QStringLiteral("firmware")));
    // The last read after the end shows the processor on its next software version.
    QTRY_VERIFY_WITH_TIMEOUT(label->text().contains(QStringLiteral("X03-0a-20")), link_wait_ms);
    QVERIFY2(label->text().endsWith(QStringLiteral("Процент обновления ПО CAN процессора: 100\n")),
             qPrintable(label->text()));
    QVERIFY(script.messages.isEmpty());
    QVERIFY(window.stop_worker(5000));
}

QTEST_MAIN(tst_app_can_update)
#include "tst_app_can_update.moc"
