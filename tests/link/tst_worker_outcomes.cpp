// How requests end: every request the worker takes ends in exactly one outcome, with the text
// the worker shows for it; what is pending when the link ends never reaches the next unit.
#include "../app/tsan_queued_calls.h"
#include "device_config.h"
#include "device_message.h"
#include "outcome.h"
#include "relay_fixture.h"
#include "usb_handler.h"

#include <QtTest>

#include <algorithm>
#include <set>
#include <tuple>

namespace dm = device_message;

namespace
{

using Pending_request = usb_handler::Pending_request;
constexpr int pending_kinds = int(Pending_request::count);

// Outcomes as they arrive on the test's thread (queued: the worker emits on its own), each with
// the status text the worker showed last before it.
struct Outcome_log {
    QObject receiver;
    QList<Outcome> outcomes;
    QStringList last_statuses;
    QString last_status;

    explicit Outcome_log(usb_handler &worker)
    {
        QObject::connect(
            &worker, &usb_handler::status_message, &receiver,
            [this](const QString &text) { last_status = text; }, Qt::QueuedConnection);
        QObject::connect(
            &worker, &usb_handler::request_finished, &receiver,
            [this](const Outcome &outcome) {
                outcomes.append(outcome);
                last_statuses.append(last_status);
            },
            Qt::QueuedConnection);
    }

    void clear()
    {
        outcomes.clear();
        last_statuses.clear();
    }

    int index_of(Request_kind kind) const
    {
        for (int i = 0; i < outcomes.size(); ++i)
            if (outcomes[i].kind == kind)
                return i;
        return -1;
    }
    bool ended(Request_kind kind) const { return index_of(kind) >= 0; }

    int count(Outcome_result result) const
    {
        return int(std::count_if(outcomes.cbegin(), outcomes.cend(),
                                 [result](const Outcome &o) { return o.result == result; }));
    }

    // The requests named, each once: kind, command and number tell them apart.
    int distinct_requests() const
    {
        std::set<std::tuple<int, int, int, bool>> seen;
        for (const Outcome &o : outcomes)
            seen.insert({int(o.kind), int(o.command), o.number, o.on});
        return int(seen.size());
    }
};

void raise_every_kind(usb_handler &worker)
{
    for (int k = 0; k < pending_kinds; ++k)
        worker.raise_request(Pending_request(k));
}

// Waits until the worker has run `passes` more passes of its request loop.
bool passes_go_by(usb_handler &worker, int passes)
{
    const int target = worker.pass_count() + passes;
    return QTest::qWaitFor([&worker, target] { return worker.pass_count() >= target; },
                           Worker_harness::scaled(5000));
}

enum Case { NOT_CONNECTED = 100, WRONG_PIN };

} // namespace

Q_DECLARE_METATYPE(Request_kind)
Q_DECLARE_METATYPE(Outcome_result)

class tst_worker_outcomes : public QObject
{
    Q_OBJECT

private slots:
    // The outcomes are taken by queued calls on this thread.
    void initTestCase() { model_queued_calls_for_tsan(); }
    void pending_requests_end_with_the_link();
    void outcomes_of_requests_data();
    void outcomes_of_requests();
};

// Every kind of pending request, whichever was added last: dropped with the link, each ends
// once as link_lost; raised with no unit, each ends at once as not_connected; none reaches
// the unit connected next.
void tst_worker_outcomes::pending_requests_end_with_the_link()
{
    Relay_fixture fixture;
    usb_handler &worker = fixture.harness.worker();
    QVERIFY(fixture.connect());
    const QList<QByteArray> connection_requests = fixture.relay.unit.requests;
    Outcome_log log(worker);

    // Raised and dropped between two passes: nothing of it can be served first.
    fixture.harness.run_on_worker([&worker] {
        raise_every_kind(worker);
        worker.stop_connection();
    });
    QTRY_COMPARE_WITH_TIMEOUT(log.outcomes.size(), pending_kinds, Worker_harness::scaled(5000));
    QVERIFY(fixture.harness.wait_for(QStringLiteral("device_disconnected(false)")));
    QCOMPARE(log.count(Outcome_result::link_lost), pending_kinds);
    QCOMPARE(log.distinct_requests(), pending_kinds);

    log.clear();
    raise_every_kind(worker);
    QTRY_COMPARE_WITH_TIMEOUT(log.outcomes.size(), pending_kinds, Worker_harness::scaled(5000));
    QCOMPARE(log.count(Outcome_result::not_connected), pending_kinds);
    QCOMPARE(log.distinct_requests(), pending_kinds);

    log.clear();
    const int before = fixture.relay.unit.requests.size();
    QVERIFY(fixture.harness.connect_relay(fixture.relay.port()));
    QVERIFY(passes_go_by(worker, 3));
    QCOMPARE(fixture.relay.unit.requests.mid(before), connection_requests);
    // Only the connection itself ended: the unit list and the connect request.
    QVERIFY(log.ended(Request_kind::connect));
    for (const Outcome &outcome : qAsConst(log.outcomes)) {
        QVERIFY(outcome.kind == Request_kind::connect || outcome.kind == Request_kind::unit_list);
        QVERIFY(outcome.ok());
    }
}

