#pragma once

#include "provision_record.h"
#include "provision_step.h"
#include "station_slot.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QString>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

// One slot of the production view at a glance: its name, the unit's IMEI once read, the step
// it is at, the transfer's progress, the time it has taken, and the outcome in words and colour
// with a sign, so that it reads without colour too. A finished tile names the label printed
// (by IMEI); a failed one says its step and reason in one line and opens the full record.
class Production_tile : public QFrame
{
    Q_OBJECT
public:
    // `number` counts from 1 and names the slot to the operator; `name` is its port path or
    // relay unit.
    Production_tile(int number, const QString &name, QWidget *parent = nullptr);

    void show_slot(Station_slot::State state, bool removed_since_finish);
    void run_started();
    void show_step(Provision_step step);
    void show_imei(const QString &imei);
    void show_progress(int percent);
    void show_record(const Provision_record &record);
    void show_store_error(const QString &reason);
    void tick(); // the elapsed time, once a second while running

    // For the tests and the screen reader alike: what the tile says.
    QString outcome_text() const;
    QString imei_text() const;
    QString step_text() const;
    QString label_text() const;
    QPushButton *action_button() const { return action; }
    QPushButton *record_button() const { return record; }

    // A step as the operator reads it, in the language shown ("прошивка"); `name` is a
    // record's step_name(), shown as it is when unknown.
    static QString step_words(Provision_step step);
    static QString step_words(const QString &name);
    // A failure's reason in the language shown now, when its run can word it again.
    static QString reason_words(const Provision_record &record);

signals:
    void action_clicked(); // "Старт" or "Повторить"
    void record_wanted();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Every text from what the tile knows, so that a language switch redraws it whole.
    void render();
    void render_outcome();
    void set_outcome(const QString &sign, const QString &words, const QString &colour);
    QLabel *add_line(const QString &object_name);

    int number;
    QLabel *title = nullptr;
    QLabel *imei = nullptr;
    QLabel *step = nullptr;
    QProgressBar *progress = nullptr;
    QLabel *elapsed = nullptr;
    QLabel *outcome = nullptr;
    QLabel *label = nullptr;
    QPushButton *action = nullptr;
    QPushButton *record = nullptr;
    QElapsedTimer clock;

    Station_slot::State state = Station_slot::State::empty;
    bool removed = false;
    std::optional<Provision_step> current_step;
    QString unit_imei;
    std::optional<Provision_record> last_record;
    QString store_error;
};
