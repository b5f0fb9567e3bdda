// The whole shell against the relay stand-in: connect through the connection window, choose a
// unit, get past a refused PIN, watch live values, download the LOG, disconnect.
#include "mainwindow.h"
#include "named_child.h"
#include "relay_window_connection.h"
#include "scripted_dialogs.h"
#include "simulator_process.h"
#include "state_row_values.h"
#include "status_line.h"
#include "tsan_queued_calls.h"

#include <QCommandLinkButton>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTreeView>
#include <QtTest>

namespace
{

constexpr int link_wait_ms = 20000;

} // namespace

class tst_app_relay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void connect_watch_read_log_and_disconnect();

private:
    QTemporaryDir dir;
};

void tst_app_relay::initTestCase()
{
    model_queued_calls_for_tsan();
    QVERIFY(QDir::setCurrent(dir.path()));
}

void tst_app_relay::connect_watch_read_log_and_disconnect()
{
    Simulator_process simulator;
    // The unit's PIN is not the default one, so the first authorisation is refused.
    QVERIFY2(simulator.start_relay({"3001:Loader 12:40:1111", "3002:Truck 41:41:4321"}),
             qPrintable(simulator.error_string()));

    scripted_dialogs::Shared script;
    script.device_answer = QStringLiteral("3002: Truck 41");
    script.pin_answers = {QStringLiteral("0000")};
    for (int i = 0; i < 4; ++i) // spare answers for a retry that races the worker's pass
        script.pin_answers << QStringLiteral("4321");
    MainWindow window;
    window.set_user_dialogs(std::make_unique<scripted_dialogs>(script));
    window.show();

    Relay_window_connection relay(window);
    QVERIFY(relay.start(simulator.relay_port(), Relay_window_connection::Dialog_check::shown));

    QTRY_COMPARE_WITH_TIMEOUT(child<QCommandLinkButton>(&window, "ConnectToDevice")->text(),
                              QStringLiteral("Отключиться"), link_wait_ms);
    QCOMPARE(script.offered_devices, QStringList({"3001: Loader 12", "3002: Truck 41"}));
    QVERIFY(script.pin_answers.size() <= 3); // the default PIN and "0000" refused, then "4321"
    QCOMPARE(window.windowTitle(), QStringLiteral("Конфигуратор 1.19 - 3002: Truck 41"));
    QVERIFY(script.messages.isEmpty());

    // Live values from the unit: its type rebuilt the pages, polling fills the system page.
    // Looked up afresh each time: the unit's type replaces the pages, and the old set lingers
    // until its deferred delete.
    const auto system = [&] { return child<QTreeView>(&window, "StateSysView")->model(); };
    QTRY_COMPARE_WITH_TIMEOUT(value_of(system(), "Тип устройства:").data().toInt(), 41,
                              link_wait_ms);
    const QString imei = text_value(simulator.query(QStringLiteral("@3002 get 5")));
    QVERIFY(!imei.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(value_of(system(), "IMEI:").data().toString(), imei, link_wait_ms);
    // Type 41 has them all, the four CAN groups on one tab.
    QCOMPARE(child<QTabWidget>(&window, "sysStateTabs")->count(), 7);
    QCOMPARE(child<QTabWidget>(&window, "stateCanTabs")->count(), 4);

    // The navigation tab makes the worker poll the navigation group.
    QVERIFY(simulator.send(QStringLiteral("@3002 set-param 101 55.75")));
    child<QTabWidget>(&window, "sysStateTabs")->setCurrentIndex(1);
    auto *navigation = child<QTreeView>(&window, "StateNavView");
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(value_of(navigation->model(), "Широта:").data().toDouble() -
                                  double(float_value(simulator.query("@3002 get 101")))) < 1e-6,
                             link_wait_ms);

    // The LOG arrives in pieces; the view holds it line by line, in order, nothing doubled.
    child<QCommandLinkButton>(&window, "SystemDiag")->click();
    child<QPushButton>(&window, "GetLOG")->click();
    QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(),
                              QStringLiteral("LOG файл успешно загружен"), link_wait_ms);
    const QStringList lines =
        child<QPlainTextEdit>(&window, "LOGOutput")->toPlainText().split(QLatin1Char('\n'));
    QVERIFY2(lines.size() > 40, qPrintable(QString::number(lines.size())));
    QVERIFY2(lines.first().endsWith(QStringLiteral("Включение питания")),
             qPrintable(lines.first()));
    const QRegularExpression line_pattern(
        QStringLiteral("^2024-03-12 (\\d\\d:\\d\\d:\\d\\d) \\S.*$"));
    QString previous_time;
    for (int i = 0; i + 1 < lines.size(); ++i) { // the last line may be cut by the LOG's size
        const QRegularExpressionMatch line = line_pattern.match(lines[i]);
        QVERIFY2(line.hasMatch(), qPrintable(lines[i]));
        QVERIFY2(line.captured(1) > previous_time, qPrintable(lines[i])); // in file order
        previous_time = line.captured(1);
    }

    child<QCommandLinkButton>(&window, "ConnectToDevice")->click();
    QTRY_COMPARE_WITH_TIMEOUT(child<QCommandLinkButton>(&window, "ConnectToDevice")->text(),
                              QStringLiteral("Соединиться"), link_wait_ms);
    // The disconnection is the link's state, not an outcome: the LOG's stays readable first.
    QCOMPARE(window.status_line()->history().last().text,
             QStringLiteral("LOG файл успешно загружен"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Конфигуратор 1.19"));
    QVERIFY(script.messages.isEmpty()); // a requested disconnection is no error
    QTRY_VERIFY_WITH_TIMEOUT(simulator.query(QStringLiteral("count close")).toInt() >= 1,
                             link_wait_ms);
    QVERIFY(window.stop_worker(5000));
}

QTEST_MAIN(tst_app_relay)
#include "tst_app_relay.moc"
