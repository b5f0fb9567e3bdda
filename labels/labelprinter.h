#pragma once

#include "label_page.h"

#include <QDate>
#include <QImage>
#include <QObject>
#include <QString>

// Composes a unit's product label (template picture of the model, the IMEI as a QR code and as
// text, the month of issue) and prints it on one page. Lives on the GUI thread for one label.
class LabelPrinter : public QObject
{
    Q_OBJECT
public:
    explicit LabelPrinter(const label_page &page, QObject *parent = nullptr);

    // Composes the label and prints it with this printer's page settings. False, with
    // error_text() saying why, when the text cannot be encoded (nothing is printed then) or the
    // printer did not take the page.
    bool print_front_label(const QString &first_text, const QString &second_text, int dpi,
                           int model);
    // The label as a 32-bit ARGB image of the model's size at `dpi`: first_text after "IMEI: ",
    // second_text in the QR code, issued this month (or in the month of `issued`). A null image
    // when second_text cannot be encoded as a QR code.
    QImage compose_front_label(const QString &first_text, const QString &second_text, int dpi,
                               int model) const;
    QImage compose_front_label(const QString &first_text, const QString &second_text, int dpi,
                               int model, const QDate &issued) const;
    // Prints `image` on one page of `page`, scaled to fit and anchored top-left; into
    // page.pdf_file instead when that is set. False, with error_text(), when it failed.
    bool print_image(const label_page &page, const QImage &image);

    enum class failure { none, text_not_encodable, printer };
    // Why the last print failed: which step, and the translated text; none and empty after a
    // success.
    failure last_failure() const { return failed; }
    QString error_text() const { return error; }

    // The label as it comes off the printer: on white stock, so that a viewer with a dark
    // background still shows it (and a phone still reads its QR code).
    static QImage on_white(const QImage &label);

    // The translated name of month 1..12, as the label shows it.
    static QString month_name(int month);
    // The two issue lines ("Выпущено: ..." and "Сделано в России"), translated.
    static QString issue_text(const QDate &issued);

private:
    label_page page;
    failure failed = failure::none;
    QString error;
};
