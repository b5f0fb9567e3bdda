// configurator-cli qr, run as a user runs it: the PNG it writes is read back by zbarimg (an
// independent decoder) over a corpus of levels, versions, masks and input modes, its pixels are
// compared with the encoder's matrix, and its usage and failure exits are checked.

#include "qrsymbolencoder.h"

#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace
{

// Outcome of one child process. An exit_code of -1 means there was no ordinary exit: the program
// did not start, ran out of time or crashed. The tests expect 0, 1 or 2, so -1 fails each of those
// comparisons.
struct run_result {
    int exit_code = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end, feeding `input` to its standard input. It may block for up to 10 s
// for the start and 60 s for the finish. On either timeout the result keeps its defaults, so the
// output collected so far is not returned.
run_result run(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(program, args);
    run_result r;
    if (!p.waitForStarted(10000))
        return r;
    if (!input.isEmpty())
        p.write(input);
    // Closing the channel gives the child end-of-file once the written bytes are delivered.
    // Without it a child that reads standard input to the end, as `--input -` does, would wait
    // until the 60 s timeout. It is closed for empty input too.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        // Waits for the killed child to be gone before `p` is destroyed, since a QProcess must not
        // be destroyed while its process still runs.
        p.waitForFinished();
        return r;
    }
    // exitCode() means nothing after a crash, so exitStatus() is asked first.
    r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

run_result cli(const QStringList &args, const QByteArray &input = {})
{
    return run(QStringLiteral(CLI_PATH), args, input);
}

// Builds exactly `length` bytes by repeating `unit` and cutting the overshoot: "abc" to 1274 bytes
// appends 425 copies, 1275 bytes, and drops the last one. `unit` must not be empty, or the loop
// would never end.
QByteArray repeated(const char *unit, int length)
{
    QByteArray out;
    while (out.size() < length)
        out += unit;
    return out.left(length);
}

// Indexed by the encoder's level number: 0 is L, 1 is M, 2 is Q and 3 is H. The order has to stay
// in step with what encode() takes as its first argument.
const char level_letters[] = "LMQH";

// Texts for the forced versions: each mode alone, and mixes that the numeric/alphanumeric pass
// and the short-segment pass rework.
const struct {
    const char *name;
    // Ends at the first zero byte, so a text here cannot contain one. The Kanji are Shift JIS byte
    // pairs. In the last entry the "4" is a literal of its own because a hex escape would
    // otherwise take it in as one more hex digit.
    const char *text;
} mode_texts[8] = {
    {"numeric", "356938035643809"},
    {"alphanumeric", "HELLO WORLD $%*+-./:"},
    {"8-bit", "lower-case, 8-bit!"},
    {"Kanji", "\x93\xfa\x96\x7b\x8c\xea"},
    {"letters joined to 8-bit neighbours", "aB123456Ca"},
    {"digit joined to 8-bit text", "abcdefgh1ijklmno"},
    {"alphanumeric and digits", "UNIT-7 A1B2C3 356938035643809 x"},
    {"digits and Kanji joined to 8-bit", "99\x93\xfa\x93\xfa"
                                         "4"},
};

// Texts of one kind, long enough to need any version: digits, capital letters, Kanji pairs, runs
// of every class, and arbitrary bytes.
enum text_kind { digits, letters, kanji, runs, bytes, kind_count };
// Indexed by text_kind, so the names must keep the order of the enumerators.
const char *const kind_names[kind_count] = {"digits", "letters", "Kanji", "runs", "bytes"};

// Appends random characters of the wanted kind until the encoder's input limit is reached. For
// `runs` each pass picks one of the four plain kinds and repeats it for 1 to 12 characters; for
// the other kinds each pass adds a single character.
QByteArray text_of_kind(text_kind kind, QRandomGenerator &rng)
{
    static const char alphanumeric[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    QByteArray out;
    while (out.size() < QrSymbolEncoder::max_input_length) {
        // `runs` itself is left out, so that the inner switch sees plain kinds only.
        static const text_kind run_kinds[] = {digits, letters, kanji, bytes};
        const text_kind k = kind == runs ? run_kinds[rng.bounded(4)] : kind;
        const int run = kind == runs ? 1 + int(rng.bounded(12)) : 1;
        for (int i = 0; i < run; ++i) {
            switch (k) {
            case digits:
                out += char('0' + rng.bounded(10));
                break;
            case letters:
                // The 45 characters of the QR alphanumeric set; the bound also keeps the literal's
                // terminating zero out.
                out += alphanumeric[rng.bounded(45)];
                break;
            case kanji:
                // The lead byte is 0x81 to 0x9F or 0xE0 to 0xEA and the second byte 0x40 to 0xBC,
                // which keeps each pair inside the two Shift JIS ranges that QR Kanji mode covers.
                // A Kanji character adds two bytes, so a run of 12 is 24 bytes long.
                out += char(rng.bounded(2) ? 0x81 + rng.bounded(0x1F) : 0xE0 + rng.bounded(0x0B));
                out += char(0x40 + rng.bounded(0x7D));
                break;
            default: // bytes
                out += char(rng.bounded(256));
                break;
            }
        }
    }
    // A run or a Kanji pair can overshoot the limit, so the surplus is cut off.
    return out.left(QrSymbolEncoder::max_input_length);
}

// The longest start of `text` that the encoder puts in `version` or a smaller one at `level`.
QByteArray longest_within(const QByteArray &text, int level, int version)
{
    // Binary search over the length, taking it that a shorter start never needs a larger version.
    // `low` is the longest length known to fit, beginning with the empty text, and `high` is the
    // longest not yet ruled out.
    auto e = std::make_unique<QrSymbolEncoder>();
    int low = 0;
    int high = text.size();
    while (low < high) {
        // Rounds up so that `low = mid` always makes progress. With low 4 and high 5, rounding
        // down would give 4 again and the loop would not end.
        const int mid = (low + high + 1) / 2;
        // A failed encode counts as too long, and the && keeps `version` from being read after a
        // failure. Version 0 and mask -1 leave both choices to the encoder.
        if (e->encode(level, 0, true, -1, reinterpret_cast<const uint8_t *>(text.constData()),
                      mid) &&
            e->version <= version)
            low = mid;
        else
            high = mid - 1;
    }
    return text.left(low);
}

} // namespace

// Runs the built configurator-cli as a child process and judges it by exit code, both output
// streams and the files it leaves. The encoder linked into the test supplies the expected version,
// mask and modules, while zbarimg checks the picture without relying on that encoder.
class tst_qr_command : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void zbarimg_reads_back_the_input_data();
    void zbarimg_reads_back_the_input();
    void png_pixels_are_the_symbol();
    void help_exits_0();
    void usage_errors_exit_2_data();
    void usage_errors_exit_2();
    void failures_exit_1_data();
    void failures_exit_1();
    void global_language_option_is_accepted();

private:
    // Shared by the tests and removed with the object. File names are reused from row to row, so a
    // test that depends on a file being new or absent must delete it first.
    QTemporaryDir dir;
};

// Runs before the other tests, and a failure here keeps them from running. The FIFO made at the
// end is the fixture for the "input is a FIFO" row, which names it relative to this folder.
void tst_qr_command::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY2(QFileInfo(QStringLiteral(ZBARIMG)).isExecutable(), ZBARIMG);
    QCOMPARE(
        ::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("in.fifo"))).constData(), 0600), 0);
}

