#pragma once

#include "fleet_job.h"
#include "fleet_history_dialog.h"
#include "fleet_summary.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class Fleet_store;
class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QWidget;
class user_dialogs;

// The fleet view: the campaigns of a fleet store as the workers leave them, read again every
// few seconds. Each campaign's state, waves and jobs per state; for the chosen one, its
// failures by reason and every unit's job, whose history (each attempt with its record) opens
// on a click. Pause, resume and cancel go to the store; the workers do the rest.
class Fleet_controller : public QObject
{
    Q_OBJECT
public:
    using Dialogs = std::function<user_dialogs &()>;
    struct Options {
        int refresh_ms = 2000;
    };

    Fleet_controller(QWidget *page_parent, Dialogs dialogs, const Options &options,
                     QObject *parent = nullptr);
    ~Fleet_controller() override;

    QWidget *page() const { return view_page; }
    void add_menu(QMenuBar *bar);
    // Brings the view forward, opening the default store when none is open and it exists.
    void show_view();
    // Opens a SQLite file or a postgresql:// address; refused with the reason in a dialog.
    bool open_store(const QString &location);
    void choose_store();
    // Reads the store now.
    void refresh();

    void pause_selected();
    void resume_selected();
    void cancel_selected();
    void show_history(int job_row);

    Fleet_store *store() const { return fleet_store.get(); }
    QTableView *campaigns_view() const { return campaigns; }
    QTableView *jobs_view() const { return job_view; }
    QListWidget *failures_view() const { return failures; }
    QLabel *store_label() const { return store_name_label; }
    const QList<Fleet_summary> &summaries() const { return summary_list; }
    const QList<Fleet_job> &jobs() const { return job_list; }
    // The history opened last, while it is open.
    Fleet_history_dialog *history() const { return history_dialog; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void refreshed();

private:
    void build_page();
    void retranslate();
    void size_job_columns();
    void show_campaigns();
    void show_campaign_details();
    void show_jobs();
    void update_buttons();
    int selected_campaign() const; // index into summary_list, or -1
    static QString steps_text(const Fleet_summary &summary);
    static QString state_reason_words(const QString &reason);
    void control(int what);

    Dialogs dialogs;
    Options options;
    QWidget *view_page = nullptr;
    QLabel *store_name_label = nullptr;
    QLabel *refresh_label = nullptr;
    QPushButton *store_button = nullptr;
    QTableView *campaigns = nullptr;
    QStandardItemModel *campaign_model = nullptr;
    QPushButton *pause_button = nullptr;
    QPushButton *resume_button = nullptr;
    QPushButton *cancel_button = nullptr;
    QLabel *details = nullptr;
    QLabel *failures_title = nullptr;
    QListWidget *failures = nullptr;
    QLabel *jobs_title = nullptr;
    QTableView *job_view = nullptr;
    QStandardItemModel *job_model = nullptr;
    QMenu *menu = nullptr;
    QAction *show_action = nullptr;
    QAction *store_action = nullptr;

    std::unique_ptr<Fleet_store> fleet_store;
    QString store_error; // the last read's failure; the view keeps what it read before
    QDateTime read_at;
    QList<Fleet_summary> summary_list;
    qint64 shown_campaign = 0;
    QList<Fleet_job> job_list;
    QTimer timer;
    QPointer<Fleet_history_dialog> history_dialog;
};
