#pragma once

#include "settings_history.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

// "История": the settings kept of one unit, newest first, with when and what happened. One
// entry can be compared with the connected unit (and written back from the comparison), two
// entries with each other.
class Settings_history_dialog : public QDialog
{
    Q_OBJECT
public:
    Settings_history_dialog(const Settings_history &history, QWidget *parent = nullptr);

    // Lists the units with a history and shows `imei`'s (the connected unit's, when known).
    void show_unit(const QString &imei);
    // Whether comparing with the unit is offered.
    void set_unit_connected(bool connected);
    QString imei() const;
    QVector<Settings_history::Entry> shown_entries() const { return shown; }
    void select_rows(const QList<int> &rows);

    QTreeWidget *list() const { return entries_view; }
    QPushButton *compare_with_unit_button() const { return with_unit; }
    QPushButton *compare_entries_button() const { return between; }

signals:
    void compare_with_unit_wanted(Settings_history::Entry entry);
    // `older` and `newer` by their time.
    void compare_entries_wanted(Settings_history::Entry older, Settings_history::Entry newer);

protected:
    void changeEvent(QEvent *event) override;

private:
    void name();
    void fill();
    QList<int> selected_rows() const;
    QVector<Settings_history::Entry> selected() const;
    void follow_selection();
    void compare_with_unit();
    void compare_entries();

    Settings_history history;
    QVector<Settings_history::Entry> shown;
    bool unit_connected = false;
    QComboBox *unit_choice;
    QLabel *unit_label;
    QLabel *summary;
    QTreeWidget *entries_view;
    QPushButton *with_unit;
    QPushButton *between;
    QPushButton *close_button;
};
