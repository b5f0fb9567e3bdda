/*
 * Decides which text the status bar shows and for how long, and drives the progress bar beside it.
 * Texts arrive through the public methods or straight on the bar, where adopt() picks them up by
 * signal. Outcomes are recorded and start the hold timer; a routine text arriving during the hold
 * waits until hold_ended(). An exchange text is kept back by a second timer and takes the routine
 * path once that fires. Progress is independent of the texts and keeps its own starting point for
 * the estimate.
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

// Counts up from the first call, which starts the static timer, so only differences between two
// readings mean anything.
qint64 monotonic_ms()
{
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
    const qint64 hours = seconds / 3600;
    // Minutes wrap at 60 and are padded only when hours precede them: 3725 s gives 1 hour, 62 % 60
    // = 2 minutes and 5 seconds, hence "1:02:05".
    const QString minutes_seconds =
        QStringLiteral("%1:%2")
            .arg(hours ? (seconds / 60) % 60 : seconds / 60, hours ? 2 : 1, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours ? QStringLiteral("%1:%2").arg(hours).arg(minutes_seconds) : minutes_seconds;
}

} // namespace

Status_line::Status_line(QStatusBar *bar, QProgressBar *progress_bar, QLabel *progress_label,
                         QObject *parent)
    : QObject(parent), bar_(bar), progress_bar_(progress_bar), progress_label_(progress_label),
      clock_(monotonic_ms), hold_timer_(new QTimer(this)), exchange_timer_(new QTimer(this))
{
    hold_timer_->setSingleShot(true);
    exchange_timer_->setSingleShot(true);
    connect(hold_timer_, &QTimer::timeout, this, &Status_line::hold_ended);
    connect(exchange_timer_, &QTimer::timeout, this, &Status_line::exchange_is_slow);
    // Fires for this class's own texts too; adopt() tells them apart by displaying_.
    connect(bar_, &QStatusBar::messageChanged, this, &Status_line::adopt);
    bar_->installEventFilter(this); // its texts follow the language
    progress_bar_->hide();
    progress_label_->hide();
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
    exchange_timer_->stop();
    // A routine text still waiting is older than this outcome and would replace it when the hold
    // ends.
    pending_routine_.clear();
    display(text);
    note_outcome(text);
}

// The user asked for something new: what they see now is about that.
void Status_line::started(const QString &text)
{
    exchange_timer_->stop();
    // With the hold ended, the next routine text shows at once instead of queueing behind the
    // earlier outcome.
    hold_timer_->stop();
    pending_routine_.clear();
    display(text);
}

void Status_line::routine(const QString &text)
{
    exchange_timer_->stop(); // the exchange it named is over
    if (hold_timer_->isActive()) {
        // There is one slot, so a later routine text overwrites an earlier one and only the newest
        // appears after the hold.
        pending_routine_ = text;
        return;
    }
    display(text);
}

// Each exchange starts when the one before it ended: a new text restarts the wait.
void Status_line::exchange(const QString &text)
{
    pending_exchange_ = text;
    exchange_timer_->start(timing_.slow_exchange_ms);
}

void Status_line::exchange_is_slow()
{
    // Going through routine() makes a slow exchange wait its turn while an outcome is held.
    const QString text = pending_exchange_;
    routine(text);
}

void Status_line::display(const QString &text)
{
    // showMessage() emits messageChanged before it returns, so the flag must be up during the
    // call; otherwise adopt() would record a routine text as an outcome and start a hold.
    displaying_ = true;
    bar_->showMessage(text);
    displaying_ = false;
}

void Status_line::retranslate_text(const QString &old_text, const QString &new_text)
{
    if (pending_routine_ == old_text)
        pending_routine_ = new_text;
    if (bar_->currentMessage() == old_text)
        display(new_text);
}

void Status_line::note_outcome(const QString &text)
{
    // Starting a running timer restarts it, so each outcome gets the full hold time.
    hold_timer_->start(timing_.hold_ms);
    history_.append({QDateTime::currentDateTime(), text, unit_});
    while (history_.size() > history_size)
        history_.removeFirst();
    update_tooltip();
    emit history_changed();
}

// A text someone put on the bar directly: the result of something the user did.
void Status_line::adopt(const QString &message)
{
    // An empty message means the bar was cleared, which is not an outcome.
    if (displaying_ || message.isEmpty())
        return;
    exchange_timer_->stop();
    pending_routine_.clear();
    note_outcome(message);
}

void Status_line::hold_ended()
{
    if (pending_routine_.isEmpty())
        return; // the outcome stays until something else happens
    display(pending_routine_);
    pending_routine_.clear();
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
    if (history_.isEmpty()) {
        bar_->setToolTip(QString());
        return;
    }
    QStringList lines{tr("Последние сообщения:")};
    for (const Entry &entry : history_)
        lines << history_line(entry);
    bar_->setToolTip(lines.join(QLatin1Char('\n')));
}

void Status_line::retranslate()
{
    progress_bar_->setAccessibleName(tr("Ход передачи"));
    progress_label_->setAccessibleName(progress_bar_->accessibleName());
    update_tooltip();
}

bool Status_line::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == bar_ && event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::eventFilter(watched, event);
}

void Status_line::progress(int percent)
{
    if (percent <= 0) {
        // Makes the next positive percentage count as the start of a new transfer.
        transfer_start_ms_ = -1;
        progress_bar_->setValue(0);
        progress_bar_->hide();
        progress_label_->hide();
        return;
    }
    if (transfer_start_ms_ < 0) {
        transfer_start_ms_ = clock_();
        transfer_start_percent_ = percent;
    }
    progress_bar_->setValue(percent);
    update_progress_label(percent);
    progress_bar_->show();
    progress_label_->show();
}

// The time left assumes the rest goes as fast as what was moved so far.
void Status_line::update_progress_label(int percent)
{
    const qint64 elapsed = clock_() - transfer_start_ms_;
    const int done = percent - transfer_start_percent_;
    // Besides waiting for a steadier estimate, this keeps `done` above zero for the division
    // below.
    if (elapsed < timing_.estimate_after_ms || done <= 0 || percent >= 100) {
        progress_label_->setText(tr("%1 %").arg(percent));
        return;
    }
    // Rounded up to whole seconds: from 1 % to 31 % in 3000 ms, done is 30 and 3000 * 69 / 30 =
    // 6900 ms remain, shown as 7 s.
    const qint64 left_seconds = (elapsed * (100 - percent) / done + 999) / 1000;
    progress_label_->setText(tr("%1 %, осталось %2").arg(percent).arg(duration_text(left_seconds)));
}
