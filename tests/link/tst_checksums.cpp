/*
 * Checks the CRC-32 and the TEA-based tag code against a text file of reference vectors, then
 * checks how the tag treats split and short input. vector_lines() picks lines from that file by
 * regular expression, the _data slots turn the captured groups into table rows, and the slot of
 * the same name runs once per row. Tags go through tag_of(), which feeds input in pieces of a
 * chosen size, so one helper serves both the vector test and the feeding tests.
 */
#include "crc32.h"
#include "tea_mac.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace
{

const uint32_t vector_key[4] = {0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};

// Runs the whole tag sequence over `data`, `piece` bytes at a time, the last piece being what is
// left: 17 bytes in pieces of 8 go in as 8, 8 and 1. `piece` must be at least 1, or the loop would
// not advance on non-empty data, and must fit a uint16_t.
QByteArray tag_of(const QByteArray &data, int piece)
{
    mac_context ctx;
    mac_init(ctx, vector_key);
    for (int done = 0; done < data.size(); done += piece)
        mac_absorb(ctx, reinterpret_cast<const uint8_t *>(data.constData()) + done,
                   uint16_t(qMin(piece, data.size() - done)));
    mac_finish(ctx);
    uint8_t tag[8];
    mac_tag(ctx, tag);
    return QByteArray(reinterpret_cast<const char *>(tag), 8);
}

// Empty input is written as the word (empty) in the vector file. It needs its own case because
// fromHex() skips what is not a hex digit and would make a byte of the letter e.
QByteArray hex(const QString &text)
{
    return text == QLatin1String("(empty)") ? QByteArray() : QByteArray::fromHex(text.toLatin1());
}

// Lines of the reference vector file that match `pattern`, as capture lists.
QList<QStringList> vector_lines(const QString &pattern)
{
    QFile file(QStringLiteral(TEST_DATA_DIR "/link-vectors.md"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("reference vectors missing");
    const QRegularExpression re(pattern);
    QList<QStringList> found;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const auto match = re.match(line);
        if (match.hasMatch())
            found << match.capturedTexts().mid(1);
    }
    return found;
}

} // namespace

class tst_checksums : public QObject
{
    Q_OBJECT

private slots:
    void crc_matches_reference_vectors_data();
    void crc_matches_reference_vectors();
    void tea_matches_published_vectors_data();
    void tea_matches_published_vectors();
    void tag_matches_reference_vectors_data();
    void tag_matches_reference_vectors();
    void tag_does_not_depend_on_how_input_is_fed_data();
    void tag_does_not_depend_on_how_input_is_fed();
    void partial_last_block_is_zero_padded();
};

void tst_checksums::crc_matches_reference_vectors_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<uint>("expected");
    const auto lines = vector_lines(QStringLiteral("^- crc32\\((.*)\\) = 0x([0-9A-F]{8})$"));
    // A fixed count makes a lost vector or a changed line format fail here; otherwise the pattern
    // would match fewer lines and the test would quietly shrink.
    QCOMPARE(lines.size(), 4);
    for (const QStringList &line : lines)
        QTest::newRow(qPrintable(line[0])) << hex(line[0]) << line[1].toUInt(nullptr, 16);
}

void tst_checksums::crc_matches_reference_vectors()
{
    QFETCH(QByteArray, data);
    QFETCH(uint, expected);
    QCOMPARE(crc32(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size())),
             expected);
}

void tst_checksums::tea_matches_published_vectors_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");
    const auto lines = vector_lines(
        QStringLiteral("^- key ([0-9a-f]{32}), y z = ([0-9a-f]{16}) -> ([0-9a-f]{16})$"));
    QCOMPARE(lines.size(), 4);
    for (const QStringList &line : lines)
        QTest::newRow(qPrintable(line[0] + QLatin1Char('/') + line[1]))
            << hex(line[0]) << hex(line[1]) << hex(line[2]);
}

void tst_checksums::tea_matches_published_vectors()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);
    // The vectors are big-endian words: bytes 01 23 45 67 give 0x01234567 on a host of either byte
    // order.
    const auto word = [](const QByteArray &bytes, int i) {
        return qFromBigEndian<uint32_t>(bytes.constData() + 4 * i);
    };
    const uint32_t k[4] = {word(key, 0), word(key, 1), word(key, 2), word(key, 3)};
    uint32_t v[2] = {word(plain, 0), word(plain, 1)};
    tea_encrypt(v, k);
    QCOMPARE(v[0], word(cipher, 0));
    QCOMPARE(v[1], word(cipher, 1));
}

void tst_checksums::tag_matches_reference_vectors_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("tag");
    const auto lines = vector_lines(QStringLiteral("^- tag\\((.*)\\) = ([0-9a-f]{16})$"));
    QCOMPARE(lines.size(), 6);
    for (const QStringList &line : lines)
        QTest::newRow(qPrintable(line[0].left(20))) << hex(line[0]) << hex(line[1]);
}

void tst_checksums::tag_matches_reference_vectors()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, tag);
    QCOMPARE(tag_of(data, qMax(1, data.size())).toHex(), tag.toHex());
}

void tst_checksums::tag_does_not_depend_on_how_input_is_fed_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("piece");
    for (int length : {0, 1, 7, 8, 9, 15, 16, 17, 100, 1000})
        for (int piece : {1, 3, 7, 8, 13})
            QTest::addRow("%d bytes in pieces of %d", length, piece) << length << piece;
}

void tst_checksums::tag_does_not_depend_on_how_input_is_fed()
{
    QFETCH(int, length);
    QFETCH(int, piece);
    QByteArray data(length, '\0');
    // 37 is odd, so the pattern repeats only after 256 bytes and neighbouring blocks differ, which
    // lets a dropped or reordered block show.
    for (int i = 0; i < length; ++i)
        data[i] = char(i * 37 + 11);
    const QByteArray whole = tag_of(data, qMax(1, length));
    QCOMPARE(tag_of(data, piece), whole);
    if (length == 0)
        QCOMPARE(whole, QByteArray(8, '\0'));
}

// Nine bytes are two blocks, the second being the ninth byte and seven zeros; eight bytes
// are exactly one block with nothing appended.
void tst_checksums::partial_last_block_is_zero_padded()
{
    const QByteArray nine = QByteArray::fromHex("000102030405060708");
    const QByteArray padded = nine + QByteArray(7, '\0');
    // Zeros that merely complete a block leave the tag as it was; eight more after a full block
    // make a further block and change it.
    QCOMPARE(tag_of(nine, 9), tag_of(padded, 16));
    QVERIFY(tag_of(nine.left(8), 8) != tag_of(nine.left(8) + QByteArray(8, '\0'), 16));
}

QTEST_APPLESS_MAIN(tst_checksums)
#include "tst_checksums.moc"
