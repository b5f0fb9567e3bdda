// A unit session over an in-memory port whose far end misbehaves at a chosen request: a reply
// dropped, a reply read in two parts, the link closed in the middle of a transfer. Each request
// still ends in one outcome that says what happened, and a broken transfer changes nothing.
#include "device_config.h"
#include "device_message.h"
#include "outcome.h"
#include "relay_fixture.h"
#include "scripted_line.h"
#include "unit_session.h"
#include "worker_harness.h"

#include <QtTest>

#include <memory>

namespace dm = device_message;

namespace
{

using Fault = Scripted_line::Fault;

enum class Request { read_settings, write_settings, log, photo };

Request_kind kind_of(Request request)
{
    switch (request) {
    case Request::read_settings:
        return Request_kind::read_settings;
    case Request::write_settings:
        return Request_kind::write_settings;
    case Request::log:
        return Request_kind::log;
    case Request::photo:
        break;
    }
    return Request_kind::unit_command;
}

uint8_t message_type_of(Request request)
{
    switch (request) {
    case Request::read_settings:
    case Request::log:
        return dm::TYPE_DOWNLOAD_REQUEST;
    case Request::write_settings:
        return dm::TYPE_UPLOAD_CHUNK;
    case Request::photo:
        break;
    }
    return dm::TYPE_REQUEST;
}

void start(Unit_session &session, Request request)
{
    switch (request) {
    case Request::read_settings:
        return session.read_settings();
    case Request::write_settings:
        return session.write_settings();
    case Request::log:
        return session.download_log();
    case Request::photo:
        return session.send_command(Unit_command_kind::take_photo);
    }
}

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Request)

class tst_unit_session_faults : public QObject
{
    Q_OBJECT
private slots:
    void faults_data();
    void faults();
    void unit_not_reachable();
};

void tst_unit_session_faults::faults_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<int>("nth"); // of the request's message type
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("link_kept");
    const auto done = int(Outcome_result::done);
    const auto broken = int(Outcome_result::transfer_failed);
    QTest::newRow("read: a dropped reply")
        << Request::read_settings << 2 << Fault::dropped_reply << broken << false;
    QTest::newRow("read: a short read")
        << Request::read_settings << 2 << Fault::short_read << done << true;
    QTest::newRow("read: closed mid-transfer")
        << Request::read_settings << 3 << Fault::closed << broken << false;
    QTest::newRow("write: a dropped reply")
        << Request::write_settings << 1 << Fault::dropped_reply << broken << false;
    QTest::newRow("write: a short read")
        << Request::write_settings << 2 << Fault::short_read << done << true;
    QTest::newRow("write: closed mid-transfer")
        << Request::write_settings << 2 << Fault::closed << broken << false;
    QTest::newRow("LOG: a short read") << Request::log << 2 << Fault::short_read << done << true;
    QTest::newRow("LOG: closed mid-transfer")
        << Request::log << 3 << Fault::closed << broken << false;
    QTest::newRow("command: a dropped reply")
        << Request::photo << 1 << Fault::dropped_reply << int(Outcome_result::no_reply) << true;
    QTest::newRow("command: a short read")
        << Request::photo << 1 << Fault::short_read << done << true;
    QTest::newRow("command: link closed")
        << Request::photo << 1 << Fault::closed << int(Outcome_result::no_reply) << false;
}

void tst_unit_session_faults::faults()
{
    QFETCH(Request, request);
    QFETCH(int, nth);
    QFETCH(Fault, fault);
    QFETCH(int, result);
    QFETCH(bool, link_kept);
    Scripted_line line;
    const QByteArray unit_settings = Relay_fixture::unit_base_stream();
    line.unit.files["BASE"] = unit_settings;
    line.unit.files["LOG"] = Relay_fixture::log_text(1500);
    Device_config record;
    Unit_session session(record, Worker_harness::fast_timing(), line.port_maker());
    session.set_verify_after_write(false);
    QList<bool> ends;
    connect(&session, &Unit_session::disconnected, this, [&](bool lost) { ends << lost; });
    QByteArray log;
    connect(&session, &Unit_session::log_data, this,
            [&](const QByteArray &piece) { log.prepend(piece); });

    session.open(Unit_session::Target::usb());
    const int bound = Worker_harness::scaled(10000);
    QCOMPARE(int(session.wait_for(Request_kind::connect, bound).result), int(Outcome_result::done));
    QCOMPARE(record.caps().has_can, true); // type 41, as the unit answered
    // The pages hold another unit's settings: a read that breaks off must not change them.
    const QByteArray on_the_pages = Relay_fixture::unit_base_stream(41).replace('0', '1');
    record.apply_settings_stream(request == Request::read_settings ? on_the_pages : unit_settings);
    const QByteArray before = record.build_settings_stream();

    line.script_fault(message_type_of(request), nth, fault);
    start(session, request);
    const Outcome ended = session.wait_for(kind_of(request), bound);
    QCOMPARE(int(ended.result), result);
    // The link's end is the worker's next step after the outcome: waited for, not assumed.
    QTRY_COMPARE_WITH_TIMEOUT(ends, link_kept ? QList<bool>() : QList<bool>{true}, bound);
    QCOMPARE(session.is_open(), link_kept);

    const bool ok = ended.result == Outcome_result::done;
    switch (request) {
    case Request::read_settings:
        QCOMPARE(record.build_settings_stream(), ok ? unit_settings : before);
        break;
    case Request::write_settings: // the unit keeps what it held until a whole upload has come
        QCOMPARE(line.unit.files["BASE"], unit_settings);
        QCOMPARE(line.unit.uploads.contains("SETTINGS"), ok);
        break;
    case Request::log:
        QCOMPARE(log == line.unit.files["LOG"], ok);
        if (!ok) // what came before the link ended is the file's end
            QVERIFY(!log.isEmpty() && line.unit.files["LOG"].endsWith(log));
        break;
    case Request::photo:
        break;
    }
    // The far end answers on this thread: the link is ended within the test's own bound before
    // the session goes, rather than within the session's, which a loaded machine can outlast.
    session.close_and_wait(bound);
}

// No unit at the far end: the open fails, and the owner hears it from the outcome alone.
void tst_unit_session_faults::unit_not_reachable()
{
    Scripted_line line;
    line.set_reachable(false);
    Device_config record;
    Unit_session session(record, Worker_harness::fast_timing(), line.port_maker());
    session.open(Unit_session::Target::usb());
    const Outcome opened = session.wait_for(Request_kind::connect, Worker_harness::scaled(10000));
    QCOMPARE(int(opened.result), int(Outcome_result::link_failed));
    QVERIFY(!session.is_open());
    QCOMPARE(line.unit.requests.size(), 0);
}

QTEST_GUILESS_MAIN(tst_unit_session_faults)
#include "tst_unit_session_faults.moc"
