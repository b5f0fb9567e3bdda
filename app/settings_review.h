#pragma once

#include "settings_compare_dialog.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>

#include <functional>

class Device_config;
class QMainWindow;
class QPushButton;
class Settings_verification;
class Unit_session;
class user_dialogs;

// Review before you write: keeps the settings the connected unit holds as last read from it,
// shows what a settings file would change there and puts the rows the user chose on top of
// them. A write to the unit makes that copy unknown until its read-back arrives; without one
// the unit is read again before the comparison. Also the two buttons beside the settings file
// buttons: "Сравнить с устройством" and "Экспорт в текст".
class Settings_review : public QObject
{
    Q_OBJECT
public:
    using Dialogs = std::function<user_dialogs &()>;

    // The buttons go beside the window's settings file buttons ("settingsFileLayout").
    Settings_review(QMainWindow *window, Device_config &record, Unit_session *session,
                    Dialogs dialogs);

    // Whether what the unit holds now is known: read since it was connected and last written.
    bool unit_settings_known() const;
    // When the copy of the unit's settings was read; invalid while it is not known.
    QDateTime unit_settings_read_at() const;
    // Settings on the pages that differ from what the unit was last read or written with (all
    // of a full set that came from elsewhere, such as a file loaded before the unit was read).
    int unwritten_edits();

    // Whose settings an image holds, when it is not simply a file the user chose: said above
    // the rows, and, when they are another unit's, asked about before a write.
    struct Origin {
        QString whose;         // a line for the summary; empty: a settings file
        QString foreign_write; // the question before writing them; empty: none to ask
    };

    // Compares a settings file's image with the connected unit's settings and asks the user,
    // first reading the unit when what it holds is not known. Unwritten page edits are named
    // and dropped only when the user agrees. Ends in write_chosen_ready or whole_file_wanted,
    // or in nothing.
    void review_file(const QByteArray &image, const Origin &origin = Origin());
    // Saves the record's settings as text; the ".txt" suffix is added when missing.
    void export_text();

    QPushButton *compare_button() const { return compare; }
    QPushButton *export_button() const { return export_as_text; }

    // The unit's own settings (`unit`, as read), whatever the pages were showing, with the
    // chosen rows on top: what a write of chosen rows sends.
    static void put_chosen_rows(Device_config &record, const QByteArray &unit,
                                const QVector<Settings_difference> &rows);

signals:
    // "Сравнить с устройством" was pressed with a unit connected: choose a file.
    void file_wanted();
    // The unit's settings must be read before the comparison can go on.
    void unit_read_wanted();
    // The record holds the unit's settings with the chosen rows on top: upload them.
    void write_chosen_ready();
    // The user wants the whole file in the editor, as without a unit.
    void whole_file_wanted(const QByteArray &image);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void add_buttons();
    void name_buttons();
    void follow_session(Unit_session *session);
    void compare_clicked();
    bool edits_may_go();
    void show_review(const QByteArray &image, const Origin &origin);
    // As the session reports the link.
    void unit_connected();
    void keep_read_settings(const QByteArray &stream);
    void keep_read_back(const Settings_verification &result);
    void unit_settings_changing();
    void keep_written(const QByteArray &stream);
    void forget_unit();
    // Once the pages show what was read.
    void pages_show_unit();
    void drop_pending_review();
    uint8_t unit_type() const;
    int language() const;

    QMainWindow *window;
    Device_config &record;
    Dialogs dialogs;
    QPushButton *compare = nullptr;
    QPushButton *export_as_text = nullptr;

    // What the unit holds, as the session reported it.
    bool unit_present = false;
    QByteArray unit_copy; // what the unit holds, as last read from it
    QDateTime unit_read_at;
    bool unit_known = false;
    QByteArray baseline; // the record as the pages last matched the unit (read or written)
    bool baseline_known = false;
    bool baseline_due = false; // taken once the pages have shown the settings just read

    // A file waiting for the unit's settings to be read.
    QByteArray pending_image;
    Origin pending_origin;
    bool awaiting_read = false;
};
