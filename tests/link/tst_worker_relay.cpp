// The worker over a relay server on loopback: connecting, PIN, the relay's own packets
// arriving around device replies, replies in pieces, and the link ending from either side.
#include "debug_capture.h"
#include "device_config.h"
#include "device_message.h"
#include "scripted_relay.h"
#include "usb_handler.h"
#include "worker_harness.h"

#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

namespace dm = device_message;

namespace
{

// Matches the harness's event form, a "status:" prefix before the translated text. statuses()
// gives the texts without that prefix, so comparisons with it use tr() directly.
QString status(const char *text)
{
    return QStringLiteral("status:") + usb_handler::tr(text);
}

// The frame type sits at byte 2, so the request must hold at least three bytes.
bool is_pin(const QByteArray &request)
{
    return uint8_t(request.at(2)) == dm::TYPE_PIN;
}

// The type is tested first, so a shorter frame of another type is never read at byte 7 or beyond.
// A write frame must reach byte 10, as the 16-bit setting id starts at offset 9.
bool is_write(const QByteArray &request, uint16_t id)
{
    return uint8_t(request.at(2)) == dm::TYPE_REQUEST && uint8_t(request.at(7)) == dm::CMD_WRITE &&
           dm::read_u16(request.constData() + 9) == id;
}

// Writes `bytes` one byte per turn of the event loop.
void write_byte_by_byte(QTcpSocket &client, const QByteArray &bytes)
{
    QPointer<QTcpSocket> socket(&client);
    // Byte i is due after i ms, which keeps the order: a 24-byte reply starts at once and ends
    // about 23 ms later. Each timer holds its own copy of the byte, because `bytes` may be gone by
    // then.
    for (int i = 0; i < bytes.size(); ++i)
        QTimer::singleShot(i, &client, [socket, byte = bytes.mid(i, 1)] {
            if (socket) {
                socket->write(byte);
                // Hands the byte to the system now; left in Qt's buffer it could go out together
                // with the next one.
                socket->flush();
            }
        });
}

} // namespace

// The tests share no fixture: each builds its own relay and harness. The relay is declared first,
// so it is destroyed last and the worker's end of the link goes before the server's.
class tst_worker_relay : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs a slot ending in _data first, then its namesake once for each row it added.
    void connection_outcomes_data();
    void connection_outcomes();
    void unit_type_must_be_known_data();
    void unit_type_must_be_known();
    void pin_outcomes_data();
    void pin_outcomes();
    void rejected_pin_then_the_right_one();
    void unreachable_server();
    void disconnect_request_sends_the_notice();
    void settings_of_another_unit_type_are_not_this_units();
    void link_closed_by_the_server();
    void relay_packets_around_a_reply_data();
    void relay_packets_around_a_reply();
    void reply_split_at_every_byte();
};

void tst_worker_relay::connection_outcomes_data()
{
    // Goes unchanged into the relay's connect_result: either a result code from 0 to 3 or one of
    // the relay's named behaviours, cast to int to share the column.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("final_status");
    QTest::addColumn<bool>("connected");
    QTest::newRow("connected") << 0 << status("Устройство подключено") << true;
    QTest::newRow("not connected") << 1 << status("Ошибка подключения") << false;
    QTest::newRow("not found") << 2 << status("Устройство не найдено") << false;
    QTest::newRow("busy") << 3 << status("Устройство занято другим конфигуратором") << false;
    // A ping is answered and the wait for the result goes on, within its bound.
    QTest::newRow("a ping instead of the result")
        << int(Scripted_relay::ANSWER_PING) << status("Ошибка подключения") << false;
    QTest::newRow("a ping, then the result") << int(Scripted_relay::ANSWER_PING_THEN_CONNECTED)
                                             << status("Устройство подключено") << true;
    QTest::newRow("no answer") << int(Scripted_relay::ANSWER_NOTHING)
                               << status("Ошибка подключения") << false;
}

void tst_worker_relay::connection_outcomes()
{
    QFETCH(int, answer);
    QFETCH(QString, final_status);
    QFETCH(bool, connected);
    Scripted_relay relay;
    relay.connect_result = answer;
    Worker_harness harness;
    QCOMPARE(harness.connect_relay(relay.port()), connected);
    // Events are kept in order of arrival, so after filtering the last one is the status the user
    // is left with, whatever other signals came after it.
    QCOMPARE(harness.events().filter(QStringLiteral("status:")).last(), final_status);
    QCOMPARE(harness.worker().is_connected(), connected);
    QCOMPARE(harness.count("device_connected"), connected ? 1 : 0);
    // One list request and one connect request in every row: a failed or missing answer does not
    // make the worker try again.
    QCOMPARE(relay.list_requests, 1);
    QCOMPARE(relay.connect_requests, 1);
    if (connected) {
        // Only the first two statuses are compared here; the closing one was checked above.
        QCOMPARE(harness.statuses().mid(0, 2),
                 QStringList({usb_handler::tr("Поиск устройства"),
                              usb_handler::tr("Устройство найдено, авторизация")}));
        QCOMPARE(relay.unit.read_ids(), QList<uint16_t>{1}); // the unit type
        QCOMPARE(harness.count("device_type_received"), 1);
    } else {
        QVERIFY(relay.unit.requests.isEmpty()); // no PIN was sent
    }
}