void tst_qr_command::zbarimg_reads_back_the_input_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("version");      // asked for; 0 automatic
    QTest::addColumn<int>("mask");         // asked for; -1 automatic
    QTest::addColumn<QStringList>("more"); // further options
    QTest::addColumn<QByteArray>("input");
    // Way 0 suits ASCII text without zero bytes only: a process argument ends at a zero, and other
    // bytes could change in the conversion to and from QString. Binary rows therefore go through a
    // file.
    QTest::addColumn<int>("how"); // 0 TEXT argument, 1 --input FILE, 2 --input - (standard input)
    QTest::addColumn<int>("expected_version");

    const QStringList none;
    QTest::newRow("imei") << 1 << 0 << -1 << none << QByteArray("356938035643809") << 0 << 1;
    QTest::newRow("letter and digit, L") << 0 << 0 << -1 << none << QByteArray("A1") << 0 << 1;
    // The URL row shows a near miss. Its 25 characters of 8-bit text take 4 + 8 + 200 = 212 bits
    // and the 15 digits 4 + 10 + 50 = 64, together 276. Version 3 at level Q holds 272 bits, so
    // version 4 is needed.
    QTest::newRow("url, Q") << 2 << 0 << -1 << none
                            << QByteArray("https://example.com/unit/356938035643809") << 0 << 4;
    // Six Kanji at 13 bits each plus a 12-bit header make 90 bits. Version 1 at level H holds 72
    // bits and version 2 holds 128.
    QTest::newRow("kanji, H") << 3 << 0 << -1 << none
                              << QByteArray("\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c") << 1
                              << 2;
    // The explicit length stops QByteArray from ending at the first zero. The 11 bytes are 4
    // binary ones, 5 for " zero", the written zero and the literal's own terminator.
    QTest::newRow("bytes with zeros")
        << 1 << 0 << -1 << none << QByteArray("\x00\x01\xff\xfe zero\x00", 11) << 1 << 1;
    QTest::newRow("standard input, scale 4")
        << 1 << 0 << -1 << QStringList{"--scale", "4"} << QByteArray("piped text 42") << 2 << 1;
    // `more` is added just before the text, so "--" must be its last entry. It makes "-5" a text
    // and not an option.
    QTest::newRow("text after --, border 2")
        << 1 << 0 << -1 << QStringList{"--border", "2", "--"} << QByteArray("-5") << 0 << 1;
    QTest::newRow("version 7 asked for a version 1 text")
        << 1 << 7 << -1 << QStringList{"--no-extend"} << QByteArray("356938035643809") << 0 << 7;
    // 110 letters need 4 + 8 + 880 = 892 bits. At level M version 5 holds 688, version 6 holds 864
    // and version 7 holds 992, so the request for 5 has to grow to 7.
    QTest::newRow("version 5 asked, extended to 7")
        << 1 << 5 << -1 << none << repeated("abcdefghijklmnopqrstuvwxyz", 110) << 0 << 7;
    QTest::newRow("large, version 22")
        << 0 << 0 << -1 << QStringList{"-s", "3"}
        << repeated("The quick brown fox jumps over 13 lazy dogs. ", 1000) << 1 << 22;
    for (int mask = 0; mask < 8; ++mask)
        QTest::addRow("mask %d", mask)
            << 1 << 0 << mask << none << QByteArray("UNIT 356938035643809") << 0 << 1;

    // Every version forced, at every level and with every mask, over the modes and their mixes.
    for (int version = 1; version <= 40; ++version) {
        // Each version gets one combination, derived from its number. Version 1 runs at level M
        // with mask 1 and the 20-character alphanumeric text, which takes 4 + 9 + 110 = 123 of its
        // 128 bits. Because of --no-extend a text must fit each version it is paired with, so a
        // longer mode text can break the small versions.
        const int level = version % 4;
        const int mask = version % 8;
        const QByteArray text = mode_texts[version % 8].text;
        // False for a zero byte and for bytes from 0x80 up, which are negative in a signed char.
        // Such a text is passed in a file instead of as an argument.
        const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return c > 0; });
        QTest::addRow("version %d forced, %c, mask %d, %s", version, level_letters[level], mask,
                      mode_texts[version % 8].name)
            << level << version << mask << QStringList{"--scale", "3", "--no-extend"} << text
            << (ascii ? 0 : 1) << version;
    }
    // Every version chosen for a text just long enough for it, at every level.
    QRandomGenerator rng(18004);
    // All kinds draw in turn from one generator with a fixed seed, so the rows are the same on
    // every run, and changing how one text is made also changes those after it.
    QByteArray texts[kind_count];
    for (int kind = 0; kind < kind_count; ++kind)
        texts[kind] = text_of_kind(text_kind(kind), rng);
    for (int version = 1; version <= 40; ++version) {
        const int level = version % 4;
        int kind = version % kind_count;
        QByteArray input = longest_within(texts[kind], level, version);
        // If the whole text fits, it may fit a smaller version too, and the row would expect the
        // wrong one. Version 40 at level L starts with digits, but 2956 digits take under half of
        // its 23648 bits. Arbitrary bytes need about 8 bits each, so the input limit is long
        // enough to fill it.
        if (input.size() == texts[kind].size()) { // too sparse to need this version
            kind = bytes;
            input = longest_within(texts[kind], level, version);
        }
        QTest::addRow("version %d chosen, %c, %s", version, level_letters[level], kind_names[kind])
            << level << 0 << -1 << QStringList{"--scale", "3"} << input << 1 << version;
    }
}

