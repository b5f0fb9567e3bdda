// The label composer and printer: where everything sits, that the QR code on the label reads back
// (zbarimg) to the IMEI, the issue lines in both languages, that text stays inside its boxes,
// that an unencodable text prints nothing, and the one-page PDF that print_image writes
// (pdfinfo for its size, pdftoppm and zbarimg for what a printer would put on the label).

#include "configurator_resources.h"
#include "label_layout.h"
#include "labelprinter.h"
#include "qrsymbolencoder.h"

#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace
{

const QString imei = QStringLiteral("860000000000001");

QByteArray run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return QByteArray();
    }
    return p.readAllStandardOutput();
}

QByteArray zbar_decode(const QString &png)
{
    return run(QStringLiteral(ZBARIMG), {QStringLiteral("--quiet"), QStringLiteral("--raw"), png})
        .trimmed();
}

// The QR box of the label on white, with a quiet zone around it, as a scanner sees it on a
// label stuck to a light unit.
QImage qr_on_white(const QImage &label, const QRect &box)
{
    const int margin = box.width() / 4;
    QImage out(box.width() + 2 * margin, box.height() + 2 * margin, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(QPoint(margin, margin), label.copy(box));
    return out;
}

bool is_transparent(QRgb pixel)
{
    return qAlpha(pixel) == 0;
}

} // namespace

class tst_labelprinter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void geometry_data();
    void geometry();
    void qr_code_reads_back_to_the_imei_data();
    void qr_code_reads_back_to_the_imei();
    void qr_code_is_the_symbol_with_a_one_pixel_border();
    void issue_lines_data();
    void issue_lines();
    void text_stays_inside_its_boxes_data();
    void text_stays_inside_its_boxes();
    void template_fills_the_label();
    void unencodable_text_prints_nothing();
    void pdf_is_one_label_sized_page_that_reads_back();
    void unknown_printer_is_reported();

private:
    void use_english(bool english);
    QTranslator english_translator;
    QTemporaryDir dir;
};

void tst_labelprinter::initTestCase()
{
    init_configurator_resources();
    QVERIFY(english_translator.load(QStringLiteral(":/QtLanguage_en.qm")));
    QVERIFY2(QFileInfo(QStringLiteral(ZBARIMG)).isExecutable(), ZBARIMG);
    QVERIFY(dir.isValid());
}

void tst_labelprinter::cleanup()
{
    use_english(false);
}

void tst_labelprinter::use_english(bool english)
{
    if (english)
        QCoreApplication::installTranslator(&english_translator);
    else
        QCoreApplication::removeTranslator(&english_translator);
}

void tst_labelprinter::geometry_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("qr");
    QTest::addColumn<QRect>("imei_box");
    QTest::addColumn<QRect>("date_box");
    QTest::addColumn<int>("date_points");
    QTest::addColumn<int>("imei_points");
    QTest::addColumn<QString>("picture");

    // 29 x 19 mm: the figures the label stock was laid out with.
    QTest::newRow("model 8, 600 dpi")
        << 8 << 600 << QSize(685, 448) << QRect(11, 188, 236, 236) << QRect(18, 129, 661, 70)
        << QRect(271, 354, 377, 70) << 25 << 42 << ":/labels/NIRAK-E3.png";
    // 48 x 29 mm: 1133.86 x 685.04; QR 5, 12, 14 mm -> 118.1, 283.5, 330.7; IMEI 1, 8, 46, 4 mm
    // -> 23.6, 188.98, 1086.6, 94.5; date 24, 22, 23, 5 mm -> 566.9, 519.7, 543.3, 118.1;
    // fonts 1.5 and 2.5 -> 35.4 and 59.06.
    QTest::newRow("model 4, 600 dpi")
        << 4 << 600 << QSize(1133, 685) << QRect(118, 283, 330, 330) << QRect(23, 188, 1086, 94)
        << QRect(566, 519, 543, 118) << 35 << 59 << ":/labels/RG-25.png";
    QTest::newRow("model 6, 600 dpi")
        << 6 << 600 << QSize(1133, 685) << QRect(118, 283, 330, 330) << QRect(23, 188, 1086, 94)
        << QRect(566, 519, 543, 118) << 35 << 59 << ":/labels/RG-32.png";
    // An unknown model is a 29 x 19 mm label without a picture.
    QTest::newRow("model 7, 300 dpi")
        << 7 << 300 << QSize(342, 224) << QRect(5, 94, 118, 118) << QRect(9, 64, 330, 35)
        << QRect(135, 177, 188, 35) << 12 << 21 << "";
    // 25.4 mm at 254 dpi is 254 pixels, not 253: whole figures stay whole.
    QTest::newRow("model 0, 254 dpi")
        << 0 << 254 << QSize(290, 190) << QRect(5, 80, 100, 100) << QRect(8, 55, 280, 30)
        << QRect(115, 150, 160, 30) << 11 << 18 << ":/labels/RG-24.png";
}

