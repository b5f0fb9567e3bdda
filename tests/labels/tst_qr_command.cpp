// configurator-cli qr, run as a user runs it: the PNG it writes is read back by zbarimg (an
// independent decoder), its pixels and text output are compared with the encoder's matrix, and
// its usage and failure exits are checked.

#include "qrsymbolencoder.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{

struct run_result {
    int exit_code = -1;
    QByteArray out;
    QByteArray err;
};

run_result run(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(program, args);
    run_result r;
    if (!p.waitForStarted(10000))
        return r;
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

run_result cli(const QStringList &args, const QByteArray &input = {})
{
    return run(QStringLiteral(CLI_PATH), args, input);
}

QByteArray repeated(const char *unit, int length)
{
    QByteArray out;
    while (out.size() < length)
        out += unit;
    return out.left(length);
}

} // namespace

class tst_qr_command : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void zbarimg_reads_back_the_input_data();
    void zbarimg_reads_back_the_input();
    void png_pixels_are_the_symbol();
    void text_output_is_the_symbol();
    void help_exits_0();
    void usage_errors_exit_2_data();
    void usage_errors_exit_2();
    void failures_exit_1_data();
    void failures_exit_1();
    void global_language_option_is_accepted();

private:
    QTemporaryDir dir_;
};

void tst_qr_command::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY2(QFileInfo(QStringLiteral(ZBARIMG)).isExecutable(), ZBARIMG);
}

void tst_qr_command::zbarimg_reads_back_the_input_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("how"); // 0 TEXT argument, 1 --input FILE, 2 --input - (standard input)
    QTest::addColumn<QString>("summary");

    QTest::newRow("imei") << QStringList() << QByteArray("356938035643809") << 0
                          << "version 1-M, mask %1, 21 x 21 modules, 232 x 232 pixels";
    QTest::newRow("letter and digit, L")
        << QStringList{"--level", "L"} << QByteArray("A1") << 0
        << "version 1-L, mask %1, 21 x 21 modules, 232 x 232 pixels";
    QTest::newRow("url, Q") << QStringList{"-l", "q"}
                            << QByteArray("https://example.com/unit/356938035643809") << 0
                            << "version 4-Q, mask %1, 33 x 33 modules, 328 x 328 pixels";
    QTest::newRow("kanji, H") << QStringList{"--level=H"}
                              << QByteArray("\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c") << 1
                              << "version 2-H, mask %1, 25 x 25 modules, 264 x 264 pixels";
    QTest::newRow("bytes with zeros")
        << QStringList() << QByteArray("\x00\x01\xff\xfe zero\x00", 11) << 1
        << "version 1-M, mask %1, 21 x 21 modules, 232 x 232 pixels";
    QTest::newRow("standard input")
        << QStringList{"--scale", "4"} << QByteArray("piped text 42") << 2
        << "version 1-M, mask %1, 21 x 21 modules, 116 x 116 pixels";
    QTest::newRow("version 7 asked")
        << QStringList{"--version", "7", "--border", "2"} << QByteArray("356938035643809") << 0
        << "version 7-M, mask %1, 45 x 45 modules, 392 x 392 pixels";
    QTest::newRow("large, version 22")
        << QStringList{"-l", "L", "-s", "3"}
        << repeated("The quick brown fox jumps over 13 lazy dogs. ", 1000) << 1
        << "version 22-L, mask %1, 105 x 105 modules, 339 x 339 pixels";
    for (int mask = 0; mask < 8; ++mask)
        QTest::addRow("mask %d", mask)
            << QStringList{"--mask", QString::number(mask)} << QByteArray("UNIT 356938035643809")
            << 0 << QStringLiteral("version 1-M, mask %1, 21 x 21 modules, 232 x 232 pixels");
}

