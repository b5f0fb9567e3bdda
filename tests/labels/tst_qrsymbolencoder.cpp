/*
 * Runs QrSymbolEncoder on chosen inputs and compares its segments, codewords, version, mask and
 * modules with fixed tables, hand-worked values or a second encoding. Each test makes its own
 * encoder, calls encode() and reads the public fields only after the call has returned true, so no
 * test depends on another's encoder. Tests with a _data slot run once for every row that slot
 * adds. The small helpers turn encoder state into short strings so that a failed comparison can be
 * read at once, while penalty_of() and the format and version bit readers give values to hold
 * against the encoder's own choice. The replaced operator new below feeds a shared counter that a
 * single test reads, as a difference between two moments.
 */
#include "qr_reference.h"
#include "qrsymbolencoder.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

// Counts heap allocations, to show that encode() makes none. Sanitizer runtimes bring their own
// allocator, so the count is kept only in plain builds.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define COUNT_ALLOCATIONS 1
// Atomic because operator new can be called from any thread. The constant initializer sets it
// before any dynamic initialization, so allocations made while other statics are constructed are
// counted correctly too.
static std::atomic<long> allocations{0};
// Replaces the global operator new for the whole test program, so Qt's and the standard library's
// use of it may count as well. That is why the counter is useful only as a difference taken around
// the calls under test.
void *operator new(std::size_t size)
{
    ++allocations;
    // malloc(0) may return null, which would look like a failure here although operator new must
    // return a usable pointer for size 0. Asking for one byte avoids that.
    if (void *p = std::malloc(size ? size : 1))
        return p;
    // This form of operator new must not return null: callers use the result without a check, so
    // failure has to be an exception.
    throw std::bad_alloc();
}
// Passes through the plain form, so an array allocation is counted once and not twice.
void *operator new[](std::size_t size)
{
    return operator new(size);
}
// Memory from the operator new above comes from malloc, so every matching delete form has to end
// in free. The array and sized forms below are replaced for the same reason, since the compiler
// may pick any of them.
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete[](void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}
#endif

namespace
{

// "N15", "A2 B3", ...: the segmentation as mode letters and lengths.
QString segments_of(const QrSymbolEncoder &e)
{
    // Indexed by the segment's mode number: 0 numeric, 1 alphanumeric, 2 8-bit, 3 Kanji. The order
    // must follow the encoder's mode values, or every expected segment string below changes
    // meaning.
    static const char letters[] = "NABK";
    QStringList parts;
    for (int i = 0; i < e.segment_count; ++i)
        parts << QStringLiteral("%1%2")
                     .arg(QLatin1Char(letters[e.segments[i].mode]))
                     .arg(e.segments[i].length);
    return parts.join(QLatin1Char(' '));
}

// Gives upper-case pairs with single spaces, for example 0x10 0x3D as "10 3D". Expected values
// must be typed in just that form, because the comparison is on text. `count` must not exceed the
// bytes available.
QByteArray hex_codewords(const uint8_t *bytes, int count)
{
    return QByteArray(reinterpret_cast<const char *>(bytes), count).toHex(' ').toUpper();
}

// The data bit stream's first `bits` bits as a string of 0 and 1.
QString leading_bits(const QrSymbolEncoder &e, int bits)
{
    QString out;
    // Bits are taken from the most significant end of each codeword. Bit 9, for example, is in
    // codeword 9 / 8 = 1 and is shifted down by 7 - 9 % 8 = 6. `bits` must stay within the
    // codewords the encoder has filled.
    for (int i = 0; i < bits; ++i)
        out += QLatin1Char(((e.data_codewords[i / 8] >> (7 - i % 8)) & 1) ? '1' : '0');
    return out;
}

// Repeats `unit` until there is enough, then cuts to exactly `length` bytes, so the last copy may
// be partial: "abc" at length 5 gives "abcab". `unit` must not be empty, as the loop would then
// never end for a positive length.
QByteArray repeated(const char *unit, int length)
{
    QByteArray out;
    while (out.size() < length)
        out += unit;
    return out.left(length);
}

// Fifteen digits, which fit version 1 at all four levels (1-H holds 17). Many tests pass it with
// length 0 and so rely on its terminating zero.
const char imei[] = "356938035643809";

} // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data is not a
// test itself: it fills the table for the slot without the suffix. QVERIFY and QCOMPARE return
// from the slot on failure, so later checks in it are skipped and the unique_ptr still frees the
// encoder.
class tst_qrsymbolencoder : public QObject
{
    Q_OBJECT

private slots:
    void imei_is_one_numeric_segment_in_version_1();
    void iso_example_gives_the_published_codewords();
    void segmentation_data();
    void segmentation();
    void count_widths_follow_the_version_group_data();
    void count_widths_follow_the_version_group();
    void requested_version_data();
    void requested_version();
    void empty_input_is_refused();
    void zero_terminated_and_counted_input();
    void capacity_limits_data();
    void capacity_limits();
    void published_capacities_data();
    void published_capacities();
    void format_information_matches_the_standard_table();
    void version_information_matches_the_standard_table();
    void given_mask_is_used();
    void automatic_mask_has_the_least_penalty_data();
    void automatic_mask_has_the_least_penalty();
    void automatic_mask_over_many_inputs();
    void function_patterns_are_in_place();
    void encode_allocates_nothing();
    void a_second_encode_leaves_nothing_of_the_first();
};

