#include "user_dialogs.h"

#include "pin_dialog.h"
#include "report_dialog.h"
#include "select_device_dialog.h"
#include "support_bundle_dialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include <algorithm>

void user_dialogs::critical(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::critical(parent, title, text, QMessageBox::Ok);
}

void user_dialogs::warning(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::warning(parent, title, text);
}

void user_dialogs::information(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

std::optional<QString> user_dialogs::ask_text(QWidget *parent, const QString &title,
                                              const QString &label, const QString &initial)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &ok);
    return ok ? std::optional<QString>(text) : std::nullopt;
}

bool user_dialogs::question(QWidget *parent, const QString &title, const QString &text)
{
    // Escape counts as No, the box's only button with a rejecting role, so true needs an explicit
    // Yes.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

int user_dialogs::choose_answer(QWidget *parent, const QString &title, const QString &text,
                                const QStringList &answers)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QList<QAbstractButton *> buttons;
    for (const QString &answer : answers) {
        QPushButton *button = box.addButton(answer, QMessageBox::ActionRole);
        button->setAccessibleName(answer);
        buttons << button;
    }
    if (!buttons.isEmpty()) {
        box.setDefaultButton(static_cast<QPushButton *>(buttons.first()));
        box.setEscapeButton(buttons.first());
    }
    box.exec();
    return std::max(0, int(buttons.indexOf(box.clickedButton())));
}

std::optional<int> user_dialogs::choose_item(QWidget *parent, const QString &title,
                                             const QString &label, const QStringList &items,
                                             int current)
{
    bool ok = false;
    const QString chosen = QInputDialog::getItem(parent, title, label, items, current, false, &ok);
    const int index = int(items.indexOf(chosen));
    return ok && index >= 0 ? std::optional<int>(index) : std::nullopt;
}

Unwritten_edits_answer user_dialogs::unwritten_edits(QWidget *parent, int changed, bool can_write)
{
    Unwritten_edits_question question(changed, can_write, parent);
    question.exec();
    // The result of exec is ignored because it does not identify custom buttons in a useful way;
    // answer looks at the clicked button instead.
    return question.answer();
}

std::optional<QString> user_dialogs::ask_pin(QWidget *parent, const QString &notice)
{
    pin_dialog dialog(notice, parent);
    // An empty optional keeps a cancel apart from any accepted text, even an empty one.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.pin();
}

QString user_dialogs::open_file_name(QWidget *parent, const QString &caption, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QString user_dialogs::save_file_name(QWidget *parent, const QString &caption, const QString &filter,
                                     const QString &suggested)
{
    // Qt takes a file name in this argument as the initial selection, and by default asks before
    // an existing file is chosen.
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

std::optional<QString> user_dialogs::choose_device(const QStringList &entries,
                                                   const QString &preselected)
{
    select_device_dialog dialog(entries, nullptr);
    // This has to come before exec, which returns only once the user has finished with the list.
    dialog.preselect(preselected);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selected_entry;
}

std::optional<QString> user_dialogs::choose_printer(QWidget *parent)
{
    // Declared before the dialog, which keeps a pointer to it, and so destroyed after it. Only the
    // name leaves this function; copies, page range and other choices made in the dialog are lost
    // with the local printer.
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return printer.printerName();
}

void user_dialogs::report(QWidget *parent, const QString &title, const QString &text,
                          const QString &details)
{
    Report_dialog dialog(title, text, details, parent);
    dialog.exec();
}

bool user_dialogs::preview_support_bundle(QWidget *parent, const Support_bundle &bundle)
{
    Support_bundle_dialog dialog(bundle, parent);
    return dialog.exec() == QDialog::Accepted;
}

Settings_review_answer user_dialogs::review_settings(QWidget *parent,
                                                     const QVector<Settings_difference> &rows,
                                                     const QDateTime &unit_read_at)
{
    Settings_compare_dialog dialog(rows, unit_read_at, parent);
    dialog.exec();
    // Both parts are read from the dialog after it closes, and the rows are asked for whatever the
    // choice was.
    return {dialog.choice(), dialog.chosen_rows()};
}

Settings_review_answer user_dialogs::compare_settings(QWidget *parent,
                                                      const QVector<Settings_difference> &rows,
                                                      const Settings_compare_dialog::Texts &texts)
{
    // The texts take the place of the read time and select the other constructor; the answer is
    // collected as in review_settings.
    Settings_compare_dialog dialog(rows, texts, parent);
    dialog.exec();
    return {dialog.choice(), dialog.chosen_rows()};
}
