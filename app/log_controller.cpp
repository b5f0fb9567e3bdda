/*
 * Drives a LOG download into a text view and saves what the view holds. start_download() must run
 * before the first piece arrives: it fixes the insert position and resets the line-break flag that
 * take_piece() then uses for each piece. Saving and log_text() read the view itself, so they cover
 * earlier downloads still shown there as well.
 */
#include "log_controller.h"

#include "cp1251_codec.h"
#include "log_file.h"
#include "transfer_guard.h"
#include "unit_file_name.h"
#include "user_dialogs.h"
#include "user_file.h"

#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTextCodec>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

Log_controller::Log_controller(QMainWindow *main_window, QPlainTextEdit *log_view,
                               Device_config &unit_record, Dialogs dialogs_of,
                               Connected is_connected)
    : QObject(main_window), window(main_window), view(log_view), record(unit_record),
      dialogs(std::move(dialogs_of)), connected(std::move(is_connected)),
      cp1251_codec(::cp1251_codec())
{
    view->setAccessibleName(QStringLiteral("LOG")); // the same word in both languages
}

void Log_controller::start_download()
{
    if (!connected())
        return;
    // characterCount() includes the document's final paragraph separator, so one less is the last
    // cursor position; an empty view gives 1 - 1 = 0.
    log_insert_position = view->document()->characterCount() - 1;
    log_head_starts_with_lf = false;
    emit download_log();
}

void Log_controller::take_piece(const QByteArray &piece)
{
    // The unit sends its LOG last part first: each piece goes in front of the parts of this LOG
    // already shown, so the view reads in file order, after whatever it showed before.
    QString text = cp1251_codec->toUnicode(piece);
    // Pieces come in backwards, so the "\n" is already in the view when its "\r" arrives: after
    // "\ncd", the piece "ab\r" goes in as "ab".
    if (log_head_starts_with_lf && text.endsWith(QLatin1Char('\r')))
        text.chop(1); // a "\r\n" split between two pieces is one line break, not two
    // An empty text puts nothing in front, so the flag must go on describing the piece shown
    // before.
    if (!text.isEmpty())
        log_head_starts_with_lf = text.startsWith(QLatin1Char('\n'));
    QTextDocument *document = view->document();
    QTextCursor cursor(document);
    // The position stays the same for the whole download, which is what puts each piece ahead of
    // the one before it. The min() covers a view that has become shorter since the start, as Qt
    // ignores a position beyond the end.
    cursor.setPosition(std::min(log_insert_position, document->characterCount() - 1));
    cursor.insertText(text);
    cursor.movePosition(QTextCursor::End);
    view->setTextCursor(cursor);
    view->ensureCursorVisible();
}

std::optional<QString> Log_controller::log_text() const
{
    const QString text = view->toPlainText();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

void Log_controller::save_to_file()
{
    const QString name =
        dialogs().save_file_name(window, tr("Укажите место сохранения"), tr("Файлы LOG (*.log)"),
                                 Unit_file_name::for_unit(record, QStringLiteral("log")));
    // No name means there is nothing to save to, so it ends without a message.
    if (name.isEmpty())
        return;
    switch (log_file::save(name, view->toPlainText())) {
    case log_file::Result::ok:
        break;
    case log_file::Result::cannot_write:
        show_file_error(tr("Не удается записать файл"));
        break;
    case log_file::Result::not_regular:
        show_file_error(Transfer_guard::file_text(User_file::Problem::not_regular, name));
        break;
    // Takes the remaining result, cannot_open.
    default:
        show_file_error(tr("Не удается открыть файл, возможно он открыт в другом приложении"));
        break;
    }
}

void Log_controller::show_file_error(const QString &text)
{
    dialogs().critical(window, tr("Ошибка"), text);
}
