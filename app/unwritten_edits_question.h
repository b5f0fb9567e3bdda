#pragma once

#include <QMessageBox>

class QAbstractButton;

// What the user wants done with settings edited but not yet written, before the window lets
// them go.
enum class Unwritten_edits_answer { write, discard, cancel };

// "Записать / Не записывать / Отмена" with the number of settings changed; Cancel is the
// default and the Escape key's answer. Without a unit to write to, "Записать" is not offered.
class Unwritten_edits_question : public QMessageBox
{
    Q_OBJECT
public:
    Unwritten_edits_question(int changed, bool can_write, QWidget *parent = nullptr);

    Unwritten_edits_answer answer() const;

private:
    QAbstractButton *write_button = nullptr;
    QAbstractButton *discard_button = nullptr;
};
