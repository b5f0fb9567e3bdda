// Unit actions against a simulated unit plugged in by USB (a pseudo-terminal named by
// link/serial_port): irreversible ones ask first and send nothing on No; a request raised while
// no unit is connected never reaches the next one; commands for hardware the unit lacks are
// neither offered nor sent; a language switch keeps what the window shows of the unit.
#include "connection_controller.h"
#include "connection_window.h"
#include "mainwindow.h"
#include "page_set_controller.h"
#include "program_settings.h"
#include "scripted_dialogs.h"
#include "simulator_process.h"
#include "tsan_queued_calls.h"
#include "usb_handler.h"
#include "window_outcomes.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDir>
#include <QLabel>
#include <QMap>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace
{

constexpr int link_wait_ms = 20000;
const QString zero_u32 = QStringLiteral("00000000");

// The command button in the row captioned `caption`, or captioned so itself.
QAbstractButton *state_button(QWidget &window, const char *view_name, const QString &caption)
{
    auto *view = window.findChild<QTreeView *>(QLatin1String(view_name));
    QList<QModelIndex> pending = {QModelIndex()};
    while (view && !pending.isEmpty()) {
        const QModelIndex parent = pending.takeFirst();
        const QAbstractItemModel *model = view->model();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex first = model->index(row, 0, parent);
            pending << first;
            for (int column = 0; column < model->columnCount(parent); ++column) {
                auto *button = qobject_cast<QAbstractButton *>(
                    view->indexWidget(model->index(row, column, parent)));
                if (button && (button->text() == caption || first.data().toString() == caption))
                    return button;
            }
        }
    }
    return nullptr;
}

} // namespace

class tst_app_unit_actions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void irreversible_actions_ask_and_nothing_waits_for_a_unit();
    void commands_reach_only_hardware_the_unit_has();
    void commands_reach_only_hardware_the_unit_has_data();
    void a_language_switch_keeps_can_information_and_status();

private:
    // A window connected over USB to `unit`; false when it did not connect in time.
    bool connect_window(MainWindow &window, Simulator_process &unit, int unit_type);

    QTemporaryDir dir;
    scripted_dialogs::Shared script;
    Program_settings original = Program_settings::instance();
};

void tst_app_unit_actions::initTestCase()
{
    model_queued_calls_for_tsan();
    QVERIFY(QDir::setCurrent(dir.path()));
}

