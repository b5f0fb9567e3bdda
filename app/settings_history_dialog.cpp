/*
 * Lists the kept settings of one IMEI and lets the user pick one entry to compare with the unit,
 * or two to compare with each other. A change of the IMEI refills the list from the history, and a
 * change of the selection decides which buttons work. The comparing itself is left to the receiver
 * of the signals. The list rows and `shown` run in step, so a row number is enough to find its
 * entry.
 */
#include "settings_history_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

QString local_time_text(const QDateTime &utc)
{
    return utc.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

} // namespace

Settings_history_dialog::Settings_history_dialog(const Settings_history &kept, QWidget *parent)
    : QDialog(parent), history(kept), unit_choice(new QComboBox(this)),
      unit_label(new QLabel(this)), summary(new QLabel(this)), entries_view(new QTreeWidget(this)),
      with_unit(new QPushButton(this)), between(new QPushButton(this)),
      close_button(new QPushButton(this))
{
    setObjectName(QStringLiteral("SettingsHistory"));
    auto *layout = new QVBoxLayout(this);
    auto *unit_row = new QHBoxLayout;
    unit_label->setBuddy(unit_choice);
    // Editable, so an IMEI that the history does not list can be shown or typed as well.
    unit_choice->setEditable(true);
    unit_choice->setMinimumContentsLength(17);
    unit_row->addWidget(unit_label);
    unit_row->addWidget(unit_choice, 1);
    layout->addLayout(unit_row);

    summary->setWordWrap(true);
    summary->setObjectName(QStringLiteral("HistorySummary"));
    layout->addWidget(summary);

    entries_view->setColumnCount(2);
    entries_view->setRootIsDecorated(false);
    entries_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    entries_view->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    entries_view->header()->setStretchLastSection(true);
    layout->addWidget(entries_view, 1);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(with_unit, QDialogButtonBox::ActionRole);
    buttons->addButton(between, QDialogButtonBox::ActionRole);
    buttons->addButton(close_button, QDialogButtonBox::RejectRole);
    with_unit->setObjectName(QStringLiteral("CompareEntryWithUnit"));
    between->setObjectName(QStringLiteral("CompareTwoEntries"));
    layout->addWidget(buttons);
    name();

    connect(close_button, &QPushButton::clicked, this, &QDialog::reject);
    connect(with_unit, &QPushButton::clicked, this, &Settings_history_dialog::compare_with_unit);
    connect(between, &QPushButton::clicked, this, &Settings_history_dialog::compare_entries);
    connect(entries_view, &QTreeWidget::itemSelectionChanged, this,
            &Settings_history_dialog::follow_selection);
    // Runs at each keystroke, so the list follows a partly typed IMEI too. fill must not change
    // unit_choice, or it would call itself through this signal.
    connect(unit_choice, &QComboBox::currentTextChanged, this, &Settings_history_dialog::fill);
    resize(640, 420);
}

// Kept apart from the constructor so that a language switch can set the texts again. The buttons'
// accessible names are copied from their texts, so that loop has to come last.
void Settings_history_dialog::name()
{
    setWindowTitle(tr("История"));
    unit_label->setText(tr("Устройство (IMEI):"));
    unit_choice->setAccessibleName(tr("Устройство (IMEI)"));
    entries_view->setHeaderLabels({tr("Время"), tr("Что произошло")});
    entries_view->setAccessibleName(tr("Сохраненные настройки"));
    with_unit->setText(tr("Сравнить с устройством"));
    between->setText(tr("Сравнить две записи"));
    close_button->setText(tr("Закрыть"));
    for (QPushButton *button : {with_unit, between, close_button})
        button->setAccessibleName(button->text());
}

// The window's language switch reaches an open view: its texts and the entries' words follow.
void Settings_history_dialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    name();
    // fill empties the tree and the selection with it, so the row numbers are taken before it and
    // selected again after.
    const QList<int> rows = selected_rows();
    fill();
    select_rows(rows);
}

