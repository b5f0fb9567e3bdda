#pragma once

#include "settings_compare_dialog.h"
#include "unwritten_edits_question.h"

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;
class Support_bundle;

// Every modal question and message the main window puts to the user, in one place, so that
// tests can answer them without a person (and without timers racing modal loops).
class user_dialogs
{
public:
    virtual ~user_dialogs() = default;

    virtual void critical(QWidget *parent, const QString &title, const QString &text);
    virtual void warning(QWidget *parent, const QString &title, const QString &text);
    virtual void information(QWidget *parent, const QString &title, const QString &text);
    // A yes/no question whose default answer is No; true when the user chose Yes.
    virtual bool question(QWidget *parent, const QString &title, const QString &text);

    // The PIN, entered hidden; nothing when the dialog was cancelled. `notice` says why it is
    // asked (empty: no reason to give).
    virtual std::optional<QString> ask_pin(QWidget *parent, const QString &notice);
    // A question answered by one of `answers`; the first is the default and the Escape key's
    // answer. The index of the answer chosen.
    virtual int choose_answer(QWidget *parent, const QString &title, const QString &text,
                              const QStringList &answers);
    // One of `items`, starting on `current`; nothing when the dialog was cancelled.
    virtual std::optional<int> choose_item(QWidget *parent, const QString &title,
                                           const QString &label, const QStringList &items,
                                           int current);
    // A line of text; nothing when the dialog was cancelled. `initial`: the text it starts with.
    virtual std::optional<QString> ask_text(QWidget *parent, const QString &title,
                                            const QString &label, const QString &initial);
    // Empty when cancelled.
    virtual QString open_file_name(QWidget *parent, const QString &caption, const QString &filter);
    // `suggested`: the name the dialog starts with.
    virtual QString save_file_name(QWidget *parent, const QString &caption, const QString &filter,
                                   const QString &suggested = QString());
    // One entry of the relay server's unit list; nothing when the user declined. `preselected`
    // (when not empty) is the entry the list starts on.
    virtual std::optional<QString> choose_device(const QStringList &entries,
                                                 const QString &preselected);
    // The print dialog on a screen-resolution printer: the chosen printer's name, nothing when
    // the dialog was cancelled.
    virtual std::optional<QString> choose_printer(QWidget *parent);
    // A message with a list the user can select and copy (`details`, one entry per line).
    virtual void report(QWidget *parent, const QString &title, const QString &text,
                        const QString &details);
    // The comparison of a settings file with the unit: which rows to write, if any.
    // `unit_read_at`: when the unit's side of the rows was read from it.
    virtual Settings_review_answer review_settings(QWidget *parent,
                                                   const QVector<Settings_difference> &rows,
                                                   const QDateTime &unit_read_at);
    // Settings edited and not written are about to be let go (`changed` of them); `can_write`:
    // a unit is there to write them to.
    virtual Unwritten_edits_answer unwritten_edits(QWidget *parent, int changed, bool can_write);
    // What a support bundle holds and masks, before it is saved; true: save it.
    virtual bool preview_support_bundle(QWidget *parent, const Support_bundle &bundle);
    // The comparison view with other texts (two kept copies, or the unit after a firmware
    // update against its copy before): which rows to write, if the texts offer writing.
    virtual Settings_review_answer compare_settings(QWidget *parent,
                                                    const QVector<Settings_difference> &rows,
                                                    const Settings_compare_dialog::Texts &texts);
};
