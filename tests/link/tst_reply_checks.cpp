// The checks of the unit's replies: every failure ends the check with its debug line, and no
// field is read beyond what the reply carries.
#include "debug_capture.h"
#include "device_message.h"
#include "reply_checks.h"

#include <QtTest>

namespace dm = device_message;

namespace
{

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Type 2 reply: UUID, result, one unexamined byte, then `data`.
QByteArray reply(uint32_t uuid, uint8_t result, const QByteArray &data = {},
                 uint8_t type = dm::TYPE_REPLY)
{
    // With the 3-byte header and the 4-byte CRC, an empty `data` makes a frame of 3 + 6 + 4 = 13
    // bytes. The type can be replaced to build a reply that is wrong in nothing else.
    QByteArray payload;
    dm::append_u32(payload, uuid);
    payload.append(char(result));
    payload.append('\0');
    payload.append(data);
    return dm::build(type, payload);
}

// The size byte is written as given and not derived from the value, so a row can promise more
// bytes than it carries.
QByteArray read_data(uint16_t id, uint8_t size, const QByteArray &value)
{
    QByteArray data;
    dm::append_u16(data, id);
    data.append(char(size));
    return data + value;
}

// Type 9 reply: echoed header with total size and carried size, result, data.
QByteArray download_reply(uint32_t total, uint16_t carried, uint8_t result, const QByteArray &data)
{
    // The name and the zero bytes fill the first 10 bytes, the total size follows at 10, the
    // carried size at 14, the result at 16 and the data at 17. The carried size is independent of
    // the data's real length, so the two can be made to differ.
    QByteArray payload("LOG", 3);
    payload.append(QByteArray(7, '\0'));
    dm::append_u32(payload, total);
    dm::append_u16(payload, carried);
    payload.append(char(result));
    return dm::build(dm::TYPE_DOWNLOAD_REPLY, payload + data);
}

QByteArray upload_reply(uint8_t result, uint8_t type = dm::TYPE_UPLOAD_REPLY)
{
    // The result sits at payload offset 12, which is byte 15 of the frame; the other bytes stay
    // zero.
    QByteArray payload(16, '\0');
    payload[12] = char(result);
    return dm::build(type, payload);
}

} // namespace

class tst_reply_checks : public QObject
{
    Q_OBJECT
private slots:
    void common_checks_data();
    void common_checks();
    void read_value_checks_data();
    void read_value_checks();
    void upload_results_data();
    void upload_results();
    void download_replies_data();
    void download_replies();
    void pin_reply();
};

void tst_reply_checks::common_checks_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("success") << reply(7, 1) << true << QStringList();
    QTest::newRow("wrong type") << reply(7, 1, {}, dm::TYPE_UPLOAD_REPLY) << false
                                << QStringList{"Recv wrong message type 4"};
    QTest::newRow("wrong UUID") << reply(8, 1) << false << QStringList{"Recv wrong UUID 8"};
    // Success is 1 here, so a zero result is an error, unlike in the upload and download replies,
    // where 0 is the good result.
    QTest::newRow("error result 0 with the right UUID")
        << reply(7, 0) << false << QStringList{"Recv error code 0"};
    QTest::newRow("unit error code") << reply(7, 9) << false << QStringList{"Recv error code 9"};
    // The CRC bytes behind a short payload are never taken for the UUID.
    QTest::newRow("no payload") << dm::build(dm::TYPE_REPLY, {}) << false
                                << QStringList{"Recv truncated message 7"};
    // The frame is 3 + 4 + 4 = 11 bytes long. The result would be the byte right after the UUID,
    // which is already the first CRC byte, so the length has to be checked before it is read.
    QTest::newRow("UUID without result") << dm::build(dm::TYPE_REPLY, hex("07000000")) << false
                                         << QStringList{"Recv truncated message 11"};
    // The first byte is not the reply type either, but the message is about the length: that check
    // comes before the type check.
    QTest::newRow("two bytes only")
        << hex("0a00") << false << QStringList{"Recv truncated message 2"};
}

void tst_reply_checks::common_checks()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, passes);
    QFETCH(QStringList, lines);
    Debug_capture debug;
    QCOMPARE(reply_checks::common(frame, 7), passes);
    // Compares the complete log, so an extra line fails the test as much as a missing one, and a
    // passing reply has to log nothing.
    QCOMPARE(debug.lines(), lines);
}

