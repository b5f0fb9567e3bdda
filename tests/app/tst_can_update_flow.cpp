// The CAN update flow in the window, offscreen: when it starts, what a failed or cancelled fetch
// does, and the information label. How the processor's own update ends is the round trip's
// table, run against the unit stand-in (tst_app_can_update).
#include "can_update_controller.h"
#include "can_update_round_trip.h"
#include "canlog_account.h"
#include "canlog_process.h"
#include "connection_controller.h"
#include "device_config.h"
#include "mainwindow.h"
#include "scripted_dialogs.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <optional>

namespace
{

// Upper limit for the waiting checks, in milliseconds; they return as soon as their condition
// holds, so only a failing run takes this long.
constexpr int wait_ms = 10000;

// The percentage is no argument of take_info(): the controller finds it in the shared record. A
// test therefore sets it here first and calls take_info() afterwards.
void set_percentage(float percent)
{
    Device_config &record = Device_config::shared();
    record.copy_in(record.live_storage(2999), &percent, sizeof percent);
}

// How many times the update reached `stage`.
int entered(const QSignalSpy &stages, Can_update_stage stage)
{
    return int(std::count_if(stages.cbegin(), stages.cend(), [stage](const QList<QVariant> &s) {
        return s.first().value<Can_update_stage>() == stage;
    }));
}

// The six bytes land at offsets 8 to 13 of the structure and reach the label in two groups:
// offsets 11 to 13 as the version, offsets 10, 9 and 8, in that order, as the firmware date.
TCan_boot_inf information_with(const uint8_t (&bytes_8_to_13)[6])
{
    TCan_boot_inf info;
    std::memcpy(reinterpret_cast<uint8_t *>(&info) + 8, bytes_8_to_13, 6);
    info.valid = 1;
    return info;
}

// A unit connected whose CAN processor information has been read: what the update starts from.
void connect_unit_with_information(MainWindow &window)
{
    window.connection()->unit_connected_report();
    Device_config &record = Device_config::shared();
    const TCan_boot_inf info = information_with({0x05, 0x0C, 0x11, 0x03, 0x0A, 0x1F});
    // The record is shared by the whole process and outlives the window of one test, so
    // information stored here is still there for later tests unless they forget it.
    record.store_read_value(record.live_storage(2998), &info, sizeof info);
}

// A loopback port where nobody listens.
quint16 closed_port()
{
    // Listening without naming a port lets the system choose a free one. The server is destroyed
    // on return, so the number handed back belongs to a port that now refuses connections.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

} // namespace

class tst_can_update_flow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void button_without_a_unit_does_nothing();
    void unit_without_information_is_refused();
    void failed_download_neither_uploads_nor_watches();
    void cancel_ends_the_download_with_its_text();
    void label_shows_the_information();

private:
    void use_service(quint16 port, const QStringList &stand_in_lines = {});
    // Looked up by object name, so the result is null if the timer is renamed; init() checks for
    // that before a test dereferences it.
    QTimer *can_info_timer() const { return window->findChild<QTimer *>("can_info_timer"); }

    QTemporaryDir dir;
    scripted_dialogs::Shared script;
    std::unique_ptr<MainWindow> window;
    QLabel label;
    std::optional<Canlog_account> account; // the program settings of a test's service
    Canlog_process canlog;
};

void tst_can_update_flow::initTestCase()
{
    QVERIFY(QDir::setCurrent(dir.path()));
    QVERIFY2(canlog.start({"--login", "tech", "--password", "secret"}),
             qPrintable(canlog.error_string()));
}

void tst_can_update_flow::init()
{
    // Clears the messages and answers of the previous test in place. The dialogs handed to the
    // window below work on this same object, which is how a test reads what was shown.
    script = scripted_dialogs::Shared();
    window = std::make_unique<MainWindow>();
    window->set_user_dialogs(std::make_unique<scripted_dialogs>(script));
    window->can_update()->set_info_label(
        &label); // the CAN page's label (type 36 has a CAN processor)
    QVERIFY(can_info_timer());
}

void tst_can_update_flow::cleanup()
{
    window.reset();
    account.reset();
}

void tst_can_update_flow::use_service(quint16 port, const QStringList &stand_in_lines)
{
    account.emplace(port);
    QVERIFY(canlog.send(QStringLiteral("fault clear")));
    for (const QString &line : stand_in_lines)
        QVERIFY2(canlog.send(line), qPrintable(canlog.error_string()));
}

