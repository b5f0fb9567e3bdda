#pragma once

#include <QString>

// Page settings of the label printer. The main window fills them from the printer dialog and
// copies them into each LabelPrinter; they are not kept between runs.
struct label_page {
    double label_width_mm = -1.0; // -1 until a printer was chosen
    double label_height_mm = -1.0;
    double label_top_mm = 0.0;
    double label_bottom_mm = 0.0;
    double label_left_mm = 0.0;
    double label_right_mm = 0.0;
    QString printer_name; // empty until chosen
    // When set, the page is written into this PDF file instead of going to `printer_name`.
    QString pdf_file;
};
