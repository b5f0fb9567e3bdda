#pragma once

#include "settings_compare_dialog.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>
#include <mutex>

class Device_config;
class QMainWindow;
class QPushButton;
class usb_handler;
class user_dialogs;

// Review before you write: keeps the settings as the connected unit last reported them, shows
// what a settings file would change there and puts the rows the user chose on top of them.
// Also the two buttons beside the settings file buttons: "Сравнить с устройством" and
// "Экспорт в текст".
class Settings_review : public QObject
{
    Q_OBJECT
public:
    using Dialogs = std::function<user_dialogs &()>;

    // The buttons go beside the window's settings file buttons ("settingsFileLayout").
    Settings_review(QMainWindow *window, Device_config &record, usb_handler *worker,
                    Dialogs dialogs);

    // Whether a unit is connected and its settings have been read since.
    bool unit_settings_known() const;
    // Compares the file with the unit's settings and asks the user. write_chosen: the record
    // now holds the unit's settings with the chosen rows on top, ready for the upload.
    Settings_compare_dialog::Choice review_file(const QByteArray &image);
    // Saves the record's settings as text; the ".txt" suffix is added when missing.
    void export_text();

    QPushButton *compare_button() const { return compare; }
    QPushButton *export_button() const { return export_as_text; }

signals:
    // "Сравнить с устройством" was pressed with the unit's settings known: choose a file.
    void file_wanted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void add_buttons();
    void name_buttons();
    void compare_clicked();
    void keep_unit_settings();
    void forget_unit_settings();
    uint8_t unit_type() const;
    int language() const;
    QByteArray unit_stream() const;

    QMainWindow *window;
    Device_config &record;
    Dialogs dialogs;
    QPushButton *compare = nullptr;
    QPushButton *export_as_text = nullptr;

    // Written on the worker thread right after a download, before any page shows it.
    mutable std::mutex snapshot_mutex;
    QByteArray snapshot;
    bool known = false;
};
