#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class Changed_settings_controller;
class Connection_controller;
class Device_config;
class QMainWindow;
class QPushButton;
class Settings_files_controller;
struct Outcome;
class user_dialogs;

// Settings for any unit type, made without a unit: "Новые настройки…" asks for the type and puts
// its defaults on the pages, which say they belong to no unit. A unit that connects while they
// are open is compared with them before anything is written. A unit of their type has its
// settings read, and the user takes rows, or a whole side, from the new settings or the unit; a
// unit of another type cannot take them, so the user keeps them (the unit is let go) or takes the
// unit's settings instead.
class New_settings_controller : public QObject
{
    Q_OBJECT
public:
    using Dialogs = std::function<user_dialogs &()>;
    using Language = std::function<int()>;
    // Asked before the pages' settings are let go; true: go on now (see Unwritten_edits_guard).
    using Leave_guard = std::function<bool(std::function<void()> go_on)>;

    // The button goes first in the window's row of settings file buttons ("settingsFileLayout").
    // `rebuild_pages` builds the pages anew for the record's capabilities.
    New_settings_controller(QMainWindow *window, Device_config &record, Connection_controller *link,
                            Settings_files_controller *files, Changed_settings_controller *changes,
                            std::function<void()> rebuild_pages, Dialogs dialogs,
                            Language language);

    void set_leave_guard(Leave_guard guard) { leave_guard = std::move(guard); }
    QPushButton *button() const { return new_button; }

    // "Новые настройки…": unwritten edits are asked about, then the unit type.
    void choose_and_make();
    // The defaults of `unit_type` on the pages; false for a type the program does not know.
    bool make(uint8_t unit_type);
    // What the window title says of the pages while no unit is connected; empty: nothing.
    QString title_text() const;

    // A unit has connected and the record holds its capabilities. True when the pages follow it
    // as usual; false when they stay as they are (the new settings kept: the unit is let go).
    bool unit_connected();
    // The requests of the session, as they end: a read for the comparison.
    void follow_outcome(const Outcome &outcome);
    // A unit came or went.
    void unit_presence_changed(bool present);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The new settings as they stood when a unit of their type connected: put back when the
    // user keeps them.
    struct Kept {
        uint8_t unit_type = 0;
        QByteArray image;     // the record's settings image
        QByteArray stream;    // their settings stream, compared with the unit's
        QByteArray reference; // what their changes are counted from (their defaults)
    };

    void add_button();
    void name_button();
    void compare_with_unit();
    void offer_choice(const Kept &kept, const QByteArray &unit_stream);
    bool other_unit_type(uint8_t new_type, uint8_t unit_type);
    void put_back(const Kept &kept);

    QMainWindow *window;
    Device_config &record;
    Connection_controller *link;
    Settings_files_controller *files;
    Changed_settings_controller *changes;
    std::function<void()> rebuild_pages;
    Dialogs dialogs;
    Language language;
    Leave_guard leave_guard;
    QPushButton *new_button = nullptr;

    std::optional<Kept> awaiting_read; // compared once the unit's settings are read
    uint8_t type_after_let_go = 0;     // the new settings' type, once the other unit has gone
};
