#pragma once

#include "outcome.h"
#include "settings_history.h"
#include "settings_history_dialog.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>
#include <mutex>

class Connection_controller;
class Device_config;
class QMainWindow;
class QPushButton;
class Settings_review;
class Status_line;
class user_dialogs;

// Keeps every settings read and write of a unit in its history, without being asked, and runs
// the "История" view: an entry against the unit (through the review, which can write it back)
// or against another entry.
class Settings_history_controller : public QObject
{
    Q_OBJECT
public:
    using Dialogs = std::function<user_dialogs &()>;
    using Language = std::function<int()>;

    // The button goes beside the window's settings file buttons ("settingsFileLayout").
    Settings_history_controller(QMainWindow *window, Connection_controller *connection,
                                Device_config &record, Settings_review *review,
                                Status_line *status_line, Dialogs dialogs, Language language);

    // The next settings read is kept as `event` (a firmware update's copies).
    void set_next_read_event(Settings_history::Event event);
    // The settings of the last read kept, as a settings record stream.
    QByteArray last_kept_read() const;

    void open_view();
    Settings_history_dialog *view() const { return history_view; }
    QPushButton *history_button() const { return button; }
    void compare_with_unit(const Settings_history::Entry &entry);
    void compare_entries(const Settings_history::Entry &older,
                         const Settings_history::Entry &newer);

signals:
    // A copy went into the history (`path`); `event` says which.
    void kept(Settings_history::Event event, const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void add_button();
    void connect_worker();
    void take_outcome(const Outcome &outcome);
    void keep(const QByteArray &stream, Settings_history::Event event);
    std::optional<QByteArray> entry_image(const Settings_history::Entry &entry);
    uint8_t unit_type() const;

    QMainWindow *window;
    Connection_controller *connection;
    Device_config &record;
    Settings_review *review;
    Status_line *status_line;
    Dialogs dialogs;
    Language language;
    QPushButton *button = nullptr;
    QPointer<Settings_history_dialog> history_view;

    // Written on the worker thread as the link reports, taken on this one with the outcome.
    mutable std::mutex capture_mutex;
    QByteArray read_stream;
    QByteArray sent_stream;
    QByteArray kept_read; // GUI thread
    Settings_history::Event next_read_event = Settings_history::Event::read;
};