void tst_qrsymbolencoder::imei_is_one_numeric_segment_in_version_1()
{
    auto e = std::make_unique<QrSymbolEncoder>();
    // The arguments are level (0 to 3 for L, M, Q, H), version (0 picks the smallest that fits),
    // leave to go above a given version, mask (-1 for automatic), data, and length (0 for
    // zero-terminated text).
    QVERIFY(e->encode(1, 0, true, -1, imei, 0));
    QCOMPARE(segments_of(*e), QStringLiteral("N15"));
    // 4 mode bits, 10 count bits and five groups of three digits at 10 bits each make 64. The
    // terminator and the padding are not part of data_bits.
    QCOMPARE(e->data_bits, 64);
    QCOMPARE(e->version, 1);
    QCOMPARE(e->symbol_size, 21);
    QCOMPARE(e->level, 1);
    QVERIFY(e->mask >= 0 && e->mask <= 7);
    // Mode, count and five digit groups, the four-bit terminator, then pad codewords from the
    // next byte on; worked out by hand, error correction by an independent script.
    QCOMPARE(hex_codewords(e->all_codewords, 26),
             QByteArray("10 3D 64 EA 82 3A 0F 29 00 EC 11 EC 11 EC 11 EC "
                        "DA 36 77 9C AD D4 C7 6B 62 9C"));
}

void tst_qrsymbolencoder::iso_example_gives_the_published_codewords()
{
    // The worked example of ISO/IEC 18004: "01234567" as version 1-M.
    auto e = std::make_unique<QrSymbolEncoder>();
    // Version 1 is given and may not be extended, so a result in another version cannot pass for
    // the example.
    QVERIFY(e->encode(1, 1, false, -1, "01234567", 0));
    // 4 mode bits, 10 count bits, then 012 and 345 in 10 bits each and the last two digits, 67, in
    // 7: 41 in all.
    QCOMPARE(e->data_bits, 41);
    QCOMPARE(hex_codewords(e->all_codewords, 26),
             QByteArray("10 20 0C 56 61 80 EC 11 EC 11 EC 11 EC 11 EC 11 "
                        "A5 24 D4 C1 ED 36 C7 87 2C 55"));
}

