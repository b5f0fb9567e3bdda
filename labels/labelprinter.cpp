#include "labelprinter.h"

#include "configurator_resources.h"
#include "label_layout.h"
#include "labels_log.h"
#include "qrsymbolencoder.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPrinter>

#include <memory>
#include <mutex>

namespace
{

const char *const month_names[12] = {
    QT_TRANSLATE_NOOP("LabelPrinter", "Январь"),   QT_TRANSLATE_NOOP("LabelPrinter", "Февраль"),
    QT_TRANSLATE_NOOP("LabelPrinter", "Март"),     QT_TRANSLATE_NOOP("LabelPrinter", "Апрель"),
    QT_TRANSLATE_NOOP("LabelPrinter", "Май"),      QT_TRANSLATE_NOOP("LabelPrinter", "Июнь"),
    QT_TRANSLATE_NOOP("LabelPrinter", "Июль"),     QT_TRANSLATE_NOOP("LabelPrinter", "Август"),
    QT_TRANSLATE_NOOP("LabelPrinter", "Сентябрь"), QT_TRANSLATE_NOOP("LabelPrinter", "Октябрь"),
    QT_TRANSLATE_NOOP("LabelPrinter", "Ноябрь"),   QT_TRANSLATE_NOOP("LabelPrinter", "Декабрь"),
};

// Text is laid out as on a 96 dpi screen whatever the label's resolution, so that the point
// sizes of the layout give the same pixels on every machine.
constexpr int text_dots_per_meter = 3780; // 96 dpi

int dots_per_meter(int dpi)
{
    return int(dpi / 0.0254 + 0.5);
}

// The template picture of `path` scaled to `size`, decoded and scaled once per process: a
// production line prints the same model at the same size all day.
QImage scaled_template(const QString &path, const QSize &size)
{
    static std::mutex mutex;
    static QHash<QString, QImage> scaled;
    const QString key = path + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x') +
                        QString::number(size.height());
    std::lock_guard<std::mutex> guard(mutex);
    auto found = scaled.constFind(key);
    if (found != scaled.constEnd())
        return *found;
    QImage picture(path);
    if (!picture.isNull())
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                      .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.insert(key, picture); // a missing picture is remembered as missing
    return picture;
}

// The model's template picture at the label's size, premultiplied; null when it has none.
QImage template_picture(const label_layout &layout)
{
    if (!layout.template_path)
        return QImage();
    return scaled_template(QCoreApplication::translate("LabelPrinter", layout.template_path),
                           layout.template_box.size());
}

// The symbol with a one-module light border, one pixel per module.
QImage symbol_image(const QrSymbolEncoder &encoder)
{
    const int side = encoder.symbol_size + 2;
    QImage image(side, side, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    image.fill(0);
    for (int y = 0; y < encoder.symbol_size; ++y)
        for (int x = 0; x < encoder.symbol_size; ++x)
            if (encoder.dark(x, y))
                image.setPixel(x + 1, y + 1, 1);
    return image;
}

// Draws `text` left-aligned from the top of `box` in "Arial" at `points`, or at the largest
// smaller size at which it stays inside the box: a long text or a wide face must not run into
// the template's band, the QR code or off the label.
void draw_text_in_box(QPainter &painter, const QRect &box, int points, const QString &text)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif); // a sans face where no Arial-compatible one is found
    const int flags = Qt::AlignLeft | Qt::AlignTop;
    for (; points > 1; --points) {
        font.setPointSize(points);
        const QRect needed = QFontMetrics(font, painter.device()).boundingRect(box, flags, text);
        if (needed.width() <= box.width() && needed.height() <= box.height())
            break;
    }
    painter.setFont(font);
    painter.drawText(box, flags, text);
}

} // namespace

LabelPrinter::LabelPrinter(const label_page &page_settings, QObject *parent)
    : QObject(parent), page(page_settings)
{
    init_configurator_resources(); // the template pictures
}

QString LabelPrinter::month_name(int month)
{
    if (month < 1 || month > 12)
        return QString();
    return QCoreApplication::translate("LabelPrinter", month_names[month - 1]);
}

QString LabelPrinter::issue_text(const QDate &issued)
{
    return tr("Выпущено: %1 %2\nСделано в России")
        .arg(month_name(issued.month()))
        .arg(issued.year());
}

QImage LabelPrinter::compose_front_label(const QString &first_text, const QString &second_text,
                                         int dpi, int model) const
{
    return compose_front_label(first_text, second_text, dpi, model, QDate::currentDate());
}

