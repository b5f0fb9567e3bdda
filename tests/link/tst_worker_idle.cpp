// The worker with nothing to do sleeps: no pass runs until a request wakes it or its idle bound
// ends, yet a raised request is served at once and the thread stops at once. The idle bound is
// set far beyond every wait here, so only a wake-up can explain a pass.
#include "program_settings.h"
#include "scripted_pty.h"
#include "usb_handler.h"
#include "worker_harness.h"

#include <QElapsedTimer>
#include <QtTest>

namespace
{

constexpr int quiet_interval_ms = 300;
constexpr int prompt_ms = 2000; // far below the idle bound

Link_timing sleepy_timing()
{
    Link_timing timing = Worker_harness::fast_timing();
    timing.idle_pass_ms = 600000;
    return timing;
}

QString status(const char *text)
{
    return QStringLiteral("status:") + usb_handler::tr(text);
}

// Passes run while the test thread waits `ms` (its event loop, and any scripted unit, running).
int passes_during(Worker_harness &harness, int ms)
{
    const int before = harness.worker().pass_count();
    QTest::qWait(ms);
    return harness.worker().pass_count() - before;
}

} // namespace

class tst_worker_idle : public QObject
{
    Q_OBJECT
private slots:
    void not_connected_sleeps_and_wakes_for_a_request();
    void connected_without_polling_sleeps_through_state_ticks();
    void polling_reads_once_per_tick();
    void stops_at_once_while_asleep();
};

void tst_worker_idle::not_connected_sleeps_and_wakes_for_a_request()
{
    Worker_harness harness(sleepy_timing());
    QTRY_VERIFY(harness.worker().pass_count() >= 1); // the thread's start runs the first pass
    QCOMPARE(passes_during(harness, quiet_interval_ms), 0);

    QElapsedTimer served;
    served.start();
    harness.worker().stop_connection();
    QVERIFY(harness.wait_for(status("Устройство отключено"), 1, prompt_ms));
    QVERIFY(served.elapsed() < prompt_ms);
    QCOMPARE(passes_during(harness, quiet_interval_ms), 0); // and asleep again
}

void tst_worker_idle::connected_without_polling_sleeps_through_state_ticks()
{
    Scripted_pty pty;
    QVERIFY(pty.ready());
    Program_settings settings = Program_settings::instance();
    settings.serial_port = pty.slave_path();
    Program_settings::set_instance(settings);
    Worker_harness harness(sleepy_timing());
    QVERIFY(harness.connect_usb());
    harness.worker().on_stop_update_state(); // the settings or diagnostics page is shown
    QTest::qWait(50);                        // the follow-up pass of the connection

    const int before = harness.worker().pass_count();
    for (int tick = 0; tick < 5; ++tick) {
        harness.worker().on_regular_timer(); // the window's state timer goes on ticking
        QTest::qWait(quiet_interval_ms / 5);
    }
    QCOMPARE(harness.worker().pass_count() - before, 0);
    QCOMPARE(harness.count(QStringLiteral("state_updated")), 0);

    // A command is still sent at once.
    harness.worker().on_take_photo();
    QVERIFY(harness.wait_for(status("Отправлена команда \"Сделать фото\""), 1, prompt_ms));
}

void tst_worker_idle::polling_reads_once_per_tick()
{
    Scripted_pty pty;
    QVERIFY(pty.ready());
    Program_settings settings = Program_settings::instance();
    settings.serial_port = pty.slave_path();
    Program_settings::set_instance(settings);
    Worker_harness harness(sleepy_timing());
    QVERIFY(harness.connect_usb());
    harness.worker().on_current_state_tab_changed(0);
    harness.worker().on_start_update_state();
    for (int tick = 1; tick <= 3; ++tick) {
        harness.worker().on_regular_timer();
        QVERIFY(harness.wait_for(QStringLiteral("state_updated"), tick, prompt_ms));
    }
    QCOMPARE(passes_during(harness, quiet_interval_ms), 0); // no tick, no pass
}

void tst_worker_idle::stops_at_once_while_asleep()
{
    QElapsedTimer stopping;
    {
        auto harness = std::make_unique<Worker_harness>(sleepy_timing());
        QTRY_VERIFY(harness->worker().pass_count() >= 1);
        stopping.start();
    }
    QVERIFY(stopping.elapsed() < prompt_ms);
}

QTEST_GUILESS_MAIN(tst_worker_idle)
#include "tst_worker_idle.moc"
