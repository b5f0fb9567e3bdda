/*
 * Turns one finished record into a single HTML string and shows it in a read-only browser. The
 * static html() builds the text without needing a dialog, while the constructor only wraps it in
 * widgets. It writes a table of captioned rows through row(), then a table of steps, then a table
 * of checked values if there are some. Step names and failure reasons come from Production_tile,
 * so the tile and the dialog use the same words.
 */
#include "provision_record_dialog.h"

#include "production_tile.h"
#include "peer_text.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace
{

// Escapes the value twice, with HTML last, so that markup characters left after peer_text::escaped
// are shown instead of interpreted. An empty value becomes a dash, which lets callers pass an
// empty string for "not known". Both texts go into one arg() call, so a "%2" inside the caption is
// not taken for a placeholder.
QString row(const QString &caption, const QString &value)
{
    return QStringLiteral("<tr><th align=left>%1</th><td>%2</td></tr>")
        .arg(caption.toHtmlEscaped(),
             value.isEmpty() ? QStringLiteral("—") : peer_text::escaped(value).toHtmlEscaped());
}

// An invalid time gives an empty string: a dash in row(), a blank cell in the steps table.
QString local_time(const QDateTime &when)
{
    return when.isValid() ? when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                          : QString();
}

} // namespace

Provision_record_dialog::Provision_record_dialog(const Provision_record &record, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(record.imei.isEmpty()
                       ? tr("Запись устройства")
                       : tr("Запись устройства %1").arg(peer_text::escaped(record.imei)));
    auto *column = new QVBoxLayout(this);
    auto *text = new QTextBrowser(this);
    text->setObjectName(QStringLiteral("RecordText"));
    // Reads back the title set above, so the title has to be set first.
    text->setAccessibleName(windowTitle());
    text->setHtml(html(record));
    column->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setAccessibleName(tr("Закрыть"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    resize(640, 560);
}

QString Provision_record_dialog::html(const Provision_record &record)
{
    // A value other than "yes" or "no" leaves the verdict empty, and its row then shows a dash.
    QString verdict = record.verified == QLatin1String("yes")  ? tr("совпали")
                      : record.verified == QLatin1String("no") ? tr("не совпали")
                                                               : QString();
    QString text = QStringLiteral("<table cellspacing=2 cellpadding=2>");
    text += row(tr("Итог"), record.ok ? tr("Годен") : tr("Брак"));
    if (!record.ok) {
        text += row(tr("Шаг"), Production_tile::step_words(record.failed_step));
        text += row(tr("Причина"), Production_tile::reason_words(record));
    }
    text += row(tr("IMEI"), record.imei);
    // Type 0 counts as unknown and is shown as a dash.
    text +=
        row(tr("Тип устройства"), record.unit_type ? QString::number(record.unit_type) : QString());
    text += row(tr("Станция"), record.station);
    text += row(tr("Место"), record.target);
    text += row(tr("Начало"), local_time(record.started));
    text += row(tr("Конец"), local_time(record.finished));
    text += row(tr("Прошивка до"), record.firmware_before);
    text += row(tr("Прошивка после"), record.firmware_after);
    text += row(tr("SHA-256 настроек"), record.settings_sha256);
    text += row(tr("Проверка записи"), verdict);
    text += row(tr("Оставлены"), record.kept.join(QStringLiteral(", ")));
    text += row(tr("Версия CAN"), record.can_version);
    text += row(tr("Этикетка"), record.label);
    text += QStringLiteral("</table><h4>%1</h4><table cellspacing=2 cellpadding=2>")
                .arg(tr("Шаги").toHtmlEscaped());
    for (const Provision_step_time &step : record.steps) {
        // Dividing by 1000.0 keeps the fraction: 12340 ms gives 12.34 and is shown as 12.3.
        text +=
            QStringLiteral("<tr><td>%1</td><td>%2</td><td align=right>%3</td><td>%4</td></tr>")
                .arg(Production_tile::step_words(step.step).toHtmlEscaped(),
                     local_time(step.started), tr("%1 с").arg(step.duration_ms / 1000.0, 0, 'f', 1),
                     (step.ok ? tr("✔ успешно") : tr("✖ ошибка")).toHtmlEscaped());
    }
    text += QStringLiteral("</table>");
    if (!record.checks.isEmpty()) {
        text += QStringLiteral("<h4>%1</h4><table cellspacing=2 cellpadding=2>")
                    .arg(tr("Проверенные значения").toHtmlEscaped());
        for (const Provision_check &check : record.checks) {
            // The id is filled in by itself, then the three texts in one call, so that a "%3"
            // within the expected value stays as it is.
            text += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>")
                        .arg(check.id)
                        .arg(check.expected.toHtmlEscaped(), check.value.toHtmlEscaped(),
                             (check.passed ? tr("✔ в норме") : tr("✖ вне нормы")).toHtmlEscaped());
        }
        text += QStringLiteral("</table>");
    }
    return text;
}
