// configurator-cli label, run as a user runs it: the PNG and the PDF it writes read back
// (zbarimg, pdfinfo), the IMEI read from a simulated unit, and its failure and usage exits,
// which leave the files a user named as they were.

#include "simulator_process.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace
{

// Doubling every second digit turns the 6 into 12, counted as 3, so the digits sum to 8 + 3 + 9 =
// 20. A multiple of ten passes the check, so the command accepts this number without --any-text.
const QString imei = QStringLiteral("860000000000009"); // its check digit matches

// An exit_code of -1 stands for a process that did not start, ran out of time or crashed. No test
// expects -1, so such a run fails its exit code check and cannot pass for an ordinary refusal.
struct run_result {
    int exit_code = -1;
    QByteArray out;
    QByteArray err;
};

// Arguments go to the program as a list, with no shell between, so spaces and line breaks in a
// text arrive unchanged. The call blocks for up to 60 seconds; a program that cannot start also
// ends in the early return, with empty output.
run_result run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    run_result r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        // Reaps the killed process before p is destroyed, since QProcess must not be destroyed
        // while its program still runs.
        p.waitForFinished();
        return r;
    }
    // exitCode() means something only after a normal exit, so a crash is mapped to -1 here.
    r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

run_result cli(const QStringList &args)
{
    return run(QStringLiteral(CLI_PATH), args);
}

// With --raw the tool prints the bare text without a symbology prefix, and trimmed() takes off the
// line end. The exit code is dropped: an image with no readable code gives empty bytes, which fail
// the caller's comparison.
QByteArray zbar_decode(const QString &png)
{
    return run(QStringLiteral(ZBARIMG), {QStringLiteral("--quiet"), QStringLiteral("--raw"), png})
        .out.trimmed();
}

// Whether `text` has this whole line (a sanitizer may add its report after the last one).
bool has_line(const QByteArray &text, const QByteArray &line)
{
    return text.split('\n').contains(line);
}

// The exit code is dropped here too; if pdfinfo fails, the caller's patterns find no match and the
// test fails there.
QString pdf_info(const QString &pdf)
{
    return QString::fromLatin1(run(QStringLiteral(PDFINFO), {pdf}).out);
}

} // namespace

// Qt Test runs initTestCase() first, then the other slots in order of declaration, calling each
// _data slot before its test and the test once per row. The tests drive the built program as a
// separate process and judge it by exit code, output and files.
class tst_label_command : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void png_label_reads_back_data();
    void png_label_reads_back();
    void pdf_is_one_page_of_the_label_size_data();
    void pdf_is_one_page_of_the_label_size();
    void imei_is_read_from_the_unit();
    void unit_without_imei_fails_data();
    void unit_without_imei_fails();
    void failures_exit_1_and_leave_files_alone_data();
    void failures_exit_1_and_leave_files_alone();
    void usage_errors_exit_2_data();
    void usage_errors_exit_2();

private:
    // Shared by the tests that write labels, and removed with its contents when the object goes. A
    // later row overwrites the label.png or label.pdf of the row before. The PDF test lists every
    // *.pdf* name here, so another test that leaves such a file would break it.
    QTemporaryDir dir;
};

void tst_label_command::initTestCase()
{
    QVERIFY(dir.isValid());
    // A failure in this slot makes Qt Test skip the tests, so a missing zbarimg shows up as its
    // path and not as a series of empty decodes.
    QVERIFY2(QFileInfo(QStringLiteral(ZBARIMG)).isExecutable(), ZBARIMG);
}

void tst_label_command::png_label_reads_back_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QSize>("size");
    // The pixels are those of 29 x 19 mm rounded down: 29 / 25.4 * 600 = 685.04 and 19 / 25.4 *
    // 600 = 448.8.
    QTest::newRow("defaults: model 8, 600 dpi") << QStringList() << QSize(685, 448);
    // At 300 dpi, 48 x 29 mm gives 566.9 x 342.5, again rounded down. The row also mixes the
    // "--dpi=300" form with options whose value is a separate argument.
    QTest::newRow("model 6, English, 300 dpi")
        << QStringList{QStringLiteral("--model"),   QStringLiteral("6"),
                       QStringLiteral("--lang"),    QStringLiteral("en"),
                       QStringLiteral("--dpi=300"), QStringLiteral("--date"),
                       QStringLiteral("2026-07")}
        << QSize(566, 342);
}

