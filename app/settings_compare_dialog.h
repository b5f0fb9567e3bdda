#pragma once

#include "settings_diff.h"

#include <QDateTime>
#include <QDialog>
#include <QVector>

class QCheckBox;
class QStandardItemModel;
class QTreeView;
class QVBoxLayout;

// Shows what a settings file would change on the connected unit, one row per setting with
// both values as the pages show them, and lets the user tick the rows to write.
class Settings_compare_dialog : public QDialog
{
    Q_OBJECT
public:
    enum class Choice {
        cancel,
        write_chosen, // the ticked rows on top of the unit's own settings, then upload
        load_file,    // the whole file into the editor, as without a unit
        write_all,    // every row's right-hand value on top of the unit's settings, then upload
        take_unit,    // the unit's settings as they are; nothing is written
    };

    // What the view says around the rows: a settings file against the unit (file_texts), two
    // kept copies (history), or the unit after a firmware update against its copy before.
    struct Texts {
        QString title;
        QString summary;
        QString left_column;  // the unit_value side
        QString right_column; // the file_value side
        QString write_button; // empty: nothing can be written from here
        bool offer_load = false;
        QString write_all_button; // empty: not offered
        QString take_unit_button; // empty: not offered
        QString cancel_button; // empty: "Отмена" (or "Закрыть" when nothing is written)
    };
    static Texts file_texts(int rows, const QDateTime &unit_read_at);
    // New settings made without a unit against the unit of the same type just connected.
    static Texts new_settings_texts(int rows, int unit_type, const QDateTime &unit_read_at);

    // `unit_read_at`: when the unit's values were read from it, said above the rows.
    Settings_compare_dialog(const QVector<Settings_difference> &rows, const QDateTime &unit_read_at,
                            QWidget *parent = nullptr);
    Settings_compare_dialog(const QVector<Settings_difference> &rows, const Texts &texts,
                            QWidget *parent = nullptr);

    // The rows as a model: page, caption, the unit's value, the file's value; the first
    // column carries the check box. Every row starts ticked.
    static QStandardItemModel *new_model(const QVector<Settings_difference> &rows, QObject *parent);
    static QStandardItemModel *new_model(const QVector<Settings_difference> &rows, QObject *parent,
                                         const Texts &texts);

    Choice choice() const { return chosen_action; }
    QVector<Settings_difference> chosen_rows() const;
    void set_row_checked(int row, bool checked);
    void set_all_checked(bool checked);
    QStandardItemModel *model() const { return rows_model; }

private:
    void add_buttons(const Texts &texts, QVBoxLayout *layout);
    void follow_row_checks();
    void finish(Choice choice);

    QVector<Settings_difference> rows;
    QStandardItemModel *rows_model;
    QTreeView *view;
    QCheckBox *select_all;
    Choice chosen_action = Choice::cancel;
};

// What the user chose in the comparison.
struct Settings_review_answer {
    Settings_compare_dialog::Choice choice = Settings_compare_dialog::Choice::cancel;
    QVector<Settings_difference> rows; // write_chosen: the ticked rows
};