void Settings_history_dialog::show_unit(const QString &unit_imei)
{
    {
        // Clearing, adding items and setting the text could each emit currentTextChanged and
        // refill the list, even for an IMEI nobody asked for. With the signals held back, fill
        // runs once at the end. The text is set last because addItems makes a choice of its own.
        const QSignalBlocker quiet(unit_choice);
        unit_choice->clear();
        unit_choice->addItems(history.imeis());
        unit_choice->setCurrentText(unit_imei);
    }
    fill();
}

void Settings_history_dialog::set_unit_connected(bool connected)
{
    unit_connected = connected;
    follow_selection();
}

QString Settings_history_dialog::imei() const
{
    // Spaces around a pasted IMEI do not count, neither in the history lookup nor when the
    // controller compares this with the unit's IMEI.
    return unit_choice->currentText().trimmed();
}

void Settings_history_dialog::fill()
{
    entries_view->clear();
    // Replaced together with the tree's rows and in the same order; sorting the tree by itself
    // would make selected() return the wrong entries.
    shown = history.entries(imei());
    for (const Settings_history::Entry &entry : shown) {
        auto *item = new QTreeWidgetItem(
            entries_view, {local_time_text(entry.at), Settings_history::event_text(entry.event)});
        item->setToolTip(1, QFileInfo(entry.path).fileName());
    }
    summary->setText(imei().isEmpty() ? tr("Укажите IMEI устройства.")
                     : shown.isEmpty()
                         ? tr("Сохраненных настроек устройства %1 нет.").arg(imei())
                         : tr("Сохраненных настроек устройства %1: %n. Выберите одну запись, "
                              "чтобы сравнить ее с устройством, или две, чтобы сравнить их "
                              "между собой.",
                              nullptr, shown.size())
                               .arg(imei()));
    // A refilled list has nothing selected, so both comparison buttons go off until the user picks
    // again.
    follow_selection();
}

void Settings_history_dialog::select_rows(const QList<int> &rows)
{
    entries_view->clearSelection();
    // The numbers must be rows of the present list: topLevelItem gives null for any other.
    for (const int row : rows)
        entries_view->topLevelItem(row)->setSelected(true);
}

QList<int> Settings_history_dialog::selected_rows() const
{
    QList<int> rows;
    for (int row = 0; row < entries_view->topLevelItemCount(); ++row)
        if (entries_view->topLevelItem(row)->isSelected())
            rows << row;
    return rows;
}

// The entries come in list order, not in the order they were clicked.
QVector<Settings_history::Entry> Settings_history_dialog::selected() const
{
    QVector<Settings_history::Entry> chosen;
    for (int row = 0; row < entries_view->topLevelItemCount(); ++row)
        if (entries_view->topLevelItem(row)->isSelected())
            chosen.append(shown[row]);
    return chosen;
}

void Settings_history_dialog::follow_selection()
{
    // One row enables the first button if a unit is connected; two rows enable the second with or
    // without a unit. No rows, or three, enable neither.
    const int count = selected().size();
    with_unit->setEnabled(unit_connected && count == 1);
    between->setEnabled(count == 2);
}

void Settings_history_dialog::compare_with_unit()
{
    const QVector<Settings_history::Entry> chosen = selected();
    if (chosen.size() == 1)
        emit compare_with_unit_wanted(chosen.first());
}

void Settings_history_dialog::compare_entries()
{
    QVector<Settings_history::Entry> chosen = selected();
    if (chosen.size() != 2)
        return;
    // Sorted by time, so the signal carries the older entry first whichever way the list runs; the
    // receiver shows the first one on the left.
    std::sort(chosen.begin(), chosen.end(),
              [](const auto &a, const auto &b) { return a.at < b.at; });
    emit compare_entries_wanted(chosen[0], chosen[1]);
}