void tst_qrsymbolencoder::segmentation_data()
{
    // Column names and types must match the QFETCH lines in segmentation(); a mismatch shows up
    // only when the test runs, not when it is compiled.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("segments");

    QTest::newRow("digits") << QByteArray(imei) << "N15";
    QTest::newRow("one letter, one digit") << QByteArray("A1") << "A2";
    QTest::newRow("upper-case text") << QByteArray("HELLO WORLD") << "A11";
    QTest::newRow("16 lower-case letters") << QByteArray("abcdefghijklmnop") << "B16";
    QTest::newRow("a digit amid lower-case letters") << QByteArray("abcdefgh1ijklmno") << "B16";
    QTest::newRow("alphanumeric around a digit") << QByteArray("AB1CD") << "A5";
    QTest::newRow("long digits after letters")
        << QByteArray("ABCDEFGH0123456789012345") << "A8 N16";
    // The letter joins the 8-bit segment before it rather than the digits after it.
    QTest::newRow("front join") << QByteArray("aB123456") << "B2 N6";
    QTest::newRow("back join") << QByteArray("123456Ba") << "N6 B2";
    QTest::newRow("joins on both sides") << QByteArray("aB123456Ca") << "B2 N6 B2";
    QTest::newRow("short mixed text") << QByteArray("a1A") << "B3";
    QTest::newRow("letter and lower-case letter") << QByteArray("Ab") << "B2";
    // Segment lengths count bytes, not characters: two Kanji of two bytes each give K4.
    QTest::newRow("kanji") << QByteArray("\x93\xfa\x96\x7b") << "K4";
    QTest::newRow("one kanji and a byte") << QByteArray("\x93\xfa"
                                                        "a")
                                          << "B3";
    // The digits before the joined 8-bit segment are looked at again and join it too.
    QTest::newRow("digits, two kanji, a digit") << QByteArray("99\x93\xfa\x93\xfa"
                                                              "4")
                                                << "B7";
    // A tie: K8 B1 takes 4 + 8 + 4 * 13 = 64 bits plus 4 + 8 + 8 = 20, together 84, and one 8-bit
    // segment takes 4 + 8 + 9 * 8 = 84 as well. The row fixes that equal cost leaves the segments
    // apart.
    QTest::newRow("four kanji and a byte") << QByteArray("\x93\xfa\x96\x7b\x93\xfa\x96\x7b"
                                                         "a")
                                           << "K8 B1";
    // 0x3F is one below 0x40, the lowest second byte of a Kanji pair, so both bytes go into 8-bit
    // mode. The rows after it test the edges of the two ranges, 0x8140 to 0x9FFC and 0xE040 to
    // 0xEBBF.
    QTest::newRow("not a kanji second byte") << QByteArray("\x93\x3f") << "B2";
    QTest::newRow("first byte outside kanji") << QByteArray("\xa0\x40\xa0\x40") << "B4";
    QTest::newRow("last kanji of the first range") << QByteArray("\x9f\xfc") << "K2";
    QTest::newRow("past the first range") << QByteArray("\x9f\xfd") << "B2";
    QTest::newRow("last kanji of the second range") << QByteArray("\xeb\xbf") << "K2";
    QTest::newRow("past the second range") << QByteArray("\xeb\xc0") << "B2";
    // Joining the digits into the alphanumeric segment would cost 18 bits more.
    QTest::newRow("url") << QByteArray("HTTPS://EXAMPLE.COM/UNIT/356938035643809") << "A25 N15";
    // Here the split saves more: B25 N15 takes 212 + 64 = 276 bits with an 8-bit count field,
    // against 4 + 8 + 40 * 8 = 332 for a single 8-bit segment.
    QTest::newRow("lower-case url")
        << QByteArray("https://example.com/unit/356938035643809") << "B25 N15";
}

void tst_qrsymbolencoder::segmentation()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, segments);
    auto e = std::make_unique<QrSymbolEncoder>();
    QVERIFY(e->encode(0, 0, true, -1, reinterpret_cast<const uint8_t *>(input.constData()),
                      input.size()));
    QCOMPARE(segments_of(*e), segments);
}

// The character count field gets wider at versions 10 and 27; for alphanumeric mode it has 9, 11
// and 13 bits. The rows sit on both sides of each step, and only the count field differs between
// their streams.
void tst_qrsymbolencoder::count_widths_follow_the_version_group_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("stream");

    // "A1" as one alphanumeric segment: mode 0010, count 2, then 45 * 10 + 1 in 11 bits.
    QTest::newRow("version 9") << 9
                               << "0010"
                                  "000000010"
                                  "00111000011";
    QTest::newRow("version 10") << 10
                                << "0010"
                                   "00000000010"
                                   "00111000011";
    QTest::newRow("version 26") << 26
                                << "0010"
                                   "00000000010"
                                   "00111000011";
    QTest::newRow("version 27") << 27
                                << "0010"
                                   "0000000000010"
                                   "00111000011";
}

