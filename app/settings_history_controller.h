#pragma once

#include "outcome.h"
#include "settings_history.h"
#include "settings_history_dialog.h"
#include "settings_review.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVector>

#include <functional>

class Connection_controller;
class Device_config;
class QMainWindow;
class QPushButton;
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
    struct Waiting_copy {
        QByteArray stream;
        Settings_history::Event event;
        QDateTime at;
    };

    void add_button();
    void take_outcome(const Outcome &outcome);
    void keep(const QByteArray &stream, Settings_history::Event event);
    void keep_now(const QByteArray &stream, Settings_history::Event event, const QDateTime &at);
    void keep_waiting_copies();
    void follow_unit_in_view();
    std::optional<QByteArray> entry_image(const Settings_history::Entry &entry);
    Settings_review::Origin origin_of(const Settings_history::Entry &entry);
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
    QString viewed_unit; // the connected unit's IMEI, as the open view was given it

    QByteArray kept_read;
    QVector<Waiting_copy> waiting_for_imei; // kept once the unit's IMEI has been read
    Settings_history::Event next_read_event = Settings_history::Event::read;
};
