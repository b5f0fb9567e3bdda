// The state pages against the relay stand-in: values appear row by row as they are read, only
// once read from this unit, go back to "---" when it leaves, a page slow to read says how fresh
// it is, and a unit that refuses every read is reported.
#include "connection_controller.h"
#include "mainwindow.h"
#include "named_child.h"
#include "relay_window_connection.h"
#include "scripted_dialogs.h"
#include "simulator_process.h"
#include "state_freshness_label.h"
#include "state_row_values.h"
#include "tsan_queued_calls.h"
#include "usb_handler.h"

#include <QCommandLinkButton>
#include <QDir>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace
{

constexpr int link_wait_ms = 20000;
const QString dashes = QStringLiteral("---");

} // namespace

class tst_state_pages_live : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rows_show_values_as_they_arrive_and_the_page_says_how_fresh();
    void a_unit_refusing_every_read_is_reported();

private:
    bool connect_through_relay();
    QTreeView *view(const char *name) { return child<QTreeView>(window.get(), name); }
    QTabWidget *state_tabs() { return child<QTabWidget>(window.get(), "sysStateTabs"); }

    QTemporaryDir dir;
    std::unique_ptr<Simulator_process> simulator;
    scripted_dialogs::Shared script;
    std::unique_ptr<MainWindow> window;
    QStringList statuses; // every status text the worker sent
};

void tst_state_pages_live::initTestCase()
{
    model_queued_calls_for_tsan();
    QVERIFY(QDir::setCurrent(dir.path()));
}

void tst_state_pages_live::init()
{
    simulator = std::make_unique<Simulator_process>();
    QVERIFY2(simulator->start_relay({"3002:Truck 41:41"}), qPrintable(simulator->error_string()));
    script = {};
    script.device_answer = QStringLiteral("3002: Truck 41");
    statuses.clear();
    window = std::make_unique<MainWindow>();
    window->set_user_dialogs(std::make_unique<scripted_dialogs>(script));
    connect(window->connection()->session(), &Unit_session::status, window.get(),
            [this](const QString &text) { statuses << text; });
    window->show();
}

void tst_state_pages_live::cleanup()
{
    QVERIFY(window->stop_worker(5000));
    window.reset();
    simulator.reset();
}

bool tst_state_pages_live::connect_through_relay()
{
    Relay_window_connection relay(*window);
    if (!relay.start(simulator->relay_port()))
        return false;
    QElapsedTimer clock;
    clock.start();
    while (!relay.link_up() && clock.elapsed() < link_wait_ms)
        QTest::qWait(10);
    // The unit's type rebuilds the pages; the values below belong to the rebuilt ones. The old
    // set reads the same record and lingers until its deferred delete, so its type row may say
    // 41 before the rebuild: the rebuild is done once the worker's "Устройство подключено",
    // sent after the type, has reached the window.
    const auto rebuilt = [this] {
        return statuses.contains(QStringLiteral("Устройство подключено")) &&
               value_of(view("StateSysView")->model(), QStringLiteral("Тип устройства:")).data() ==
                   41;
    };
    while (!rebuilt() && clock.elapsed() < link_wait_ms) {
        QTest::qWait(10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return clock.elapsed() < link_wait_ms;
}

void tst_state_pages_live::rows_show_values_as_they_arrive_and_the_page_says_how_fresh()
{
    auto *freshness = window->findChild<State_freshness_label *>();
    QVERIFY(freshness);
    freshness->set_threshold_ms(500);
    QVERIFY(connect_through_relay());

    // The navigation group is not read while the system page is shown: nothing to show yet.
    const QAbstractItemModel *navigation = view("StateNavView")->model();
    const QModelIndex latitude = value_of(navigation, QStringLiteral("Широта:"));
    const QModelIndex last_geozone = value_of(navigation, QStringLiteral("Геозона 50"),
                                              value_of(navigation, "Геозоны:").siblingAtColumn(0));
    QVERIFY(latitude.isValid() && last_geozone.isValid());
    QCOMPARE(latitude.data().toString(), dashes);
    QCOMPARE(value_of(navigation, QStringLiteral("Датчик движения GPS:")).data().toString(),
             dashes);
    QTRY_VERIFY_WITH_TIMEOUT(
        value_of(view("StateSysView")->model(), QStringLiteral("IMEI:")).data() != dashes,
        link_wait_ms);

    // On a slow link the first row shows its value long before the group's last one is read.
    QVERIFY(simulator->send(QStringLiteral("fault delay 40 on read always")));
    QVERIFY(simulator->send(QStringLiteral("@3002 set-param 101 55.75")));
    QSignalSpy redrawn(navigation, &QAbstractItemModel::dataChanged);
    state_tabs()->setCurrentIndex(1);
    // The model reads the stored value at once; the row is redrawn when the worker's report
    // reaches the window, so wait for the redraw itself.
    const auto latitude_redrawn = [&] {
        return std::any_of(redrawn.cbegin(), redrawn.cend(), [&](const QList<QVariant> &signal) {
            return signal.at(0).value<QModelIndex>() == latitude;
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(latitude_redrawn(), link_wait_ms);
    QCOMPARE(last_geozone.data().toString(), dashes);
    QCOMPARE(latitude.data().toFloat(), float_value(simulator->query("@3002 get 101")));
    QVERIFY(!freshness->isVisibleTo(window.get()));

    // A refresh that takes longer than the threshold: the page says how old it is.
    const QRegularExpression age(QStringLiteral("^обновлено \\d+ с назад$"));
    QTRY_VERIFY_WITH_TIMEOUT(freshness->isVisibleTo(window.get()), link_wait_ms);
    QVERIFY2(age.match(freshness->text()).hasMatch(), qPrintable(freshness->text()));
    QVERIFY(last_geozone.data() != dashes);

    // The unit leaves: the page being looked at shows nothing of it at once.
    QVERIFY(simulator->send(QStringLiteral("fault clear")));
    child<QCommandLinkButton>(window.get(), "ConnectToDevice")->click();
    QTRY_COMPARE_WITH_TIMEOUT(child<QCommandLinkButton>(window.get(), "ConnectToDevice")->text(),
                              QStringLiteral("Соединиться"), link_wait_ms);
    QCOMPARE(latitude.data().toString(), dashes);
    QCOMPARE(last_geozone.data().toString(), dashes);
    QVERIFY(!freshness->isVisibleTo(window.get()));
}

void tst_state_pages_live::a_unit_refusing_every_read_is_reported()
{
    // The unit type is read; every read after it is refused with result 7.
    QVERIFY(simulator->send(QStringLiteral("fault result 7 on read after 1 always")));
    QVERIFY(connect_through_relay());

    const QString refusal =
        QStringLiteral("Устройство отклонило чтение параметров 2–20 (код ответа 7)");
    QTRY_VERIFY_WITH_TIMEOUT(statuses.contains(refusal), link_wait_ms);
    QTRY_COMPARE_WITH_TIMEOUT(window->statusBar()->currentMessage(), refusal, link_wait_ms);
    const QAbstractItemModel *system = view("StateSysView")->model();
    for (const char *row : {"IMEI:", "Серийный номер устройства:", "Текущее время:"})
        QCOMPARE(value_of(system, QString::fromUtf8(row)).data().toString(), dashes);
    QCOMPARE(child<QCommandLinkButton>(window.get(), "ConnectToDevice")->text(),
             QStringLiteral("Отключиться")); // refused, not lost: the link stays
}

QTEST_MAIN(tst_state_pages_live)
#include "tst_state_pages_live.moc"
