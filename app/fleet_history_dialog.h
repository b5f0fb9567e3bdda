#pragma once

#include "fleet_job.h"

#include <QDialog>
#include <QList>
#include <QString>

// One unit's job in a campaign, and every attempt at it: which worker, when, how it ended and
// at which step, and each attempt's full record, as the production view shows a unit's.
class Fleet_history_dialog : public QDialog
{
    Q_OBJECT
public:
    Fleet_history_dialog(const Fleet_job &job, const QList<Fleet_attempt> &attempts,
                         QWidget *parent = nullptr);

    // A job's state in the operator's words ("ожидает", "готово", ...).
    static QString state_words(Fleet_job_state state);
    // The history as the dialog shows it (HTML).
    static QString html(const Fleet_job &job, const QList<Fleet_attempt> &attempts);
};
