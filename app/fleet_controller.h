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

    QWidget *page() const { return page_; }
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

    Fleet_store *store() const { return store_.get(); }
    QTableView *campaigns_view() const { return campaigns_; }
    QTableView *jobs_view() const { return jobs_; }
    QListWidget *failures_view() const { return failures_; }
    QLabel *store_label() const { return store_label_; }
    const QList<Fleet_summary> &summaries() const { return summaries_; }
    const QList<Fleet_job> &jobs() const { return job_list_; }
    // The history opened last, while it is open.
    Fleet_history_dialog *history() const { return history_; }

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
    int selected_campaign() const; // index into summaries_, or -1
    static QString steps_text(const Fleet_summary &summary);
    static QString state_reason_words(const QString &reason);
    void control(int what);

    Dialogs dialogs_;
    Options options_;
    QWidget *page_ = nullptr;
    QLabel *store_label_ = nullptr;
    QLabel *refresh_label_ = nullptr;
    QPushButton *store_button_ = nullptr;
    QTableView *campaigns_ = nullptr;
    QStandardItemModel *campaign_model_ = nullptr;
    QPushButton *pause_button_ = nullptr;
    QPushButton *resume_button_ = nullptr;
    QPushButton *cancel_button_ = nullptr;
    QLabel *details_ = nullptr;
    QLabel *failures_title_ = nullptr;
    QListWidget *failures_ = nullptr;
    QLabel *jobs_title_ = nullptr;
    QTableView *jobs_ = nullptr;
    QStandardItemModel *job_model_ = nullptr;
    QMenu *menu_ = nullptr;
    QAction *show_action_ = nullptr;
    QAction *store_action_ = nullptr;

    std::unique_ptr<Fleet_store> store_;
    QString store_error_; // the last read's failure; the view keeps what it read before
    QDateTime read_at_;
    QList<Fleet_summary> summaries_;
    qint64 shown_campaign_ = 0;
    QList<Fleet_job> job_list_;
    QTimer timer_;
    QPointer<Fleet_history_dialog> history_;
};