void tst_qrsymbolencoder::count_widths_follow_the_version_group()
{
    QFETCH(int, version);
    QFETCH(QString, stream);
    auto e = std::make_unique<QrSymbolEncoder>();
    QVERIFY(e->encode(1, version, false, -1, "A1", 0));
    QCOMPARE(e->version, version);
    // Checked before the bits themselves, so that a stream that is too long cannot pass on a
    // matching beginning. The expected sizes are 24, 26 and 28 bits.
    QCOMPARE(e->data_bits, stream.size());
    QCOMPARE(leading_bits(*e, e->data_bits), stream);
}

void tst_qrsymbolencoder::requested_version_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<bool>("auto_extend");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("version"); // 0: encode fails

    // Lower-case letters at level M: 20 need version 2, 110 need version 7, 250 version 11.
    QTest::newRow("smaller input keeps version 5") << 5 << false << 20 << 5;
    QTest::newRow("larger input extends to 7") << 5 << true << 110 << 7;
    QTest::newRow("larger input fails without extending") << 5 << false << 110 << 0;
    // 250 letters cross from versions 1 to 9 into 10 to 26, where the 8-bit count field grows from
    // 8 to 16 bits. The size has to be worked out again with the wider field: 4 + 16 + 2000 = 2020
    // bits, within the 2032 of version 11-M.
    QTest::newRow("extends into the next group") << 5 << true << 250 << 11;
    QTest::newRow("small input in version 15") << 15 << false << 20 << 15;
    QTest::newRow("small input in version 40") << 40 << false << 20 << 40;
    // Version 0 asks for an automatic choice, so version 7 is found even though extending is off;
    // that flag limits a given version only.
    QTest::newRow("automatic") << 0 << false << 110 << 7;
    QTest::newRow("exactly enough") << 7 << false << 110 << 7;
}

void tst_qrsymbolencoder::requested_version()
{
    QFETCH(int, requested);
    QFETCH(bool, auto_extend);
    QFETCH(int, length);
    QFETCH(int, version);
    const QByteArray input = repeated("abcdefghijklmnopqrstuvwxyz", length);
    auto e = std::make_unique<QrSymbolEncoder>();
    const bool ok = e->encode(1, requested, auto_extend, -1,
                              reinterpret_cast<const uint8_t *>(input.constData()), input.size());
    // A row with version 0 expects failure. The fields are compared only on success, since nothing
    // here relies on their values after a refused call.
    QCOMPARE(ok, version != 0);
    if (ok) {
        QCOMPARE(e->version, version);
        QCOMPARE(e->symbol_size, 4 * version + 17);
    }
}

void tst_qrsymbolencoder::empty_input_is_refused()
{
    auto e = std::make_unique<QrSymbolEncoder>();
    QVERIFY(!e->encode(1, 0, true, -1, "", 0));
    // Length 0 means zero-terminated, and the first byte is already the zero, so the letters
    // behind it must not be read. A negative length is refused too, instead of being taken as
    // zero-terminated.
    const uint8_t zero[4] = {0, 'A', 'B', 'C'};
    QVERIFY(!e->encode(1, 0, true, -1, zero, 0));
    QVERIFY(!e->encode(1, 0, true, -1, zero, -5));
}

void tst_qrsymbolencoder::zero_terminated_and_counted_input()
{
    auto e = std::make_unique<QrSymbolEncoder>();
    const uint8_t text[] = {'a', 0, 'b', 'c', 0};
    QVERIFY(e->encode(1, 0, true, -1, text, 0));
    QCOMPARE(segments_of(*e), QStringLiteral("B1"));
    QVERIFY(e->encode(1, 0, true, -1, text, 4)); // a counted length takes the zero byte too
    QCOMPARE(segments_of(*e), QStringLiteral("B4"));
    // Mode, 8-bit count and four bytes, the second of them zero: the zero byte has to be stored
    // like any other and must not end the data early.
    QCOMPARE(leading_bits(*e, 4 + 8 + 32), QStringLiteral("0100"
                                                          "00000100"
                                                          "01100001"
                                                          "00000000"
                                                          "01100010"
                                                          "01100011"));
}

