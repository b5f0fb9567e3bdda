/*
 * Drives the unit simulator as a separate process and checks it from the outside.
 * Simulator_process starts the program and carries text control commands and queries, while
 * Pty_end and Relay_end speak the binary frame protocol to it as a configurator would, over a
 * pseudo-terminal or a TCP socket. A typical test starts a simulator, connects one of these ends,
 * arranges a fault or state by control command, exchanges frames and compares the bytes or the
 * counters that come back. Control commands go before the frame they are to affect, as a fault is
 * armed first and then hits a later reply. The last tests run the program directly through
 * QProcess to check its exit codes, output and shutdown.
 */
#include "simulator_process.h"
#include "unit_client.h"

#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace
{

// Upper limit for something that is expected to happen; the waits return as soon as it does. Where
// silence is the expected outcome, the tests pass a shorter time instead, since that wait runs to
// its end.
constexpr int wait_ms = 3000;

// Total length announced by a frame's header, or -1 while the header is incomplete.
int announced(const QByteArray &bytes)
{
    // A frame is a 2-byte little-endian payload length, a type byte, the payload and a 4-byte CRC,
    // so 7 bytes surround the payload. The bytes 00 00 0c announce 0 + 7 = 7.
    return bytes.size() < 3 ? -1 : Unit_client::le16_at(bytes, 0) + 7;
}

// The configurator's end of the pseudo-terminal, by plain system calls.
class Pty_end
{
public:
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal, and O_NONBLOCK leaves
    // all waiting to poll(), where a deadline applies. A failed open leaves fd negative, which
    // is_open() reports.
    explicit Pty_end(const QString &path)
        : fd(::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK))
    {
    }
    ~Pty_end() { close(); }
    bool is_open() const { return fd >= 0; }
    void close()
    {
        if (fd >= 0)
            ::close(fd);
        // Marks the descriptor as gone, so a second call, the destructor's included, does not
        // close a number the system may have given to another file.
        fd = -1;
    }
    void write(const QByteArray &bytes) const
    {
        // On a short or failed write QCOMPARE records the failure and returns from this helper
        // only; the calling test function carries on.
        QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    }
    // Waits up to `ms` for one whole frame; empty if none came.
    QByteArray read_frame(int ms = wait_ms)
    {
        QDeadlineTimer deadline(ms);
        // The length is unknown until three bytes are in, hence the two conditions. Replies may
        // arrive in pieces, down to single bytes, so the loop goes on until the announced total is
        // there.
        while (announced(buffer) < 0 || buffer.size() < announced(buffer)) {
            if (!wait_readable(deadline))
                return {};
            char chunk[1024];
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got <= 0)
                return {};
            buffer.append(chunk, int(got));
        }
        const QByteArray frame = buffer.left(announced(buffer));
        // Bytes past the first frame stay in the buffer for the next call, so two frames that
        // arrive together come out one at a time.
        buffer.remove(0, frame.size());
        return frame;
    }
    QByteArray exchange(const QByteArray &request, int ms = wait_ms)
    {
        write(request);
        return read_frame(ms);
    }
    // The unit went away: the pty reports a hang-up.
    bool hung_up(int ms = wait_ms)
    {
        QDeadlineTimer deadline(ms);
        // poll() also wakes for a hang-up, though only POLLIN is asked for. Bytes still queued are
        // read and dropped one by one until read() gives 0 or an error, which is how the closed
        // far end shows.
        while (wait_readable(deadline)) {
            char byte;
            if (::read(fd, &byte, 1) <= 0)
                return true;
        }
        return false;
    }

private:
    bool wait_readable(const QDeadlineTimer &deadline) const
    {
        pollfd watch{fd, POLLIN, 0};
        // poll() takes a negative timeout as waiting for ever, so the remaining time is held at 0
        // or more; at 0 it still reports data that is already there.
        return ::poll(&watch, 1, int(qMax<qint64>(0, deadline.remainingTime()))) > 0;
    }

    int fd;
    QByteArray buffer;
};