void tst_reply_checks::read_value_checks_data()
{
    QTest::addColumn<QByteArray>("frame");
    // The kind travels through the table as an int and is cast back to the enum in the test. It
    // selects the word "parameter" or "setting" in the debug lines.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QStringList>("lines");
    const int parameter = int(reply_checks::Value_kind::parameter);
    const int setting = int(reply_checks::Value_kind::setting);

    QTest::newRow("value") << reply(3, 1, read_data(1258, 4, hex("01020304"))) << parameter
                           << hex("01020304") << QStringList();
    QTest::newRow("wrong parameter id")
        << reply(3, 1, read_data(1257, 4, hex("01020304"))) << parameter << QByteArray()
        << QStringList{"Recv wrong parameter ID 1257"};
    // The value is as long as its size byte says, so nothing is truncated; it is refused because
    // the caller asked for 4 bytes. This failure logs two lines, the second with the expected
    // size.
    QTest::newRow("wrong parameter size")
        << reply(3, 1, read_data(1258, 2, hex("0102"))) << parameter << QByteArray()
        << QStringList{"Recv wrong parameter size 2", "Must be 4"};
    QTest::newRow("wrong setting id") << reply(3, 1, read_data(1, 4, hex("01020304"))) << setting
                                      << QByteArray() << QStringList{"Recv wrong setting ID 1"};
    QTest::newRow("wrong setting size")
        << reply(3, 1, read_data(1258, 5, hex("0102030405"))) << setting << QByteArray()
        << QStringList{"Recv wrong setting size 5", "Must be 4"};
    // The size byte says 4 but 2 bytes follow, which makes a frame of 13 + 3 + 2 = 18 bytes.
    // Trusting the size byte would fill the value up with two CRC bytes.
    QTest::newRow("value cut short") << reply(3, 1, read_data(1258, 4, hex("0102"))) << setting
                                     << QByteArray() << QStringList{"Recv truncated message 18"};
    // This reply passes the common checks, as its 13 bytes hold UUID and result, and fails only
    // when the id is looked for.
    QTest::newRow("no id") << reply(3, 1) << parameter << QByteArray()
                           << QStringList{"Recv truncated message 13"};
}

void tst_reply_checks::read_value_checks()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, kind);
    QFETCH(QByteArray, value);
    QFETCH(QStringList, lines);
    Debug_capture debug;
    // The common checks run first, as read_value() is given no UUID to compare. They have to pass
    // silently, because the log compared at the end covers both calls.
    QVERIFY(reply_checks::common(frame, 3));
    const auto received = reply_checks::read_value(frame, 1258, 4, reply_checks::Value_kind(kind));
    // An empty value in a row stands for "no value expected". The next check tells a missing value
    // from one that is present but empty.
    QCOMPARE(received.value_or(QByteArray()), value);
    QCOMPARE(received.has_value(), !value.isEmpty());
    QCOMPARE(debug.lines(), lines);
}

void tst_reply_checks::upload_results_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("accepted 0") << upload_reply(0) << true << QStringList();
    // Both 0 and 5 count as accepted, so a plain test for a non-zero result would refuse a good
    // upload.
    QTest::newRow("accepted 5") << upload_reply(5) << true << QStringList();
    QTest::newRow("1") << upload_reply(1) << false << QStringList{"Recv wrong result 1"};
    QTest::newRow("2") << upload_reply(2) << false << QStringList{"Recv signature error 2"};
    QTest::newRow("3") << upload_reply(3) << false << QStringList{"Recv file name error 3"};
    QTest::newRow("4") << upload_reply(4) << false << QStringList{"Recv chunk sequence error 4"};
    QTest::newRow("wrong type") << upload_reply(0, dm::TYPE_REPLY) << false
                                << QStringList{"Recv wrong message type 2"};
    // Twelve payload bytes end just before the result at offset 12, where the CRC would be read
    // instead. The frame is 3 + 12 + 4 = 19 bytes long.
    QTest::newRow("no result byte") << dm::build(dm::TYPE_UPLOAD_REPLY, QByteArray(12, '\0'))
                                    << false << QStringList{"Recv truncated message 19"};
}

void tst_reply_checks::upload_results()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, accepted);
    QFETCH(QStringList, lines);
    Debug_capture debug;
    QCOMPARE(reply_checks::upload_accepted(frame), accepted);
    QCOMPARE(debug.lines(), lines);
}