void tst_label_command::png_label_reads_back()
{
    QFETCH(QStringList, options);
    QFETCH(QSize, size);
    const QString png = dir.filePath(QStringLiteral("label.png"));
    const run_result r =
        cli(QStringList{QStringLiteral("label"), imei, QStringLiteral("--out"), png} + options);
    QVERIFY2(r.exit_code == 0, r.err.constData());
    QCOMPARE(r.out, QByteArray("IMEI 860000000000009\n"));
    const QImage label(png);
    // An image that cannot be loaded is null and has size 0 x 0, so this comparison also catches
    // an unreadable file.
    QCOMPARE(label.size(), size);
    QVERIFY(!label.hasAlphaChannel()); // on white, as printed
    QCOMPARE(zbar_decode(png), imei.toLatin1());
}

void tst_label_command::pdf_is_one_page_of_the_label_size_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<double>("width_mm");
    QTest::addColumn<double>("height_mm");
    QTest::newRow("model 8: 29 x 19 mm") << QStringLiteral("8") << 29.0 << 19.0;
    QTest::newRow("model 4: 48 x 29 mm") << QStringLiteral("4") << 48.0 << 29.0;
}

void tst_label_command::pdf_is_one_page_of_the_label_size()
{
    QFETCH(QString, model);
    QFETCH(double, width_mm);
    QFETCH(double, height_mm);
    const QString pdf = dir.filePath(QStringLiteral("label.pdf"));
    const run_result r = cli(
        {QStringLiteral("label"), imei, QStringLiteral("-o"), pdf, QStringLiteral("-m"), model});
    QVERIFY2(r.exit_code == 0, r.err.constData());
    const QString info = pdf_info(pdf);
    // The line end in the pattern matters: without it, 10 or 12 pages would match as well.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    const QRegularExpressionMatch page =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    QVERIFY2(page.hasMatch(), qPrintable(info));
    // Whole points, as Qt sizes a page.
    QVERIFY2(qAbs(page.captured(1).toDouble() - width_mm / 25.4 * 72) <= 0.5, qPrintable(info));
    // For example, 19 mm is 53.86 points: a page of 54 is within the half point allowed, one of 53
    // is not.
    QVERIFY2(qAbs(page.captured(2).toDouble() - height_mm / 25.4 * 72) <= 0.5, qPrintable(info));
    // Nothing of the scratch file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.pdf*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("label.pdf")});
}

void tst_label_command::imei_is_read_from_the_unit()
{
    Simulator_process unit;
    QVERIFY2(unit.start_pty(45), qPrintable(unit.error_string()));
    // The reply is hexadecimal text. Going through constData() ends the copy at the first zero
    // byte, which drops any padding after the digits.
    const QByteArray unit_imei =
        QByteArray::fromHex(unit.query(QStringLiteral("get 5 0")).toLatin1()).constData();
    // Stops here on an empty reply, which would otherwise become the expected value of the
    // comparisons below.
    QVERIFY(!unit_imei.isEmpty());
    const QString png = dir.filePath(QStringLiteral("unit.png"));
    const run_result r = cli({QStringLiteral("--serial"), unit.pty_path(), QStringLiteral("label"),
                              QStringLiteral("--out"), png});
    QVERIFY2(r.exit_code == 0, r.err.constData());
    QCOMPARE(r.out, "IMEI " + unit_imei + "\n");
    QCOMPARE(zbar_decode(png), unit_imei);
}

void tst_label_command::unit_without_imei_fails_data()
{
    QTest::addColumn<QByteArray>("reported");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("no IMEI") << QByteArray()
                             << QByteArray("configurator-cli label: the unit "
                                           "gave no IMEI");
    QTest::newRow("IMEI 12345") << QByteArray("12345")
                                << QByteArray("configurator-cli label: the unit reports IMEI "
                                              "\"12345\": an IMEI is 15 digits, not 5; no label "
                                              "is made");
    // Fourteen digits and a letter have the right length, so the message must name the character,
    // counted from 1, instead of the length.
    QTest::newRow("a letter") << QByteArray("86000000000000A")
                              << QByteArray("configurator-cli label: the unit reports IMEI "
                                            "\"86000000000000A\": an IMEI is 15 digits; "
                                            "character 15 is \"A\"; no label is made");
}