// The configurator's end of a relay server connection.
class Relay_end
{
public:
    explicit Relay_end(quint16 port)
    {
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        // The outcome is not returned here: after a failed or timed-out connect, is_open() is
        // false.
        socket.waitForConnected(wait_ms);
    }
    bool is_open() const { return socket.state() == QAbstractSocket::ConnectedState; }
    void send(const QByteArray &packet)
    {
        socket.write(packet);
        socket.waitForBytesWritten(wait_ms);
    }
    // Waits up to `ms` for one whole packet; empty if none came.
    QByteArray read_packet(int ms = wait_ms)
    {
        QDeadlineTimer deadline(ms);
        while (announced(buffer) < 0 || buffer.size() < announced(buffer)) {
            // waitForReadyRead() waits for new data, not for data the socket already holds, so
            // bytes at hand are taken first. The minimum of 1 ms keeps the argument from going
            // negative, which would mean no time limit.
            if (socket.bytesAvailable() == 0 &&
                !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                return {};
            buffer += socket.readAll();
        }
        const QByteArray packet = buffer.left(announced(buffer));
        // What follows the first packet is kept. The ping tests depend on this when a reply and a
        // ping share one segment.
        buffer.remove(0, packet.size());
        return packet;
    }
    QByteArray exchange(const QByteArray &packet)
    {
        send(packet);
        return read_packet();
    }
    // Connect result (0..3), or -1 when another packet came.
    int connect_to(const QByteArray &id)
    {
        // The id is padded with zero bytes to 57, the size of one entry in the unit list (16 for
        // the id, 41 for the name). A result packet is 8 bytes: 7 around a single payload byte. A
        // timeout also gives -1, as the empty reply fails the size test.
        const QByteArray reply = exchange(Unit_client::frame(14, id.leftJustified(57, '\0')));
        return reply.size() == 8 && reply.at(2) == 15 ? reply.at(3) : -1;
    }

private:
    QTcpSocket socket;
    QByteArray buffer;
};

// The cast to uint8_t keeps type bytes of 0x80 and above positive, so they can't be mistaken for
// the -1 that stands for a frame too short to have a type.
int type_of(const QByteArray &frame)
{
    return frame.size() > 2 ? uint8_t(frame.at(2)) : -1;
}

// Result byte of a type 2 reply.
int result_of(const QByteArray &reply)
{
    return reply.size() >= 13 && type_of(reply) == 2 ? uint8_t(reply.at(7)) : -1;
}

// Byte 11 holds the value's length and the value starts at byte 12; with the 4 CRC bytes that
// makes 16 the smallest size accepted. A shorter reply gives an empty array, so comparing it with
// an expected value fails instead of reading out of bounds.
QByteArray value_of(const QByteArray &reply)
{
    return reply.size() >= 16 ? reply.mid(12, uint8_t(reply.at(11))) : QByteArray();
}

// Builds the frame anew from its type and payload and compares all bytes, so a wrong length field
// is caught as well as a wrong CRC.
bool crc_right(const QByteArray &frame)
{
    return frame.size() >= 7 &&
           Unit_client::frame(uint8_t(frame.at(2)), Unit_client::payload_of(frame)) == frame;
}

// The PIN the simulators in these tests accept. The reply's first payload byte, at offset 3, is 1
// when it is accepted and 0 when refused.
const QByteArray pin_frame = Unit_client::frame(5, "1234");

} // namespace

// QTest runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the test of the same name. Each test starts its own simulator process, so no state passes
// from one to the next.
class Tst_unit_simulator : public QObject
{
    Q_OBJECT

private slots:
    void pty_serves_one_unit();
    void pty_open_starts_a_new_link();
    void pty_faults();
    void pty_close_after_hangs_up();
    void pty_slot_keeps_its_path();
    void relay_lists_and_relays();
    void relay_connect_results_data();
    void relay_connect_results();
    void relay_link_closed_both_ways();
    void relay_pings();
    void relay_units_sleep();
    void control_errors_data();
    void control_errors();
    void command_line_errors_data();
    void command_line_errors();
    void ends_cleanly_data();
    void ends_cleanly();
};