void tst_qr_command::zbarimg_reads_back_the_input()
{
    QFETCH(int, level);
    QFETCH(int, version);
    QFETCH(int, mask);
    QFETCH(QStringList, more);
    QFETCH(QByteArray, input);
    QFETCH(int, how);
    QFETCH(int, expected_version);

    const QString png = dir.filePath(QStringLiteral("symbol.png"));
    // Removes the previous row's symbol, so a command that reports success without writing cannot
    // pass on an old picture.
    QFile::remove(png);
    QStringList args{QStringLiteral("qr"), QStringLiteral("--out"), png};
    if (level != 1) // M is the default
        args << QStringLiteral("--level") << QString(QLatin1Char(level_letters[level]));
    if (version != 0)
        args << QStringLiteral("--version") << QString::number(version);
    if (mask >= 0)
        args << QStringLiteral("--mask") << QString::number(mask);
    // The extra options come after the standard ones and before the input, which is what a
    // trailing "--" relies on.
    args += more;
    QByteArray piped;
    if (how == 0) {
        args << QString::fromLatin1(input);
    } else if (how == 1) {
        const QString file = dir.filePath(QStringLiteral("input.bin"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(input);
        // Flushes the bytes to disk before the command opens the file.
        f.close();
        args << QStringLiteral("--input") << file;
    } else {
        args << QStringLiteral("--input") << QStringLiteral("-");
        piped = input;
    }
    const run_result r = cli(args, piped);
    QVERIFY2(r.exit_code == 0, r.err.constData());
    // A successful run must also leave standard error empty, so a mere warning fails the row.
    QVERIFY(r.err.isEmpty());

    // The line names the mask that the encoder itself chooses for these bytes.
    auto e = std::make_unique<QrSymbolEncoder>();
    // The length is passed explicitly so that zero bytes count as data. `version` and `mask` are
    // the requested values, with 0 and -1 for automatic; the chosen ones are read back from the
    // encoder below.
    QVERIFY(e->encode(level, version, true, mask,
                      reinterpret_cast<const uint8_t *>(input.constData()), input.size()));
    QCOMPARE(e->version, expected_version);
    // The size is in modules without border or scale: 4 * 1 + 17 = 21 for version 1 and 45 for
    // version 7, whatever --scale says.
    QCOMPARE(QString::fromLatin1(r.out), QStringLiteral("version %1 mask %2 size %3\n")
                                             .arg(expected_version)
                                             .arg(e->mask)
                                             .arg(4 * expected_version + 17));

    // zbarimg, raw bytes without character set conversion.
    const run_result z =
        run(QStringLiteral(ZBARIMG),
            {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), png});
    QVERIFY2(z.exit_code == 0, z.err.constData());
    // Nothing is trimmed, so one byte too many or too few fails. Hex keeps zeros and unprintable
    // bytes readable in the failure message.
    QCOMPARE(z.out.toHex(' '), input.toHex(' '));
}

void tst_qr_command::png_pixels_are_the_symbol()
{
    const QString png = dir.filePath(QStringLiteral("pixels.png"));
    // The short spellings of the options.
    const run_result r = cli(
        {"qr", "-o", png, "-s", "3", "-b", "2", "-l", "h", "-m", "5", "NIRAK-E3 356938035643809"});
    QVERIFY2(r.exit_code == 0, r.err.constData());
    auto e = std::make_unique<QrSymbolEncoder>();
    // The same request as the command line: level 3 for "h", which is accepted in lower case,
    // automatic version and mask 5.
    QVERIFY(e->encode(3, 0, true, 5, "NIRAK-E3 356938035643809"));
    QImage image(png);
    QVERIFY(!image.isNull());
    const int n = e->symbol_size;
    // The border of 2 modules lies on both sides, hence n + 4, and each module is 3 pixels wide. A
    // 21-module symbol would give 75 pixels.
    QCOMPARE(image.width(), (n + 4) * 3);
    QCOMPARE(image.height(), (n + 4) * 3);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Maps a pixel back to its module: x from 0 to 5 gives -2 and -1, the border, and x =
            // 6 gives module 0. The range tests come before dark(), so it is called only for
            // coordinates inside the symbol; the border has to be white.
            const int mx = x / 3 - 2;
            const int my = y / 3 - 2;
            const bool dark = mx >= 0 && my >= 0 && mx < n && my < n && e->dark(mx, my);
            if (image.pixel(x, y) != (dark ? qRgb(0, 0, 0) : qRgb(255, 255, 255)))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
        }
    }
}