void tst_can_update_flow::button_without_a_unit_does_nothing()
{
    use_service(canlog.port());
    const QString shown = window->statusBar()->currentMessage();
    window->can_update()->start();
    QCOMPARE(window->statusBar()->currentMessage(), shown);
    // No exchange was started: its cancel button is made with the first one.
    for (QPushButton *button : window->findChildren<QPushButton *>())
        QVERIFY(button->accessibleName() != QStringLiteral("Отмена"));
    QVERIFY(!can_info_timer()->isActive());
}

// The processor's information names the firmware to fetch: not read from this unit, the
// update does not start.
void tst_can_update_flow::unit_without_information_is_refused()
{
    use_service(canlog.port());
    // Earlier tests may already have made requests to the same process, so the count is compared
    // with this starting value and not with zero.
    const int requests = canlog.query(QStringLiteral("count requests")).toInt();
    window->connection()->unit_connected_report();
    // Forgotten after the connection is reported, so that information stored by an earlier test
    // cannot let the update start.
    Device_config::shared().forget_read_values();
    window->can_update()->start();
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages[0].kind, QStringLiteral("critical"));
    QCOMPARE(script.messages[0].text,
             QStringLiteral("Информация о CAN-процессоре не считана с устройства: обновление ПО "
                            "CAN-процессора невозможно"));
    QCOMPARE(canlog.query(QStringLiteral("count requests")).toInt(), requests);
    QVERIFY(!can_info_timer()->isActive());
}

void tst_can_update_flow::failed_download_neither_uploads_nor_watches()
{
    use_service(closed_port());
    connect_unit_with_information(*window);
    QSignalSpy stages(&window->can_update()->round_trip(), &Can_update_round_trip::stage_changed);
    window->can_update()->start();
    QTRY_COMPARE_WITH_TIMEOUT(window->statusBar()->currentMessage(),
                              QStringLiteral("Ошибка подключения к серверу CAN-LOG"), wait_ms);
    QCOMPARE(entered(stages, Can_update_stage::uploading), 0);
    QVERIFY(!can_info_timer()->isActive());
}

void tst_can_update_flow::cancel_ends_the_download_with_its_text()
{
    use_service(canlog.port(), {QStringLiteral("fault drip 20")});
    connect_unit_with_information(*window);
    window->show();
    QSignalSpy stages(&window->can_update()->round_trip(), &Can_update_round_trip::stage_changed);
    window->can_update()->start();
    QPushButton *cancel = nullptr;
    for (QPushButton *button : window->findChildren<QPushButton *>())
        if (button->accessibleName() == QStringLiteral("Отмена"))
            cancel = button;
    QVERIFY(cancel);
    QTRY_VERIFY_WITH_TIMEOUT(cancel->isVisible(), wait_ms);
    // The window keeps running while the service drips: progress reaches the status bar.
    QTRY_VERIFY_WITH_TIMEOUT(
        window->statusBar()->currentMessage().startsWith(QStringLiteral("Сервер CAN-LOG")),
        wait_ms);
    cancel->click();
    QTRY_COMPARE_WITH_TIMEOUT(window->statusBar()->currentMessage(),
                              QStringLiteral("Обновление ПО CAN-процессора отменено"), wait_ms);
    QVERIFY(!cancel->isVisible());
    QCOMPARE(entered(stages, Can_update_stage::uploading), 0);
    QVERIFY(!can_info_timer()->isActive());
}

void tst_can_update_flow::label_shows_the_information()
{
    set_percentage(99.9f);
    window->can_update()->take_info(information_with({0x05, 0x0C, 0x11, 0x03, 0x0A, 0x1F}));
    const QStringList lines = label.text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 5); // four lines, each ending with a line feed
    QCOMPARE(lines[0], QStringLiteral("Информация о CAN-процессоре:"));
    QCOMPARE(lines[1], QStringLiteral("Версия процессора: X03-0a-1f"));
    QCOMPARE(lines[2], QStringLiteral("Дата прошивки: 11.0c.05"));
    QCOMPARE(lines[3], QStringLiteral("Процент обновления ПО CAN процессора: 99"));
    // No settings were read: the status line does not say they were.
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Соединение не установлено"));
}

QTEST_MAIN(tst_can_update_flow)
#include "tst_can_update_flow.moc"
