#pragma once

#include <QRect>
#include <QSize>
#include <QSizeF>

// Where everything sits on one label model at one resolution, in pixels. Millimetre figures
// become pixels by truncation, so that every box keeps the size the label stock was made for.
struct label_layout {
    // Resource path of the template picture, untranslated; nullptr for a model without one.
    const char *template_path = nullptr;
    QSizeF size_mm; // the label stock, width x height in millimetres
    QSize size;     // the whole label
    QRect template_box;
    QRect qr_box;
    QRect imei_box;
    QRect date_box;
    int date_font_points = 0;
    int imei_font_points = 0;

    // Models 0-6 and 8 have a template picture; 4 and 6 are the 48 x 29 mm labels, every
    // other model code a 29 x 19 mm one.
    static label_layout for_model(int model, int dpi);
    // Integer part of `mm` at `dpi` dots per inch.
    static int to_pixels(double mm, int dpi);
};
