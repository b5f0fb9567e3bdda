#include "status_history_view.h"

#include <QEvent>
#include <QListWidget>
#include <QVBoxLayout>

Status_history_view::Status_history_view(QWidget *parent)
    : QGroupBox(parent), list_(new QListWidget(this))
{
    setObjectName(QStringLiteral("StatusHistory"));
    list_->setObjectName(QStringLiteral("StatusHistoryList"));
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    retranslate();
}

void Status_history_view::show_history(const QList<Status_line::Entry> &history)
{
    list_->clear();
    for (const Status_line::Entry &entry : history)
        list_->addItem(Status_line::history_line(entry));
    list_->scrollToBottom();
}

void Status_history_view::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QGroupBox::changeEvent(event);
}

void Status_history_view::retranslate()
{
    setTitle(tr("Последние сообщения"));
    setAccessibleName(title());
    list_->setAccessibleName(title());
}