void tst_qr_command::zbarimg_reads_back_the_input()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, input);
    QFETCH(int, how);
    QFETCH(QString, summary);

    const QString png = dir_.filePath(QStringLiteral("symbol.png"));
    QFile::remove(png);
    QStringList args{QStringLiteral("qr"), QStringLiteral("-o"), png};
    args += options;
    QByteArray piped;
    if (how == 0) {
        args << QString::fromLocal8Bit(input);
    } else if (how == 1) {
        const QString file = dir_.filePath(QStringLiteral("input.bin"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(input);
        f.close();
        args << QStringLiteral("--input") << file;
    } else {
        args << QStringLiteral("--input") << QStringLiteral("-");
        piped = input;
    }
    const run_result r = cli(args, piped);
    QVERIFY2(r.exit_code == 0, r.err.constData());
    QVERIFY(r.err.isEmpty());

    // The summary names the mask that the encoder itself chooses for these bytes.
    auto e = std::make_unique<QrSymbolEncoder>();
    auto option = [&options](const char *name, int absent) {
        const int at = options.indexOf(QLatin1String(name));
        return at < 0 ? absent : options[at + 1].toInt();
    };
    const int mask = option("--mask", -1);
    const int version = option("--version", 0);
    const int level =
        QStringLiteral("LMQH").indexOf(summary.at(summary.indexOf(QLatin1Char('-')) + 1));
    QVERIFY(e->encode(level, version, true, mask,
                      reinterpret_cast<const uint8_t *>(input.constData()), input.size()));
    QCOMPARE(QString::fromLocal8Bit(r.out),
             png + QStringLiteral(": ") + summary.arg(e->mask) + QLatin1Char('\n'));

    // zbarimg, raw bytes without character set conversion.
    const run_result z =
        run(QStringLiteral(ZBARIMG),
            {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), png});
    QVERIFY2(z.exit_code == 0, z.err.constData());
    QCOMPARE(z.out.toHex(' '), input.toHex(' '));
}

void tst_qr_command::png_pixels_are_the_symbol()
{
    const QString png = dir_.filePath(QStringLiteral("pixels.png"));
    const run_result r = cli({"qr", "--output", png, "--scale", "3", "--border", "2", "--level",
                              "H", "--mask", "5", "NIRAK-E3 356938035643809"});
    QVERIFY2(r.exit_code == 0, r.err.constData());
    auto e = std::make_unique<QrSymbolEncoder>();
    QVERIFY(e->encode(3, 0, true, 5, "NIRAK-E3 356938035643809"));
    QImage image(png);
    QVERIFY(!image.isNull());
    const int n = e->symbol_size;
    QCOMPARE(image.width(), (n + 4) * 3);
    QCOMPARE(image.height(), (n + 4) * 3);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int mx = x / 3 - 2;
            const int my = y / 3 - 2;
            const bool dark = mx >= 0 && my >= 0 && mx < n && my < n && e->dark(mx, my);
            if (image.pixel(x, y) != (dark ? qRgb(0, 0, 0) : qRgb(255, 255, 255)))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
        }
    }
}

void tst_qr_command::text_output_is_the_symbol()
{
    const run_result r = cli({"qr", "--border", "1", "--level", "Q", "A1"});
    QVERIFY2(r.exit_code == 0, r.err.constData());
    auto e = std::make_unique<QrSymbolEncoder>();
    QVERIFY(e->encode(2, 0, true, -1, "A1"));
    QByteArray expected;
    for (int y = -1; y <= e->symbol_size; ++y) {
        for (int x = -1; x <= e->symbol_size; ++x) {
            const bool inside = x >= 0 && y >= 0 && x < e->symbol_size && y < e->symbol_size;
            expected += inside && e->dark(x, y) ? "##" : "  ";
        }
        expected += '\n';
    }
    QCOMPARE(r.out, expected);
    QVERIFY(r.err.isEmpty());

    // "--" ends the options, so a text may start with a dash.
    const run_result dash = cli({"qr", "--", "-5"});
    QCOMPARE(dash.exit_code, 0);
    QVERIFY(e->encode(1, 0, true, -1, "-5"));
    QCOMPARE(dash.out.count('\n'), e->symbol_size + 8);
}