void tst_qrsymbolencoder::capacity_limits_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("version"); // 0: refused

    // 40-L holds 2956 data codewords, or 23648 bits. 2953 bytes need 4 + 16 + 23624 = 23644 and
    // fit; one more byte needs 23652 and does not.
    QTest::newRow("2953 bytes at L") << 0 << repeated("abc", 2953) << 40;
    QTest::newRow("2954 bytes at L") << 0 << repeated("abc", 2954) << 0;
    QTest::newRow("2332 bytes at M") << 1 << repeated("abc", 2332) << 0;
    // 2956 bytes is the longest input taken, whatever the mode.
    QTest::newRow("2956 digits at L") << 0 << repeated("0123456789", 2956) << 25;
    QTest::newRow("2956 digits at H") << 3 << repeated("0123456789", 2956) << 40;
    // Refused for its length alone: 2956 digits need only version 25, so one digit more would
    // easily fit a larger symbol. The next row shows that the limit holds even where the
    // standard's capacity is higher.
    QTest::newRow("2957 digits at L") << 0 << repeated("0123456789", 2957) << 0;
    QTest::newRow("7089 digits at L, as much as 40-L holds")
        << 0 << repeated("0123456789", 7089) << 0;
    QTest::newRow("2956 letters at L") << 0 << repeated("AB", 2956) << 33;
    QTest::newRow("2957 letters at L") << 0 << repeated("AB", 2957) << 0;
    // 2956 one-character segments before joining: every entry of `segments` in use, then one
    // alphanumeric segment.
    QTest::newRow("2956 alternating letters and digits at L") << 0 << repeated("A1", 2956) << 33;
    // The same number of segments, joined into 8-bit bytes that no symbol holds.
    QTest::newRow("2956 alternating bytes and digits") << 0 << repeated("a1", 2956) << 0;
    QTest::newRow("far too long") << 0 << repeated("0", 100000) << 0;
}

void tst_qrsymbolencoder::capacity_limits()
{
    QFETCH(int, level);
    QFETCH(QByteArray, input);
    QFETCH(int, version);
    auto e = std::make_unique<QrSymbolEncoder>();
    const bool ok = e->encode(level, 0, true, -1,
                              reinterpret_cast<const uint8_t *>(input.constData()), input.size());
    QCOMPARE(ok, version != 0);
    if (ok)
        QCOMPARE(e->version, version);
}

void tst_qrsymbolencoder::published_capacities_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("letters");
    QTest::addColumn<int>("bytes");

    // Character capacities from the standard's capacity table.
    QTest::newRow("1-L") << 1 << 0 << 41 << 25 << 17;
    QTest::newRow("1-M") << 1 << 1 << 34 << 20 << 14;
    QTest::newRow("1-Q") << 1 << 2 << 27 << 16 << 11;
    QTest::newRow("1-H") << 1 << 3 << 17 << 10 << 7;
    QTest::newRow("2-M") << 2 << 1 << 63 << 38 << 26;
    QTest::newRow("10-L") << 10 << 0 << 652 << 395 << 271;
    QTest::newRow("40-L") << 40 << 0 << 7089 << 4296 << 2953;
    QTest::newRow("40-M") << 40 << 1 << 5596 << 3391 << 2331;
    QTest::newRow("40-Q") << 40 << 2 << 3993 << 2420 << 1663;
    QTest::newRow("40-H") << 40 << 3 << 3057 << 1852 << 1273;
}