// Walks through one pty session: a refused PIN, an accepted one, reads, writes and a command, with
// the control channel used to confirm what the unit received and stored.
void Tst_unit_simulator::pty_serves_one_unit()
{
    Simulator_process sim;
    QVERIFY2(sim.start_pty(41), qPrintable(sim.error_string()));
    Pty_end pty(sim.pty_path());
    QVERIFY(pty.is_open());
    QCOMPARE(pty.exchange(Unit_client::frame(5, "0000")), Unit_client::frame(6, QByteArray(1, 0)));
    QCOMPARE(pty.exchange(pin_frame).mid(3, 1), QByteArray(1, 1));
    QCOMPARE(value_of(pty.exchange(Unit_client::read_request(0, 1))), QByteArray(1, 41));

    // Key acquisition between the two writes of 3369.
    QCOMPARE(result_of(pty.exchange(Unit_client::write_request(0, 3369, 0, "\x01"))), 1);
    // The request as received, in hex: 0c00 is a payload of 12 bytes, 01 the type, 290d the number
    // 3369 in little-endian order (0x0d29), and the last four bytes the CRC. In all 12 + 7 = 19
    // bytes.
    QCOMPARE(sim.query("last-request"), QStringLiteral("0c0001000000000206290d0000010159d06ad8"));
    QCOMPARE(sim.query("get 3369 0"), QStringLiteral("01"));
    QVERIFY2(sim.send("present-key 0102030405060708"), qPrintable(sim.error_string()));
    QCOMPARE(result_of(pty.exchange(Unit_client::write_request(0, 3369, 0, QByteArray(1, 0)))), 1);
    QCOMPARE(value_of(pty.exchange(Unit_client::read_request(0, 3254, 0))).toHex(),
             QByteArray("0102030405060708"));

    QVERIFY(sim.send("set-param 2999 37.5"));
    // 37.5 is the IEEE float 0x42160000, sent low byte first as 00 00 16 42.
    QCOMPARE(value_of(pty.exchange(Unit_client::read_request(0, 2999))).toHex(),
             QByteArray("00001642"));
    QVERIFY(pty.exchange(Unit_client::command_request(8)).size() > 0);
    QCOMPARE(sim.query("count command 8"), QStringLiteral("1"));
}

void Tst_unit_simulator::pty_open_starts_a_new_link()
{
    Simulator_process sim;
    QVERIFY2(sim.start_pty(36), qPrintable(sim.error_string()));
    auto pty = std::make_unique<Pty_end>(sim.pty_path());
    QCOMPARE(pty->exchange(pin_frame).mid(3, 1), QByteArray(1, 1));
    QCOMPARE(sim.query("authorised"), QStringLiteral("1"));
    // An answer still on its way when the port closes must not reach the next open.
    QVERIFY(sim.send("fault delay 300"));
    // Only written, not read: the answer is held back for 300 ms, and the port closes while it is
    // pending.
    pty->write(Unit_client::read_request(0, 1));
    pty.reset();
    // Waits until the simulator has noticed the close; opening again sooner could join the old
    // link before its state was dropped.
    QTRY_COMPARE_WITH_TIMEOUT(sim.query("authorised"), QStringLiteral("0"), wait_ms);

    pty = std::make_unique<Pty_end>(sim.pty_path());
    // 600 ms is well past the 300 ms delay, so an old answer that survived the close would show up
    // here.
    QCOMPARE(pty->read_frame(600), QByteArray());
    QCOMPARE(result_of(pty->exchange(Unit_client::read_request(0, 1))), 7); // PIN first
}

