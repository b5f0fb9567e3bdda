/*
 * Plays the part of a station towards Station_slot: observe() tells the slot which identity is
 * plugged in, an empty string meaning nothing, and run_started() and run_finished() tell it how a
 * run goes. The slot answers with its state and with start_wanted, which a signal spy counts; no
 * unit is really run. The last test leaves the slot aside and checks on real links in a temporary
 * folder how Station_watcher::serial_identity() tells one port from another.
 */
#include "station_slot.h"
#include "station_watcher.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// A fixture slot: when a unit in it starts, and that a finished one is never run again nor
// taken for the next one until it was removed.
class Tst_station_slot : public QObject
{
    Q_OBJECT
private slots:
    void unit_arriving_starts_by_itself_only_with_autostart_data();
    void unit_arriving_starts_by_itself_only_with_autostart();
    void finished_slot_waits_for_removal_data();
    void finished_slot_waits_for_removal();
    void comings_and_goings_during_a_run_are_ignored();
    void retry_only_of_a_failed_unit_still_there();
    void unit_that_never_came_back_counts_as_removed();
    void serial_identity_follows_the_link();
};

void Tst_station_slot::unit_arriving_starts_by_itself_only_with_autostart_data()
{
    QTest::addColumn<bool>("autostart");
    QTest::newRow("autostart") << true;
    QTest::newRow("on start") << false;
}

void Tst_station_slot::unit_arriving_starts_by_itself_only_with_autostart()
{
    QFETCH(bool, autostart);
    Station_slot slot(QStringLiteral("/dev/serial/by-path/a"), autostart);
    QSignalSpy wanted(&slot, &Station_slot::start_wanted);
    QVERIFY(!slot.start()); // nothing there
    slot.observe(QStringLiteral("u1"));
    QCOMPARE(slot.state(), Station_slot::State::ready);
    // With autostart, observe() itself has asked for the run by the time it returns. Without it,
    // the slot is only ready and the signal comes from start() below.
    QCOMPARE(wanted.count(), autostart ? 1 : 0);
    if (!autostart) {
        QVERIFY(slot.start());
        QCOMPARE(wanted.count(), 1);
    }
}

void Tst_station_slot::finished_slot_waits_for_removal_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("swapped_between_looks"); // removed and replaced between two looks
    QTest::newRow("passed, removed, plugged") << true << false;
    QTest::newRow("failed, removed, plugged") << false << false;
    QTest::newRow("passed, swapped") << true << true;
}

void Tst_station_slot::finished_slot_waits_for_removal()
{
    QFETCH(bool, ok);
    QFETCH(bool, swapped_between_looks);
    Station_slot slot(QStringLiteral("s"), true);
    QSignalSpy wanted(&slot, &Station_slot::start_wanted);
    slot.observe(QStringLiteral("u1"));
    slot.run_started();
    slot.run_finished(ok);
    QCOMPARE(slot.state(), ok ? Station_slot::State::passed : Station_slot::State::failed);
    QCOMPARE(wanted.count(), 1);
    // The unit that was just run is still plugged in, so the slot must not offer itself for
    // another run yet.
    QVERIFY(!slot.removed_since_finish());

    if (!swapped_between_looks) {
        slot.observe(QString());
        QVERIFY(slot.removed_since_finish());
        QCOMPARE(wanted.count(), 1);
    }
    // In the swapped row the slot never sees an empty look, so the change from u1 to u2 is its
    // only sign that the finished unit was taken out.
    slot.observe(QStringLiteral("u2"));
    // One request for u1 and one for u2; the finish and the removal added none.
    QCOMPARE(wanted.count(), 2);
    QCOMPARE(slot.state(), Station_slot::State::ready);
}

void Tst_station_slot::comings_and_goings_during_a_run_are_ignored()
{
    Station_slot slot(QStringLiteral("s"), true);
    QSignalSpy wanted(&slot, &Station_slot::start_wanted);
    slot.observe(QStringLiteral("u1"));
    slot.run_started();
    slot.observe(QString()); // the unit restarts after its firmware
    // The identity differs from the one the run began with, as it may after a restart, yet it must
    // not count as a new unit.
    slot.observe(QStringLiteral("u1 again"));
    QCOMPARE(slot.state(), Station_slot::State::running);
    slot.run_finished(true);
    QCOMPARE(wanted.count(), 1);
    // What is plugged in when the run ends is taken as the finished unit, so "u1 again" is neither
    // a removal nor a reason to start.
    QVERIFY(!slot.removed_since_finish());
}

void Tst_station_slot::retry_only_of_a_failed_unit_still_there()
{
    Station_slot slot(QStringLiteral("s"), false);
    QSignalSpy wanted(&slot, &Station_slot::start_wanted);
    slot.observe(QStringLiteral("u1"));
    QVERIFY(slot.start());
    slot.run_started();
    QVERIFY(!slot.start()); // running
    slot.run_finished(true);
    QVERIFY(!slot.start()); // passed: never run twice
    // A passed slot refuses start(), so the run is reported directly to bring the same unit to the
    // failed state.
    slot.run_started();
    slot.run_finished(false);
    QVERIFY(slot.start());
    slot.observe(QString());
    QVERIFY(!slot.start()); // its unit is gone
    // The two accepted calls of start() each asked once; the three refused ones asked for nothing.
    QCOMPARE(wanted.count(), 2);
}

void Tst_station_slot::unit_that_never_came_back_counts_as_removed()
{
    Station_slot slot(QStringLiteral("s"), true);
    QSignalSpy wanted(&slot, &Station_slot::start_wanted);
    slot.observe(QStringLiteral("u1"));
    slot.run_started();
    slot.observe(QString());
    slot.run_finished(false);
    // The slot was already empty when the run ended, so the removal holds at once and no further
    // empty look is needed. The result stays on show until u2 arrives.
    QVERIFY(slot.removed_since_finish());
    QCOMPARE(slot.state(), Station_slot::State::failed);
    slot.observe(QStringLiteral("u2"));
    QCOMPARE(wanted.count(), 2);
}

void Tst_station_slot::serial_identity_follows_the_link()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString port_a = dir.filePath(QStringLiteral("ptyA"));
    const QString port_b = dir.filePath(QStringLiteral("ptyB"));
    const QString slot = dir.filePath(QStringLiteral("slot1"));
    // Ordinary files take the place of the ports, as the identity depends on what the link leads
    // to and not on a device being there.
    for (const QString &port : {port_a, port_b}) {
        QFile file(port);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(Station_watcher::serial_identity(slot).isEmpty());
    QVERIFY(QFile::link(port_a, slot));
    const QString first = Station_watcher::serial_identity(slot);
    QVERIFY(!first.isEmpty());
    // Repeated looks at an unchanged link must agree, otherwise a unit that stays plugged in would
    // look like a new one.
    QCOMPARE(Station_watcher::serial_identity(slot), first);
    // This removes the link and not ptyA; a link cannot be created over a name that is still
    // taken.
    QVERIFY(QFile::remove(slot));
    QVERIFY(QFile::link(port_b, slot));
    QVERIFY(Station_watcher::serial_identity(slot) != first);
    QVERIFY(QFile::remove(port_b)); // a link to nothing is no unit
    QVERIFY(Station_watcher::serial_identity(slot).isEmpty());
}

QTEST_GUILESS_MAIN(Tst_station_slot)
#include "tst_station_slot.moc"