// The unit's own IMEI needs 15 digits, not a matching check digit; anything else gets no label.
void tst_label_command::unit_without_imei_fails()
{
    QFETCH(QByteArray, reported);
    QFETCH(QByteArray, message);
    Simulator_process unit;
    QVERIFY2(unit.start_pty(45), qPrintable(unit.error_string()));
    // Pads the value with zero bytes to 16: "12345" gets 11, the 15-character row gets one, and
    // the empty row becomes all zeros. A row should stay within 15 characters to keep a
    // terminating zero.
    const QByteArray stored = reported + QByteArray(16 - reported.size(), '\0');
    QVERIFY(unit.send(QStringLiteral("set 5 0 ") + QString::fromLatin1(stored.toHex())));
    const QString png = dir.filePath(QStringLiteral("none.png"));
    const run_result r = cli({QStringLiteral("--serial"), unit.pty_path(), QStringLiteral("label"),
                              QStringLiteral("--out"), png});
    QCOMPARE(r.exit_code, 1);
    QVERIFY2(has_line(r.err, message.constData()), r.err.constData());
    // The name is shared by the rows, so a label written in one row would also fail the rows after
    // it.
    QVERIFY(!QFile::exists(png));
}

void tst_label_command::failures_exit_1_and_leave_files_alone_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("target"); // "file", "folder", "fifo" or "missing folder"
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("options");
    const QStringList none;
    const QStringList any{QStringLiteral("--any-text")};
    // --any-text lifts the IMEI check, so the 3000 digits get as far as the encoder and the
    // refusal comes from there.
    QTest::newRow("not encodable") << QString(3000, QLatin1Char('7')) << "file"
                                   << "cannot be encoded as a QR code; nothing written" << any;
    QTest::newRow("a folder") << imei << "folder"
                              << "is not a regular file; it is left as it is" << none;
    QTest::newRow("a FIFO") << imei << "fifo"
                            << "is not a regular file; it is left as it is" << none;
    QTest::newRow("no such folder") << imei << "missing folder"
                                    << "does not exist" << none;
    // Only an IMEI makes a label, unless --any-text says the text is meant.
    const QString written = QStringLiteral("; nothing written (--any-text prints any text)");
    QTest::newRow("letters") << "abcdefghijklmno"
                             << "file"
                             << "an IMEI is 15 digits; character 1 is \"a\"" + written << none;
    QTest::newRow("14 digits") << "86000000000000"
                               << "file"
                               << "an IMEI is 15 digits, not 14" + written << none;
    QTest::newRow("16 digits") << "8600000000000090"
                               << "file"
                               << "IMEI longer than 15 characters (16)" + written << none;
    QTest::newRow("a letter at the end")
        << "86000000000000x"
        << "file"
        << "an IMEI is 15 digits; character 15 is \"x\"" + written << none;
    // The text has 16 characters, yet the blank at position 7 is reported and not the length: a
    // wrong character takes precedence. The line break row below shows the same at position 16.
    QTest::newRow("blanks") << "860000 000000009"
                            << "file"
                            << "an IMEI is 15 digits; character 7 is U+0020" + written << none;
    QTest::newRow("a line break") << "860000000000009\n"
                                  << "file"
                                  << "an IMEI is 15 digits; character 16 is U+000a" + written
                                  << none;
    // The changed 14th digit is doubled to 2, so the sum is 8 + 3 + 2 + 9 = 22, no multiple of
    // ten.
    QTest::newRow("mistyped digit") << "860000000000019"
                                    << "file"
                                    << "the IMEI's check digit (the last) does not match the other "
                                       "14: a digit is mistyped" +
                                           written
                                    << none;
}

