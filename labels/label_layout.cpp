/*
 * Turns a model code and a resolution into the pixel boxes of one label. Positions are kept in
 * millimetres per stock size, and a table ties each model code to a stock and a picture path.
 * for_model picks the stock and sends its figures through to_pixels, so one rounding rule holds
 * for all of them.
 */
#include "label_layout.h"

#include <QtGlobal>

namespace
{

struct mm_box {
    double x, y, width, height;
};

struct label_stock {
    double width, height;
    mm_box qr, imei, date;
    // Millimetres like the boxes, though the results serve as point sizes: 1.8 at 600 dpi gives
    // 42.
    double date_font, imei_font;
};

constexpr label_stock small_label = {
    29, 19, {0.5, 8, 10, 10}, {0.8, 5.5, 28, 3}, {11.5, 15, 16, 3}, 1.1, 1.8,
};
constexpr label_stock large_label = {
    48, 29, {5, 12, 14, 14}, {1, 8, 46, 4}, {24, 22, 23, 5}, 1.5, 2.5,
};

// Found by code, not by position: there is no 7, so code 8 sits at index 7.
struct label_model {
    int code;
    const char *template_path;
    const label_stock *stock;
};

// The paths are looked up through the translation (context LabelPrinter), so that a translation
// may give a language its own pictures; the English one keeps them.
const label_model models[] = {
    {0, QT_TRANSLATE_NOOP("LabelPrinter", ":/labels/RG-24.png"), &small_label},
    {1, QT_TRANSLATE_NOOP("LabelPrinter", ":/labels/RG-23.png"), &small_label},
    {2, QT_TRANSLATE_NOOP("LabelPrinter", ":/labels/RG-22.png"), &small_label},
    {3, QT_TRANSLATE_NOOP("LabelPrinter", ":/labels/RG-21.png"), &small_label},
    {4, QT_TRANSLATE_NOOP("LabelPrinter", ":/labels/RG-25.png"), &large_label},
    {5, QT_TRANSLATE_NOOP("LabelPrinter", ":/labels/RG-31.png"), &small_label},
    {6, QT_TRANSLATE_NOOP("LabelPrinter", ":/labels/RG-32.png"), &large_label},
    {8, QT_TRANSLATE_NOOP("LabelPrinter", ":/labels/NIRAK-E3.png"), &small_label},
};

// Each figure is cut on its own, so an edge may fall a pixel short: at 300 dpi, 0.5 mm plus 10 mm
// gives 5 + 118 = 123, while 10.5 mm gives 124.
QRect box_pixels(const mm_box &box, int dpi)
{
    return QRect(label_layout::to_pixels(box.x, dpi), label_layout::to_pixels(box.y, dpi),
                 label_layout::to_pixels(box.width, dpi), label_layout::to_pixels(box.height, dpi));
}

} // namespace

int label_layout::to_pixels(double mm, int dpi)
{
    // mm * dpi first: dividing last keeps whole-pixel figures whole (25.4 mm at 600 dpi is 600).
    return int(mm * dpi / 25.4);
}

label_layout label_layout::for_model(int model, int dpi)
{
    // A code missing from the table keeps this stock and a null template path, so it still gets
    // usable boxes.
    const label_stock *stock = &small_label;
    label_layout layout;
    for (const label_model &m : models) {
        if (m.code == model) {
            stock = m.stock;
            layout.template_path = m.template_path;
        }
    }
    layout.size_mm = QSizeF(stock->width, stock->height);
    layout.size = QSize(to_pixels(stock->width, dpi), to_pixels(stock->height, dpi));
    layout.template_box = QRect(QPoint(0, 0), layout.size);
    layout.qr_box = box_pixels(stock->qr, dpi);
    layout.imei_box = box_pixels(stock->imei, dpi);
    layout.date_box = box_pixels(stock->date, dpi);
    layout.date_font_points = to_pixels(stock->date_font, dpi);
    layout.imei_font_points = to_pixels(stock->imei_font, dpi);
    return layout;
}
