/*
 * Lists past status outcomes under a heading, rebuilding all rows from the history it is given
 * each time. The widget keeps no entries besides the rows, so after a language change only the
 * heading and the accessible names are set again, while the rows keep the text they were built
 * with.
 */
#include "status_history_view.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

Status_history_view::Status_history_view(QWidget *parent)
    : QWidget(parent), heading(new QLabel(this)), list(new QListWidget(this))
{
    setObjectName(QStringLiteral("StatusHistory"));
    list->setObjectName(QStringLiteral("StatusHistoryList"));
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    heading->setBuddy(list);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(heading);
    layout->addWidget(list);
    retranslate();
}

void Status_history_view::show_history(const QList<Status_line::Entry> &history)
{
    list->clear();
    for (const Status_line::Entry &entry : history)
        list->addItem(Status_line::history_line(entry));
    // The history comes oldest first, so the newest row is the last one.
    list->scrollToBottom();
}

void Status_history_view::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void Status_history_view::retranslate()
{
    heading->setText(tr("Последние сообщения"));
    setAccessibleName(heading->text());
    list->setAccessibleName(heading->text());
}