void tst_app_unit_actions::irreversible_actions_ask_and_nothing_waits_for_a_unit()
{
    Simulator_process unit;
    QVERIFY2(unit.start_pty(41), qPrintable(unit.error_string()));
    Program_settings over_pty = original;
    over_pty.serial_port = unit.pty_path();
    Program_settings::set_instance(over_pty);

    MainWindow window;
    window.set_user_dialogs(std::make_unique<scripted_dialogs>(script));
    auto *connect_button =
        window.findChild<QCommandLinkButton *>(QStringLiteral("ConnectToDevice"));
    const auto connect_unit = [&] {
        connect_button->click();
        window.findChild<QCommandLinkButton *>(QStringLiteral("commandLinkButton_connect"))
            ->click();
    };
    connect_unit();
    const QString imei = QString::fromLatin1(
        QByteArray::fromHex(unit.query(QStringLiteral("get 5 0")).toLatin1()).constData());
    QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(),
                              QStringLiteral("Конфигуратор 1.19 - USB, тип 41, IMEI %1").arg(imei),
                              link_wait_ms);

    // Answered No: nothing reaches the unit. The photo, which asks nothing, marks the point by
    // which anything raised before it has been served.
    QVERIFY(unit.send(QStringLiteral("set-param 113 123.5")));
    const QString odometer = unit.query(QStringLiteral("get 113"));
    QVERIFY(odometer != zero_u32);
    for (const char *caption :
         {"Сброс к заводским настройкам", "Очистка черного ящика", "Рестарт блока"})
        state_button(window, "StateSysView", QString::fromUtf8(caption))->click();
    state_button(window, "StateNavView", QStringLiteral("Одометр GPS:"))->click();
    QCOMPARE(script.messages.size(), 4);
    state_button(window, "StateSysView", QStringLiteral("Сделать фото"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(unit.query(QStringLiteral("count command 8")), QStringLiteral("1"),
                              link_wait_ms);
    for (const char *code : {"1", "5", "6"})
        QCOMPARE(unit.query(QStringLiteral("count command %1").arg(code)), QStringLiteral("0"));
    QCOMPARE(unit.query(QStringLiteral("get 113")), odometer);

    // Answered Yes: the counter is reset, the black box cleared (which ends the link).
    script.question_answer = true;
    state_button(window, "StateNavView", QStringLiteral("Одометр GPS:"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(unit.query(QStringLiteral("get 113")), zero_u32, link_wait_ms);
    state_button(window, "StateSysView", QStringLiteral("Очистка черного ящика"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(connect_button->text(), QStringLiteral("Соединиться"), link_wait_ms);
    QCOMPARE(unit.query(QStringLiteral("count command 6")), QStringLiteral("1"));

    // Without a unit the LOG cannot be asked for; a request raised on the worker in that gap
    // anyway (as by a click racing the disconnection) is dropped, not kept for the next unit.
    QVERIFY(!window.findChild<QAbstractButton *>(QStringLiteral("GetLOG"))->isEnabled());
    window.connection()->session()->download_log();
    window.connection()->session()->send_command(Unit_command_kind::factory_reset);
    connect_unit();
    QTRY_COMPARE_WITH_TIMEOUT(connect_button->text(), QStringLiteral("Отключиться"), link_wait_ms);
    state_button(window, "StateSysView", QStringLiteral("Сделать фото"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(unit.query(QStringLiteral("count command 8")), QStringLiteral("2"),
                              link_wait_ms);
    QCOMPARE(unit.query(QStringLiteral("count command 5")), QStringLiteral("0"));
    QVERIFY(
        window.findChild<QPlainTextEdit *>(QStringLiteral("LOGOutput"))->toPlainText().isEmpty());

    QVERIFY(window.stop_worker(5000));
    Program_settings::set_instance(original);
}

bool tst_app_unit_actions::connect_window(MainWindow &window, Simulator_process &unit,
                                          int unit_type)
{
    if (!unit.start_pty(unit_type))
        return false;
    Program_settings over_pty = original;
    over_pty.serial_port = unit.pty_path();
    Program_settings::set_instance(over_pty);
    window.set_user_dialogs(std::make_unique<scripted_dialogs>(script));
    Window_outcomes outcomes(window.connection());
    window.findChild<QCommandLinkButton *>(QStringLiteral("ConnectToDevice"))->click();
    window.findChild<QCommandLinkButton *>(QStringLiteral("commandLinkButton_connect"))->click();
    // The title and the record name the type as soon as it is read; the pages are rebuilt
    // for it when the connection's outcome arrives, which may be later: wait for all three.
    const QString title = QStringLiteral("тип %1,").arg(unit_type);
    return outcomes.wait_for(Request_kind::connect, link_wait_ms) &&
           QTest::qWaitFor(
               [&] {
                   return window.windowTitle().contains(title) &&
                          window.page_set()->current_unit_type() == unit_type;
               },
               link_wait_ms);
}

void tst_app_unit_actions::commands_reach_only_hardware_the_unit_has_data()
{
    QTest::addColumn<int>("unit_type");
    QTest::addColumn<bool>("camera");
    QTest::addColumn<bool>("can");
    QTest::newRow("36") << 36 << true << true;
    QTest::newRow("40") << 40 << false << false;
    QTest::newRow("41") << 41 << true << true;
    QTest::newRow("45") << 45 << false << true;
}

// The window offers a command only where the unit has its hardware; one raised on the worker
// anyway (a stale page, another front end) is refused by the link, typed, and never sent.
void tst_app_unit_actions::commands_reach_only_hardware_the_unit_has()
{
    QFETCH(int, unit_type);
    QFETCH(bool, camera);
    QFETCH(bool, can);
    Simulator_process unit;
    MainWindow window;
    QVERIFY2(connect_window(window, unit, unit_type), qPrintable(unit.error_string()));
    QCOMPARE(state_button(window, "StateSysView", QStringLiteral("Сделать фото")) != nullptr,
             camera);
    QCOMPARE(state_button(window, "StateSysView", QStringLiteral("Открыть двери")) != nullptr, can);

    struct Command {
        Unit_command_kind kind;
        int code;
        bool present;
    };
    const Command commands[] = {
        {Unit_command_kind::take_photo, 8, camera},
        {Unit_command_kind::flash_turn_signals, 9, can},
        {Unit_command_kind::close_doors, 10, can},
        {Unit_command_kind::open_doors, 11, can},
        {Unit_command_kind::open_driver_door, 12, can},
    };
    Unit_session *session = window.connection()->session();
    QObject receiver;
    QMap<Unit_command_kind, Outcome_result> outcomes;
    QStringList texts;
    connect(session, &Unit_session::finished, &receiver, [&](const Outcome &outcome) {
        if (outcome.kind == Request_kind::unit_command)
            outcomes[outcome.command] = outcome.result;
    });
    connect(session, &Unit_session::status, &receiver,
            [&](const QString &text, Status_kind) { texts << text; });
    for (const Command &command : commands)
        session->send_command(command.kind);
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 5, link_wait_ms);
    for (const Command &command : commands) {
        QVERIFY(outcomes.contains(command.kind));
        QCOMPARE(outcomes.value(command.kind),
                 command.present ? Outcome_result::done : Outcome_result::no_hardware);
        QCOMPARE(unit.query(QStringLiteral("count command %1").arg(command.code)),
                 QString::number(command.present ? 1 : 0));
    }
    // The user reads why nothing happened.
    QCOMPARE(texts.contains(QStringLiteral(
                 "Команда \"Сделать фото\" не отправлена: у устройства нет фотокамеры")),
             !camera);
    QVERIFY(window.stop_worker(5000));
    Program_settings::set_instance(original);
}

// The settings pages are made anew in the other language: the CAN processor information read
// at connection shows there at once, and the status bar's "connected" follows the language.
void tst_app_unit_actions::a_language_switch_keeps_can_information_and_status()
{
    Simulator_process unit;
    MainWindow window;
    QVERIFY2(connect_window(window, unit, 41), qPrintable(unit.error_string()));
    window.findChild<QCommandLinkButton *>(QStringLiteral("SystemSettings"))->click();
    const auto can_information = [&window] {
        for (QLabel *label : window.findChildren<QLabel *>())
            if (label->text().contains(QLatin1String("X0")))
                return label->text();
        return QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(!can_information().isEmpty(), link_wait_ms);
    QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(),
                              QStringLiteral("Устройство подключено"), link_wait_ms);

    window.findChild<QComboBox *>(QStringLiteral("LanguageCombo"))->setCurrentIndex(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(can_information().startsWith(QLatin1String("CAN mcu info:\n")),
             qPrintable(can_information()));
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Device connected"));

    window.findChild<QComboBox *>(QStringLiteral("LanguageCombo"))->setCurrentIndex(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(can_information().startsWith(QStringLiteral("Информация о CAN-процессоре:\n")));
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Устройство подключено"));
    QVERIFY(window.stop_worker(5000));
    Program_settings::set_instance(original);
}

QTEST_MAIN(tst_app_unit_actions)
#include "tst_app_unit_actions.moc"
