// Draws every icon and logo of the program, and the label templates, into PNG files. The
// pictures in resources/icons and resources/labels are its output, committed so that a build
// needs no drawing step; run the `artwork` target after changing a picture here.
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <functional>

namespace
{

const QColor ink(0x2e, 0x4a, 0x62);    // every outline
const QColor accent(0xe0, 0x66, 0x2b); // one detail per icon
const QColor light(0xdc, 0xe7, 0xf0);  // fills behind outlines

constexpr int icon_size = 64;
constexpr double stroke = 5.0;

using Painting = std::function<void(QPainter &)>;

QPen outline(const QColor &color = ink, double width = stroke)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

bool save(const QImage &image, const QString &dir, const QString &name)
{
    const QString path = QDir(dir).filePath(name);
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The drawings use a 64-unit square; other sizes scale it.
QImage icon(const Painting &paint, int size = icon_size)
{
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(double(size) / icon_size, double(size) / icon_size);
    paint(p);
    return image;
}

// An arrow from `from` to `to` with an open head.
void arrow(QPainter &p, QPointF from, QPointF to, double head = 11.0)
{
    p.drawLine(from, to);
    const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    const double spread = 0.6;
    const QPointF left(to.x() - head * std::cos(angle - spread),
                       to.y() - head * std::sin(angle - spread));
    const QPointF right(to.x() - head * std::cos(angle + spread),
                        to.y() - head * std::sin(angle + spread));
    p.drawPolyline(QPolygonF({left, to, right}));
}

// A tray open at the top: where data arrives or leaves.
void tray(QPainter &p)
{
    p.drawPolyline(QPolygonF({{10, 40}, {10, 54}, {54, 54}, {54, 40}}));
}

void draw_state(QPainter &p) // a monitor with a live pulse line
{
    p.setPen(outline());
    p.setBrush(light);
    p.drawRoundedRect(QRectF(6, 10, 52, 36), 5, 5);
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(24, 56), QPointF(40, 56));
    p.drawLine(QPointF(32, 46), QPointF(32, 56));
    p.setPen(outline(accent, 4));
    p.drawPolyline(QPolygonF({{12, 30}, {22, 30}, {27, 19}, {34, 39}, {39, 27}, {52, 27}}));
}

void draw_settings(QPainter &p) // a gear
{
    const QPointF centre(32, 32);
    QPainterPath gear;
    const int teeth = 8;
    for (int i = 0; i < teeth * 4; ++i) {
        const double angle = i * M_PI * 2 / (teeth * 4);
        const double radius = (i % 4 < 2) ? 26 : 19;
        const QPointF point(centre.x() + radius * std::cos(angle),
                            centre.y() + radius * std::sin(angle));
        i == 0 ? gear.moveTo(point) : gear.lineTo(point);
    }
    gear.closeSubpath();
    p.setPen(outline(ink, 4));
    p.setBrush(light);
    p.drawPath(gear);
    p.setPen(outline(accent, 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 8, 8);
}

void draw_diag(QPainter &p) // a LOG sheet under a magnifier
{
    p.setPen(outline());
    p.setBrush(light);
    p.drawRoundedRect(QRectF(8, 6, 36, 48), 4, 4);
    p.setPen(outline(ink, 3.5));
    for (int y = 16; y <= 40; y += 8)
        p.drawLine(QPointF(15, y), QPointF(37, y));
    p.setPen(outline(accent, 5));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(42, 40), 10, 10);
    p.drawLine(QPointF(49.5, 47.5), QPointF(58, 56));
}

void draw_update(QPainter &p) // a chip with a circular arrow: new firmware
{
    p.setPen(outline(ink, 3.5));
    for (int x = 22; x <= 42; x += 10) {
        p.drawLine(QPointF(x, 14), QPointF(x, 20));
        p.drawLine(QPointF(x, 44), QPointF(x, 50));
        p.drawLine(QPointF(14, x), QPointF(20, x));
        p.drawLine(QPointF(44, x), QPointF(50, x));
    }
    p.setPen(outline());
    p.setBrush(light);
    p.drawRoundedRect(QRectF(20, 20, 24, 24), 3, 3);
    p.setPen(outline(accent, 4));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(4, 4, 56, 56);
    const double end = 150 * M_PI / 180; // the arc runs counter-clockwise from 30 to 150 degrees
    p.drawArc(ring, 30 * 16, 120 * 16);
    const QPointF tip(32 + 28 * std::cos(end), 32 - 28 * std::sin(end));
    const QPointF back(tip.x() + 6 * std::sin(end), tip.y() + 6 * std::cos(end));
    arrow(p, back, tip, 9);
}

void draw_upload(QPainter &p) // settings coming down from the unit into the tray
{
    p.setPen(outline());
    tray(p);
    p.setPen(outline(accent));
    arrow(p, QPointF(32, 8), QPointF(32, 44));
}

void draw_save(QPainter &p) // settings leaving the tray towards the unit
{
    p.setPen(outline());
    tray(p);
    p.setPen(outline(accent));
    arrow(p, QPointF(32, 46), QPointF(32, 9));
}

void draw_connect(QPainter &p) // a plug and its socket
{
    p.setPen(outline());
    p.setBrush(light);
    p.drawRoundedRect(QRectF(8, 22, 22, 20), 4, 4);
    p.drawLine(QPointF(30, 27), QPointF(38, 27));
    p.drawLine(QPointF(30, 37), QPointF(38, 37));
    p.drawLine(QPointF(2, 32), QPointF(8, 32));
    p.setPen(outline(accent));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(42, 20, 24, 24), 90 * 16, 180 * 16);
    p.drawLine(QPointF(48, 32), QPointF(60, 32));
}