// Each fault here hits one reply and is then spent: the same PIN frame goes unanswered once and is
// accepted the next time, and the forced result 3 is followed by a normal 1.
void Tst_unit_simulator::pty_faults()
{
    Simulator_process sim;
    QVERIFY2(sim.start_pty(40), qPrintable(sim.error_string()));
    Pty_end pty(sim.pty_path());
    QVERIFY(sim.send("fault drop on pin"));
    QCOMPARE(pty.exchange(pin_frame, 300), QByteArray());
    QCOMPARE(pty.exchange(pin_frame).mid(3, 1), QByteArray(1, 1));

    const QByteArray read_type = Unit_client::read_request(0, 1);
    QVERIFY(sim.send("fault split 1"));
    const QByteArray split = pty.exchange(read_type);
    QVERIFY(crc_right(split));
    QCOMPARE(value_of(split), QByteArray(1, 40));
    QVERIFY(sim.send("fault crc"));
    const QByteArray corrupt = pty.exchange(read_type);
    // Same size as the good reply, so only the content is damaged and the frame can still be read
    // whole by its announced length.
    QCOMPARE(corrupt.size(), split.size());
    QVERIFY(!crc_right(corrupt));
    QVERIFY(sim.send("fault result 3"));
    QCOMPARE(result_of(pty.exchange(read_type)), 3);
    QCOMPARE(result_of(pty.exchange(read_type)), 1);
}

void Tst_unit_simulator::pty_close_after_hangs_up()
{
    Simulator_process sim;
    QVERIFY2(sim.start_pty(36), qPrintable(sim.error_string()));
    Pty_end pty(sim.pty_path());
    // Counts answered requests: the PIN is served, and the read after it brings the hang-up
    // instead of a reply.
    QVERIFY(sim.send("close-after 1"));
    QCOMPARE(pty.exchange(pin_frame).mid(3, 1), QByteArray(1, 1));
    pty.write(Unit_client::read_request(0, 1));
    QVERIFY(pty.hung_up());
    QVERIFY(sim.send("units")); // the program itself goes on
}

// A fixture's slot: the stable path follows the unit through a dropped link, an unplug and a
// new unit plugged in; it is never there while no unit is.
void Tst_unit_simulator::pty_slot_keeps_its_path()
{
    QTemporaryDir folder;
    const QString slot = folder.filePath(QStringLiteral("slot-1"));
    Simulator_process sim;
    QVERIFY2(sim.start_pty(41, {QStringLiteral("--link"), slot}), qPrintable(sim.error_string()));
    QCOMPARE(QFileInfo(slot).symLinkTarget(), sim.pty_path());

    auto pty = std::make_unique<Pty_end>(slot);
    QCOMPARE(pty->exchange(pin_frame).mid(3, 1), QByteArray(1, 1));
    QVERIFY(sim.send("fault close on read"));
    pty->write(Unit_client::read_request(0, 1));
    QVERIFY(pty->hung_up());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(slot), wait_ms); // back at once, on a new pty
    pty = std::make_unique<Pty_end>(slot);
    QCOMPARE(pty->exchange(pin_frame).mid(3, 1), QByteArray(1, 1));

    QVERIFY(sim.send("unplug"));
    QVERIFY(pty->hung_up());
    // exists() follows the link and is also false for one left dangling, so isSymLink() is needed
    // to show that the link itself is gone.
    QVERIFY(!QFileInfo::exists(slot) && !QFileInfo(slot).isSymLink());
    QVERIFY(sim.send("plug 356938035643809"));
    pty = std::make_unique<Pty_end>(slot);
    QCOMPARE(pty->exchange(pin_frame).mid(3, 1), QByteArray(1, 1));
    QCOMPARE(value_of(pty->exchange(Unit_client::read_request(0, 5))).left(15),
             QByteArray("356938035643809"));
}

