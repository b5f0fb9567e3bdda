/*
 * Asks for a four-digit PIN in a modal-style form with a message line above the field. The
 * validator and the maximum length limit what can be typed, and accept() checks on OK that all
 * four digits are there. The same line carries the caller's notice at first and the length message
 * later, both through show_message().
 */
#include "pin_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

constexpr int pin_length = 4;
// Room a title bar takes besides the title: the window icon and the close button, with margins.
constexpr int title_bar_extra = 140;

} // namespace

pin_dialog::pin_dialog(const QString &notice, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QCoreApplication::translate("MainWindow", "Введите pin-код"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    message_label = new QLabel(this);
    message_label->setWordWrap(true);
    message_label->setAccessibleName(QCoreApplication::translate("MainWindow", "Сообщение"));

    pin_edit = new QLineEdit(this);
    pin_edit->setEchoMode(QLineEdit::Password);
    pin_edit->setMaxLength(pin_length);
    pin_edit->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhHiddenText | Qt::ImhSensitiveData);
    // The pattern has to admit 0 to 3 digits too, or nothing could be typed step by step. Its 4
    // repeats pin_length, so the two change together.
    pin_edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), this));
    pin_edit->setAccessibleName(QStringLiteral("PIN:"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &pin_dialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &pin_dialog::reject);
    for (QAbstractButton *button : buttons->buttons())
        button->setAccessibleName(button->text());

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("PIN:"), pin_edit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(message_label);
    layout->addLayout(form);
    layout->addWidget(buttons);

    show_message(notice);
    fit_title();
}

QString pin_dialog::pin() const
{
    // Gives whatever is in the field, even after Cancel; four digits are certain only once
    // accept() has closed the dialog.
    return pin_edit->text();
}

QString pin_dialog::message() const
{
    return message_label->text();
}

void pin_dialog::accept()
{
    // The field cannot hold more than four characters, so this catches short input: "12" has size
    // 2 and keeps the dialog open.
    if (pin_edit->text().size() != pin_length) {
        show_message(QCoreApplication::translate("MainWindow", "Пин-код состоит из четырех цифр"));
        pin_edit->setFocus();
        return;
    }
    QDialog::accept();
}

void pin_dialog::show_message(const QString &text)
{
    message_label->setText(text);
    // An empty text hides the label, so it takes no room in the layout.
    message_label->setVisible(!text.isEmpty());
}

// The window manager cuts a title that is wider than the window: make room for it.
void pin_dialog::fit_title()
{
    // The title may be drawn in either font, so the wider measurement counts: a title of 150 px
    // gives a minimum width of 290.
    const QFontMetrics title_font(QApplication::font("QMdiSubWindowTitleBar"));
    const QFontMetrics body_font(font());
    const int title = std::max(title_font.horizontalAdvance(windowTitle()),
                               body_font.horizontalAdvance(windowTitle()));
    setMinimumWidth(title + title_bar_extra);
}