QImage LabelPrinter::compose_front_label(const QString &first_text, const QString &second_text,
                                         int dpi, int model, const QDate &issued) const
{
    qCDebug(labels_log).noquote()
        << QStringLiteral("Composing front label for DevEUI: \"%1\" ...").arg(first_text);
    const label_layout layout = label_layout::for_model(model, dpi);

    // The QR code first: a text that cannot be encoded gives no label at all. Then the label in
    // 32-bit premultiplied ARGB, the format Qt paints fastest.
    const QByteArray qr_text = second_text.toLocal8Bit();
    auto encoder = std::make_unique<QrSymbolEncoder>(); // about 100 KB: not on the stack
    if (!encoder->encode(1, 0, true, -1, qr_text.constData(), 0)) {
        qCDebug(labels_log) << "Can't encode QR code";
        return QImage();
    }

    // The template scaled into the whole label is where painting starts: over a transparent
    // label it would come out the same, with a pass less.
    QImage label = template_picture(layout);
    if (label.isNull()) {
        label = QImage(layout.size, QImage::Format_ARGB32_Premultiplied);
        label.fill(Qt::transparent);
    }
    label.setDotsPerMeterX(text_dots_per_meter);
    label.setDotsPerMeterY(text_dots_per_meter);
    QPainter painter(&label);

    // Nearest-pixel scaling keeps the modules' edges sharp for the scanner.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(layout.qr_box, symbol_image(*encoder));

    draw_text_in_box(painter, layout.date_box, layout.date_font_points, issue_text(issued));
    draw_text_in_box(painter, layout.imei_box, layout.imei_font_points,
                     tr("IMEI: %1").arg(first_text));
    painter.end();

    // From here on the image tells its true size: a PNG of it prints at the label's size.
    label.setDotsPerMeterX(dots_per_meter(dpi));
    label.setDotsPerMeterY(dots_per_meter(dpi));
    qCDebug(labels_log) << "Composing finished";
    return label;
}

bool LabelPrinter::print_front_label(const QString &first_text, const QString &second_text, int dpi,
                                     int model)
{
    const QImage image = compose_front_label(first_text, second_text, dpi, model);
    if (image.isNull()) {
        failed = failure::text_not_encodable;
        error = tr("Текст \"%1\" не удаётся закодировать в QR-код, этикетка не напечатана")
                    .arg(second_text.left(40));
        return false;
    }
    return print_image(page, image);
}

bool LabelPrinter::print_image(const label_page &target, const QImage &image)
{
    failed = failure::none;
    error.clear();
    const bool to_pdf = !target.pdf_file.isEmpty();
    QPrinter printer(QPrinter::ScreenResolution);
    if (to_pdf) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target.pdf_file);
    } else {
        printer.setPrinterName(target.printer_name);
        // An unknown name leaves Qt on its PDF engine with no file: nothing would be printed.
        if (target.printer_name.isEmpty() || printer.outputFormat() != QPrinter::NativeFormat ||
            printer.printerName() != target.printer_name || !printer.isValid()) {
            failed = failure::printer;
            error =
                tr("Принтер \"%1\" недоступен, этикетка не напечатана").arg(target.printer_name);
            return false;
        }
    }
    printer.setPageSize(
        QPageSize(QSizeF(target.label_width_mm, target.label_height_mm), QPageSize::Millimeter));
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(target.label_left_mm, target.label_top_mm,
                                     target.label_right_mm, target.label_bottom_mm),
                           QPageLayout::Millimeter);

    const QRect page_rect = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSize scaled = image.size().scaled(page_rect.size(), Qt::KeepAspectRatio);

    QPainter painter;
    bool printed = painter.begin(&printer);
    if (printed) {
        painter.setViewport(QRect(page_rect.topLeft(), scaled));
        painter.setWindow(image.rect());
        painter.drawImage(0, 0, image);
        printed = painter.end(); // sends the one-page job
    }
    if (!printed || printer.printerState() == QPrinter::Error ||
        printer.printerState() == QPrinter::Aborted) {
        failed = failure::printer;
        error = to_pdf ? tr("Не удалось записать PDF-файл \"%1\"").arg(target.pdf_file)
                       : tr("Принтер \"%1\" не принял задание, этикетка не напечатана")
                             .arg(target.printer_name);
        return false;
    }
    return true;
}

QImage LabelPrinter::on_white(const QImage &label)
{
    QImage paper(label.size(), QImage::Format_RGB32);
    paper.setDotsPerMeterX(label.dotsPerMeterX());
    paper.setDotsPerMeterY(label.dotsPerMeterY());
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, label);
    return paper;
}
