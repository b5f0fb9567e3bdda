/*
 * Shows a message above a read-only box of details and copies that box to the clipboard on
 * request. The box is the only store of the details: details() reads them back from it, and
 * copy_details() uses details().
 */
#include "report_dialog.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

Report_dialog::Report_dialog(const QString &title, const QString &text, const QString &details,
                             QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(text, this);
    label->setWordWrap(true);
    layout->addWidget(label);

    details_view = new QPlainTextEdit(details, this);
    details_view->setReadOnly(true);
    // Has to follow setReadOnly(), which sets interaction flags of its own; this adds selection by
    // keyboard.
    details_view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Long lines (a recipe's mistakes, a path) wrap: nothing is cut off at the right.
    details_view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    details_view->setAccessibleName(text);
    label->setBuddy(details_view);
    layout->addWidget(details_view);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // ActionRole keeps the dialog open after the copy; only the close button is tied to reject().
    QPushButton *copy = buttons->addButton(tr("Копировать"), QDialogButtonBox::ActionRole);
    connect(copy, &QPushButton::clicked, this, &Report_dialog::copy_details);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(640, 320);
}

QString Report_dialog::details() const
{
    return details_view->toPlainText();
}

// Takes the whole text whatever part is selected. Lines wrapped on screen gain no line breaks in
// the copy.
void Report_dialog::copy_details()
{
    QGuiApplication::clipboard()->setText(details());
}