// Help that was asked for goes to standard output with exit 0, while the usage text after an error
// goes to standard error with exit 2. Only the beginnings are compared, so later help text can
// change freely.
void tst_qr_command::help_exits_0()
{
    const run_result top = cli({"--help"});
    QCOMPARE(top.exit_code, 0);
    QVERIFY(top.out.startsWith("Usage: configurator-cli [--serial PORT | --relay HOST:PORT"));
    QVERIFY(top.out.contains("\n  qr "));
    QVERIFY(top.err.isEmpty());

    const run_result qr = cli({"qr", "--help"});
    QCOMPARE(qr.exit_code, 0);
    QVERIFY(qr.out.startsWith("Usage: configurator-cli qr TEXT --out FILE.png [--level L|M|Q|H] "
                              "[--version N] [--mask M]\n"));
    QVERIFY(qr.err.isEmpty());
}

// The prefix and the usage text go together: faults in global options are reported as
// "configurator-cli:" with the general usage, even when the option stands after `qr`, and faults
// of the command as "configurator-cli qr:" with its own usage.
void tst_qr_command::usage_errors_exit_2_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("message"); // first line of standard error
    QTest::addColumn<QByteArray>("usage");   // start of the usage text that follows it

    const QByteArray top = "Usage: configurator-cli [--serial";
    const QByteArray qr = "Usage: configurator-cli qr TEXT --out FILE.png";
    QTest::newRow("no command") << QStringList() << QByteArray("configurator-cli: no command given")
                                << top;
    QTest::newRow("unknown command")
        << QStringList{"print"} << QByteArray("configurator-cli: unknown command \"print\"") << top;
    QTest::newRow("unknown global option")
        << QStringList{"--port", "x", "qr", "1"}
        << QByteArray("configurator-cli: unknown option \"--port\"") << top;
    QTest::newRow("serial and relay")
        << QStringList{"--serial", "/dev/ttyACM0", "--relay", "127.0.0.1:25501", "qr", "1"}
        << QByteArray("configurator-cli: --serial and --relay exclude each other") << top;
    QTest::newRow("relay without port")
        << QStringList{"--relay", "localhost", "qr", "1"}
        << QByteArray("configurator-cli: --relay takes HOST:PORT ([ADDRESS]:PORT for IPv6) with a port from 1 to 65535, not "
                      "\"localhost\"")
        << top;
    QTest::newRow("five-digit pin")
        << QStringList{"--pin", "12345", "qr", "1"}
        << QByteArray("configurator-cli: --pin takes four decimal digits") << top;
    QTest::newRow("language") << QStringList{"qr", "--lang", "de", "1"}
                              << QByteArray("configurator-cli: --lang takes ru or en, not \"de\"")
                              << top;
    QTest::newRow("unit without relay")
        << QStringList{"--unit", "7", "qr", "1"}
        << QByteArray("configurator-cli: --unit needs --relay") << top;
    QTest::newRow("global option without value")
        << QStringList{"qr", "1", "--pin"} << QByteArray("configurator-cli: --pin needs a value")
        << top;
    QTest::newRow("device option to qr")
        << QStringList{"--serial", "/dev/ttyACM0", "qr", "1"}
        << QByteArray("configurator-cli qr: --serial, --relay, --unit and --pin do not apply to "
                      "this command")
        << qr;
    // This row and several after it give no --out either, which fixes the order of the checks: a
    // missing text, a surplus text or a bad option value is reported ahead of the missing output
    // file.
    QTest::newRow("no text") << QStringList{"qr"}
                             << QByteArray("configurator-cli qr: nothing to encode: give TEXT or "
                                           "--input FILE")
                             << qr;
    QTest::newRow("two texts") << QStringList{"qr", "a", "b"}
                               << QByteArray(
                                      "configurator-cli qr: give one TEXT only (quote a text "
                                      "with blanks)")
                               << qr;
    QTest::newRow("text and input")
        << QStringList{"qr", "a", "--input", "f"}
        << QByteArray("configurator-cli qr: give either TEXT or --input, "
                      "not both")
        << qr;
    QTest::newRow("level") << QStringList{"qr", "--level", "X", "1"}
                           << QByteArray("configurator-cli qr: --level takes L, M, Q or H") << qr;
    QTest::newRow("version") << QStringList{"qr", "--version", "41", "1"}
                             << QByteArray("configurator-cli qr: --version takes a number from 0 "
                                           "to 40")
                             << qr;
    // Also covers the --option=value spelling.
    QTest::newRow("mask") << QStringList{"qr", "--mask=8", "1"}
                          << QByteArray("configurator-cli qr: --mask takes a number from 0 to 7 or "
                                        "auto")
                          << qr;
    QTest::newRow("scale") << QStringList{"qr", "-s", "0", "1"}
                           << QByteArray("configurator-cli qr: --scale takes a number from 1 to 32")
                           << qr;
    QTest::newRow("border") << QStringList{"qr", "-b", "17", "1"}
                            << QByteArray("configurator-cli qr: --border takes a number from 0 to "
                                          "16")
                            << qr;
    QTest::newRow("no output file")
        << QStringList{"qr", "1"}
        << QByteArray("configurator-cli qr: nowhere to write: give --out FILE.png") << qr;
    QTest::newRow("no-extend without a version")
        << QStringList{"qr", "--no-extend", "--out", "x.png", "1"}
        << QByteArray("configurator-cli qr: --no-extend needs --version N") << qr;
    QTest::newRow("unknown option")
        << QStringList{"qr", "--colour", "red", "1"}
        << QByteArray("configurator-cli qr: unknown option \"--colour\"") << qr;
    QTest::newRow("option without value")
        << QStringList{"qr", "1", "--out"} << QByteArray("configurator-cli qr: --out needs a value")
        << qr;
}

