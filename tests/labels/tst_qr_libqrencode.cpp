// Cross-check against libqrencode, an independent encoder. Given our segmentation, our version
// and the mask libqrencode chose, both must produce the same module matrix. Where the two choose
// different masks automatically, the difference must come from the two places where libqrencode
// reads the penalty rules differently (see qr_reference.h).

#include "qr_reference.h"
#include "qrsymbolencoder.h"

#include <QRandomGenerator>
#include <QtTest>

#include <qrencode.h>

#include <array>
#include <memory>

namespace
{

const QRecLevel qrencode_levels[4] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
const QRencodeMode qrencode_modes[4] = {QR_MODE_NUM, QR_MODE_AN, QR_MODE_8, QR_MODE_KANJI};

struct qrcode_deleter {
    void operator()(QRcode *q) const { QRcode_free(q); }
};
struct qrinput_deleter {
    void operator()(QRinput *q) const { QRinput_free(q); }
};

// Mask number from the format information beside libqrencode's top-left finder.
int mask_of(const QRcode &q)
{
    auto dark = [&q](int x, int y) { return (q.data[y * q.width + x] & 1) != 0; };
    static const int xy[15][2] = {{0, 8}, {1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {7, 8}, {8, 8},
                                  {8, 7}, {8, 5}, {8, 4}, {8, 3}, {8, 2}, {8, 1}, {8, 0}};
    int bits = 0;
    for (const auto &p : xy)
        bits = (bits << 1) | (dark(p[0], p[1]) ? 1 : 0);
    return ((bits ^ 0x5412) >> 10) & 7;
}

// Index of the smallest value, the lowest index on a tie.
int lowest(const std::array<int, 8> &values)
{
    int best = 0;
    for (int i = 1; i < 8; ++i)
        if (values[i] < values[best])
            best = i;
    return best;
}

// Random text of runs: digits, alphanumeric, other printable bytes, Kanji pairs, any bytes.
QByteArray mixed_text(QRandomGenerator &rng, int length)
{
    static const char *const classes[] = {"0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:",
                                          "abcdefghijklmnopqrstuvwxyz!?@#&()[]{}<>=_~'\""};
    QByteArray out;
    while (out.size() < length) {
        const int c = int(rng.bounded(5));
        const int run = 1 + int(rng.bounded(c == 0 ? 24 : 10));
        for (int k = 0; k < run; ++k) {
            if (c == 3) { // a Kanji pair from either range
                const bool first_range = rng.bounded(2) == 0;
                out += char(first_range ? 0x81 + rng.bounded(0x1F) : 0xE0 + rng.bounded(0x0B));
                out += char(0x40 + rng.bounded(0x7D));
            } else if (c == 4) { // any byte
                out += char(rng.bounded(256));
            } else {
                const char *set = classes[c];
                out += set[rng.bounded(int(qstrlen(set)))];
            }
        }
    }
    return out.left(length);
}

enum cause { finder_scale, balance_rounding, either_rule, both_rules, cause_count };

} // namespace

class tst_qr_libqrencode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void every_version_and_level();
    void random_inputs();
    void given_versions_and_plain_texts();
    void cleanupTestCase();

private:
    // Encodes `input` with our encoder (level, version 0 or the one given, automatic mask) and
    // checks it against libqrencode; fails the test on any difference.
    void check(const QByteArray &input, int level, int version = 0);

    std::unique_ptr<QrSymbolEncoder> ours;
    std::unique_ptr<QrSymbolEncoder> scratch;
    int compared = 0;
    int same_mask = 0;
    int causes[cause_count] = {};
    bool versions_seen[4][41] = {};
    bool qrencode_masks_seen[8] = {};
};

void tst_qr_libqrencode::initTestCase()
{
    ours = std::make_unique<QrSymbolEncoder>();
    scratch = std::make_unique<QrSymbolEncoder>();
}