void Tst_unit_simulator::relay_lists_and_relays()
{
    Simulator_process relay;
    QVERIFY2(relay.start_relay({"A1:First unit:36", "B2:Second:40"}),
             qPrintable(relay.error_string()));
    Relay_end client(relay.relay_port());
    QVERIFY(client.is_open());
    // An empty list request, written out as raw bytes so that the CRC is checked against a
    // constant and not only against the test's own frame builder. The reply holds a 2-byte count
    // and then 57 bytes per unit.
    QCOMPARE(client.exchange(QByteArray::fromHex("00000c3995f7f6")).toHex(),
             Unit_client::frame(13, Unit_client::le16(2) +
                                        QByteArray("A1").leftJustified(16, '\0') +
                                        QByteArray("First unit").leftJustified(41, '\0') +
                                        QByteArray("B2").leftJustified(16, '\0') +
                                        QByteArray("Second").leftJustified(41, '\0'))
                 .toHex());
    QCOMPARE(client.connect_to("B2"), 0);
    QCOMPARE(client.exchange(pin_frame).mid(3, 1), QByteArray(1, 1));
    QCOMPARE(value_of(client.exchange(Unit_client::read_request(0, 1))), QByteArray(1, 40));
    // The @ prefix picks the unit a control command is for. Only the connected unit may have taken
    // the PIN.
    QCOMPARE(relay.query("@B2 authorised"), QStringLiteral("1"));
    QCOMPARE(relay.query("@A1 authorised"), QStringLiteral("0"));

    // Answers arriving in pieces: a read reply byte by byte, a whole LOG in 13-byte pieces.
    QVERIFY(relay.send("fault split 1"));
    const QByteArray split = client.exchange(Unit_client::read_request(0, 1));
    QVERIFY(crc_right(split));
    QCOMPARE(value_of(split), QByteArray(1, 40));
    QVERIFY(relay.send("@B2 log-size 1000"));
    QVERIFY(relay.send("fault split 13 always"));
    QByteArray log;
    // Offsets 0, 488 and 976 make three requests for a log of 1000 bytes. Only 24 bytes are left
    // for the last one, yet each reply must carry a full 488-byte block, hence the total of 3 *
    // 488 below.
    for (uint32_t offset = 0; offset < 1000; offset += 488) {
        const QByteArray reply = client.exchange(Unit_client::download_request("LOG", offset, 488));
        QVERIFY(crc_right(reply));
        // The reply states the size of the whole file at offset 13, and its data begins at offset
        // 20.
        QCOMPARE(Unit_client::le32_at(reply, 13), 1000u);
        log += reply.mid(20, 488);
    }
    QCOMPARE(log.size(), 3 * 488);
    QVERIFY(log.startsWith("2024-03-12 08:00:0"));
}

// One row for each connect result. The setup is a control command sent before the client connects;
// an empty one leaves the units as started.
void Tst_unit_simulator::relay_connect_results_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<int>("result"); // -1: a ping instead of any result
    QTest::newRow("connected") << QString() << QByteArray("A1") << 0;
    QTest::newRow("not connected") << "@B2 offline" << QByteArray("B2") << 1;
    QTest::newRow("not found") << QString() << QByteArray("ZZ") << 2;
    QTest::newRow("busy") << "@A1 busy" << QByteArray("A1") << 3;
    QTest::newRow("forced busy") << "fault connect busy" << QByteArray("A1") << 3;
    QTest::newRow("no answer") << "fault connect none" << QByteArray("A1") << -1;
}

void Tst_unit_simulator::relay_connect_results()
{
    QFETCH(QString, setup);
    QFETCH(QByteArray, unit);
    QFETCH(int, result);
    Simulator_process relay;
    QVERIFY2(relay.start_relay({"A1:First:36", "B2:Second:45"}), qPrintable(relay.error_string()));
    if (!setup.isEmpty())
        QVERIFY2(relay.send(setup), qPrintable(relay.error_string()));
    Relay_end client(relay.relay_port());
    QCOMPARE(client.connect_to(unit), result);
}

