// Irreversible unit actions against a simulated unit plugged in by USB (a pseudo-terminal named
// by link/serial_port): each asks first and sends nothing on No; a request raised while no unit
// is connected never reaches the next one.
#include "connection_window.h"
#include "mainwindow.h"
#include "program_settings.h"
#include "scripted_dialogs.h"
#include "simulator_process.h"
#include "tsan_queued_calls.h"
#include "usb_handler.h"

#include <QAbstractButton>
#include <QCommandLinkButton>
#include <QDir>
#include <QPlainTextEdit>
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

private:
    QTemporaryDir dir;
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
    const Program_settings original = Program_settings::instance();
    Program_settings over_pty = original;
    over_pty.serial_port = unit.pty_path();
    Program_settings::set_instance(over_pty);

    scripted_dialogs::Shared script;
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
    window.device_worker()->on_download_log();
    window.device_worker()->on_tofactory();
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

QTEST_MAIN(tst_app_unit_actions)
#include "tst_app_unit_actions.moc"