void tst_labelprinter::geometry()
{
    QFETCH(int, model);
    QFETCH(int, dpi);
    QFETCH(QSize, size);
    QFETCH(QRect, qr);
    QFETCH(QRect, imei_box);
    QFETCH(QRect, date_box);
    QFETCH(int, date_points);
    QFETCH(int, imei_points);
    QFETCH(QString, picture);

    const label_layout layout = label_layout::for_model(model, dpi);
    QCOMPARE(layout.size, size);
    QCOMPARE(layout.template_box, QRect(QPoint(0, 0), size));
    QCOMPARE(layout.qr_box, qr);
    QCOMPARE(layout.imei_box, imei_box);
    QCOMPARE(layout.date_box, date_box);
    QCOMPARE(layout.date_font_points, date_points);
    QCOMPARE(layout.imei_font_points, imei_points);
    QCOMPARE(QString::fromLatin1(layout.template_path), picture);
    if (!picture.isEmpty())
        QVERIFY2(!QImage(picture).isNull(), qPrintable(picture));

    LabelPrinter printer(label_page{});
    const QImage label = printer.compose_front_label(imei, imei, dpi, model);
    QCOMPARE(label.size(), size);
    QCOMPARE(label.depth(), 32);
    QVERIFY(label.hasAlphaChannel());
    // The picture file says how large the label is: it prints at its true size.
    QCOMPARE(qRound(label.dotsPerMeterX() * 0.0254), dpi);
}

void tst_labelprinter::qr_code_reads_back_to_the_imei_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("text");
    QTest::newRow("model 8, 600 dpi") << 8 << 600 << imei;
    QTest::newRow("model 4, 600 dpi") << 4 << 600 << imei;
    QTest::newRow("model 8, 300 dpi, 16 digits") << 8 << 300 << QStringLiteral("8600000000000017");
}

void tst_labelprinter::qr_code_reads_back_to_the_imei()
{
    QFETCH(int, model);
    QFETCH(int, dpi);
    QFETCH(QString, text);
    LabelPrinter printer(label_page{});
    const QImage label = printer.compose_front_label(text, text, dpi, model);
    QVERIFY(!label.isNull());
    const QString png = dir.filePath(QStringLiteral("qr.png"));
    QVERIFY(qr_on_white(label, label_layout::for_model(model, dpi).qr_box).save(png));
    QCOMPARE(zbar_decode(png), text.toLatin1());
}