void tst_qr_command::help_exits_0()
{
    const run_result top = cli({"--help"});
    QCOMPARE(top.exit_code, 0);
    QVERIFY(top.out.startsWith("Usage: configurator-cli [--serial PORT | --relay HOST:PORT"));
    QVERIFY(top.out.contains("\n  qr "));
    QVERIFY(top.err.isEmpty());

    const run_result qr = cli({"qr", "--help"});
    QCOMPARE(qr.exit_code, 0);
    QVERIFY(qr.out.startsWith("Usage: configurator-cli qr [OPTIONS] TEXT\n"));
    QVERIFY(qr.err.isEmpty());
}

void tst_qr_command::usage_errors_exit_2_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("message"); // first line of standard error
    QTest::addColumn<QByteArray>("usage");   // start of the usage text that follows it

    const QByteArray top = "Usage: configurator-cli [--serial";
    const QByteArray qr = "Usage: configurator-cli qr [OPTIONS] TEXT";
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
        << QByteArray("configurator-cli: --relay takes HOST:PORT with a port from 1 to 65535, not "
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
    QTest::newRow("exact version alone")
        << QStringList{"qr", "--exact-version", "1"}
        << QByteArray("configurator-cli qr: --exact-version needs --version N") << qr;
    QTest::newRow("unknown option")
        << QStringList{"qr", "--colour", "red", "1"}
        << QByteArray("configurator-cli qr: unknown option \"--colour\"") << qr;
    QTest::newRow("option without value")
        << QStringList{"qr", "1", "--output"}
        << QByteArray("configurator-cli qr: --output needs a value") << qr;
}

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

void tst_qr_command::failures_exit_1_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input"); // written to the file "in.bin" when not empty
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("empty text") << QStringList{"qr", ""} << QByteArray()
                                << QByteArray(
                                       "configurator-cli qr: nothing to encode: the input is "
                                       "empty\n");
    QTest::newRow("too long for level H")
        << QStringList{"qr", "--level", "H", "--input", "in.bin"} << repeated("abc", 1274)
        << QByteArray("configurator-cli qr: the input does not fit a QR Code symbol at level H\n");
    QTest::newRow("longer than any symbol")
        << QStringList{"qr", "-l", "L", "-i", "in.bin"} << repeated("0", 9000)
        << QByteArray("configurator-cli qr: the input is longer than 7089 bytes; no QR Code "
                      "symbol holds it\n");
    QTest::newRow("exact version too small")
        << QStringList{"qr", "--version", "2", "--exact-version", "--input", "in.bin"}
        << repeated("abcdefghijklmnopqrstuvwxyz", 110)
        << QByteArray("configurator-cli qr: the input needs version 7 at level M; "
                      "--exact-version keeps 2\n");
    QTest::newRow("missing input file")
        << QStringList{"qr", "--input", "no-such-file.bin"} << QByteArray()
        << QByteArray("configurator-cli qr: cannot read no-such-file.bin: No such file or "
                      "directory\n");
    QTest::newRow("unwritable output")
        << QStringList{"qr", "-o", "no-such-dir/x.png", "1"} << QByteArray()
        << QByteArray("configurator-cli qr: cannot write no-such-dir/x.png: ");
}

void tst_qr_command::failures_exit_1()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, message);
    if (!input.isEmpty()) {
        QFile f(dir_.filePath(QStringLiteral("in.bin")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(input);
    }
    QProcess p;
    p.setWorkingDirectory(dir_.path());
    p.start(QStringLiteral(CLI_PATH), args);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(p.readAllStandardOutput().isEmpty());
    const QByteArray err = p.readAllStandardError();
    QVERIFY2(err.startsWith(message), err.constData());
}

void tst_qr_command::global_language_option_is_accepted()
{
    for (const QStringList &args :
         {QStringList{"--lang", "en", "qr", "1"}, QStringList{"qr", "1", "--lang=ru"}}) {
        const run_result r = cli(args);
        QCOMPARE(r.exit_code, 0);
        QVERIFY(r.err.isEmpty());
    }
}

QTEST_GUILESS_MAIN(tst_qr_command)
#include "tst_qr_command.moc"
