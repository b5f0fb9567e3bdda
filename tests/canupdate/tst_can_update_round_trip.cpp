// The CAN update's bounds and stops, over a session to the unit stand-in with the CAN-LOG
// stand-in: the whole update's deadline, the processor's own bound, the upload's bound, and a
// stop or a deadline that comes while the firmware goes up (the write runs to its end first).
// How each front end ends every other case is the table they share (can_round_trip_cases.h).
#include "can_update_round_trip.h"
#include "canlog_account.h"
#include "canlog_process.h"
#include "device_config.h"
#include "simulator_process.h"
#include "unit_session.h"
#include "worker_harness.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace
{

// The table holds this as an int, and the test casts it back. With stop_in_upload the test calls
// stop() from the very signal that reports the uploading stage.
enum class Cut { none, stop_in_upload };

} // namespace

class tst_can_update_round_trip : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void bounds_and_stops_data();
    void bounds_and_stops();

private:
    Canlog_process canlog;
    std::unique_ptr<Canlog_account> account;
};

void tst_can_update_round_trip::initTestCase()
{
    QVERIFY2(canlog.start({"--login", "tech", "--password", "secret"}),
             qPrintable(canlog.error_string()));
    account = std::make_unique<Canlog_account>(canlog.port());
}

void tst_can_update_round_trip::bounds_and_stops_data()
{
    QTest::addColumn<QStringList>("unit_lines");
    QTest::addColumn<int>("firmware_size");
    QTest::addColumn<int>("deadline_ms");
    QTest::addColumn<int>("update_ms");
    QTest::addColumn<int>("upload_chunk_ms");
    QTest::addColumn<int>("cut");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("stage");
    QTest::addColumn<bool>("uploaded");
    using R = Can_update_result;
    using S = Can_update_stage;
    // Three times the unscaled 20 s the test waits for finished(), so a bound set to this value is
    // out of the way and the row ends on the one it makes short.
    const int long_ms = 60000;
    QTest::newRow("the deadline while the processor updates")
        << QStringList{"can-progress 0,10"} << 40000 << 1500 << long_ms << long_ms << int(Cut::none)
        << int(R::deadline_passed) << int(S::watching) << true;
    // In steps of 0.1 the way from 0 to 100 takes a thousand steps, so the 1000 ms bound comes
    // while the percentage still moves. The result is then not_finished, apart from
    // deadline_passed.
    QTest::newRow("the processor's own bound, moving all the while")
        << QStringList{"can-step 0.1"} << 40000 << long_ms << 1000 << long_ms << int(Cut::none)
        << int(R::not_finished) << int(S::watching) << true;
    // The file is small, 2048 bytes, and the delay of 300 is more than the 20 ms for a chunk and
    // the 200 ms margin together, so the upload overruns and uploaded stays false.
    QTest::newRow("the upload's bound")
        << QStringList{"fault delay 300 on upload always"} << 2048 << long_ms << long_ms << 20
        << int(Cut::none) << int(R::timed_out) << int(S::uploading) << false;
    // The stage stays at uploading although uploaded is true: the stop is asked for as the upload
    // begins, the write still completes, and the update does not go on to watching.
    QTest::newRow("a stop while the firmware goes up: the upload ends first")
        << QStringList{"fault delay 20 on upload always", "can-progress 0,10"} << 40000 << long_ms
        << long_ms << long_ms << int(Cut::stop_in_upload) << int(R::stopped) << int(S::uploading)
        << true;
    QTest::newRow("the deadline while the firmware goes up: the upload ends first")
        << QStringList{"fault delay 20 on upload always", "can-progress 0,10"} << 40000 << 500
        << long_ms << long_ms << int(Cut::none) << int(R::deadline_passed) << int(S::uploading)
        << true;
}

void tst_can_update_round_trip::bounds_and_stops()
{
    QFETCH(QStringList, unit_lines);
    QFETCH(int, firmware_size);
    QFETCH(int, deadline_ms);
    QFETCH(int, update_ms);
    QFETCH(int, upload_chunk_ms);
    QFETCH(int, cut);
    QFETCH(int, result);
    QFETCH(int, stage);
    QFETCH(bool, uploaded);
    Simulator_process sim(Worker_harness::scaled(5000));
    QVERIFY2(sim.start_pty(41), qPrintable(sim.error_string()));
    for (const QString &line : unit_lines)
        QVERIFY2(sim.send(line), qPrintable(sim.error_string()));
    QVERIFY(canlog.send(QStringLiteral("firmware-size %1").arg(firmware_size)));
    Device_config record;
    Unit_session session(record, Worker_harness::fast_timing());
    session.open(Unit_session::Target::serial(sim.pty_path()));
    QCOMPARE(session.wait_for(Request_kind::connect, Worker_harness::scaled(10000)).result,
             Outcome_result::done);

    Can_update_round_trip trip(session);
    Can_update_round_trip::Bounds bounds;
    bounds.poll_ms = 50;
    bounds.deadline_ms = deadline_ms;
    bounds.update_ms = update_ms;
    bounds.upload_chunk_ms = upload_chunk_ms;
    bounds.margin_ms = 200;
    trip.set_bounds(bounds);
    // Connected before start(), or the change to the uploading stage could pass unheard and the
    // row would run on without its stop.
    if (Cut(cut) == Cut::stop_in_upload)
        connect(&trip, &Can_update_round_trip::stage_changed, &trip, [&trip](Can_update_stage s) {
            if (s == Can_update_stage::uploading)
                trip.stop();
        });
    QSignalSpy finished(&trip, &Can_update_round_trip::finished);
    QVERIFY(trip.start());
    // wait() counts only a signal that comes while it waits, so this relies on finished() being
    // emitted from the event loop and not from within start().
    QVERIFY(finished.wait(Worker_harness::scaled(20000)));
    const auto outcome = finished.first().first().value<Can_update_outcome>();
    QCOMPARE(int(outcome.result), result);
    QCOMPARE(int(outcome.stage), stage);
    QCOMPARE(outcome.uploaded, uploaded);
    QVERIFY(!trip.running());
    // A write that ran to its end left the whole file with the unit.
    if (uploaded)
        QCOMPARE(sim.query(QStringLiteral("can-firmware")),
                 canlog.query(QStringLiteral("firmware")));
    // A stop or a deadline and the end of the write both lead to the end of the update, which must
    // still be reported once.
    QCOMPARE(finished.count(), 1);
    // Each row also sets its own size before it starts, so a row that fails above this line does
    // not upset the next.
    QVERIFY(canlog.send(QStringLiteral("firmware-size 40000")));
}

QTEST_GUILESS_MAIN(tst_can_update_round_trip)
#include "tst_can_update_round_trip.moc"
