/*
 * Offers a list of entries with a filter above it and keeps the current one in selected_entry. The
 * list's currentTextChanged signal feeds select_device(), so the filter, the arrow keys and
 * preselect() need only change the list. Ok and activating an item both end in accepted(), which
 * closes the dialog only when something is selected.
 */
#include "select_device_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// The argument is moved into all_entries and must not be read after that. The full list stays
// there unchanged, since filtering rebuilds the widget from it.
select_device_dialog::select_device_dialog(QStringList list, QWidget *parent)
    : QDialog(parent), all_entries(std::move(list))
{
    setWindowTitle(tr("Выберите устройство"));
    filter_edit = new QLineEdit(this);
    filter_edit->setObjectName(QStringLiteral("filter_edit"));
    device_list = new QListWidget(this);
    device_list->setObjectName(QStringLiteral("device_list"));
    device_list->addItems(all_entries);
    auto *ok_button = new QPushButton(tr("Ok"), this);
    ok_button->setObjectName(QStringLiteral("ok_button"));
    auto *cancel_button = new QPushButton(tr("Отмена"), this);
    cancel_button->setObjectName(QStringLiteral("cancel_button"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok_button);
    buttons->addWidget(cancel_button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filter_edit);
    layout->addWidget(device_list);
    layout->addLayout(buttons);

    connect(filter_edit, &QLineEdit::textChanged, this, &select_device_dialog::filter_devs);
    connect(device_list, &QListWidget::currentTextChanged, this,
            &select_device_dialog::select_device);
    connect(device_list, &QListWidget::itemActivated, this, &select_device_dialog::accepted);
    connect(ok_button, &QPushButton::clicked, this, &select_device_dialog::accepted);
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);

    filter_edit->installEventFilter(this);
    filter_edit->setFocus();
    adjustSize();
}

// ↓ in the filter goes into the list: the first ↓ lands on its first unit, or on the one
// already chosen there.
bool select_device_dialog::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested before the cast, as only key events may be read as QKeyEvent. With an
    // empty list the key goes on to the base class.
    if (watched != filter_edit || event->type() != QEvent::KeyPress ||
        static_cast<QKeyEvent *>(event)->key() != Qt::Key_Down || device_list->count() == 0)
        return QDialog::eventFilter(watched, event);
    // Making the first row current also fills selected_entry through the signal, so Enter can
    // accept it at once.
    if (!device_list->currentItem())
        device_list->setCurrentRow(0);
    device_list->setFocus(Qt::TabFocusReason);
    return true;
}

// Looks only among the rows now listed. With no match, the selection and the focus stay as they
// were; with duplicates the first one is taken.
void select_device_dialog::preselect(const QString &entry)
{
    const QList<QListWidgetItem *> found = device_list->findItems(entry, Qt::MatchExactly);
    if (found.isEmpty())
        return;
    device_list->setCurrentItem(found.first());
    device_list->setFocus();
}

void select_device_dialog::filter_devs(QString filterdata)
{
    // Clearing also drops the current item, which empties selected_entry, so an entry chosen
    // earlier has to be chosen again. An empty filter matches all entries and brings the full list
    // back.
    device_list->clear();
    for (const QString &entry : all_entries)
        if (entry.contains(filterdata, Qt::CaseInsensitive))
            device_list->addItem(entry);
}

void select_device_dialog::select_device(QString device)
{
    selected_entry = device;
}

void select_device_dialog::accepted()
{
    if (!selected_entry.isEmpty())
        accept();
}