void draw_app_icon(QPainter &p) // the window icon: a map pin over a route
{
    p.setPen(outline(ink, 4));
    p.drawPolyline(QPolygonF({{6, 56}, {20, 48}, {34, 54}, {58, 44}}));
    QPainterPath pin;
    pin.moveTo(32, 46);
    pin.cubicTo(20, 32, 14, 26, 14, 20);
    pin.arcTo(QRectF(14, 2, 36, 36), 180, -180);
    pin.cubicTo(50, 26, 44, 32, 32, 46);
    p.setPen(outline(ink, 4));
    p.setBrush(accent);
    p.drawPath(pin);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(32, 20), 7, 7);
}

// The application icon at the sizes desktops look for in the hicolor theme, installed as
// share/icons/hicolor/<N>x<N>/apps/configurator.png.
bool save_desktop_icons(const QString &dir)
{
    QDir().mkpath(dir);
    bool ok = true;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        ok &= save(icon(draw_app_icon, size), dir, QStringLiteral("configurator_%1.png").arg(size));
    return ok;
}

// A wordmark: a pin mark, the brand name in capitals and a small line under it.
QImage wordmark(const QString &name, const QString &subtitle, const QColor &mark)
{
    const int width = 240, height = 96;
    QImage image = canvas(width, height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    p.save();
    p.translate(4, 14);
    QPainterPath pin;
    pin.moveTo(32, 62);
    pin.cubicTo(16, 44, 8, 34, 8, 26);
    pin.arcTo(QRectF(8, 2, 48, 48), 180, -180);
    pin.cubicTo(56, 34, 48, 44, 32, 62);
    p.setPen(Qt::NoPen);
    p.setBrush(mark);
    p.drawPath(pin);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(32, 26), 9, 9);
    p.restore();

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setBold(true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    const int text_width = width - 80;
    for (int pixels = 42; pixels > 12; --pixels) { // the largest size that fits
        title.setPixelSize(pixels);
        if (QFontMetrics(title).horizontalAdvance(name) <= text_width)
            break;
    }
    p.setFont(title);
    p.setPen(ink);
    p.drawText(QRectF(74, 10, width - 76, 50), Qt::AlignLeft | Qt::AlignVCenter, name);

    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(15);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    p.setFont(small);
    p.setPen(mark);
    p.drawText(QRectF(76, 58, width - 78, 24), Qt::AlignLeft | Qt::AlignVCenter, subtitle);
    return image;
}

// ---- label templates: a brand band across the top and the product line, on a transparent
// background. The label printer puts the IMEI under the band, the QR code at the bottom left
// and the month of issue at the bottom right, so those places stay empty here.

struct label_stock {
    double width_mm, height_mm;
    int width_px, height_px;
    QRectF band_mm;    // the brand band
    QRectF product_mm; // the product line, right of the QR code and above the issue date
};

const label_stock small_stock = {29, 19, 1134, 756, {0.6, 0.5, 27.8, 4.4}, {11.5, 9.1, 16.9, 5.4}};
const label_stock large_stock = {48, 29, 1814, 1058, {0.8, 0.7, 46.4, 6.4}, {24, 13.2, 23, 8.0}};

struct label_template {
    const char *file;
    const char *brand;
    const char *model;
    const char *features; // second line of the product line
    QColor colour;
    const label_stock *stock;
};

const QColor zorv_colour = accent;
const QColor nirak_colour(0x5b, 0x4b, 0x9a);

// Largest pixel size (up to `pixels`) at which `text` fits into `box`.
QFont fitted_font(QFont font, int pixels, const QString &text, const QSizeF &box)
{
    for (; pixels > 6; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetricsF metrics(font);
        if (metrics.horizontalAdvance(text) <= box.width() && metrics.height() <= box.height())
            break;
    }
    return font;
}

QImage label_template_image(const label_template &t)
{
    const label_stock &s = *t.stock;
    const double sx = s.width_px / s.width_mm, sy = s.height_px / s.height_mm;
    const auto px = [&](const QRectF &mm) {
        return QRectF(mm.x() * sx, mm.y() * sy, mm.width() * sx, mm.height() * sy);
    };
    QImage image = canvas(s.width_px, s.height_px);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QRectF band = px(s.band_mm);
    const double radius = band.height() * 0.22;
    p.setPen(Qt::NoPen);
    p.setBrush(t.colour);
    p.drawRoundedRect(band, radius, radius);

    // Brand at the left, model at the right, both white on the band.
    const QRectF inner = band.adjusted(band.height() * 0.35, band.height() * 0.14,
                                       -band.height() * 0.35, -band.height() * 0.14);
    QFont bold(QStringLiteral("DejaVu Sans"));
    bold.setBold(true);
    const QString brand = QString::fromUtf8(t.brand), model = QString::fromUtf8(t.model);
    const QFont brand_font =
        fitted_font(bold, int(inner.height()), brand, QSizeF(inner.width() * 0.55, inner.height()));
    p.setPen(Qt::white);
    p.setFont(brand_font);
    p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, brand);
    const QFont model_font = fitted_font(bold, int(inner.height() * 0.8), model,
                                         QSizeF(inner.width() * 0.4, inner.height()));
    p.setFont(model_font);
    p.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, model);

    // The product line: what the unit is, then its interfaces.
    const QRectF product = px(s.product_mm);
    const QRectF first(product.x(), product.y(), product.width(), product.height() * 0.55);
    const QRectF second(product.x(), first.bottom(), product.width(), product.height() * 0.45);
    const QString kind = QStringLiteral("GPS/GLONASS tracker");
    p.setPen(ink);
    p.setFont(fitted_font(bold, int(first.height()), kind, first.size()));
    p.drawText(first, Qt::AlignLeft | Qt::AlignVCenter, kind);
    const QString features = QString::fromUtf8(t.features);
    p.setPen(t.colour);
    p.setFont(fitted_font(QFont(QStringLiteral("DejaVu Sans")), int(second.height() * 0.8),
                          features, second.size()));
    p.drawText(second, Qt::AlignLeft | Qt::AlignVCenter, features);
    // A rule under the product line separates it from the issue date.
    p.setPen(QPen(t.colour, sy * 0.12));
    p.drawLine(QPointF(product.left(), product.bottom() + sy * 0.3),
               QPointF(product.right(), product.bottom() + sy * 0.3));
    return image;
}

