// The status bar against the relay stand-in, in English: the worker's texts follow the
// language, "Settings downloaded" survives the polls and CAN information reads that follow it,
// a fast link never flashes reading texts, and the history lists the outcomes in order.
//
// With CONFIGURATOR_SHOTS_DIR set, pictures of the diagnostics page with the history are saved
// there (status_history_ru.png, status_history_en.png).
#include "connection_controller.h"
#include "mainwindow.h"
#include "named_child.h"
#include "program_settings.h"
#include "relay_window_connection.h"
#include "scripted_dialogs.h"
#include "simulator_process.h"
#include "status_line.h"
#include "tsan_queued_calls.h"
#include "usb_handler.h"

#include <QComboBox>
#include <QCommandLinkButton>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

constexpr int link_wait_ms = 20000;

void save_picture(QWidget &window, const QString &name)
{
    const QString dir = qEnvironmentVariable("CONFIGURATOR_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    QTest::qWait(100); // the language change and the layout it asks for are posted
    window.grab().save(QDir(dir).filePath(name));
}

} // namespace

class tst_status_relay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void english_outcomes_survive_polling();

private:
    void connect_through_the_dialog(MainWindow &window, quint16 port);

    QTemporaryDir dir;
};

void tst_status_relay::initTestCase()
{
    model_queued_calls_for_tsan();
    QVERIFY(QDir::setCurrent(dir.path()));
}

void tst_status_relay::connect_through_the_dialog(MainWindow &window, quint16 port)
{
    Relay_window_connection relay(window);
    QVERIFY(relay.start(port, Relay_window_connection::Dialog_check::shown));
}

void tst_status_relay::english_outcomes_survive_polling()
{
    Simulator_process simulator;
    const QString unit =
        QStringLiteral("5001:Truck 41:41:") + Program_settings::instance().default_pin;
    QVERIFY2(simulator.start_relay({unit}), qPrintable(simulator.error_string()));
    scripted_dialogs::Shared script;
    script.device_answer = QStringLiteral("5001: Truck 41");
    script.question_answer = true; // should writing settings ask first
    MainWindow window;
    window.set_user_dialogs(std::make_unique<scripted_dialogs>(script));
    window.resize(1100, 700);
    window.show();
    Status_line::Timing timing;
    timing.hold_ms = 600000; // the polls below must not outlast it
    window.status_line()->set_timing(timing);

    child<QComboBox>(&window, "LanguageCombo")->setCurrentIndex(1);
    QStringList shown;
    connect(window.statusBar(), &QStatusBar::messageChanged, this,
            [&](const QString &message) { shown << message; });
    connect_through_the_dialog(window, simulator.relay_port());
    Unit_session *session = window.connection()->session();
    QTRY_VERIFY_WITH_TIMEOUT(session->is_open() && window.statusBar()->currentMessage() ==
                                                       QStringLiteral("Device connected"),
                             link_wait_ms);

    QSignalSpy polls(session, &Unit_session::state_updated);
    QSignalSpy can_reads(session, &Unit_session::can_info);
    child<QAbstractButton>(&window, "DownloadSettings")->click();
    QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(),
                              QStringLiteral("Settings downloaded"), link_wait_ms);
    const int polls_before = polls.count();
    QTRY_VERIFY_WITH_TIMEOUT(polls.count() >= polls_before + 2 && can_reads.count() >= 1,
                             link_wait_ms);
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Settings downloaded"));
    for (const QString &message : shown)
        QVERIFY2(!message.startsWith(QStringLiteral("Read parameter")), qPrintable(message));

    // Writing them back: the chunks are counted in English too, and the outcome replaces the
    // one before at once.
    shown.clear();
    child<QAbstractButton>(&window, "UploadSettings")->click();
    QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(),
                              QStringLiteral("Settings written and verified"), link_wait_ms);
    const QRegularExpression first_chunk(QStringLiteral("^Uploading chunk 1 from \\d+$"));
    QVERIFY2(!shown.filter(first_chunk).isEmpty(), qPrintable(shown.join(QLatin1Char('|'))));

    QStringList outcomes;
    for (const Status_line::Entry &entry : window.status_line()->history()) {
        outcomes << entry.text;
        QCOMPARE(entry.unit, script.device_answer); // several units in a session read apart
    }
    QCOMPARE(outcomes,
             QStringList({QStringLiteral("Device connected"), QStringLiteral("Settings downloaded"),
                          QStringLiteral("Settings uploaded"),
                          QStringLiteral("Settings written and verified")}));

    child<QCommandLinkButton>(&window, "SystemDiag")->click();
    auto *list = child<QListWidget>(&window, "StatusHistoryList");
    QCOMPARE(list->count(), 4);
    QVERIFY2(list->item(3)->text().endsWith(
                 QStringLiteral("  [5001: Truck 41]  Settings written and verified")),
             qPrintable(list->item(3)->text()));
    QCOMPARE(list->accessibleName(), QStringLiteral("Recent messages"));
    save_picture(window, QStringLiteral("status_history_en.png"));
    child<QComboBox>(&window, "LanguageCombo")->setCurrentIndex(0);
    QTRY_COMPARE(list->accessibleName(), QStringLiteral("Последние сообщения")); // posted
    window.status_line()->outcome(QStringLiteral("Настройки загружены"));
    save_picture(window, QStringLiteral("status_history_ru.png"));
    QVERIFY(window.stop_worker(5000));
}

QTEST_MAIN(tst_status_relay)
#include "tst_status_relay.moc"