void Tst_unit_simulator::relay_link_closed_both_ways()
{
    Simulator_process relay;
    QVERIFY2(relay.start_relay({"A1:First:36"}), qPrintable(relay.error_string()));
    Relay_end first(relay.relay_port());
    Relay_end second(relay.relay_port());
    QCOMPARE(first.connect_to("A1"), 0);
    QCOMPARE(second.connect_to("A1"), 3); // held by the first

    // The configurator closes: the unit is free again.
    first.send(Unit_client::frame(16, QByteArray()));
    // The close packet has no reply to wait for, so the counter is polled; connecting the second
    // client before the relay has handled it could still give busy.
    QTRY_COMPARE_WITH_TIMEOUT(relay.query("count close"), QStringLiteral("1"), wait_ms);
    QCOMPARE(second.connect_to("A1"), 0);

    // The server closes in the middle: the next request gets the notice instead of an answer.
    QVERIFY(relay.send("close-after 1"));
    QCOMPARE(second.exchange(pin_frame).mid(3, 1), QByteArray(1, 1));
    // The notice is an empty frame of type 16 (0x10), the same type the configurator sends to
    // close.
    QCOMPARE(second.exchange(Unit_client::download_request("BASE", 0, 488)).toHex(),
             QByteArray("00001076c9f6e2"));
    QCOMPARE(relay.query("authorised"), QStringLiteral("0"));
    // The server's own close must free the unit as well, or this would return 3.
    QCOMPARE(first.connect_to("A1"), 0);

    // The unit leaves the server: its holder is told.
    QVERIFY(relay.send("offline"));
    QCOMPARE(type_of(first.read_packet()), 16);
    QCOMPARE(second.connect_to("A1"), 1);
}

// The ids the relay lists now.
QList<QByteArray> listed_ids(Relay_end &client)
{
    const QByteArray list = client.exchange(Unit_client::frame(12, QByteArray()));
    QList<QByteArray> ids;
    // Entries start at byte 5, after the 3-byte header and the 2-byte count, and are 57 bytes
    // apart: the second id is at 62. The id is cut at its first zero byte. A reply of another
    // type, or none, gives an empty list.
    for (int i = 0; type_of(list) == 13 && i < Unit_client::le16_at(list, 3); ++i)
        ids << list.mid(5 + 57 * i, 16).left(list.mid(5 + 57 * i, 16).indexOf('\0'));
    return ids;
}