const label_template label_templates[] = {
    {"RG-24.png", "ZORV", "RG-24", "GSM \u00b7 CAN \u00b7 1-Wire", zorv_colour, &small_stock},
    {"RG-23.png", "ZORV", "RG-23", "GSM \u00b7 CAN \u00b7 RS-485", zorv_colour, &small_stock},
    {"RG-22.png", "ZORV", "RG-22", "GSM \u00b7 1-Wire \u00b7 RS-485", zorv_colour, &small_stock},
    {"RG-21.png", "ZORV", "RG-21", "GSM \u00b7 1-Wire", zorv_colour, &small_stock},
    {"RG-25.png", "ZORV", "RG-25", "GSM \u00b7 CAN \u00b7 1-Wire \u00b7 RS-485", zorv_colour,
     &large_stock},
    {"RG-31.png", "ZORV", "RG-31", "LTE \u00b7 CAN \u00b7 1-Wire", zorv_colour, &small_stock},
    {"RG-32.png", "ZORV", "RG-32", "LTE \u00b7 CAN \u00b7 1-Wire \u00b7 RS-485 \u00b7 BLE",
     zorv_colour, &large_stock},
    {"NIRAK-E3.png", "NIRAK", "E3", "GSM \u00b7 CAN \u00b7 1-Wire", nirak_colour, &small_stock},
};

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: draw_artwork <icons folder> <labels folder>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QString labels_dir = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(dir);
    QDir().mkpath(labels_dir);

    const std::pair<const char *, Painting> icons[] = {
        {"state.png", draw_state},     {"settings.png", draw_settings}, {"diag.png", draw_diag},
        {"update.png", draw_update},   {"upload.png", draw_upload},     {"save.png", draw_save},
        {"connect.png", draw_connect}, {"bug.png", draw_app_icon},
    };
    bool ok = true;
    for (const auto &[name, paint] : icons)
        ok &= save(icon(paint), dir, QString::fromLatin1(name));
    ok &= save_desktop_icons(QDir(dir).filePath(QStringLiteral("hicolor")));

    const QString cyrillic_name = QString::fromUtf8("ЗОРВ");
    const QString cyrillic_subtitle = QString::fromUtf8("КОНФИГУРАТОР");
    ok &= save(wordmark(cyrillic_name, cyrillic_subtitle, accent), dir, "Zorv_logo.png");
    ok &= save(wordmark("ZORV", "CONFIGURATOR", accent), dir, "Zorv_logo_en.png");
    ok &=
        save(wordmark("DORVENT", "TELEMATICS", QColor(0x3a, 0x7d, 0x44)), dir, "dorvent_logo.png");
    ok &= save(wordmark("NIRAK", "TRACKING", nirak_colour), dir, "nirak.png");
    for (const label_template &t : label_templates)
        ok &= save(label_template_image(t), labels_dir, QString::fromLatin1(t.file));
    return ok ? 0 : 1;
}