// Standard error is split at its first line break: the message before it must match exactly, and
// the usage text after it only has to begin as expected.
void tst_qr_command::usage_errors_exit_2()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, usage);
    const run_result r = cli(args);
    QCOMPARE(r.exit_code, 2);
    QVERIFY(r.out.isEmpty());
    const int eol = r.err.indexOf('\n');
    QCOMPARE(r.err.left(eol), message);
    QVERIFY2(r.err.mid(eol + 1).startsWith(usage), r.err.constData());
}

// These command lines are well formed but cannot be carried out, hence exit 1 and not 2. File
// names are relative because the test starts the command inside the temporary folder, and the
// messages repeat them as given.
void tst_qr_command::failures_exit_1_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input"); // written to the file "in.bin" when not empty
    QTest::addColumn<QByteArray>("message");

    // An empty argument counts as a given TEXT, so this is a failure with exit 1, unlike the "no
    // text" row of the usage errors.
    QTest::newRow("empty text") << QStringList{"qr", "--out", "out.png", ""} << QByteArray()
                                << QByteArray(
                                       "configurator-cli qr: nothing to encode: the input is "
                                       "empty\n");
    // One byte too many: version 40 at level H holds 10208 bits, and 1274 bytes need 4 + 16 +
    // 10192 = 10212.
    QTest::newRow("too long for level H")
        << QStringList{"qr", "--out", "out.png", "--level", "H", "--input", "in.bin"}
        << repeated("abc", 1274)
        << QByteArray("configurator-cli qr: the input does not fit a QR Code symbol at level H\n");
    // Digits pack so tightly that 2957 of them would fit a symbol at level L. This row therefore
    // meets the limit on input bytes, not the capacity of a symbol.
    QTest::newRow("longer than 2956 bytes")
        << QStringList{"qr", "-o", "out.png", "-l", "L", "-i", "in.bin"} << repeated("0", 2957)
        << QByteArray("configurator-cli qr: the input is longer than 2956 bytes\n");
    QTest::newRow("version too small, not extended")
        << QStringList{"qr", "--out",       "out.png", "--version",
                       "2",  "--no-extend", "--input", "in.bin"}
        << repeated("abcdefghijklmnopqrstuvwxyz", 110)
        << QByteArray("configurator-cli qr: the input needs version 7 at level M; "
                      "--no-extend keeps 2\n");
    QTest::newRow("missing input file")
        << QStringList{"qr", "--out", "out.png", "--input", "no-such-file.bin"} << QByteArray()
        << QByteArray("configurator-cli qr: cannot read no-such-file.bin: no such file\n");
    // A FIFO would keep the command waiting for a writer that may never come.
    QTest::newRow("input is a FIFO")
        << QStringList{"qr", "--out", "out.png", "--input", "in.fifo"} << QByteArray()
        << QByteArray("configurator-cli qr: in.fifo is not a regular file (a folder, device or "
                      "FIFO); it is not read\n");
    QTest::newRow("input is a folder")
        << QStringList{"qr", "--out", "out.png", "--input", "."} << QByteArray()
        << QByteArray("configurator-cli qr: . is not a regular file (a folder, device or FIFO); "
                      "it is not read\n");
    QTest::newRow("output in a missing folder")
        << QStringList{"qr", "-o", "no-such-dir/x.png", "1"} << QByteArray()
        << QByteArray("configurator-cli qr: the folder of no-such-dir/x.png does not exist\n");
    QTest::newRow("output is a folder")
        << QStringList{"qr", "-o", ".", "1"} << QByteArray()
        << QByteArray("configurator-cli qr: . is not a regular file; it is left as it is\n");
}

