// A unit session against the stand-ins: a simulated unit behind a pseudo-terminal, and a relay
// on loopback hosting one. Outcomes are taken on the test's thread, where the session emits
// them, so that each request's single outcome can be counted.
#include "device_config.h"
#include "state_catalogue.h"
#include "outcome.h"
#include "simulator_process.h"
#include "unit_session.h"
#include "worker_harness.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace
{

enum Transport { PTY, RELAY };

const QString unit_id = QStringLiteral("1001");

// A stand-in with one unit and a session over a record of its own.
struct Session_link {
    Simulator_process sim{Worker_harness::scaled(5000)};
    Device_config record;
    std::unique_ptr<Unit_session> session;
    std::vector<Outcome> outcomes;
    Transport transport = RELAY;

    bool start(Transport how, int unit_type, const QString &pin = {})
    {
        transport = how;
        bool started = false;
        if (how == PTY) {
            QStringList arguments;
            if (!pin.isEmpty())
                arguments << QStringLiteral("--pin") << pin;
            started = sim.start_pty(unit_type, arguments);
        } else {
            QString unit = QStringLiteral("%1:Unit:%2").arg(unit_id).arg(unit_type);
            if (!pin.isEmpty())
                unit += QLatin1Char(':') + pin;
            started = sim.start_relay({unit});
        }
        session = std::make_unique<Unit_session>(record, Worker_harness::fast_timing());
        QObject::connect(session.get(), &Unit_session::finished, session.get(),
                         [this](const Outcome &outcome) { outcomes.push_back(outcome); });
        return started;
    }

    Unit_session::Target target(const QString &id = unit_id) const
    {
        if (transport == PTY)
            return Unit_session::Target::serial(sim.pty_path());
        TServerAddress server;
        server.address = QStringLiteral("127.0.0.1");
        server.port = sim.relay_port();
        return Unit_session::Target::relay_unit(server, id);
    }

    int count(Request_kind kind) const
    {
        return int(std::count_if(outcomes.begin(), outcomes.end(),
                                 [kind](const Outcome &o) { return o.kind == kind; }));
    }

    // The last outcome of `kind` once one has come (a no_reply outcome if none comes).
    Outcome await(Request_kind kind, int times = 1)
    {
        if (!QTest::qWaitFor([&] { return count(kind) >= times; }, Worker_harness::scaled(15000)))
            qWarning("no outcome of kind %d came", int(kind));
        for (auto o = outcomes.rbegin(); o != outcomes.rend(); ++o)
            if (o->kind == kind)
                return *o;
        Outcome none;
        none.kind = kind;
        none.result = Outcome_result::no_reply;
        return none;
    }
};

} // namespace

class tst_unit_session : public QObject
{
    Q_OBJECT
private slots:
    void open_applies_the_unit_type_data();
    void open_applies_the_unit_type();
    void refused_pin_is_asked_again_data();
    void refused_pin_is_asked_again();
    void unknown_unit_type_ends_the_link();
    void relay_unit_missing_from_the_list();
    void listed_relay_unit_is_opened_without_a_second_list();
    void requests_end_in_one_outcome_each_data();
    void requests_end_in_one_outcome_each();
    void request_without_a_link();
    void identity_reads_only_the_version_and_the_imei();
};

void tst_unit_session::open_applies_the_unit_type_data()
{
    QTest::addColumn<int>("transport");
    QTest::newRow("serial port") << int(PTY);
    QTest::newRow("relay") << int(RELAY);
}

// The one connection sequence over either transport: the record takes the unit type's
// capabilities before the outcome is out.
void tst_unit_session::open_applies_the_unit_type()
{
    QFETCH(int, transport);
    Session_link link;
    QVERIFY2(link.start(Transport(transport), 41), qPrintable(link.sim.error_string()));
    QVERIFY(!link.record.caps().has_can);
    link.session->open(link.target());
    const Outcome opened = link.await(Request_kind::connect);
    QCOMPARE(int(opened.result), int(Outcome_result::done));
    QVERIFY(link.session->is_open());
    QVERIFY(link.record.caps().has_can);              // type 41 has a CAN bus
    QCOMPARE(link.count(Request_kind::unit_list), 0); // the relay's list is part of the open
    QCOMPARE(link.count(Request_kind::connect), 1);
}