// Units in vehicles: asleep they are neither listed nor reachable, and whoever held one is
// told its link closed; each follows a cycle of its own.
void Tst_unit_simulator::relay_units_sleep()
{
    Simulator_process relay;
    // The fleet option adds two units with consecutive ids, 7001 and 7002, to the one given by
    // name.
    QVERIFY2(relay.start_relay({"A1:First:36"}, {"--fleet", "2:41:7001"}),
             qPrintable(relay.error_string()));
    Relay_end client(relay.relay_port());
    QCOMPARE(listed_ids(client), (QList<QByteArray>{"A1", "7001", "7002"}));
    QCOMPARE(client.connect_to("7001"), 0);
    QVERIFY(relay.send("@7001 sleep"));
    QCOMPARE(type_of(client.read_packet()), 16);
    QCOMPARE(listed_ids(client), (QList<QByteArray>{"A1", "7002"}));
    // A sleeping unit is unknown to the relay (2), unlike one set offline, which is found but not
    // connected (1).
    QCOMPARE(client.connect_to("7001"), 2);
    QCOMPARE(relay.query("@7001 wakes-in"), QStringLiteral("never"));
    QVERIFY(relay.send("@7001 wake"));
    QCOMPARE(relay.query("@7001 wakes-in"), QStringLiteral("0"));
    QCOMPARE(client.connect_to("7001"), 0);

    Simulator_process cycling;
    QVERIFY2(cycling.start_relay({"A1:First:36"}, {"--sleep", "0.2:0.2", "--seed", "7"}),
             qPrintable(cycling.error_string()));
    Relay_end watcher(cycling.relay_port());
    // QTRY evaluates its expression again each time, so every attempt sends a fresh list request.
    // Seeing the list empty and then filled shows one sleep and one wake, whichever state the
    // cycle starts in.
    QTRY_VERIFY_WITH_TIMEOUT(listed_ids(watcher).isEmpty(), wait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(!listed_ids(watcher).isEmpty(), wait_ms);
}

void Tst_unit_simulator::relay_pings()
{
    Simulator_process relay;
    QVERIFY2(relay.start_relay({"A1:First:36"}), qPrintable(relay.error_string()));
    Relay_end client(relay.relay_port());
    QCOMPARE(client.connect_to("A1"), 0);
    QVERIFY(relay.send("ping"));
    QCOMPARE(type_of(client.read_packet()), 10);
    QByteArray pong(21, '\0');
    // The pong is counted with 0xFE at payload byte 16; the all-zero one sent next is of the right
    // length but not accepted.
    pong[16] = char(0xFE);
    client.send(Unit_client::frame(11, pong));
    client.send(Unit_client::frame(11, QByteArray(21, '\0'))); // malformed: not counted
    QTRY_COMPARE_WITH_TIMEOUT(relay.query("count pong"), QStringLiteral("1"), wait_ms);

    // A ping while the PIN reply is awaited, then the reply.
    QVERIFY(relay.send("fault ping"));
    // exchange() returns whichever packet comes first, here the ping, and leaves the PIN reply for
    // the next read.
    QCOMPARE(type_of(client.exchange(pin_frame)), 10);
    QCOMPARE(type_of(client.read_packet()), 6);
    // Reply and ping in one segment, either order.
    QVERIFY(relay.send("fault coalesce"));
    QCOMPARE(type_of(client.exchange(Unit_client::read_request(0, 1))), 2);
    QCOMPARE(type_of(client.read_packet()), 10);
    QVERIFY(relay.send("fault coalesce before"));
    QCOMPARE(type_of(client.exchange(Unit_client::read_request(0, 1))), 10);
    QCOMPARE(type_of(client.read_packet()), 2);
}

// Control lines that must be refused. The first column picks the mode, as some commands exist only
// for a relay, such as ping and busy, and others fail only for want of the right state, such as a
// key presented while none is being learned.
void Tst_unit_simulator::control_errors_data()
{
    QTest::addColumn<bool>("pty");
    QTest::addColumn<QString>("line");
    QTest::newRow("unknown command") << true << "bogus";
    QTest::newRow("fault without kind") << true << "fault";
    QTest::newRow("delay without value") << true << "fault delay";
    QTest::newRow("ping on a pty") << true << "ping";
    QTest::newRow("coalesce on a pty") << true << "fault coalesce";
    QTest::newRow("busy on a pty") << true << "busy";
    QTest::newRow("bad hex") << true << "set 3102 0 zz";
    QTest::newRow("wrong size") << true << "set 3102 0 0101";
    QTest::newRow("no such value") << true << "get 21";
    QTest::newRow("text too long") << true << "set-param 5 1234567890123456";
    QTest::newRow("pin of three digits") << true << "pin 123";
    QTest::newRow("key not learning") << true << "present-key 0102030405060708";
    QTest::newRow("unknown unit") << false << "@ZZ get 1";
    QTest::newRow("close without holder") << false << "close";
}

void Tst_unit_simulator::control_errors()
{
    QFETCH(bool, pty);
    QFETCH(QString, line);
    Simulator_process sim;
    QVERIFY2(pty ? sim.start_pty(36) : sim.start_relay({"A1:First:36"}),
             qPrintable(sim.error_string()));
    QVERIFY(!sim.send(line));
    // The error text repeats the refused line, which ties the answer to the command that caused
    // it.
    QVERIFY2(sim.error_string().startsWith(line + QStringLiteral(": error ")),
             qPrintable(sim.error_string()));
    QVERIFY(sim.send("units")); // still answering
}

// The second column is false where the settings variable must be absent, so that no PIN can come
// from there.
void Tst_unit_simulator::command_line_errors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("with_settings");
    QTest::newRow("no mode") << QStringList{"--type", "36"} << true;
    QTest::newRow("two modes") << QStringList{"--pty", "--relay"} << true;
    QTest::newRow("unknown type") << QStringList{"--pty", "--type", "43"} << true;
    QTest::newRow("relay without units") << QStringList{"--relay"} << true;
    QTest::newRow("bad unit") << QStringList{"--relay", "--unit", "A1:36"} << true;
    QTest::newRow("not loopback") << QStringList{"--relay", "--unit", "A1:x:36", "--listen",
                                                 "0.0.0.0:0"}
                                  << true;
    QTest::newRow("bad key") << QStringList{"--pty", "--key", "0123"} << true;
    QTest::newRow("no PIN anywhere") << QStringList{"--pty"} << false;
    QTest::newRow("bad PIN") << QStringList{"--pty", "--pin", "12a4"} << true;
}

