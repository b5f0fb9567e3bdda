/*
 * Decides which text the status bar shows and keeps the recent outcomes. Texts come in through
 * show() or the method for their kind, and two single-shot timers delay some of them: hold_timer
 * keeps routine texts off a fresh outcome, exchange_timer holds back an exchange's name until it
 * proves slow. Own texts reach the bar through display(), whose flag lets adopt() tell them from
 * texts put there by others, which are recorded as outcomes. Transfer progress runs apart from
 * this, on clock readings counted from the first percentage.
 */
#include "status_line.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

namespace
{

qint64 monotonic_ms()
{
    // The lambda runs once, on the first call, so readings count from that moment and only
    // differences between them mean anything.
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

// "0:42", "12:05", "1:02:05"
QString duration_text(qint64 seconds)
{
    // 3725 seconds give 1 hour, 62 % 60 = 2 minutes padded to two digits, and 5 seconds:
    // "1:02:05". Below an hour the minutes are not padded.
    const qint64 hours = seconds / 3600;
    const QString minutes_seconds =
        QStringLiteral("%1:%2")
            .arg(hours ? (seconds / 60) % 60 : seconds / 60, hours ? 2 : 1, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours ? QStringLiteral("%1:%2").arg(hours).arg(minutes_seconds) : minutes_seconds;
}

} // namespace

Status_line::Status_line(QStatusBar *status_bar, QProgressBar *transfer_bar, QLabel *transfer_label,
                         QObject *parent)
    : QObject(parent), bar(status_bar), progress_bar(transfer_bar), progress_label(transfer_label),
      clock(monotonic_ms), hold_timer(new QTimer(this)), exchange_timer(new QTimer(this))
{
    hold_timer->setSingleShot(true);
    exchange_timer->setSingleShot(true);
    connect(hold_timer, &QTimer::timeout, this, &Status_line::hold_ended);
    connect(exchange_timer, &QTimer::timeout, this, &Status_line::exchange_is_slow);
    connect(bar, &QStatusBar::messageChanged, this, &Status_line::adopt);
    bar->installEventFilter(this); // its texts follow the language
    progress_bar->hide();
    progress_label->hide();
    retranslate();
}

void Status_line::show(const QString &text, Status_kind kind)
{
    switch (kind) {
    case Status_kind::outcome:
        outcome(text);
        break;
    case Status_kind::started:
        started(text);
        break;
    case Status_kind::routine:
        routine(text);
        break;
    case Status_kind::exchange:
        exchange(text);
        break;
    }
}

void Status_line::outcome(const QString &text)
{
    exchange_timer->stop();
    // A routine text still waiting is older than this outcome and would replace it when the hold
    // ends.
    pending_routine.clear();
    display(text);
    note_outcome(text);
}

// The user asked for something new: what they see now is about that.
void Status_line::started(const QString &text)
{
    exchange_timer->stop();
    hold_timer->stop();
    pending_routine.clear();
    display(text);
}

void Status_line::routine(const QString &text)
{
    exchange_timer->stop(); // the exchange it named is over
    if (hold_timer->isActive()) {
        // Only the latest waiting text is kept; an earlier one is dropped unseen.
        pending_routine = text;
        return;
    }
    display(text);
}

// Each exchange starts when the one before it ended: a new text restarts the wait.
void Status_line::exchange(const QString &text)
{
    pending_exchange = text;
    exchange_timer->start(timing.slow_exchange_ms);
}

void Status_line::exchange_is_slow()
{
    const QString text = pending_exchange;
    // Going through routine() lets a held outcome win here too: the exchange's name then waits
    // like other routine texts.
    routine(text);
}

void Status_line::display(const QString &text)
{
    // showMessage() emits messageChanged before it returns, so the flag must be up around the call
    // or adopt() would record our own text as an outcome.
    displaying = true;
    bar->showMessage(text);
    displaying = false;
}

void Status_line::retranslate_text(const QString &old_text, const QString &new_text)
{
    if (pending_routine == old_text)
        pending_routine = new_text;
    // display() and not outcome(): the hold runs on unchanged and the history gains no second
    // entry.
    if (bar->currentMessage() == old_text)
        display(new_text);
}

void Status_line::note_outcome(const QString &text)
{
    hold_timer->start(timing.hold_ms);
    entries.append({QDateTime::currentDateTime(), text, unit});
    while (entries.size() > history_size)
        entries.removeFirst();
    update_tooltip();
    emit history_changed();
}

// A text someone put on the bar directly: the result of something the user did.
void Status_line::adopt(const QString &message)
{
    // An empty message means the bar was cleared, which is no outcome.
    if (displaying || message.isEmpty())
        return;
    exchange_timer->stop();
    pending_routine.clear();
    note_outcome(message);
}

void Status_line::hold_ended()
{
    if (pending_routine.isEmpty())
        return; // the outcome stays until something else happens
    display(pending_routine);
    pending_routine.clear();
}

QString Status_line::history_line(const Entry &entry)
{
    const QString unit =
        entry.unit.isEmpty() ? QString() : QStringLiteral("[%1]  ").arg(entry.unit);
    return entry.time.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + unit +
           entry.text;
}

void Status_line::update_tooltip()
{
    if (entries.isEmpty()) {
        bar->setToolTip(QString());
        return;
    }
    QStringList lines{tr("Последние сообщения:")};
    for (const Entry &entry : entries)
        lines << history_line(entry);
    bar->setToolTip(lines.join(QLatin1Char('\n')));
}

void Status_line::retranslate()
{
    progress_bar->setAccessibleName(tr("Ход передачи"));
    progress_label->setAccessibleName(progress_bar->accessibleName());
    update_tooltip();
}

bool Status_line::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == bar && event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::eventFilter(watched, event);
}

void Status_line::progress(int percent)
{
    if (percent <= 0) {
        // The mark -1 makes the next positive percentage count as the start of a new transfer.
        transfer_start_ms = -1;
        progress_bar->setValue(0);
        progress_bar->hide();
        progress_label->hide();
        return;
    }
    if (transfer_start_ms < 0) {
        transfer_start_ms = clock();
        transfer_start_percent = percent;
    }
    progress_bar->setValue(percent);
    update_progress_label(percent);
    progress_bar->show();
    progress_label->show();
}

// The time left assumes the rest goes as fast as what was moved so far.
void Status_line::update_progress_label(int percent)
{
    const qint64 elapsed = clock() - transfer_start_ms;
    const int done = percent - transfer_start_percent;
    // Without progress since the first percentage there is no speed to go by, and the division
    // below would be by zero or give a negative time.
    if (elapsed < timing.estimate_after_ms || done <= 0 || percent >= 100) {
        progress_label->setText(tr("%1 %").arg(percent));
        return;
    }
    // Rounded up to whole seconds. From 10 % to 30 % in 4000 ms: 4000 * 70 / 20 = 14000 ms left,
    // shown as 14 s; 14001 ms would show 15 s.
    const qint64 left_seconds = (elapsed * (100 - percent) / done + 999) / 1000;
    progress_label->setText(tr("%1 %, осталось %2").arg(percent).arg(duration_text(left_seconds)));
}
