#include "state_freshness_label.h"

#include <algorithm>

State_freshness_label::State_freshness_label(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("state_freshness"));
    setContentsMargins(6, 0, 6, 0);
    connect(&ticker, &QTimer::timeout, this, &State_freshness_label::show_age);
    set_threshold_ms(default_threshold_ms);
    restart();
}

void State_freshness_label::set_threshold_ms(int ms)
{
    threshold_ms = std::max(1, ms);
    // Whole seconds are shown; a short threshold (tests) is looked at more often.
    ticker.setInterval(std::clamp(threshold_ms / 2, 50, 1000));
}

void State_freshness_label::restart()
{
    refreshed = false;
    slow = false;
    ticker.stop();
    since_restart.start();
    hide();
}

void State_freshness_label::refresh_completed()
{
    if (!refreshed && since_restart.elapsed() > threshold_ms)
        slow = true; // the first refresh alone took that long
    refreshed = true;
    since_refresh.start();
    if (!ticker.isActive())
        ticker.start();
    show_age();
}

void State_freshness_label::show_age()
{
    const qint64 age_ms = since_refresh.elapsed();
    if (age_ms > threshold_ms)
        slow = true;
    const qint64 age_s = age_ms / 1000;
    // "0 s ago" says nothing: the page is as fresh as it gets.
    if (!slow || age_s < 1) {
        hide();
        return;
    }
    const QString text = tr("обновлено %1 с назад").arg(age_s);
    if (text != this->text())
        setText(text);
    show();
}
