/*
 * Builds a window on one job's history, with its whole text made once by html() in the
 * constructor, so an open window does not follow later changes to the job. html() writes a table
 * about the job, then a headed table for each attempt in the order of the list. State and outcome
 * enums become words on the way, and each value in those tables goes through row(), which escapes
 * it for HTML.
 */
#include "fleet_history_dialog.h"

#include "peer_text.h"
#include "provision_record_dialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace
{

// An empty value becomes a dash, so callers can pass an unset field or an invalid time without a
// check of their own. HTML escaping comes last, so a "<" left in the value shows as a character
// and starts no tag. Both strings go into one arg() call, which fills the places in a single pass:
// a "%2" inside a caption stays as it is.
QString row(const QString &caption, const QString &value)
{
    return QStringLiteral("<tr><th align=left>%1</th><td>%2</td></tr>")
        .arg(caption.toHtmlEscaped(),
             value.isEmpty() ? QStringLiteral("—") : peer_text::escaped(value).toHtmlEscaped());
}

// An invalid time gives an empty string rather than a made-up date, and row() then shows the dash.
QString local_time(const QDateTime &when)
{
    return when.isValid() ? when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                          : QString();
}

QString outcome_text(Fleet_attempt_outcome outcome)
{
    switch (outcome) {
    case Fleet_attempt_outcome::running:
        return Fleet_history_dialog::tr("идёт");
    case Fleet_attempt_outcome::ok:
        return Fleet_history_dialog::tr("все шаги пройдены");
    case Fleet_attempt_outcome::failed:
        return Fleet_history_dialog::tr("шаг не пройден");
    case Fleet_attempt_outcome::stopped:
        return Fleet_history_dialog::tr("остановлена работником");
    case Fleet_attempt_outcome::abandoned:
        return Fleet_history_dialog::tr("брошена: работник перестал продлевать аренду");
    // Listed instead of a default label, so that a compiler which checks enum switches can point
    // out an outcome added later without its words. It ends in the empty string below.
    case Fleet_attempt_outcome::count:
        break;
    }
    return QString();
}

} // namespace

Fleet_history_dialog::Fleet_history_dialog(const Fleet_job &job,
                                           const QList<Fleet_attempt> &attempts, QWidget *parent)
    : QDialog(parent)
{
    // The title falls back to the campaign's target while the job has no unit id. It is set before
    // the text browser is made, because the browser takes its accessible name from windowTitle().
    setWindowTitle(tr("История устройства %1 в кампании %2")
                       .arg(peer_text::escaped(job.unit_id.isEmpty() ? job.target : job.unit_id),
                            job.campaign));
    auto *column = new QVBoxLayout(this);
    auto *text = new QTextBrowser(this);
    text->setObjectName(QStringLiteral("HistoryText"));
    text->setAccessibleName(windowTitle());
    text->setHtml(html(job, attempts));
    column->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setAccessibleName(tr("Закрыть"));
    // The standard Close button has the reject role, so the box reports a click on it as
    // rejected(), not accepted().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    resize(720, 600);
}

QString Fleet_history_dialog::state_words(Fleet_job_state state)
{
    switch (state) {
    case Fleet_job_state::pending:
        return tr("ожидает");
    case Fleet_job_state::running:
        return tr("идёт");
    case Fleet_job_state::done:
        return tr("готово");
    case Fleet_job_state::failed:
        return tr("ошибка");
    case Fleet_job_state::expired:
        return tr("истекло");
    case Fleet_job_state::cancelled:
        return tr("отменено");
    case Fleet_job_state::skipped:
        return tr("пропущено");
    case Fleet_job_state::count:
        break;
    }
    return QString();
}

QString Fleet_history_dialog::html(const Fleet_job &job, const QList<Fleet_attempt> &attempts)
{
    QString text = QStringLiteral("<table cellspacing=2 cellpadding=2>");
    text += row(tr("Цель кампании"), job.target);
    text += row(tr("Устройство на сервере"), job.unit_id);
    text += row(tr("IMEI"), job.imei);
    text += row(tr("Состояние"), state_words(job.state));
    text += row(tr("Причина"), job.reason);
    text += row(tr("Попыток"), QString::number(job.attempts));
    text += QStringLiteral("</table>");
    // Without attempts the loop below adds nothing, so this paragraph tells the operator why the
    // history is empty.
    if (attempts.isEmpty())
        text += QStringLiteral("<p>%1</p>").arg(tr("Попыток ещё не было: устройство не "
                                                   "появлялось в списке сервера в открытой "
                                                   "волне.")
                                                     .toHtmlEscaped());
    for (const Fleet_attempt &a : attempts) {
        text += QStringLiteral("<h3>%1</h3><table cellspacing=2 cellpadding=2>")
                    .arg(tr("Попытка %1").arg(a.number).toHtmlEscaped());
        text += row(tr("Работник"), a.worker);
        text += row(tr("Начало"), local_time(a.started));
        text += row(tr("Конец"), local_time(a.ended));
        text += row(tr("Итог"), outcome_text(a.outcome));
        if (!a.record) { // the record says where and why itself
            text += row(tr("Шаг"), a.step);
            text += row(tr("Причина"), a.reason);
        }
        text += QStringLiteral("</table>");
        // Added after the attempt's table is closed and without row(): the record's HTML is taken
        // as finished markup, so its own function has to do the escaping.
        if (a.record)
            text += Provision_record_dialog::html(*a.record);
    }
    return text;
}