void tst_unit_session::refused_pin_is_asked_again_data()
{
    QTest::addColumn<int>("transport");
    QTest::addColumn<QString>("answer"); // the owner's answer; empty: it gives up
    QTest::addColumn<int>("result");
    for (int transport : {PTY, RELAY}) {
        const char *name = transport == PTY ? "serial port" : "relay";
        QTest::addRow("%s: the right PIN", name)
            << transport << "4321" << int(Outcome_result::done);
        QTest::addRow("%s: given up", name)
            << transport << QString() << int(Outcome_result::pin_refused);
    }
}

void tst_unit_session::refused_pin_is_asked_again()
{
    QFETCH(int, transport);
    QFETCH(QString, answer);
    QFETCH(int, result);
    Session_link link;
    QVERIFY2(link.start(Transport(transport), 41, QStringLiteral("4321")),
             qPrintable(link.sim.error_string()));
    link.session->set_pin(QStringLiteral("1111"));
    QList<int> asked;
    link.session->set_pin_asker([&](Outcome_result why) {
        asked << int(why);
        return answer;
    });
    link.session->open(link.target());
    const Outcome opened = link.await(Request_kind::connect);
    QCOMPARE(int(opened.result), result);
    QCOMPARE(asked, QList<int>{int(Outcome_result::pin_refused)});
    QCOMPARE(link.session->is_open(), result == int(Outcome_result::done));
    QCOMPARE(link.count(Request_kind::connect), 1);
}

// A unit whose type the program does not know is not used: the link ends with the type.
void tst_unit_session::unknown_unit_type_ends_the_link()
{
    Session_link link;
    QVERIFY2(link.start(PTY, 41), qPrintable(link.sim.error_string()));
    QVERIFY(link.sim.send(QStringLiteral("set-param 1 0")));
    link.session->open(link.target());
    const Outcome opened = link.await(Request_kind::connect);
    QCOMPARE(int(opened.result), int(Outcome_result::unknown_unit_type));
    QCOMPARE(opened.number, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!link.session->is_open(), Worker_harness::scaled(5000));
    QVERIFY(!link.record.caps().has_can);
}

// A unit the relay does not list is not asked for; the outcome names it.
void tst_unit_session::relay_unit_missing_from_the_list()
{
    Session_link link;
    QVERIFY2(link.start(RELAY, 41), qPrintable(link.sim.error_string()));
    const int requests_before = link.sim.query(QStringLiteral("count request")).toInt();
    link.session->open(link.target(QStringLiteral("2002")));
    const Outcome opened = link.await(Request_kind::connect);
    QCOMPARE(int(opened.result), int(Outcome_result::unit_not_found));
    QVERIFY(opened.reason.contains(QStringLiteral("2002")));
    QCOMPARE(link.sim.query(QStringLiteral("count request")).toInt(), requests_before);
    QVERIFY(!link.session->is_open());
}

// A unit chosen from a list just fetched (the window asks the user between the two) is
// connected to without asking the relay for its list again.
void tst_unit_session::listed_relay_unit_is_opened_without_a_second_list()
{
    Session_link link;
    QVERIFY2(link.start(RELAY, 41), qPrintable(link.sim.error_string()));
    QList<TDeviceToConfigInfo> listed;
    int lists = 0;
    QObject::connect(link.session.get(), &Unit_session::unit_list, link.session.get(),
                     [&](const QList<TDeviceToConfigInfo> &units) {
                         listed = units;
                         ++lists;
                     });
    const TServerAddress server = link.target().relay;
    link.session->fetch_unit_list(server);
    QCOMPARE(int(link.await(Request_kind::unit_list).result), int(Outcome_result::done));
    QCOMPARE(listed.size(), 1);
    link.session->open(Unit_session::Target::listed_relay_unit(server, listed.first()));
    const Outcome opened = link.await(Request_kind::connect);
    QCOMPARE(int(opened.result), int(Outcome_result::done));
    QCOMPARE(lists, 1);
    QVERIFY(link.record.caps().has_can);
}

