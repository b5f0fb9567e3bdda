#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;

// Lets the user pick one unit of the relay server's list, narrowed by a filter text.
class select_device_dialog : public QDialog
{
    Q_OBJECT
public:
    explicit select_device_dialog(QStringList list, QWidget *parent = nullptr);

    const QStringList all_entries;
    QString selected_entry; // the list's current item; empty while there is none

    // Starts on `entry` (when listed): Enter or Ok takes it.
    void preselect(const QString &entry);

public slots:
    // Shows the entries containing `filterdata` regardless of case, in list order.
    void filter_devs(QString filterdata);
    void select_device(QString device);
    // "Ok": accepts only while an entry is selected. (Named after the button's action; it
    // hides QDialog's signal of the same name, which this class never uses.)
    void accepted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *filter_edit = nullptr;
    QListWidget *device_list = nullptr;
};
