#pragma once

#include "status_line.h"

#include <QWidget>

class QLabel;
class QListWidget;

// The last outcomes of the status bar, each with its time, newest at the bottom: a technician
// can read again what flashed by while they looked elsewhere.
class Status_history_view : public QWidget
{
    Q_OBJECT
public:
    explicit Status_history_view(QWidget *parent = nullptr);

    void show_history(const QList<Status_line::Entry> &history);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QLabel *heading;
    QListWidget *list;
};
