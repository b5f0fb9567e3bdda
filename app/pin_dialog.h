#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

// Asks for the unit's four-digit PIN, hidden as it is typed. Only digits can be typed; OK with
// fewer than four keeps the dialog open and says why. A notice above the field tells why it is
// asked again (the unit refused the last PIN).
class pin_dialog : public QDialog
{
    Q_OBJECT
public:
    explicit pin_dialog(const QString &notice, QWidget *parent = nullptr);

    QString pin() const;
    // The line under the title: the notice, or why OK did not close the dialog.
    QString message() const;

public slots:
    void accept() override;

private:
    void show_message(const QString &text);
    void fit_title();

    QLabel *message_label = nullptr;
    QLineEdit *pin_edit = nullptr;
};
