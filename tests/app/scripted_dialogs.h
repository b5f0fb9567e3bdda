#pragma once

#include "user_dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>

// Answers the main window's modal dialogs from a script and records every message shown.
class scripted_dialogs : public user_dialogs
{
public:
    struct Message {
        QString kind; // "critical", "warning", "information", "question" or "report"
        QString title;
        QString text;
    };
    struct Shared {
        QList<Message> messages;
        QList<std::optional<QString>> pin_answers; // taken in order; nothing left: cancel
        QStringList pin_notices;                   // what each PIN dialog said first
        QString file_name;                         // every file dialog's answer
        QStringList file_captions;
        QStringList file_filters;
        QStringList suggested_names; // what each save dialog started with
        QString device_answer;       // empty: the user declines
        QStringList offered_devices;
        QString preselected_device;                   // what the last unit list started on
        std::function<void()> while_information_open; // runs while an information box is open
        std::optional<QString>
            printer_answer; // the printer chosen; nothing: the dialog is cancelled
        int printer_dialogs = 0;
        bool question_answer = false;                 // every question's answer (No by default)
        std::optional<QString> text_answer;           // every line asked for; nothing: cancel
        QStringList text_labels;                      // what each such dialog asked
        // The question about unwritten edits: its answer, and what each one was asked with.
        Unwritten_edits_answer unwritten_answer = Unwritten_edits_answer::cancel;
        QList<std::pair<int, bool>> unwritten_questions; // (settings changed, can write)
        // The comparison views shown through compare_settings, and how each is answered.
        struct Comparison {
            QVector<Settings_difference> rows;
            Settings_compare_dialog::Texts texts;
        };
        QList<Comparison> comparisons;
        Settings_compare_dialog::Choice comparison_choice = Settings_compare_dialog::Choice::cancel;
        std::function<void()> while_comparison_open; // runs while a comparison is open
        // The rows left ticked in a comparison; unset: every row.
        std::function<bool(const Settings_difference &)> comparison_ticks;
        int answer_index = 0;                 // every choose_answer's answer (0: the default)
        QList<QStringList> answers_offered;   // what each such question offered
        std::optional<int> item_answer;       // every list choice; nothing: cancel
        QList<QStringList> items_offered;     // what each list offered
    };

    explicit scripted_dialogs(Shared &shared) : script(shared) {}

    void critical(QWidget *, const QString &title, const QString &text) override
    {
        script.messages.append({QStringLiteral("critical"), title, text});
    }
    void warning(QWidget *, const QString &title, const QString &text) override
    {
        script.messages.append({QStringLiteral("warning"), title, text});
    }
    void information(QWidget *, const QString &title, const QString &text) override
    {
        script.messages.append({QStringLiteral("information"), title, text});
        if (script.while_information_open)
            script.while_information_open();
    }
    bool question(QWidget *, const QString &title, const QString &text) override
    {
        script.messages.append({QStringLiteral("question"), title, text});
        return script.question_answer;
    }
    int choose_answer(QWidget *, const QString &title, const QString &text,
                      const QStringList &answers) override
    {
        script.messages.append({QStringLiteral("choice"), title, text});
        script.answers_offered << answers;
        return script.answer_index;
    }
    std::optional<int> choose_item(QWidget *, const QString &, const QString &,
                                   const QStringList &items, int) override
    {
        script.items_offered << items;
        return script.item_answer;
    }
    std::optional<QString> ask_text(QWidget *, const QString &, const QString &label,
                                    const QString &) override
    {
        script.text_labels << label;
        return script.text_answer;
    }
    Unwritten_edits_answer unwritten_edits(QWidget *, int changed, bool can_write) override
    {
        script.unwritten_questions.append({changed, can_write});
        return script.unwritten_answer;
    }
    std::optional<QString> ask_pin(QWidget *, const QString &notice) override
    {
        script.pin_notices << notice;
        if (script.pin_answers.isEmpty())
            return std::nullopt;
        return script.pin_answers.takeFirst();
    }
    QString open_file_name(QWidget *, const QString &caption, const QString &filter) override
    {
        return file_answer(caption, filter);
    }
    QString save_file_name(QWidget *, const QString &caption, const QString &filter,
                           const QString &suggested) override
    {
        script.suggested_names << suggested;
        return file_answer(caption, filter);
    }
    std::optional<QString> choose_device(const QStringList &entries,
                                         const QString &preselected) override
    {
        script.offered_devices = entries;
        script.preselected_device = preselected;
        if (script.device_answer.isEmpty())
            return std::nullopt;
        return script.device_answer;
    }

    std::optional<QString> choose_printer(QWidget *) override
    {
        ++script.printer_dialogs;
        return script.printer_answer;
    }
    // A report's list follows its text after a line break.
    void report(QWidget *, const QString &title, const QString &text,
                const QString &details) override
    {
        script.messages.append(
            {QStringLiteral("report"), title, text + QLatin1Char('\n') + details});
    }

    Settings_review_answer compare_settings(QWidget *, const QVector<Settings_difference> &rows,
                                            const Settings_compare_dialog::Texts &texts) override
    {
        script.comparisons.append({rows, texts});
        if (script.while_comparison_open)
            script.while_comparison_open();
        if (!script.comparison_ticks)
            return {script.comparison_choice, rows}; // every row stays ticked
        QVector<Settings_difference> ticked;
        std::copy_if(rows.cbegin(), rows.cend(), std::back_inserter(ticked),
                     script.comparison_ticks);
        return {script.comparison_choice, ticked};
    }

private:
    QString file_answer(const QString &caption, const QString &filter)
    {
        script.file_captions << caption;
        script.file_filters << filter;
        return script.file_name;
    }

    Shared &script;
};