// No settings, state or page of a type the configurator does not know: the link ends with why.
void tst_worker_relay::unit_type_must_be_known_data()
{
    // Either "type N", where the unit answers properly with type N, or the name of a way to damage
    // its replies.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("final_status");
    const QString unread = usb_handler::tr("Не удалось прочитать тип устройства");
    QTest::newRow("wrong UUID") << "uuid" << unread;
    QTest::newRow("bad CRC") << "crc" << unread;
    QTest::newRow("unknown type") << "type 0"
                                  << usb_handler::tr("Неизвестный тип устройства: %1").arg(0);
    QTest::newRow("type 99") << "type 99"
                             << usb_handler::tr("Неизвестный тип устройства: %1").arg(99);
}

void tst_worker_relay::unit_type_must_be_known()
{
    QFETCH(QString, fault);
    QFETCH(QString, final_status);
    Scripted_relay relay;
    // Skipping the five characters of "type " leaves the number, so "type 99" stores the single
    // byte 99 as setting 1.
    if (fault.startsWith(QLatin1String("type ")))
        relay.unit.values[Scripted_unit::key(1)] = QByteArray(1, char(fault.mid(5).toInt()));
    else
        relay.unit.fault = [fault](const QByteArray &request, const QByteArray &reply) {
            // Other frames, the PIN's among them, are answered undamaged, so the connection gets
            // as far as reading the type.
            if (uint8_t(request.at(2)) != dm::TYPE_REQUEST)
                return reply;
            if (fault == QLatin1String("uuid"))
                return Scripted_unit::with_byte(reply, 3, 0x55);
            QByteArray damaged = reply;
            // XOR with 0xFF flips all eight bits, so the byte differs whatever it was: 0x3C
            // becomes 0xC3.
            damaged[damaged.size() - 1] = char(damaged.back() ^ 0xFF); // the CRC no longer fits
            return damaged;
        };
    Worker_harness harness;
    QVERIFY(!harness.connect_relay(relay.port()));
    QCOMPARE(harness.statuses().last(), final_status);
    QCOMPARE(harness.count("device_type_received"), 0);
    // The PIN had already been accepted, so this end is reported as a disconnection, unlike a
    // failed PIN, which in pin_outcomes reports none.
    QCOMPARE(harness.count("device_disconnected(true)"), 1);
    QVERIFY(!harness.worker().is_connected());
    QCOMPARE(relay.unit.read_ids(), QList<uint16_t>{1}); // nothing more was asked
}

void tst_worker_relay::pin_outcomes_data()
{
    QTest::addColumn<QString>("pin");
    QTest::addColumn<bool>("answered");
    // Compared with the tail of the status list only, so earlier progress messages do not matter.
    QTest::addColumn<QStringList>("last_statuses");
    QTest::addColumn<int>("pin_requests");
    QTest::newRow("accepted") << "1234" << true
                              << QStringList{usb_handler::tr("Устройство подключено")} << 0;
    QTest::newRow("rejected") << "4321" << true
                              << QStringList{usb_handler::tr("Введен неверный пин-код"),
                                             usb_handler::tr("Ошибка авторизации")}
                              << 1;
    // Silence ends in the same authorization error as a refusal, but the user is not asked for
    // another PIN.
    QTest::newRow("unanswered") << "1234" << false
                                << QStringList{usb_handler::tr("Устройство не отвечает"),
                                               usb_handler::tr("Ошибка авторизации")}
                                << 0;
}