void tst_qr_libqrencode::check(const QByteArray &input, int level, int version)
{
    const auto *data = reinterpret_cast<const uint8_t *>(input.constData());
    QVERIFY(ours->encode(level, version, true, -1, data, input.size()));
    const QrSymbolEncoder &e = *ours;
    versions_seen[level][e.version] = true;

    // libqrencode, fed our segments at our version.
    std::unique_ptr<QRinput, qrinput_deleter> in(QRinput_new2(e.version, qrencode_levels[level]));
    QVERIFY(in);
    int offset = 0;
    for (int i = 0; i < e.segment_count; ++i) {
        const auto &s = e.segments[i];
        QCOMPARE(QRinput_append(in.get(), qrencode_modes[s.mode], s.length, data + offset), 0);
        offset += s.length;
    }
    QCOMPARE(offset, input.size());
    std::unique_ptr<QRcode, qrcode_deleter> q(QRcode_encodeInput(in.get()));
    QVERIFY(q);
    QCOMPARE(q->version, e.version);
    QCOMPARE(q->width, e.symbol_size);
    const int qrencode_mask = mask_of(*q);
    qrencode_masks_seen[qrencode_mask] = true;

    // Same mask, same matrix.
    QVERIFY(scratch->encode(level, e.version, false, qrencode_mask, data, input.size()));
    for (int y = 0; y < q->width; ++y)
        for (int x = 0; x < q->width; ++x)
            if (scratch->dark(x, y) != ((q->data[y * q->width + x] & 1) != 0))
                QFAIL(qPrintable(QStringLiteral("module (%1, %2) differs, version %3, mask %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(e.version)
                                     .arg(qrencode_mask)));

    // Both choices follow from the penalties of the eight finished symbols.
    std::array<int, 8> as_ours{}, as_qrencode{}, finder_only{}, balance_only{};
    for (int m = 0; m < 8; ++m) {
        QVERIFY(scratch->encode(level, e.version, false, m, data, input.size()));
        const penalty_terms t = penalty_of(*scratch);
        const int finder_scaled = finder_penalty_any_scale(*scratch);
        const int balance_rounded = balance_penalty_rounded(*scratch);
        as_ours[m] = t.total();
        as_qrencode[m] = t.runs + t.blocks + finder_scaled + balance_rounded;
        finder_only[m] = t.runs + t.blocks + finder_scaled + t.balance;
        balance_only[m] = t.runs + t.blocks + t.finder + balance_rounded;
    }
    QCOMPARE(lowest(as_ours), e.mask);
    QCOMPARE(lowest(as_qrencode), qrencode_mask);

    ++compared;
    if (qrencode_mask == e.mask) {
        ++same_mask;
        return;
    }
    const bool by_finder = lowest(finder_only) == qrencode_mask;
    const bool by_balance = lowest(balance_only) == qrencode_mask;
    ++causes[by_finder && by_balance ? either_rule
              : by_finder             ? finder_scale
              : by_balance            ? balance_rounding
                                      : both_rules];
}

void tst_qr_libqrencode::every_version_and_level()
{
    // For each level and version, the longest prefix of one mixed text that still fits it.
    // Mostly random bytes after a mixed start: dense enough that the longest input taken still
    // needs version 40 at level L.
    QRandomGenerator rng(20240611);
    QByteArray text = mixed_text(rng, 400);
    while (text.size() < QrSymbolEncoder::max_input_length)
        text += char(rng.bounded(256));
    for (int level = 0; level < 4; ++level) {
        for (int version = 1; version <= 40; ++version) {
            int low = 1;
            int high = text.size();
            while (low < high) { // largest length whose version is at most `version`
                const int mid = (low + high + 1) / 2;
                const bool fits =
                    ours->encode(level, 0, true, -1,
                                  reinterpret_cast<const uint8_t *>(text.constData()), mid) &&
                    ours->version <= version;
                if (fits)
                    low = mid;
                else
                    high = mid - 1;
            }
            check(text.left(low), level, 0);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(ours->version, version);
        }
    }
}

void tst_qr_libqrencode::random_inputs()
{
    QRandomGenerator rng(7);
    for (int i = 0; i < 1500; ++i) {
        // Mostly label-sized texts, some up to a few hundred bytes.
        const int length = 1 + int(i % 5 == 0 ? rng.bounded(600) : rng.bounded(60));
        check(mixed_text(rng, length), int(rng.bounded(4)));
        if (QTest::currentTestFailed())
            return;
    }
}

void tst_qr_libqrencode::given_versions_and_plain_texts()
{
    const char *const texts[] = {"356938035643809",
                                 "860123456789012",
                                 "A1",
                                 "HELLO WORLD",
                                 "https://example.com/unit/356938035643809",
                                 "abcdefgh1ijklmno"};
    for (const char *t : texts) {
        for (int level = 0; level < 4; ++level) {
            for (int version : {0, 2, 7, 10, 27, 40}) {
                check(QByteArray(t), level, version);
                if (QTest::currentTestFailed())
                    return;
            }
        }
    }
    // A run of label IMEIs.
    for (int i = 0; i < 2000; ++i) {
        check(QByteArray::number(356938035643809LL + i * 7919LL), 1);
        if (QTest::currentTestFailed())
            return;
    }
}

void tst_qr_libqrencode::cleanupTestCase()
{
    for (int level = 0; level < 4; ++level)
        for (int version = 1; version <= 40; ++version)
            QVERIFY2(versions_seen[level][version], "a version and level went unchecked");
    for (bool seen : qrencode_masks_seen)
        QVERIFY2(seen, "a mask pattern went unchecked");
    qInfo("%d symbols equal to libqrencode's; automatic mask the same in %d (%.1f %%)", compared,
          same_mask, compared ? 100.0 * same_mask / compared : 0.0);
    qInfo("different masks: %d from finder-like patterns at larger scale, %d from the rounding of "
          "the balance, %d from either, %d from both together",
          causes[finder_scale], causes[balance_rounding], causes[either_rule],
          causes[both_rules]);
}

QTEST_APPLESS_MAIN(tst_qr_libqrencode)
#include "tst_qr_libqrencode.moc"