void Tst_unit_simulator::command_line_errors()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, with_settings);
    QProcess process;
    if (!with_settings) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child would otherwise inherit the variable from the test run and could find a PIN
        // through it.
        environment.remove(QStringLiteral("CONFIGURATOR_SETTINGS"));
        process.setProcessEnvironment(environment);
    }
    process.start(Simulator_process::program(), arguments);
    QVERIFY(process.waitForFinished(wait_ms));
    QCOMPARE(process.exitCode(), 2);
    // The ready line goes to standard output, so nothing may appear there when start-up fails; the
    // message belongs on standard error.
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    QVERIFY(process.readAllStandardError().startsWith("unit-simulator: "));
}

// With both flags set, the end of input must not stop the program and the signal must. That is the
// demo's case; the other modes end on either one alone.
void Tst_unit_simulator::ends_cleanly_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("close_input");
    QTest::addColumn<bool>("signal");
    QTest::newRow("pty, end of input") << QStringList{"--pty"} << true << false;
    QTest::newRow("pty, SIGTERM") << QStringList{"--pty"} << false << true;
    QTest::newRow("relay, end of input")
        << QStringList{"--relay", "--unit", "A1:x:36"} << true << false;
    QTest::newRow("demo outlives its input")
        << QStringList{"--demo", "--listen", "127.0.0.1:0"} << true << true;
}

void Tst_unit_simulator::ends_cleanly()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, close_input);
    QFETCH(bool, signal);
    QProcess process;
    process.start(Simulator_process::program(), arguments);
    // Waiting for the ready line makes sure start-up is over before the input is closed or the
    // signal sent.
    QVERIFY(process.waitForReadyRead(wait_ms));
    const QByteArray ready = process.readLine();
    QVERIFY2(ready.startsWith("pty /dev/") || ready.startsWith("relay 127.0.0.1:"), ready);
    if (close_input)
        process.closeWriteChannel();
    if (close_input && signal)
        QVERIFY(!process.waitForFinished(300));
    if (signal)
        process.terminate();
    QVERIFY(process.waitForFinished(wait_ms));
    // terminate() sends SIGTERM, and a process killed by it would count as CrashExit. A normal
    // exit with code 0 therefore shows that the program handles the signal itself.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

// Runs the tests under QCoreApplication, so no display is needed. The include after it brings in
// the meta-object code, which a Q_OBJECT class declared in a .cpp file requires.
QTEST_GUILESS_MAIN(Tst_unit_simulator)
#include "tst_unit_simulator.moc"
