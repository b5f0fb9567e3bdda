#pragma once

#include "label_page.h"

#include <QObject>
#include <QString>

#include <functional>

namespace Ui
{
class MainWindow;
}

class Connection_controller;
class QMainWindow;
class user_dialogs;

// Product labels on a production line: the two buttons (shown only when the program settings
// turn them on), the label printer chosen in the print dialog, and the front label with the
// connected unit's IMEI.
class Label_controller : public QObject
{
    Q_OBJECT
public:
    using Dialogs = std::function<user_dialogs &()>;

    Label_controller(QMainWindow *window, Ui::MainWindow &ui, Connection_controller *connection,
                     Dialogs dialogs);

    void choose_printer();
    void print_label();

private:
    QMainWindow *window;
    Connection_controller *connection;
    Dialogs dialogs;
    label_page printer_page; // the label printer chosen in the printer dialog
};