void tst_qrsymbolencoder::published_capacities()
{
    QFETCH(int, version);
    QFETCH(int, level);
    QFETCH(int, digits);
    QFETCH(int, letters);
    QFETCH(int, bytes);
    auto e = std::make_unique<QrSymbolEncoder>();
    // Each unit stays within one mode, so the text becomes a single segment, as the capacity table
    // assumes. A unit mixing modes would add segment headers and no longer match the table.
    const struct {
        const char *unit;
        int capacity;
    } cases[] = {{"0123456789", digits}, {"ABCDEFGHIJ", letters}, {"abcdefghij", bytes}};
    for (const auto &c : cases) {
        // Past the input limit, the longest input taken fits and one byte more is refused.
        const int longest = std::min(c.capacity, QrSymbolEncoder::max_input_length);
        const QByteArray fits = repeated(c.unit, longest);
        const QByteArray over = repeated(c.unit, longest + 1);
        QVERIFY(e->encode(level, version, false, -1,
                          reinterpret_cast<const uint8_t *>(fits.constData()), fits.size()));
        QCOMPARE(e->version, version);
        QVERIFY(!e->encode(level, version, false, -1,
                           reinterpret_cast<const uint8_t *>(over.constData()), over.size()));
    }
}

// The inner order is the level numbering used by encode(), not the two level bits in the symbol,
// which are 01, 00, 11 and 10 for L, M, Q and H. Level M with mask 0 has all data bits zero, so
// its entry, 0x5412, is the bare XOR pattern.
void tst_qrsymbolencoder::format_information_matches_the_standard_table()
{
    // The 32 format information strings (masked), by level L, M, Q, H and mask.
    static const int table[4][8] = {
        {0x77C4, 0x72F3, 0x7DAA, 0x789D, 0x662F, 0x6318, 0x6C41, 0x6976},
        {0x5412, 0x5125, 0x5E7C, 0x5B4B, 0x45F9, 0x40CE, 0x4F97, 0x4AA0},
        {0x355F, 0x3068, 0x3F31, 0x3A06, 0x24B4, 0x2183, 0x2EDA, 0x2BED},
        {0x1689, 0x13BE, 0x1CE7, 0x19D0, 0x0762, 0x0255, 0x0D0C, 0x083B}};
    auto e = std::make_unique<QrSymbolEncoder>();
    for (int level = 0; level < 4; ++level) {
        for (int mask = 0; mask < 8; ++mask) {
            QVERIFY(e->encode(level, 0, true, mask, imei, 0));
            QCOMPARE(e->mask, mask);
            // The format information is in the symbol twice, once around the top-left finder and
            // once split between the other two. Both copies are read, as either could be misplaced
            // while the other is right.
            QCOMPARE(format_bits_top_left(*e), table[level][mask]);
            QCOMPARE(format_bits_split(*e), table[level][mask]);
        }
    }
}

void tst_qrsymbolencoder::version_information_matches_the_standard_table()
{
    // Indexed by version. Symbols below version 7 carry no version information, so entries 0 to 6
    // are only fillers and the loop starts at 7. The top six bits of an entry are the version
    // itself: 0x07C94 >> 12 is 7.
    static const int table[41] = {0,       0,       0,       0,       0,       0,       0,
                                  0x07C94, 0x085BC, 0x09A99, 0x0A4D3, 0x0BBF6, 0x0C762, 0x0D847,
                                  0x0E60D, 0x0F928, 0x10B78, 0x1145D, 0x12A17, 0x13532, 0x149A6,
                                  0x15683, 0x168C9, 0x177EC, 0x18EC4, 0x191E1, 0x1AFAB, 0x1B08E,
                                  0x1CC1A, 0x1D33F, 0x1ED75, 0x1F250, 0x209D5, 0x216F0, 0x228BA,
                                  0x2379F, 0x24B0B, 0x2542E, 0x26A64, 0x27541, 0x28C69};
    auto e = std::make_unique<QrSymbolEncoder>();
    for (int version = 7; version <= 40; ++version) {
        QVERIFY(e->encode(3, version, false, -1, imei, 0));
        QCOMPARE(version_bits_bottom_left(*e), table[version]);
        QCOMPARE(version_bits_top_right(*e), table[version]);
    }
}

void tst_qrsymbolencoder::given_mask_is_used()
{
    auto e = std::make_unique<QrSymbolEncoder>();
    QVERIFY(e->encode(1, 0, true, 3, imei, 0));
    QCOMPARE(e->mask, 3);
    // Taking off the XOR pattern and the ten check bits leaves two level bits and three mask bits:
    // 0x5B4B ^ 0x5412 = 0x0F59, and shifted right by 10 that is 3.
    QCOMPARE((format_bits_top_left(*e) ^ 0x5412) >> 10, (0 << 3) | 3); // level M is 00
}

