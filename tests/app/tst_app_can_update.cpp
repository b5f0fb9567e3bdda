// A whole CAN processor update from the window, against the two stand-ins: the relay server
// with a unit that has a CAN processor, and the CAN-LOG service.
#include "can_round_trip_cases.h"
#include "can_update_controller.h"
#include "can_update_round_trip.h"
#include "canlog_account.h"
#include "canlog_process.h"
#include "connection_controller.h"
#include "mainwindow.h"
#include "named_child.h"
#include "relay_window_connection.h"
#include "scripted_dialogs.h"
#include "simulator_process.h"
#include "tsan_queued_calls.h"
#include "unit_session.h"

#include <QCommandLinkButton>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>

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

bool entered(const QSignalSpy &stages, Can_update_stage stage)
{
    return std::any_of(stages.cbegin(), stages.cend(), [stage](const QList<QVariant> &s) {
        return s.first().value<Can_update_stage>() == stage;
    });
}

} // namespace

class tst_app_can_update : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void update_from_the_window_runs_to_the_end_data();
    void update_from_the_window_runs_to_the_end();
    void every_case_of_the_round_trip_data();
    void every_case_of_the_round_trip();
    void cleanupTestCase();

private:
    bool connect_window();
    bool read_information();

    QTemporaryDir dir;
    // The table's: one window connected to one unit for every case.
    Simulator_process stand_in;
    Canlog_process service;
    scripted_dialogs::Shared table_script;
    std::unique_ptr<MainWindow> table_window;
    int information_reads = 0;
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
    const Canlog_account account(canlog.port());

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

void tst_app_can_update::every_case_of_the_round_trip_data()
{
    add_can_round_trip_rows();
}

// Each case through the window: the stand-ins set up, the processor's information read again,
// the button, a Yes to the question once the file is there, and the update's end as the round
// trip reports it, on the status bar and on the CAN page.
void tst_app_can_update::every_case_of_the_round_trip()
{
    QFETCH(int, index);
    const Can_round_trip_case &row = can_round_trip_cases()[index];
    QVERIFY(connect_window());
    const Canlog_account account(service.port());
    QVERIFY(stand_in.send(QStringLiteral("fault clear")));
    QVERIFY(service.send(QStringLiteral("fault clear")));
    for (const QString &line : can_round_trip_unit_lines(row, QStringLiteral("@4001 ")))
        QVERIFY2(stand_in.send(line), qPrintable(stand_in.error_string()));
    for (const QString &line : row.canlog)
        QVERIFY2(service.send(line), qPrintable(service.error_string()));
    QVERIFY(read_information()); // the update starts from what was read last

    Can_update_round_trip &trip = table_window->can_update()->round_trip();
    Can_update_round_trip::Bounds bounds;
    bounds.poll_ms = can_test_poll_ms;
    bounds.stall_ms = can_test_stall_ms;
    trip.set_bounds(bounds);
    QSignalSpy stages(&trip, &Can_update_round_trip::stage_changed);
    QSignalSpy finished(&trip, &Can_update_round_trip::finished);
    table_script.messages.clear();
    table_window->can_update()->start();
    QVERIFY(finished.wait(link_wait_ms));
    const auto outcome = finished.first().first().value<Can_update_outcome>();
    QCOMPARE(outcome.result, row.result);
    QTRY_COMPARE_WITH_TIMEOUT(table_window->statusBar()->currentMessage(), row.text, link_wait_ms);
    QVERIFY(!table_window->findChild<QTimer *>(QStringLiteral("can_info_timer"))->isActive());

    // Asked once the file was there; followed only after the unit took it; read once more
    // after 100, and shown so on the CAN page.
    const bool fetched = row.result != Can_update_result::fetch_failed;
    QCOMPARE(table_script.messages.size(), fetched ? 1 : 0);
    QCOMPARE(entered(stages, Can_update_stage::watching), outcome.uploaded);
    QCOMPARE(outcome.uploaded, row.result != Can_update_result::upload_failed && fetched);
    QCOMPARE(entered(stages, Can_update_stage::finishing), outcome.ok());
    if (outcome.ok()) {
        QVERIFY(!outcome.version_after.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(
            information_label(table_window.get())
                ->text()
                .endsWith(QStringLiteral("Процент обновления ПО CAN процессора: 100\n")),
            link_wait_ms);
    }
}

void tst_app_can_update::cleanupTestCase()
{
    if (table_window)
        QVERIFY(table_window->stop_worker(5000));
    table_window.reset();
}

bool tst_app_can_update::connect_window()
{
    if (table_window)
        return true;
    if (!stand_in.start_relay({"4001:Bus:36"}) ||
        !service.start({"--login", "tech", "--password", "secret"}))
        return false;
    table_script.device_answer = QStringLiteral("4001: Bus");
    table_script.question_answer = true;
    table_window = std::make_unique<MainWindow>();
    table_window->set_user_dialogs(std::make_unique<scripted_dialogs>(table_script));
    table_window->show();
    connect(table_window->connection()->session(), &Unit_session::finished, this,
            [this](const Outcome &outcome) {
                information_reads += outcome.kind == Request_kind::can_info && outcome.ok();
            });
    Relay_window_connection relay(*table_window);
    if (!relay.start(stand_in.relay_port(), Relay_window_connection::Dialog_check::shown))
        return false;
    return QTest::qWaitFor(
        [this] { return information_label(table_window.get()) && information_reads > 0; },
        link_wait_ms);
}

bool tst_app_can_update::read_information()
{
    const int before = information_reads;
    table_window->connection()->request_can_info();
    return QTest::qWaitFor([&] { return information_reads > before; }, link_wait_ms);
}

QTEST_MAIN(tst_app_can_update)
#include "tst_app_can_update.moc"
