#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class Device_config;
class QMainWindow;
class QStatusBar;
class QVBoxLayout;
class Settings_review;
class Settings_verification;
class Unread_settings_notice;
struct Outcome;
class Unit_session;
class user_dialogs;

// The settings as the user keeps and moves them: the signed settings file (save, load and,
// with a unit connected, review against it), the guard before a write to the unit, the report
// of settings the unit did not take, and the redraw of every settings page from the record.
class Settings_files_controller : public QObject
{
    Q_OBJECT
public:
    using Dialogs = std::function<user_dialogs &()>;
    using Connected = std::function<bool()>;
    using Leave_guard = std::function<bool(std::function<void()> go_on)>;

    // The notice goes above the pages, at `notice_position` of `settings_page_layout`.
    Settings_files_controller(QMainWindow *window, QVBoxLayout *settings_page_layout,
                              int notice_position, Device_config &record, Unit_session *session,
                              Dialogs dialogs, Connected connected);

    // Asked before a file replaces what the pages hold (without a unit: with one, the file goes
    // to the comparison, which asks about the edits itself).
    void set_leave_guard(Leave_guard guard) { leave_guard = std::move(guard); }
    void save_to_file();
    // With a unit connected the file is first compared with it; else it goes to the pages.
    void load_from_file();
    // Refuses settings that would blank the unit; else asks for the write (write_wanted).
    // False when refused.
    bool write_to_unit();
    // Every settings widget shows the record again; says which settings had to change.
    void refresh_pages();
    // Lists the settings the unit did not take after a write, when there are any.
    void show_verification(const Settings_verification &result);
    // The notice over the pages follows whether they hold the unit's settings.
    void follow_record();
    // A read or a write: the pages hold what the unit holds.
    void follow_outcome(const Outcome &outcome);
    // A unit was connected. Unless it is `same_unit` (a firmware update's return), settings
    // read from the unit before are not its own: the pages go back to a fresh record's values
    // (a file the user loaded stays, to be written to it).
    void unit_connected(bool same_unit);
    // A unit came or went: the notice says whether new settings stand beside one.
    void unit_presence_changed(bool present);

    // New settings made for `unit_type` (its defaults, `stream`) replace what the pages hold;
    // changes are counted from them.
    void take_new_settings(uint8_t unit_type, const QByteArray &stream);
    // The pages hold those new settings again (a comparison with a unit left them as they were).
    void keep_new_settings(uint8_t unit_type);
    // The pages hold the connected unit's settings now: read, or chosen rows put on top of them.
    void take_unit_settings();
    // The new settings are closed for a unit's own, which are still to be read: the pages go
    // back to a fresh record's values.
    void drop_new_settings();
    // The unit type of the new settings the pages hold; 0 when they hold none.
    uint8_t new_settings_type() const { return source == Source::new_settings ? new_type : 0; }

    Settings_review *review() const { return reviewer; }

signals:
    // Every settings widget reads the record again.
    void update_set_views();
    // The settings passed the guard: write them to the unit, if one is connected.
    void write_wanted();
    // The unit's settings must be read first (for a comparison).
    void read_wanted();
    // A whole settings file is what the pages hold now.
    void file_loaded();
    // The settings of the unit before were forgotten: the record is the reference now.
    void unit_settings_forgotten();
    // New settings for a unit type are what the pages hold now (their defaults the reference).
    void new_settings_made(uint8_t unit_type);
    // What the pages hold changed its kind: new settings, or no longer (see new_settings_type).
    void source_changed();

private:
    void set_up_review(QVBoxLayout *settings_page_layout, int notice_position);
    // The name with ".zsf" added when typed without it; empty when the user declined to
    // replace an existing file of the completed name.
    QString settings_file_target(const QString &typed);
    void show_file_error(const QString &text);
    QStatusBar *status_bar() const;

    QMainWindow *window;
    Device_config &record;
    Dialogs dialogs;
    Connected connected;
    Leave_guard leave_guard;
    Settings_review *reviewer = nullptr;
    Unread_settings_notice *unread_notice = nullptr;
    // Where what the pages hold came from.
    enum class Source : uint8_t { fresh, unit, file, new_settings };
    void set_source(Source from, uint8_t unit_type = 0);
    Source source = Source::fresh;
    uint8_t new_type = 0; // of new settings
};