void tst_reply_checks::download_replies_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("probe");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<uint>("total");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("lines");
    const QByteArray block(488, 'b');

    QTest::newRow("chunk") << download_reply(5000, 488, 0, block) << false << true << 5000u << block
                           << QStringList();
    // The block is complete in the rows with an error result, yet no data is handed out: the
    // result decides before the data counts.
    QTest::newRow("busy") << download_reply(5000, 488, 1, block) << false << false << 0u
                          << QByteArray() << QStringList{"GET_FILE_BUSY"};
    QTest::newRow("out of data") << download_reply(5000, 488, 2, block) << false << false << 0u
                                 << QByteArray() << QStringList{"GET_FILE_OUT_OF_DATA"};
    QTest::newRow("memory 3") << download_reply(5000, 488, 3, block) << false << false << 0u
                              << QByteArray() << QStringList{"GET_FILE_MEMORY_ERROR"};
    QTest::newRow("memory 4") << download_reply(5000, 488, 4, block) << false << false << 0u
                              << QByteArray() << QStringList{"GET_FILE_MEMORY_ERROR"};
    // The total is still reported when the chunk has the wrong size, so these rows expect 5000
    // together with a failure.
    QTest::newRow("size mismatch")
        << download_reply(5000, 400, 0, QByteArray(400, 'b')) << false << false << 5000u
        << QByteArray() << QStringList{"Wrong size received"};
    // The carried size alone is not enough: it says 488, but the 100 bytes really present are
    // counted too.
    QTest::newRow("size field right, data cut short")
        << download_reply(5000, 488, 0, QByteArray(100, 'b')) << false << false << 5000u
        << QByteArray() << QStringList{"Wrong size received"};
    QTest::newRow("wrong type") << reply(1, 1) << false << false << 0u << QByteArray()
                                << QStringList{"Recv wrong message type 2"};
    QTest::newRow("short file whole in the probe")
        << download_reply(100, 100, 0, QByteArray(100, 's')) << true << true << 100u
        << QByteArray(100, 's') << QStringList();
    // The reply carries a full 488 bytes for a file of 100. The data has to be cut to the total,
    // or 388 padding bytes would end up in the file.
    QTest::newRow("short file padded in the probe")
        << download_reply(100, 488, 0, QByteArray(100, 's') + QByteArray(388, '\0')) << true << true
        << 100u << QByteArray(100, 's') << QStringList();
    // An empty file is a success with no data, so a caller has to look at `ok` and not at whether
    // data came.
    QTest::newRow("empty file") << download_reply(0, 0, 0, {}) << true << true << 0u << QByteArray()
                                << QStringList();
    // The same frame passes as a probe; outside it a chunk has to have exactly the size asked for.
    QTest::newRow("short size only allowed in the probe")
        << download_reply(100, 100, 0, QByteArray(100, 's')) << false << false << 100u
        << QByteArray() << QStringList{"Wrong size received"};
}

void tst_reply_checks::download_replies()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, probe);
    QFETCH(bool, ok);
    QFETCH(uint, total);
    QFETCH(QByteArray, data);
    QFETCH(QStringList, lines);
    Debug_capture debug;
    const reply_checks::Download_chunk chunk = reply_checks::download_chunk(frame, 488, probe);
    QCOMPARE(chunk.ok, ok);
    // A failed row with a total of 0 leaves the total unchecked; a failed row with another total
    // still has it compared.
    if (ok || total)
        QCOMPARE(chunk.total, total);
    QCOMPARE(chunk.data, data);
    QCOMPARE(debug.lines(), lines);
}

void tst_reply_checks::pin_reply()
{
    // The answer has three states: accepted, refused, and no answer at all. The first payload byte
    // decides between the first two.
    QCOMPARE(reply_checks::pin_accepted(dm::build(dm::TYPE_PIN, hex("01"))), std::optional(true));
    // Zero means refused even when the rest of the reply is well formed.
    QCOMPARE(reply_checks::pin_accepted(dm::build(dm::TYPE_PIN, hex("00ffffff"))),
             std::optional(false));
    // Without a payload there is no answer byte, and the CRC behind the header must not be taken
    // for one. The result is empty rather than false, so a malformed reply is not mistaken for a
    // refused PIN.
    QCOMPARE(reply_checks::pin_accepted(dm::build(dm::TYPE_PIN, {})), std::nullopt);
}

QTEST_GUILESS_MAIN(tst_reply_checks)
#include "tst_reply_checks.moc"