void tst_qr_command::failures_exit_1()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, message);
    if (!input.isEmpty()) {
        // The file is closed and flushed at the end of this block, before the command starts.
        QFile f(dir.filePath(QStringLiteral("in.bin")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(input);
    }
    const QString png = dir.filePath(QStringLiteral("out.png"));
    // Clears the way for the last check, that a failed command leaves no out.png behind.
    QFile::remove(png);
    QProcess p;
    // run() has no way to set a working directory, so the process is started here directly.
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral(CLI_PATH), args);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(p.readAllStandardOutput().isEmpty());
    const QByteArray err = p.readAllStandardError();
    QVERIFY2(err.startsWith(message), err.constData());
    QVERIFY(!QFile::exists(png));
}

// The language option is taken before or after the command and in both spellings, and the result
// line is the same for either language. The second pass writes over the lang.png of the first, so
// an existing regular file must be accepted as output.
void tst_qr_command::global_language_option_is_accepted()
{
    const QString png = dir.filePath(QStringLiteral("lang.png"));
    for (const QStringList &args : {QStringList{"--lang", "en", "qr", "--out", png, "1"},
                                    QStringList{"qr", "--out", png, "1", "--lang=ru"}}) {
        const run_result r = cli(args);
        QCOMPARE(r.exit_code, 0);
        // Mask 0 is the encoder's automatic choice for the text "1". A change in how masks are
        // scored may alter it.
        QCOMPARE(r.out, QByteArray("version 1 mask 0 size 21\n"));
        QVERIFY(r.err.isEmpty());
    }
}

// A main without a GUI application: QImage needs none to read a PNG, so the test runs without a
// display.
QTEST_GUILESS_MAIN(tst_qr_command)
#include "tst_qr_command.moc"
