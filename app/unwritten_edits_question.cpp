#include "unwritten_edits_question.h"

#include <QPushButton>

Unwritten_edits_question::Unwritten_edits_question(int changed, bool can_write, QWidget *parent)
    : QMessageBox(parent)
{
    setIcon(QMessageBox::Warning);
    setWindowTitle(tr("Незаписанные изменения"));
    const QString count =
        tr("Изменено настроек: %n. Изменения не записаны в устройство.", nullptr, changed);
    setText(can_write ? count + QLatin1Char('\n') + tr("Записать их перед тем, как продолжить?")
                      : count + QLatin1Char('\n') + tr("Продолжить без них?"));
    if (can_write)
        write_button = addButton(tr("Записать"), QMessageBox::AcceptRole);
    discard_button = addButton(tr("Не записывать"), QMessageBox::DestructiveRole);
    QPushButton *cancel = addButton(tr("Отмена"), QMessageBox::RejectRole);
    setDefaultButton(cancel);
    setEscapeButton(cancel);
}

Unwritten_edits_answer Unwritten_edits_question::answer() const
{
    // Without the null test, a box with no write button and no click would compare null with null
    // and answer write.
    if (write_button && clickedButton() == write_button)
        return Unwritten_edits_answer::write;
    if (clickedButton() == discard_button)
        return Unwritten_edits_answer::discard;
    return Unwritten_edits_answer::cancel;
}