void tst_worker_relay::pin_outcomes()
{
    QFETCH(QString, pin);
    QFETCH(bool, answered);
    QFETCH(QStringList, last_statuses);
    QFETCH(int, pin_requests);
    Scripted_relay relay;
    relay.unit.pin = pin;
    // An empty reply means the unit stays silent. Only the PIN frame is treated so; the rest of
    // the exchange runs as usual.
    if (!answered)
        relay.unit.fault = [](const QByteArray &request, const QByteArray &reply) {
            return is_pin(request) ? QByteArray() : reply;
        };
    Worker_harness harness;
    // The result is not checked here, since it differs between rows; the statuses below tell the
    // outcomes apart.
    harness.connect_relay(relay.port());
    const QStringList statuses = harness.statuses();
    // Takes as many statuses from the end as the row expects: with five recorded and two expected,
    // it starts at index 3.
    QCOMPARE(statuses.mid(statuses.size() - last_statuses.size()), last_statuses);
    QCOMPARE(harness.count("pin_request"), pin_requests);
    // The PIN frame carries the default PIN of the program settings.
    QCOMPARE(relay.unit.requests_of_type(dm::TYPE_PIN).value(0), dm::pin(QStringLiteral("1234")));
    if (pin_requests) {
        // A refused PIN closes the relayed link with the notice.
        QTRY_COMPARE_WITH_TIMEOUT(relay.link_closed_notices, 1, 5000);
    }
    QCOMPARE(harness.count("device_disconnected(true)"), 0); // it never was connected
}

void tst_worker_relay::rejected_pin_then_the_right_one()
{
    Scripted_relay relay;
    // Differs from the default PIN 1234, so the first attempt is bound to be refused.
    relay.unit.pin = QStringLiteral("7777");
    Worker_harness harness;
    QVERIFY(!harness.connect_relay(relay.port()));
    QVERIFY(harness.wait_for("pin_request"));
    // What the main window does on a PIN request: send the user's PIN, connect again.
    harness.worker().on_device_pin(QStringLiteral("7777"));
    // The PIN is handed over before the connection is requested, so that the new attempt already
    // uses it.
    TDeviceToConnect target;
    target.device = relay.listed_unit();
    target.via_server = 1;
    // Drops the events of the refused attempt, so the wait below can only be met by the second
    // one.
    harness.clear();
    harness.worker().start_connection(target);
    QVERIFY(harness.wait_for_connected());
    QCOMPARE(relay.unit.requests_of_type(dm::TYPE_PIN).last(), dm::pin(QStringLiteral("7777")));
}

void tst_worker_relay::unreachable_server()
{
    uint16_t closed_port = 0;
    {
        // Port 0 lets the system choose a free port. The probe closes at the end of the block,
        // leaving a port number on which nothing listens.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        closed_port = probe.serverPort();
    }
    Worker_harness harness;
    QVERIFY(!harness.connect_relay(closed_port));
    // The server tried is named: a wrong port shows as such.
    QCOMPARE(
        harness.statuses(),
        QStringList{
            QStringLiteral("Невозможно соединиться с сервером 127.0.0.1:%1").arg(closed_port)});
    QCOMPARE(harness.count("device_list"), 0);
}

void tst_worker_relay::disconnect_request_sends_the_notice()
{
    Scripted_relay relay;
    Worker_harness harness;
    QVERIFY(harness.connect_relay(relay.port()));
    harness.clear();
    harness.worker().stop_connection();
    // The argument is false when the user asked for the disconnection and true when the link ended
    // otherwise, as in link_closed_by_the_server.
    QVERIFY(harness.wait_for("device_disconnected(false)"));
    QVERIFY(harness.wait_for(status("Устройство отключено")));
    QTRY_COMPARE_WITH_TIMEOUT(relay.link_closed_notices, 1, 5000);
    // The first percentage after the request must be 0, which resets the progress. The default of
    // -1 makes the check fail if none was reported.
    QCOMPARE(harness.percentages().value(0, -1), 0);
    QVERIFY(!harness.worker().is_connected());
}

// Settings read from a unit of one type do not count as read from a unit of another type:
// uploading them would send it foreign settings.
void tst_worker_relay::settings_of_another_unit_type_are_not_this_units()
{
    Scripted_relay relay;
    Worker_harness harness;
    QVERIFY(harness.connect_relay(relay.port())); // type 41
    Device_config &record = harness.record();
    record.set_unit_capabilities(41);
    // Applying the record's own stream marks every setting as filled without a real download,
    // which the next line confirms.
    record.apply_settings_stream(record.build_settings_stream()); // as read from it
    QCOMPARE(record.unfilled_settings(), 0);
    harness.worker().stop_connection();
    QVERIFY(harness.wait_for("device_disconnected(false)"));

    // The order matters: type 41 must find the settings still filled, and only then may type 40
    // clear them. The other way round, they would be gone before 41 was tried.
    for (char type : {char(41), char(40)}) {
        // Set before connecting, because the worker reads the type while it connects.
        relay.unit.values[Scripted_unit::key(1)] = QByteArray(1, type);
        harness.clear();
        QVERIFY(harness.connect_relay(relay.port()));
        record.set_unit_capabilities(uint8_t(type));
        // The same type again keeps what was read; another type forgets it.
        QCOMPARE(record.unfilled_settings() == 0, type == 41);
        harness.worker().stop_connection();
        QVERIFY(harness.wait_for("device_disconnected(false)"));
    }
}