void tst_worker_outcomes::outcomes_of_requests_data()
{
    QTest::addColumn<int>("request"); // an Operation, or a Case
    QTest::addColumn<int>("unit_type");
    QTest::addColumn<bool>("unit_drops_3101");
    QTest::addColumn<Request_kind>("kind");
    QTest::addColumn<Outcome_result>("result");
    using K = Request_kind;
    using R = Outcome_result;
    QTest::newRow("settings read") << int(BASE) << 41 << false << K::read_settings << R::done;
    QTest::newRow("settings written and verified")
        << int(SETTINGS) << 41 << false << K::write_settings << R::done;
    QTest::newRow("a setting not taken")
        << int(SETTINGS) << 41 << true << K::write_settings << R::not_taken;
    QTest::newRow("firmware") << int(FIRMWARE) << 41 << false << K::firmware << R::done;
    QTest::newRow("LOG") << int(LOG) << 41 << false << K::log << R::done;
    QTest::newRow("photo on a unit without a camera")
        << int(PHOTO) << 40 << false << K::unit_command << R::no_hardware;
    QTest::newRow("no unit connected")
        << int(NOT_CONNECTED) << 41 << false << K::read_settings << R::not_connected;
    QTest::newRow("wrong PIN") << int(WRONG_PIN) << 41 << false << K::connect << R::pin_refused;
}

void tst_worker_outcomes::outcomes_of_requests()
{
    QFETCH(int, request);
    QFETCH(int, unit_type);
    QFETCH(bool, unit_drops_3101);
    QFETCH(Request_kind, kind);
    QFETCH(Outcome_result, result);
    Relay_fixture fixture;
    usb_handler &worker = fixture.harness.worker();
    Outcome_log log(worker);
    fixture.relay.unit.values[Scripted_unit::key(1)] = QByteArray(1, char(unit_type));
    const QByteArray edited_track = QByteArray::fromHex("0a000a000a");
    if (request == WRONG_PIN) {
        fixture.relay.unit.pin = QStringLiteral("7777");
        QVERIFY(!fixture.connect());
    } else if (request == NOT_CONNECTED) {
        worker.on_download_settings();
    } else {
        QVERIFY(fixture.connect());
        QTRY_VERIFY_WITH_TIMEOUT(log.ended(Request_kind::connect), Worker_harness::scaled(5000));
        log.clear(); // the connection's
        worker.set_verify_after_write(true);
        fixture.harness.record().write_setting_value(3101, 0, edited_track);
        if (unit_drops_3101)
            fixture.relay.unit.dropped_settings << Scripted_unit::key(3101);
        fixture.start(Operation(request));
    }
    QTRY_VERIFY_WITH_TIMEOUT(log.ended(kind), Worker_harness::scaled(10000));
    const int index = log.index_of(kind);
    const Outcome outcome = log.outcomes[index];
    QCOMPARE(outcome.result, result);
    // The worker's word on how it ended is the outcome's text; with no unit there is none.
    QCOMPARE(log.last_statuses[index], request == NOT_CONNECTED ? QString() : describe(outcome));
    if (kind == Request_kind::write_settings) {
        QVERIFY(outcome.verification);
        const QVector<Setting_mismatch> &mismatches = outcome.verification->mismatches;
        QCOMPARE(mismatches.size(), unit_drops_3101 ? 1 : 0);
        if (unit_drops_3101)
            QCOMPARE(mismatches[0].sent, edited_track);
    }
    if (kind == Request_kind::unit_command)
        QCOMPARE(outcome.command, Unit_command_kind::take_photo);
    QVERIFY(passes_go_by(worker, 3)); // and it does not end again
    QCOMPARE(std::count_if(log.outcomes.cbegin(), log.outcomes.cend(),
                           [kind](const Outcome &o) { return o.kind == kind; }),
             1);
}

QTEST_MAIN(tst_worker_outcomes)
#include "tst_worker_outcomes.moc"
