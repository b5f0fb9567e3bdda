#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

// Says how fresh the shown state page is ("обновлено 3 с назад") once reading its group takes
// longer than a threshold, as it does on a slow link; on a quick link it stays hidden, and so it
// does while the page is less than a second old. A page shown anew, or a unit that comes or
// goes, starts it over.
class State_freshness_label : public QLabel
{
    Q_OBJECT
public:
    static constexpr int default_threshold_ms = 2000;

    explicit State_freshness_label(QWidget *parent = nullptr);

    void set_threshold_ms(int ms);

public slots:
    // The shown page's group was read to its end.
    void refresh_completed();
    // Nothing read for the shown page yet.
    void restart();

private:
    void show_age();

    int threshold_ms = default_threshold_ms;
    bool refreshed = false; // a whole group was read since restart()
    bool slow = false;      // a refresh took longer than the threshold
    QElapsedTimer since_restart;
    QElapsedTimer since_refresh;
    QTimer ticker;
};