// A 15-digit IMEI is a 21 x 21 symbol; with its one-pixel border the 23 x 23 picture is spread
// over the 236-pixel square without smoothing: every pixel of the square is black or white and
// the middle of each cell is the module's colour.
void tst_labelprinter::qr_code_is_the_symbol_with_a_one_pixel_border()
{
    auto encoder = std::make_unique<QrSymbolEncoder>();
    QVERIFY(encoder->encode(1, 0, true, -1, imei.toLatin1().constData(), 0));
    QCOMPARE(encoder->symbol_size, 21);

    LabelPrinter printer(label_page{});
    const QImage label = printer.compose_front_label(imei, imei, 600, 8);
    const QRect box = label_layout::for_model(8, 600).qr_box;
    QCOMPARE(box.size(), QSize(236, 236));
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb pixel = label.pixel(x, y);
            QVERIFY(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255));
        }
    const double cell = 236.0 / 23;
    for (int row = 0; row < 23; ++row) {
        for (int column = 0; column < 23; ++column) {
            const bool border = row == 0 || column == 0 || row == 22 || column == 22;
            const bool dark = !border && encoder->dark(column - 1, row - 1);
            const QRgb pixel = label.pixel(box.left() + int((column + 0.5) * cell),
                                           box.top() + int((row + 0.5) * cell));
            QCOMPARE(pixel == qRgb(0, 0, 0), dark);
        }
    }
    // Outside the square the template shows through: the QR code stays inside its box.
    QVERIFY(is_transparent(label.pixel(box.left() - 1, box.center().y())));
    QVERIFY(is_transparent(label.pixel(box.center().x(), box.bottom() + 1)));
}

void tst_labelprinter::issue_lines_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QDate>("issued");
    QTest::addColumn<QString>("expected");
    QTest::newRow("December, Russian")
        << false << QDate(2026, 12, 15)
        << QStringLiteral("Выпущено: Декабрь 2026\nСделано в России");
    QTest::newRow("December, English")
        << true << QDate(2026, 12, 15) << QStringLiteral("Produced: December 2026\nMade in Russia");
    QTest::newRow("July, English")
        << true << QDate(2027, 7, 1) << QStringLiteral("Produced: July 2027\nMade in Russia");
    QTest::newRow("January, Russian")
        << false << QDate(2025, 1, 31) << QStringLiteral("Выпущено: Январь 2025\nСделано в России");
}

void tst_labelprinter::issue_lines()
{
    QFETCH(bool, english);
    QFETCH(QDate, issued);
    QFETCH(QString, expected);
    use_english(english);
    QCOMPARE(LabelPrinter::issue_text(issued), expected);
}

void tst_labelprinter::text_stays_inside_its_boxes_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("issued");
    // The widest month of each language, a 16-character IMEI text, and a text far too long.
    QTest::newRow("Russian, September")
        << false << 600 << QStringLiteral("8600000000000017") << QDate(2026, 9, 1);
    QTest::newRow("English, September")
        << true << 600 << QStringLiteral("8600000000000017") << QDate(2026, 9, 1);
    QTest::newRow("English, long text, 300 dpi")
        << true << 300 << QStringLiteral("UNIT-0123456789-ABCDEFGHIJ-0123456789")
        << QDate(2026, 12, 1);
}

// On a model without a picture every drawn pixel belongs to the QR square or to a text box.
void tst_labelprinter::text_stays_inside_its_boxes()
{
    QFETCH(bool, english);
    QFETCH(int, dpi);
    QFETCH(QString, text);
    QFETCH(QDate, issued);
    use_english(english);
    LabelPrinter printer(label_page{});
    const QImage label = printer.compose_front_label(text, text, dpi, 99, issued);
    QVERIFY(!label.isNull());
    const label_layout layout = label_layout::for_model(99, dpi);
    int inked_in_boxes[2] = {0, 0};
    for (int y = 0; y < label.height(); ++y) {
        for (int x = 0; x < label.width(); ++x) {
            if (is_transparent(label.pixel(x, y)) || layout.qr_box.contains(x, y))
                continue;
            const bool in_imei = layout.imei_box.contains(x, y);
            const bool in_date = layout.date_box.contains(x, y);
            QVERIFY2(in_imei || in_date, qPrintable(QStringLiteral("ink at %1, %2").arg(x).arg(y)));
            ++inked_in_boxes[in_imei ? 0 : 1];
        }
    }
    QVERIFY(inked_in_boxes[0] > 0);
    QVERIFY(inked_in_boxes[1] > 0);
}