void tst_qrsymbolencoder::automatic_mask_has_the_least_penalty_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QByteArray>("input");

    QTest::newRow("imei M") << 1 << QByteArray(imei);
    QTest::newRow("imei H") << 3 << QByteArray(imei);
    QTest::newRow("url Q") << 2 << QByteArray("https://example.com/unit/356938035643809");
    QTest::newRow("mixed text L") << 0 << repeated("The quick brown fox 0123456789 ", 160);
    QTest::newRow("lower-case text M") << 1 << repeated("abcdefghijklmnopqrstuvwxyz", 800);
    QTest::newRow("version 40-H full") << 3 << repeated("zyx", 1273);
}

void tst_qrsymbolencoder::automatic_mask_has_the_least_penalty()
{
    QFETCH(int, level);
    QFETCH(QByteArray, input);
    auto e = std::make_unique<QrSymbolEncoder>();
    const auto *data = reinterpret_cast<const uint8_t *>(input.constData());
    int best = -1;
    int best_penalty = 0;
    int version = 0;
    // Encodes with each mask in turn and scores the finished symbol with penalty_of(), then lets
    // the encoder choose. The strict comparison keeps the lowest mask number on a tie, and the
    // encoder has to settle ties the same way to pass.
    for (int mask = 0; mask < 8; ++mask) {
        QVERIFY(e->encode(level, 0, true, mask, data, input.size()));
        version = e->version;
        const int p = penalty_of(*e).total();
        if (best < 0 || p < best_penalty) {
            best = mask;
            best_penalty = p;
        }
    }
    QVERIFY(e->encode(level, 0, true, -1, data, input.size()));
    // The mask has no part in the size, so the automatic run must land on the version the
    // fixed-mask runs used; otherwise the penalties would belong to another symbol.
    QCOMPARE(e->version, version);
    QCOMPARE(e->mask, best);
}

void tst_qrsymbolencoder::automatic_mask_over_many_inputs()
{
    // Label-sized inputs at every level: each choice is the least penalty as specified.
    auto e = std::make_unique<QrSymbolEncoder>();
    for (int i = 0; i < 600; ++i) {
        // `i` picks both the text and the level, so the 15-digit numbers run at levels 1 and 3 and
        // the "unit-" texts, with a base 36 number, at levels 0 and 2. A change to either modulus
        // changes which pairs are covered.
        const QByteArray input = i % 2 ? QByteArray::number(356938035643809LL + i * 104729LL)
                                       : QByteArray("unit-") + QByteArray::number(i * 7919, 36);
        const auto *data = reinterpret_cast<const uint8_t *>(input.constData());
        const int level = i % 4;
        int best = 0;
        int best_penalty = 0;
        for (int mask = 0; mask < 8; ++mask) {
            QVERIFY(e->encode(level, 0, true, mask, data, input.size()));
            const int p = penalty_of(*e).total();
            if (mask == 0 || p < best_penalty) {
                best = mask;
                best_penalty = p;
            }
        }
        QVERIFY(e->encode(level, 0, true, -1, data, input.size()));
        // Shows the input on failure, because the loop has no row name to tell which of the 600
        // texts it was.
        QVERIFY2(e->mask == best, input.constData());
    }
}

