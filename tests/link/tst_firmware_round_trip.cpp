// A firmware update as a unit goes through it, against the stand-ins: the unit takes the
// firmware, leaves to restart, comes back at the same place (a pty behind the same stable
// path, or the same id on the relay's list) and reports its new version (or the one it had,
// which is no update); or never comes back.
#include "device_config.h"
#include "firmware_round_trip.h"
#include "simulator_process.h"
#include "unit_session.h"
#include "usb_handler.h"
#include "worker_harness.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{

enum Transport { PTY, RELAY };
enum Return { BACK, QUICKLY, SAME_VERSION, NEVER };

const QString unit_id = QStringLiteral("1001");
const QString new_version = QStringLiteral("FW-4.0.0 build 2026-12-01");

} // namespace

class tst_firmware_round_trip : public QObject
{
    Q_OBJECT

private slots:
    void unit_goes_and_comes_back_data();
    void unit_goes_and_comes_back();
};

void tst_firmware_round_trip::unit_goes_and_comes_back_data()
{
    QTest::addColumn<int>("transport");
    QTest::addColumn<int>("comes_back");
    QTest::addColumn<bool>("interrupted"); // a poll interruption left over from the window
    QTest::newRow("pty, back with the new version") << int(PTY) << int(BACK) << false;
    QTest::newRow("relay, back with the new version") << int(RELAY) << int(BACK) << false;
    QTest::newRow("pty, back before a look at its path") << int(PTY) << int(QUICKLY) << false;
    QTest::newRow("relay, after an interruption meant for a poll")
        << int(RELAY) << int(BACK) << true;
    QTest::newRow("relay, back with the version it had")
        << int(RELAY) << int(SAME_VERSION) << false;
    QTest::newRow("pty, never back") << int(PTY) << int(NEVER) << false;
    QTest::newRow("relay, never back") << int(RELAY) << int(NEVER) << false;
}

void tst_firmware_round_trip::unit_goes_and_comes_back()
{
    QFETCH(int, transport);
    QFETCH(int, comes_back);
    QFETCH(bool, interrupted);
    QTemporaryDir folder;
    const QString slot = folder.filePath(QStringLiteral("usb-slot-1"));
    Simulator_process sim(Worker_harness::scaled(5000));
    QVERIFY2(transport == PTY ? sim.start_pty(41, {QStringLiteral("--link"), slot})
                              : sim.start_relay({unit_id + QStringLiteral(":Unit:41")}),
             qPrintable(sim.error_string()));
    const QString version_before = QString::fromLatin1(
        QByteArray::fromHex(sim.query(QStringLiteral("get 2")).toLatin1()).constData());
    if (comes_back != SAME_VERSION)
        QVERIFY(sim.send(QStringLiteral("firmware-version ") + new_version));
    // One setting changed on the unit comes back at its default after the update.
    const QString default_period = sim.query(QStringLiteral("get 3101 0"));
    QVERIFY(sim.send(QStringLiteral("set 3101 0 ") + QString(default_period.size(), '7')));
    QVERIFY(sim.send(QStringLiteral("firmware-reset 3101 0")));
    QVERIFY(sim.send(comes_back == QUICKLY ? QStringLiteral("firmware-return 0")
                     : comes_back == NEVER ? QStringLiteral("firmware-return never")
                                           : QStringLiteral("firmware-return 200")));

    TServerAddress server;
    server.address = QStringLiteral("127.0.0.1");
    server.port = sim.relay_port();
    const Unit_session::Target target = transport == PTY
                                            ? Unit_session::Target::serial(slot)
                                            : Unit_session::Target::relay_unit(server, unit_id);
    Device_config record;
    Unit_session session(record, Worker_harness::fast_timing());
    session.open(target);
    QCOMPARE(session.wait_for(Request_kind::connect, Worker_harness::scaled(10000)).result,
             Outcome_result::done);

    QFile firmware(folder.filePath(QStringLiteral("fw.bin")));
    QVERIFY(firmware.open(QIODevice::WriteOnly));
    firmware.write(QByteArray(3000, '\x5a'));
    firmware.close();

    Firmware_round_trip::Bounds bounds;
    bounds.return_ms = Worker_harness::scaled(3000);
    // The unit that is back at once is away for less than one look: it is known by the new
    // node behind its path, long before the bound for a unit never seen leaving.
    bounds.poll_ms = comes_back == QUICKLY ? 1000 : 50;
    bounds.leave_ms =
        comes_back == QUICKLY ? Worker_harness::scaled(60000) : Worker_harness::scaled(2000);
    Firmware_round_trip trip(session, target, bounds);
    QSignalSpy finished(&trip, &Firmware_round_trip::finished);
    QSignalSpy progress(&trip, &Firmware_round_trip::progress);
    if (interrupted)
        session.interrupt();
    trip.start(firmware.fileName());
    QVERIFY(finished.wait(Worker_harness::scaled(20000)));

    const auto result = finished.first().first().value<Firmware_round_trip::Result>();
    QCOMPARE(sim.query(QStringLiteral("firmware")).section(QLatin1Char(' '), 0, 0),
             QStringLiteral("3000"));
    QVERIFY(!progress.isEmpty());
    QCOMPARE(result.version_before, version_before.trimmed());
    if (comes_back == SAME_VERSION) { // back and reconnected, yet no sign of new firmware
        QCOMPARE(result.ending, Firmware_round_trip::Ending::same_version);
        QVERIFY(result.came_back);
        QCOMPARE(result.version_after, result.version_before);
    } else if (comes_back != NEVER) {
        QCOMPARE(result.ending, Firmware_round_trip::Ending::updated);
        QCOMPARE(result.outcome.result, Outcome_result::done);
        QVERIFY(result.came_back);
        QCOMPARE(result.version_after, new_version);
        QVERIFY(session.is_open());
        QCOMPARE(sim.query(QStringLiteral("get 3101 0")), default_period);
    } else {
        QCOMPARE(result.ending, Firmware_round_trip::Ending::not_back);
        QCOMPARE(result.outcome.result, Outcome_result::unit_not_back);
        QVERIFY(!result.came_back);
        QVERIFY(result.version_after.isEmpty());
    }
    QCOMPARE(finished.count(), 1);
}

QTEST_GUILESS_MAIN(tst_firmware_round_trip)
#include "tst_firmware_round_trip.moc"
