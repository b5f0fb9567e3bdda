#pragma once

#include "outcome.h"
#include "support_bundle.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

class Can_update_controller;
class Changed_settings_controller;
class Connection_controller;
class Device_config;
class Log_controller;
class Page_set_controller;
class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QTimer;
class Status_line;
class user_dialogs;

// "Отчёт для поддержки…": reads every live value of the unit's state pages afresh (only the
// shown tab is polled otherwise), composes the bundle, shows what it holds and what is masked,
// and saves it where the user says. Without a unit the bundle holds the program's side.
class Support_bundle_controller : public QObject
{
    Q_OBJECT
public:
    struct Sources {
        Connection_controller *link = nullptr;
        Page_set_controller *pages = nullptr;
        Log_controller *log = nullptr;
        Can_update_controller *can = nullptr;
        Changed_settings_controller *changes = nullptr;
        Status_line *status_line = nullptr;
    };
    using Dialogs = std::function<user_dialogs &()>;
    using Language = std::function<uint8_t()>;

    static constexpr int default_read_bound_ms = 120000;

    Support_bundle_controller(QMainWindow *window, Device_config &record, const Sources &sources,
                              Dialogs dialogs, Language language);

    // The whole read of the live values ends after this, with what was read by then.
    void set_read_bound_ms(int ms);
    bool collecting() const { return !groups_left.isEmpty(); }

    // "Справка" → "Отчёт для поддержки…" in the window's menu bar.
    void add_menu(QMenuBar *bar);
    QAction *action() const { return start_action; }
    void start();
    // Settings came from the unit or a file: the bundle says which, and when.
    void note_settings_read();
    void note_settings_loaded();
    // New settings made for `unit_type` without a unit.
    void note_new_settings(uint8_t unit_type);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The bundle was saved (or its saving refused, or the user declined): the work is over.
    void finished();

private:
    void read_next_group();
    void follow_outcome(const Outcome &outcome);
    void stop_reading(const QString &unread);
    void compose_and_offer();
    Support_bundle::Input input() const;
    void save(const Support_bundle &bundle);
    QString connection_text() const;
    QString origin_text() const; // where the settings on the pages came from
    void retranslate();

    QMainWindow *window;
    Device_config &record;
    Sources sources;
    Dialogs dialogs;
    Language language;
    QTimer *bound;
    QMenu *menu = nullptr;
    QAction *start_action = nullptr;
    QVector<int> groups_left; // the first is being read
    int groups_total = 0;
    QStringList unread_parts;
    Support_bundle::Settings_from settings_from = Support_bundle::Settings_from::none;
    uint8_t new_settings_type = 0;
    QDateTime settings_at;
};