void tst_label_command::failures_exit_1_and_leave_files_alone()
{
    QFETCH(QString, text);
    QFETCH(QString, target);
    QFETCH(QString, message);
    QFETCH(QStringList, options);
    // A fresh folder for each row, because the same name is in turn a file, a folder and a FIFO.
    QTemporaryDir here;
    QString out = here.filePath(QStringLiteral("out.png"));
    if (target == QLatin1String("file")) {
        QFile old(out);
        // The 9 is the length of "old label". The file is closed at the end of this block, so the
        // text is on disk before the command runs.
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old label") == 9);
    } else if (target == QLatin1String("folder")) {
        QVERIFY(QDir(here.path()).mkdir(QStringLiteral("out.png")));
    } else if (target == QLatin1String("fifo")) {
        // Opening a FIFO for writing normally blocks until there is a reader, and there is none. A
        // command that tried it would hang until run() kills it, and the exit code would be -1.
        QCOMPARE(::mkfifo(QFile::encodeName(out).constData(), 0600), 0);
    } else {
        out = here.filePath(QStringLiteral("none/out.png"));
    }
    const run_result r =
        cli(QStringList{QStringLiteral("label"), text, QStringLiteral("--out"), out} + options);
    QCOMPARE(r.exit_code, 1);
    QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
    QVERIFY(r.out.isEmpty());
    const QFileInfo after(out);
    if (target == QLatin1String("file")) {
        QFile old(out);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old label"));
    } else if (target == QLatin1String("folder")) {
        QVERIFY(after.isDir());
    } else if (target == QLatin1String("fifo")) {
        // stat() looks at the type without opening the FIFO, which could block the test itself.
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(out).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    } else {
        QVERIFY(!after.exists());
    }
}

void tst_label_command::usage_errors_exit_2_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // A relative name: the command inherits the test's working directory, so the check for x.png
    // at the end of the test looks in the same place.
    const QString out = QStringLiteral("x.png");
    QTest::newRow("no --out") << QStringList{imei} << "nowhere to write";
    QTest::newRow("not png or pdf")
        << QStringList{imei, QStringLiteral("--out"), QStringLiteral("x.jpg")}
        << "ending in .png or .pdf";
    QTest::newRow("month 13") << QStringList{imei, QStringLiteral("--out"), out,
                                             QStringLiteral("--date"), QStringLiteral("2026-13")}
                              << "--date takes a month as YYYY-MM";
    QTest::newRow("a day") << QStringList{imei, QStringLiteral("--out"), out,
                                          QStringLiteral("--date"), QStringLiteral("2026-12-01")}
                           << "--date takes a month as YYYY-MM";
    // The expected text stops before the accepted values, so a change of their wording does not
    // break this row or the dpi one.
    QTest::newRow("model 256") << QStringList{imei, QStringLiteral("--out"), out,
                                              QStringLiteral("--model"), QStringLiteral("256")}
                               << "--model takes";
    QTest::newRow("dpi 50") << QStringList{imei, QStringLiteral("--out"), out,
                                           QStringLiteral("--dpi"), QStringLiteral("50")}
                            << "--dpi takes";
    QTest::newRow("two IMEIs") << QStringList{imei, imei, QStringLiteral("--out"), out}
                               << "give one IMEI only";
    QTest::newRow("IMEI and a unit")
        << QStringList{QStringLiteral("--serial"), QStringLiteral("/dev/null"), imei,
                       QStringLiteral("--out"), out}
        << "give an IMEI or a unit to read it from, not both";
    QTest::newRow("unknown option")
        << QStringList{imei, QStringLiteral("--out"), out, QStringLiteral("--colour"),
                       QStringLiteral("red")}
        << "unknown option \"--colour\"";
}

void tst_label_command::usage_errors_exit_2()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // Global options stay in front of the command name.
    const int global = args.indexOf(QStringLiteral("--serial")) == 0 ? 2 : 0;
    // With "--serial /dev/null" in front, the name goes in at index 2, after the option and its
    // value; otherwise it comes first. args is this row's own copy, so the table keeps its lists.
    args.insert(global, QStringLiteral("label"));
    const run_result r = cli(args);
    QCOMPARE(r.exit_code, 2);
    QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
    QVERIFY(r.err.contains("Usage: configurator-cli label"));
    QVERIFY(!QFile::exists(QStringLiteral("x.png")));
}

// Runs the tests under QCoreApplication, so no display is needed; QImage works without one.
QTEST_GUILESS_MAIN(tst_label_command)
#include "tst_label_command.moc"
