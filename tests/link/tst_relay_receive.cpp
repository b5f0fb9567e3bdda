// The relay receive path, fed bytes directly as they would come off the socket.
#include "cconfiguratorhandlerport.h"
#include "debug_capture.h"
#include "device_message.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cstring>

namespace dm = device_message;

namespace
{

// Logged when the header can be read but the packet is still incomplete; the split test counts it
// to pin down where the header ends.
const QString partial_line = QStringLiteral(
    "[CConfiguratorHandlerPort::parseHeader] INFO Received data len < data len in header");
const QString invalid_crc_line =
    QStringLiteral("[CConfiguratorHandlerPort::parseHeader] WARNING Invalid CRC!");

// Copies at most one byte less than each text field holds, so the field's last byte stays as the
// struct initialised it and longer text is cut without notice.
TDeviceToConfigInfo unit(const char *id, const char *name, uint8_t tail)
{
    TDeviceToConfigInfo info;
    std::memcpy(info.id_text, id, std::min(std::strlen(id), sizeof info.id_text - 1));
    std::memcpy(info.name_text, name, std::min(std::strlen(name), sizeof info.name_text - 1));
    info.tail_byte = tail;
    return info;
}

// The announced count is written as given, not taken from the list, so that a row can make the two
// disagree. Each record goes in as its raw struct bytes, 57 of them, so two units give a payload
// of 2 + 2 * 57 = 116 bytes.
QByteArray list_packet(uint16_t announced, const QList<TDeviceToConfigInfo> &units)
{
    QByteArray payload;
    dm::append_u16(payload, announced);
    for (const TDeviceToConfigInfo &u : units)
        payload.append(reinterpret_cast<const char *>(&u), int(sizeof u));
    return dm::build(dm::TYPE_RELAY_LIST, payload);
}

QByteArray connect_result(uint8_t result)
{
    return dm::build(dm::TYPE_RELAY_CONNECT_RESULT, QByteArray(1, char(result)));
}

// The last byte belongs to the CRC, so flipping one bit there spoils the check while type, length
// and payload stay intact and the packet is still cut at the right place. The argument is a copy,
// so the caller's packet keeps its good CRC.
QByteArray with_bad_crc(QByteArray packet)
{
    packet[packet.size() - 1] = char(packet.at(packet.size() - 1) ^ 0x01);
    return packet;
}

// Compares the whole structs, including the bytes behind the text in each field, so both sides
// have to be filled in the same way.
bool same_unit(const TDeviceToConfigInfo &a, const TDeviceToConfigInfo &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

class tst_relay_receive : public QObject
{
    Q_OBJECT
private slots:
    void packet_split_at_every_byte_is_dispatched_once();
    void second_packet_of_a_segment_waits_for_the_next_call();
    void packet_with_bad_crc_is_dropped();
    void device_list_data();
    void device_list();
    void connect_results_data();
    void connect_results();
    void link_closed_reports_the_lost_device();
    void own_packet_types_are_ignored();
};

void tst_relay_receive::packet_split_at_every_byte_is_dispatched_once()
{
    const QByteArray packet = dm::build(dm::TYPE_REPLY, QByteArray::fromHex("0100000001000100"));
    // The 15-byte packet is cut after 1 to 14 bytes, so neither part is empty. Each cut gets its
    // own port, so no buffered bytes carry over.
    for (int split = 1; split < packet.size(); ++split) {
        CConfiguratorHandlerPort port;
        Debug_capture debug;
        QCOMPARE(port.processTcpBytes(packet.left(split)), false);
        // Type and length take 3 bytes. With 1 or 2 the length is not known yet and nothing is
        // logged; from 3 on the shortfall is noticed and logged once.
        QCOMPARE(debug.count(partial_line), split >= 3 ? 1 : 0);
        QVERIFY(port.receivedPacket().isEmpty());
        QCOMPARE(port.processTcpBytes(packet.mid(split)), true);
        QCOMPARE(port.receivedPacket(), packet);
        QVERIFY(debug.contains(
            QStringLiteral("[CConfiguratorHandlerPort::parseHeader] Packet length = 15")));
        // Nothing is left over to be dispatched a second time.
        QCOMPARE(port.processTcpBytes({}), false);
    }
}

void tst_relay_receive::second_packet_of_a_segment_waits_for_the_next_call()
{
    CConfiguratorHandlerPort port;
    const TDeviceToConfigInfo first = unit("1001", "bus", 1);
    // Both packets arrive in one call, but only the list is dispatched: the connect result still
    // reads 255, its value before a result has come. The call without new bytes then takes the
    // second packet from the buffer, so a caller has to call again to drain it.
    QVERIFY(port.processTcpBytes(list_packet(1, {first}) + connect_result(0)));
    QCOMPARE(port.deviceList().size(), 1);
    QCOMPARE(port.connectResult(), uint8_t(255));
    QVERIFY(port.processTcpBytes({}));
    QCOMPARE(port.connectResult(), uint8_t(0));
}

void tst_relay_receive::packet_with_bad_crc_is_dropped()
{
    CConfiguratorHandlerPort port;
    Debug_capture debug;
    const QByteArray good = dm::build(dm::TYPE_REPLY, QByteArray(8, '\1'));
    // The call ends at the damaged packet and returns false although a good one is already
    // buffered behind it, so false does not mean that the buffer is empty.
    QCOMPARE(port.processTcpBytes(with_bad_crc(connect_result(0)) + good), false);
    QCOMPARE(debug.count(invalid_crc_line), 1);
    QCOMPARE(port.connectResult(), uint8_t(255)); // never dispatched
    // The bad packet no longer blocks the one behind it.
    QVERIFY(port.processTcpBytes({}));
    QCOMPARE(port.receivedPacket(), good);
    // A damaged device message is handed on as it came, so that the reader fails its check at
    // once (as over USB) instead of waiting for a reply that will not come.
    QCOMPARE(port.processTcpBytes(with_bad_crc(good)), false);
    // The call returned false, yet the packet is here: the return value alone does not tell
    // whether receivedPacket() has changed.
    QCOMPARE(port.receivedPacket(), with_bad_crc(good));
}

void tst_relay_receive::device_list_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<int>("expected");
    const QList<TDeviceToConfigInfo> two = {unit("860000000000001", "truck 7", 0x11),
                                            unit("2", "van", 0x22)};
    QTest::newRow("two units") << list_packet(2, two) << 2;
    // The smaller of the announced count and the whole records present decides: 5 announced with 2
    // present gives 2, while 1 announced with 2 present gives 1.
    QTest::newRow("count larger than the records present") << list_packet(5, two) << 2;
    QTest::newRow("count smaller than the records present") << list_packet(1, two) << 1;
    QTest::newRow("no units") << list_packet(0, {}) << 0;
    // One byte cannot hold the 16-bit count, so the list comes out empty, but the packet still
    // counts as dispatched.
    QTest::newRow("no count") << dm::build(dm::TYPE_RELAY_LIST, QByteArray(1, '\3')) << 0;
    // Skips the 3-byte header and keeps the count, one whole record and 56 of the second record's
    // 57 bytes. Building anew gives a matching length and CRC, so only the record itself is short.
    QTest::newRow("last record cut short")
        << dm::build(dm::TYPE_RELAY_LIST, list_packet(2, two).mid(3, 2 + 57 + 56)) << 1;
}

void tst_relay_receive::device_list()
{
    QFETCH(QByteArray, packet);
    QFETCH(int, expected);
    CConfiguratorHandlerPort port;
    Debug_capture debug;
    QVERIFY(port.processTcpBytes(packet));
    const QList<TDeviceToConfigInfo> list = port.deviceList();
    QCOMPARE(list.size(), expected);
    // first() needs a non-empty list. The rows that expect units all start with the same one, so
    // one comparison serves them.
    if (expected > 0) {
        QVERIFY(same_unit(list.first(), unit("860000000000001", "truck 7", 0x11)));
    }
    // The logged number is that of the records kept, not the announced one: 2 for the row that
    // announces 5.
    QVERIFY(debug.contains(
        QStringLiteral("[CConfiguratorHandlerPort::readTcpData] Получен список из %1 устройств")
            .arg(expected)));
}

void tst_relay_receive::connect_results_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("line");
    QTest::newRow("connected") << connect_result(0) << 0
                               << "[CConfiguratorHandlerPort::readTcpData] Устройство успешно "
                                  "подключено";
    QTest::newRow("not connected") << connect_result(1) << 1
                                   << "[CConfiguratorHandlerPort::readTcpData] ERROR: "
                                      "Устройство не подключено!";
    QTest::newRow("not found") << connect_result(2) << 2
                               << "[CConfiguratorHandlerPort::readTcpData] ERROR: Устройство "
                                  "не найдено!";
    QTest::newRow("busy") << connect_result(3) << 3 << QString();
    // Without a payload the result reads 255, the same as before any answer; no CRC byte is taken
    // for it.
    QTest::newRow("no result byte")
        << dm::build(dm::TYPE_RELAY_CONNECT_RESULT, {}) << 255 << QString();
}

