#pragma once

#include "status_kind.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QLabel;
class QProgressBar;
class QStatusBar;
class QTimer;

// The status bar's text and the transfer progress beside it.
//
// Outcomes (success, failure, refusal) stay readable: a routine text never replaces an outcome
// younger than the hold time (it is shown once the hold ends), only the next outcome or the
// start of the next request the user made does. The
// last outcomes are kept with their times, for the status bar's tooltip and the diagnostics
// page. A single exchange with the unit is named only once it has taken long. The progress bar
// shows only while a file moves, with its percentage and, for a long transfer, the time left.
//
// Texts shown on the status bar by anyone else count as outcomes. GUI thread only.
class Status_line : public QObject
{
    Q_OBJECT
public:
    struct Timing {
        int hold_ms = 5000;           // an outcome stays at least this long
        int slow_exchange_ms = 500;   // an exchange is named once it has taken this long
        int estimate_after_ms = 2000; // a transfer running this long shows its time left
    };
    struct Entry {
        QDateTime time;
        QString text;
        QString unit; // the unit connected then (IMEI or relay list name); empty: none
    };
    static constexpr int history_size = 20;

    Status_line(QStatusBar *bar, QProgressBar *progress_bar, QLabel *progress_label,
                QObject *parent = nullptr);

    void set_timing(const Timing &bounds) { timing = bounds; }
    // Milliseconds of a monotonic clock; tests replace it to make transfers look long.
    void set_clock(std::function<qint64()> now_ms) { clock = std::move(now_ms); }

    void show(const QString &text, Status_kind kind);
    void outcome(const QString &text);
    void started(const QString &text);
    void routine(const QString &text);
    void exchange(const QString &text);
    // Percentage of the transfer under way; 0 ends it.
    void progress(int percent);
    // The unit the next outcomes concern, so that a session with several units reads apart.
    void set_unit(const QString &name) { unit = name; }
    // The language changed: `old_text`, shown or waiting to be, reads `new_text` from now on.
    // Its place (held outcome, waiting routine text) stays as it was.
    void retranslate_text(const QString &old_text, const QString &new_text);

    // The last outcomes, oldest first.
    QList<Entry> history() const { return entries; }
    // One line per outcome, oldest first, each with its time of day and unit.
    static QString history_line(const Entry &entry);

signals:
    void history_changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void display(const QString &text);
    void note_outcome(const QString &text);
    void adopt(const QString &message);
    void hold_ended();
    void exchange_is_slow();
    void update_tooltip();
    void retranslate();
    void update_progress_label(int percent);

    QStatusBar *bar;
    QProgressBar *progress_bar;
    QLabel *progress_label;
    Timing timing;
    std::function<qint64()> clock;
    QTimer *hold_timer;
    QTimer *exchange_timer;
    QString pending_routine;  // arrived while an outcome was held
    QString pending_exchange; // named once exchange_timer fires
    QList<Entry> entries;
    QString unit;
    bool displaying = false;       // our own text is being put on the bar
    qint64 transfer_start_ms = -1; // clock at the transfer's first percentage; -1: none
    int transfer_start_percent = 0;
};