void tst_qrsymbolencoder::function_patterns_are_in_place()
{
    auto e = std::make_unique<QrSymbolEncoder>();
    // Takes versions 1, 14, 27 and 40, so the smallest and the largest symbol are both included.
    for (int version = 1; version <= 40; version += 13) {
        QVERIFY(e->encode(0, version, false, -1, imei, 0));
        const int n = e->symbol_size;
        QCOMPARE(n, 4 * version + 17);
        // Finder rings and centres, separators, timing, the dark module.
        const int corners[3][2] = {{0, 0}, {n - 7, 0}, {0, n - 7}};
        for (const auto &c : corners) {
            for (int i = 0; i < 7; ++i) {
                QVERIFY(e->dark(c[0] + i, c[1]));
                QVERIFY(e->dark(c[0] + i, c[1] + 6));
                QVERIFY(e->dark(c[0], c[1] + i));
                QVERIFY(e->dark(c[0] + 6, c[1] + i));
            }
            QVERIFY(!e->dark(c[0] + 1, c[1] + 1));
            QVERIFY(e->dark(c[0] + 3, c[1] + 3));
        }
        // The light separators: column 7 beside the top-left finder, column n - 8 beside the
        // top-right one and row n - 8 above the bottom-left one.
        for (int i = 0; i < 8; ++i) {
            QVERIFY(!e->dark(7, i));
            QVERIFY(!e->dark(n - 8, i));
            QVERIFY(!e->dark(i, n - 8));
        }
        // Timing runs between the separators and is dark at even coordinates; at n = 21 that is 8,
        // 10 and 12. In the larger symbols alignment patterns lie across these lines, but their
        // centres are at even coordinates, so their middle row and column alternate in the same
        // way.
        for (int i = 8; i < n - 8; ++i) {
            QCOMPARE(e->dark(i, 6), i % 2 == 0);
            QCOMPARE(e->dark(6, i), i % 2 == 0);
        }
        // The single module that is dark in every symbol. It lies just past the end of the
        // separator row checked above, which stops at x = 7.
        QVERIFY(e->dark(8, n - 8));
        // Every module must end up as plain 0 or 1. A higher value would mean that something other
        // than the colour had been left in the matrix.
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y)
                QVERIFY(e->modules[x][y] <= 1);
    }
}

void tst_qrsymbolencoder::encode_allocates_nothing()
{
#ifdef COUNT_ALLOCATIONS
    auto e = std::make_unique<QrSymbolEncoder>();
    const QByteArray big = repeated("abc", 2953);
    // Read only after the encoder and the long input exist, since making them may allocate. The
    // calls that follow cover a small symbol, the fullest version 40-L and a refusal, so the
    // failing path is held to the same rule.
    const long before = allocations.load();
    QVERIFY(e->encode(1, 0, true, -1, imei, 0));
    QVERIFY(
        e->encode(0, 0, true, -1, reinterpret_cast<const uint8_t *>(big.constData()), big.size()));
    QVERIFY(
        !e->encode(1, 0, true, -1, reinterpret_cast<const uint8_t *>(big.constData()), big.size()));
    QCOMPARE(allocations.load() - before, 0L);
#else
    QSKIP("allocation counting is off under sanitizers");
#endif
}

void tst_qrsymbolencoder::a_second_encode_leaves_nothing_of_the_first()
{
    auto first = std::make_unique<QrSymbolEncoder>();
    auto reused = std::make_unique<QrSymbolEncoder>();
    const QByteArray big = repeated("abc", 2953);
    // Fills the encoder with a version 40 symbol first, so that stale modules, codewords or
    // segments would have the best chance to show up in the version 1 symbol that follows.
    QVERIFY(reused->encode(0, 0, true, -1, reinterpret_cast<const uint8_t *>(big.constData()),
                           big.size()));
    QVERIFY(reused->encode(1, 0, true, -1, imei, 0));
    QVERIFY(first->encode(1, 0, true, -1, imei, 0));
    QCOMPARE(reused->version, first->version);
    QCOMPARE(reused->mask, first->mask);
    // Version 1 has 26 codewords, 16 of data and 10 of error correction at level M. Codewords and
    // modules beyond the small symbol are not compared, so they may still hold values from the
    // large one.
    QCOMPARE(std::memcmp(reused->all_codewords, first->all_codewords, 26), 0);
    for (int x = 0; x < first->symbol_size; ++x)
        for (int y = 0; y < first->symbol_size; ++y)
            QCOMPARE(reused->modules[x][y], first->modules[x][y]);
}

// Supplies a main() without an application object, which these tests do not need. The .moc include
// after it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_APPLESS_MAIN(tst_qrsymbolencoder)
#include "tst_qrsymbolencoder.moc"
