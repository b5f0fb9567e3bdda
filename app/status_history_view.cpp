/*
 * Shows a heading above a list of recent status outcomes. The rows are rebuilt in full from
 * whatever history show_history() is given, with Status_line formatting each line, while the
 * heading and the accessible names are set at construction and again whenever the language
 * changes.
 */
#include "status_history_view.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

Status_history_view::Status_history_view(QWidget *parent)
    : QWidget(parent), heading_(new QLabel(this)), list_(new QListWidget(this))
{
    setObjectName(QStringLiteral("StatusHistory"));
    list_->setObjectName(QStringLiteral("StatusHistoryList"));
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    heading_->setBuddy(list_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(heading_);
    layout->addWidget(list_);
    retranslate();
}

void Status_history_view::show_history(const QList<Status_line::Entry> &history)
{
    list_->clear();
    for (const Status_line::Entry &entry : history)
        list_->addItem(Status_line::history_line(entry));
    // The newest entry is the last row, so a long list has to be scrolled to show it.
    list_->scrollToBottom();
}

void Status_history_view::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void Status_history_view::retranslate()
{
    heading_->setText(tr("Последние сообщения"));
    setAccessibleName(heading_->text());
    list_->setAccessibleName(heading_->text());
}