void tst_worker_relay::link_closed_by_the_server()
{
    Scripted_relay relay;
    Worker_harness harness;
    QVERIFY(harness.connect_relay(relay.port()));
    harness.clear();
    relay.send_to_client(dm::link_closed());
    QVERIFY(harness.wait_for("device_disconnected(true)"));
    QVERIFY(!harness.worker().is_connected());
    // The server ended the link: no notice goes back.
    QTest::qWait(0);
    QCOMPARE(relay.link_closed_notices, 0);
    QCOMPARE(harness.count("device_disconnected(true)"), 1);
}

void tst_worker_relay::relay_packets_around_a_reply_data()
{
    QTest::addColumn<bool>("ping_first");
    // When false, the ping goes out first whatever ping_first says, so there is no row with both
    // columns false.
    QTest::addColumn<bool>("one_segment");
    QTest::newRow("ping before the reply") << true << false;
    QTest::newRow("ping and reply in one segment") << true << true;
    QTest::newRow("reply and ping in one segment") << false << true;
}

// The relay may ping at any time, also while a reply is awaited: the ping is answered and the
// reply is still taken.
void tst_worker_relay::relay_packets_around_a_reply()
{
    QFETCH(bool, ping_first);
    QFETCH(bool, one_segment);
    Scripted_relay relay;
    Worker_harness harness;
    QVERIFY(harness.connect_relay(relay.port()));
    harness.record().set_unit_capabilities(41);
    const QByteArray ping = dm::build(dm::TYPE_RELAY_PING, QByteArray(3, 'p'));
    relay.write_reply = [&](QTcpSocket &client, const QByteArray &reply) {
        // Only the reply to the write of 3369 gets a ping beside it. The unit has already recorded
        // the request being answered, so it is the last in the list.
        if (!is_write(relay.unit.requests.last(), 3369)) {
            client.write(reply);
            return;
        }
        if (one_segment) {
            // A single write keeps both packets together, so the worker has to separate them by
            // their framing.
            client.write(ping_first ? ping + reply : reply + ping);
            return;
        }
        client.write(ping);
        // Sends the ping off by itself; the reply follows 50 ms later, while the worker is still
        // waiting for it.
        client.flush();
        QTimer::singleShot(50, &client, [&client, reply] { client.write(reply); });
    };
    harness.clear();
    harness.worker().on_start_add_keys();
    QVERIFY(harness.wait_for(status("Передача параметра ") + "3369"));
    QTRY_COMPARE_WITH_TIMEOUT(relay.ping_replies, 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(harness.statuses().size() == 1, 5000);
    QVERIFY(harness.worker().is_connected());
    // The value 1 has reached the unit, so the ping neither replaced nor spoiled the exchange.
    QCOMPARE(relay.unit.values.value(Scripted_unit::key(3369)), QByteArray(1, 1));
}

void tst_worker_relay::reply_split_at_every_byte()
{
    Scripted_relay relay;
    Worker_harness harness;
    QVERIFY(harness.connect_relay(relay.port()));
    harness.record().set_unit_capabilities(41);
    // Each slot gets its own byte, 0x01 for slot 0, 0x11 for slot 1 and up to 0x91 for slot 9, so
    // a reply stored in the wrong slot would show.
    for (uint16_t slot = 0; slot < 10; ++slot)
        relay.unit.values[Scripted_unit::key(3254, slot)] = QByteArray(8, char(0x10 * slot + 1));
    // Installed after connecting, so only the exchanges under test arrive byte by byte.
    relay.write_reply = [&](QTcpSocket &client, const QByteArray &reply) {
        write_byte_by_byte(client, reply);
    };
    Debug_capture debug;
    harness.worker().on_stop_add_keys();
    QVERIFY(harness.wait_for("settings_updated"));
    for (uint16_t slot = 0; slot < 10; ++slot)
        QCOMPARE(harness.record().read_setting_value(3254, slot),
                 QByteArray(8, char(0x10 * slot + 1)));
    // Exactly ten, one for each slot: every reply was put together whole and none was taken twice.
    QCOMPARE(debug.count(QStringLiteral("Setting successfully received 3254")), 10);
    QVERIFY(harness.worker().is_connected());
}

// A core application is enough: the sockets, timers and queued signals need an event loop but no
// window.
QTEST_GUILESS_MAIN(tst_worker_relay)
#include "tst_worker_relay.moc"