void tst_relay_receive::connect_results()
{
    QFETCH(QByteArray, packet);
    QFETCH(int, result);
    QFETCH(QString, line);
    CConfiguratorHandlerPort port;
    Debug_capture debug;
    QVERIFY(port.processTcpBytes(packet));
    QCOMPARE(int(port.connectResult()), result);
    // An empty line in a row means that the log is not checked, not that it has to be empty.
    if (!line.isEmpty())
        QVERIFY(debug.contains(line));
    QVERIFY(port.receivedPacket().isEmpty());
}

void tst_relay_receive::link_closed_reports_the_lost_device()
{
    CConfiguratorHandlerPort port;
    // The spy has to exist before the bytes are fed, because the signal is expected by the time
    // processTcpBytes() returns; no event loop runs in between.
    QSignalSpy lost(&port, &CConfiguratorHandlerPort::device_lost);
    QVERIFY(port.processTcpBytes(dm::link_closed()));
    QCOMPARE(lost.count(), 1);
    QVERIFY(port.receivedPacket().isEmpty());
}

void tst_relay_receive::own_packet_types_are_ignored()
{
    CConfiguratorHandlerPort port;
    QSignalSpy lost(&port, &CConfiguratorHandlerPort::device_lost);
    // These packets are consumed with true but leave no trace. One port takes all three, so the
    // checks after the loop cover them together.
    for (const QByteArray &packet :
         {dm::ping_reply(), dm::list_request(), dm::connect_request(unit("1", "x", 0))}) {
        QVERIFY(port.processTcpBytes(packet));
        QVERIFY(port.receivedPacket().isEmpty());
    }
    QCOMPARE(port.connectResult(), uint8_t(255));
    QCOMPARE(lost.count(), 0);
}

QTEST_GUILESS_MAIN(tst_relay_receive)
#include "tst_relay_receive.moc"