void tst_labelprinter::template_fills_the_label()
{
    LabelPrinter printer(label_page{});
    const QImage label = printer.compose_front_label(imei, imei, 600, 8);
    // The brand band runs across the top, above the IMEI box, opaque.
    const label_layout layout = label_layout::for_model(8, 600);
    const QPoint in_band(layout.size.width() / 2, layout.imei_box.top() / 2);
    QCOMPARE(qAlpha(label.pixel(in_band)), 255);
    // The template's background stays transparent.
    QVERIFY(is_transparent(label.pixel(layout.size.width() - 2, layout.size.height() - 2)));
}

void tst_labelprinter::unencodable_text_prints_nothing()
{
    const QString too_long(3000, QLatin1Char('7'));
    label_page page;
    page.label_width_mm = 29;
    page.label_height_mm = 19;
    page.pdf_file = dir.filePath(QStringLiteral("never.pdf"));
    LabelPrinter printer(page);

    QTest::ignoreMessage(
        QtDebugMsg,
        qPrintable(QStringLiteral("Composing front label for DevEUI: \"%1\" ...").arg(too_long)));
    QTest::ignoreMessage(QtDebugMsg, "Can't encode QR code");
    QVERIFY(printer.compose_front_label(too_long, too_long, 600, 8).isNull());

    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Composing front label")));
    QTest::ignoreMessage(QtDebugMsg, "Can't encode QR code");
    QVERIFY(!printer.print_front_label(imei, too_long, 600, 8));
    QVERIFY(!QFile::exists(page.pdf_file));
    QCOMPARE(printer.error_text(),
             QStringLiteral("Текст \"%1\" не удаётся закодировать в QR-код, этикетка не "
                            "напечатана")
                 .arg(too_long.left(40)));

    // The first text is only shown: it need not fit a QR code.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Composing front label")));
    QTest::ignoreMessage(QtDebugMsg, "Composing finished");
    QVERIFY(!printer.compose_front_label(too_long, imei, 600, 8).isNull());
}

void tst_labelprinter::pdf_is_one_label_sized_page_that_reads_back()
{
    label_page page;
    page.label_width_mm = 29;
    page.label_height_mm = 19;
    page.pdf_file = dir.filePath(QStringLiteral("label.pdf"));
    LabelPrinter printer(page);
    QVERIFY2(printer.print_front_label(imei, imei, 600, 8), qPrintable(printer.error_text()));
    QVERIFY(printer.error_text().isEmpty());

    const QString info = QString::fromLatin1(run(QStringLiteral(PDFINFO), {page.pdf_file}));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    // 29 x 19 mm in points (1/72 inch) are 82.2 x 53.86; Qt gives a page size in whole points.
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    QVERIFY2(size.hasMatch(), qPrintable(info));
    QVERIFY2(qAbs(size.captured(1).toDouble() - 29 / 25.4 * 72) <= 0.5, qPrintable(info));
    QVERIFY2(qAbs(size.captured(2).toDouble() - 19 / 25.4 * 72) <= 0.5, qPrintable(info));

    // What the printer gets, rendered at the label printer's 600 dpi.
    const QString prefix = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral(PDFTOPPM),
        {QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-png"),
         QStringLiteral("-singlefile"), page.pdf_file, prefix});
    const QImage rendered(prefix + QStringLiteral(".png"));
    QVERIFY(!rendered.isNull());
    QVERIFY(qAbs(rendered.width() - size.captured(1).toDouble() / 72 * 600) <= 1);
    // Anchored top-left: the brand band starts at the page's corner.
    QVERIFY(rendered.pixel(rendered.width() / 2, 40) != qRgb(255, 255, 255));
    QCOMPARE(zbar_decode(prefix + QStringLiteral(".png")), imei.toLatin1());
}

void tst_labelprinter::unknown_printer_is_reported()
{
    label_page page;
    page.label_width_mm = 29;
    page.label_height_mm = 19;
    page.printer_name = QStringLiteral("no-such-label-printer");
    LabelPrinter printer(page);
    use_english(true);
    QVERIFY(!printer.print_front_label(imei, imei, 600, 8));
    QCOMPARE(printer.error_text(),
             QStringLiteral("Printer \"no-such-label-printer\" is not available; no label was "
                            "printed"));
}

QTEST_MAIN(tst_labelprinter)
#include "tst_labelprinter.moc"
