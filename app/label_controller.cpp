/*
 * Prints a label with the connected unit's IMEI from two buttons that stay hidden unless the
 * program settings turn them on. One button asks for a printer and keeps it in printer_page
 * together with fixed label dimensions; the other prints with that page. Printing therefore needs
 * a printer chosen beforehand, a connected unit and an IMEI already read.
 */
#include "label_controller.h"

#include "connection_controller.h"
#include "labelprinter.h"
#include "program_settings.h"
#include "ui_mainwindow.h"
#include "user_dialogs.h"

#include <QDebug>
#include <QMainWindow>
#include <QStatusBar>

namespace
{

constexpr int label_dpi = 600;
constexpr int label_model = 8;

} // namespace

Label_controller::Label_controller(QMainWindow *main_window, Ui::MainWindow &ui,
                                   Connection_controller *unit_connection, Dialogs dialogs_of)
    : QObject(main_window), window(main_window), connection(unit_connection),
      dialogs(std::move(dialogs_of))
{
    ui.LabelButton->hide();
    ui.PrinterSettingsBtn->hide();
    // A production line that labels its units turns the two buttons on in the program settings.
    if (Program_settings::instance().labels_show_buttons) {
        ui.LabelButton->show();
        ui.PrinterSettingsBtn->show();
    }
    connect(ui.PrinterSettingsBtn, &QAbstractButton::clicked, this,
            &Label_controller::choose_printer);
    connect(ui.LabelButton, &QAbstractButton::clicked, this, &Label_controller::print_label);
}

void Label_controller::choose_printer()
{
    // No value means no choice was made, and the printer chosen earlier stays in force.
    const std::optional<QString> printer = dialogs().choose_printer(window);
    if (!printer)
        return;
    // Only the printer is taken from the dialog: the page is always the label stock.
    printer_page.printer_name = *printer;
    printer_page.label_width_mm = 29.0;
    printer_page.label_height_mm = 19.0;
    printer_page.label_top_mm = 0.0;
    printer_page.label_bottom_mm = 0.0;
    printer_page.label_left_mm = 0.0;
    printer_page.label_right_mm = 0.0;
}

void Label_controller::print_label()
{
    // The checks run from what the user sets up to what the unit supplies, and the first one that
    // fails ends the attempt with its own message. The IMEI is tested apart from the link because
    // a unit can be connected before its IMEI has been read.
    if (printer_page.printer_name.isEmpty()) {
        qDebug() << "Big printer settings empty";
        dialogs().critical(window, tr("Ошибка"),
                           tr("Не заданы настройки принтера для печати больших этикеток"));
        return;
    }
    if (!connection->connected()) {
        qDebug() << "Device not connected";
        dialogs().critical(window, tr("Ошибка"), QStringLiteral("Устройство не подключено"));
        return;
    }
    const QString imei = connection->imei_text();
    if (imei.isEmpty()) {
        qDebug() << "IMEI not readed";
        dialogs().critical(window, tr("Ошибка"),
                           QStringLiteral("Дождитесь пока будет считан IMEI"));
        return;
    }
    LabelPrinter printer(printer_page);
    if (printer.print_front_label(imei, imei, label_dpi, label_model)) {
        window->statusBar()->showMessage(
            tr("Этикетка отправлена на принтер \"%1\"").arg(printer_page.printer_name));
        return;
    }
    // Every failure is shown in the status bar; only a text that cannot be encoded also raises a
    // dialog.
    window->statusBar()->showMessage(printer.error_text());
    if (printer.last_failure() == LabelPrinter::failure::text_not_encodable)
        dialogs().critical(window, tr("Ошибка"), printer.error_text());
}
