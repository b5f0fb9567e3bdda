#include "little_endian.h"

#include <QTest>

// Fields in records and frames sit at any offset; a helper that assumed alignment or the
// host's order, or that touched a neighbouring byte, would corrupt a stream silently.
class tst_little_endian : public QObject
{
    Q_OBJECT

private slots:
    void reads_and_writes_at_any_offset_data();
    void reads_and_writes_at_any_offset();
    void float_bits_travel_unchanged();
};

void tst_little_endian::reads_and_writes_at_any_offset_data()
{
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("width");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<QByteArray>("bytes"); // the value's bytes in memory order

    QTest::newRow("u8 at 1") << 1 << 1 << quint64(0xA5) << QByteArray::fromHex("a5");
    QTest::newRow("u16 at 1") << 1 << 2 << quint64(0xBEEF) << QByteArray::fromHex("efbe");
    QTest::newRow("u16 at 6") << 6 << 2 << quint64(0x0FA1) << QByteArray::fromHex("a10f");
    QTest::newRow("u32 at 3") << 3 << 4 << quint64(0x80C0FFEE) << QByteArray::fromHex("eeffc080");
    QTest::newRow("u24 at 5") << 5 << 3 << quint64(0x010203) << QByteArray::fromHex("030201");
    QTest::newRow("u64 at 1") << 1 << 8 << quint64(0x8877665544332211)
                              << QByteArray::fromHex("1122334455667788");
}

void tst_little_endian::reads_and_writes_at_any_offset()
{
    QFETCH(int, at);
    QFETCH(int, width);
    QFETCH(quint64, value);
    QFETCH(QByteArray, bytes);

    const QByteArray around(16, char(0x5A));
    QByteArray expected = around;
    expected.replace(at, width, bytes);

    QByteArray written = around;
    little_endian::write(written, at, width, value);
    QCOMPARE(written.toHex(), expected.toHex()); // the neighbours stay as they were
    QCOMPARE(quint64(little_endian::read(expected, at, width)), value);
    QCOMPARE(quint64(little_endian::read(expected.constData() + at, width)), value);

    QByteArray appended("x");
    if (width == 2) {
        little_endian::append_u16(appended, uint16_t(value));
        QCOMPARE(little_endian::read_u16(expected, at), uint16_t(value));
    } else if (width == 4) {
        little_endian::append_u32(appended, uint32_t(value));
        QCOMPARE(little_endian::read_u32(expected, at), uint32_t(value));
    } else {
        return;
    }
    QCOMPARE(appended.toHex(), (QByteArray("x") + bytes).toHex());
}

void tst_little_endian::float_bits_travel_unchanged()
{
    // 12.5f, and a NaN with a payload that a round trip through float arithmetic could lose.
    for (const QByteArray &stored :
         {QByteArray::fromHex("00004841"), QByteArray::fromHex("0100c07f")}) {
        QByteArray record = QByteArray(3, '\0') + stored;
        const float value = little_endian::read_float(record, 3);
        QByteArray back(7, '\0');
        little_endian::write_float(back, 3, value);
        QCOMPARE(back.toHex(), record.toHex());
    }
    QCOMPARE(little_endian::read_float(QByteArray::fromHex("00004841"), 0), 12.5f);
}

QTEST_APPLESS_MAIN(tst_little_endian)
#include "tst_little_endian.moc"
