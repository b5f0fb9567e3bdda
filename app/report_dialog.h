#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;

// A message with a list the user may want to keep: the list is read-only, selectable text, and
// one button copies it whole to the clipboard.
class Report_dialog : public QDialog
{
    Q_OBJECT
public:
    Report_dialog(const QString &title, const QString &text, const QString &details,
                  QWidget *parent = nullptr);

    QString details() const;

private:
    void copy_details();

    QPlainTextEdit *details_view = nullptr;
};