void tst_unit_session::requests_end_in_one_outcome_each_data()
{
    QTest::addColumn<int>("transport");
    QTest::newRow("serial port") << int(PTY);
    QTest::newRow("relay") << int(RELAY);
}

// Each request ends in exactly one outcome of its kind: the outcome of the request after it
// comes later from the same worker, so a second one would be there by then.
void tst_unit_session::requests_end_in_one_outcome_each()
{
    QFETCH(int, transport);
    Session_link link;
    QVERIFY2(link.start(Transport(transport), 41), qPrintable(link.sim.error_string()));
    link.session->open(link.target());
    QCOMPARE(int(link.await(Request_kind::connect).result), int(Outcome_result::done));

    struct Step {
        Request_kind kind;
        std::function<void(Unit_session &)> start;
    };
    const std::vector<Step> steps = {
        {Request_kind::state_group, [](Unit_session &s) { s.poll_state(0); }},
        {Request_kind::read_settings, [](Unit_session &s) { s.read_settings(); }},
        {Request_kind::unit_command,
         [](Unit_session &s) { s.send_command(Unit_command_kind::flash_turn_signals); }},
        {Request_kind::imei, [](Unit_session &s) { s.read_imei(); }},
        {Request_kind::identity, [](Unit_session &s) { s.read_identity(); }},
    };
    for (const Step &step : steps) {
        step.start(*link.session);
        const Outcome outcome = link.await(step.kind);
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome)));
        if (step.kind == Request_kind::state_group)
            link.session->stop_polling();
    }
    link.session->close_and_wait();
    QVERIFY(!link.session->is_open());
    for (const Step &step : steps)
        QCOMPARE(link.count(step.kind), 1);
    QCOMPARE(link.count(Request_kind::connect), 1);
}

// Asked of a session with no link, a request still ends, once, in not_connected.
void tst_unit_session::request_without_a_link()
{
    Session_link link;
    QVERIFY2(link.start(RELAY, 41), qPrintable(link.sim.error_string()));
    link.session->read_settings();
    QCOMPARE(int(link.await(Request_kind::read_settings).result),
             int(Outcome_result::not_connected));
    link.session->read_imei();
    link.await(Request_kind::imei);
    QCOMPARE(link.count(Request_kind::read_settings), 1);
}

// Which unit this is takes two reads, where the IMEI request's group takes nineteen.
void tst_unit_session::identity_reads_only_the_version_and_the_imei()
{
    Session_link link;
    QVERIFY2(link.start(RELAY, 41), qPrintable(link.sim.error_string()));
    link.session->open(link.target());
    QCOMPARE(int(link.await(Request_kind::connect).result), int(Outcome_result::done));
    const int before = link.sim.query(QStringLiteral("count request")).toInt();
    link.session->read_identity();
    QVERIFY(link.await(Request_kind::identity).ok());
    QCOMPARE(link.sim.query(QStringLiteral("count request")).toInt(), before + 2);
    const QString imei = QString::fromLatin1(
        QByteArray::fromHex(link.sim.query(QStringLiteral("get 5")).toLatin1()).constData());
    QCOMPARE(link.record.live_text(live_param::imei).trimmed(), imei);
    QVERIFY(!link.record.live_text(live_param::firmware_version).trimmed().isEmpty());
}

QTEST_GUILESS_MAIN(tst_unit_session)
#include "tst_unit_session.moc"
