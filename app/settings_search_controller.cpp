/*
 * Finds settings by caption, section or current value and takes the user to the editor of the one
 * chosen. The index is built at the first search by matching the storage address each editor is
 * bound to with the schema fields of the record, and it grows when a tab with new widgets is
 * opened. Typing refills the list, and the keys caught in the search field move through it while
 * the focus stays there. List rows are mapped to index entries by position, so message rows have
 * to come after the matches. A change of pages drops the index, and the next search builds it
 * again.
 */
#include "settings_search_controller.h"

#include "check_edit_widget.h"
#include "colour_scheme.h"
#include "combo_widget.h"
#include "device_config.h"
#include "line_edit_widget.h"
#include "translated_text.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QRegularExpression>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

constexpr int highlight_ms = 1500;
// Used both for the tallest list and for the step of Page Up and Page Down, so one page key moves
// by one visible list.
constexpr int list_rows = 8;
// Beyond this a list helps nobody and only costs time per keystroke: the user types on.
constexpr int most_rows = 200;

// The item of a tree view whose cell holds `widget`, found through the view's model.
QModelIndex cell_index(QTreeView *view, QWidget *widget, const QModelIndex &parent = {})
{
    // Depth first: a row's children are searched before the next row. Only column 0 is looked at,
    // and the widget may sit inside the cell's widget rather than be it. Without a model the
    // result is an invalid index.
    const QAbstractItemModel *model = view->model();
    for (int row = 0; model && row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (QWidget *cell = view->indexWidget(index);
            cell && (cell == widget || cell->isAncestorOf(widget)))
            return index;
        if (const QModelIndex inner = cell_index(view, widget, index); inner.isValid())
            return inner;
    }
    return {};
}

} // namespace

Settings_search_controller::Settings_search_controller(QMainWindow *main_window,
                                                       QVBoxLayout *layout,
                                                       QTabWidget *settings_tabs,
                                                       Device_config &unit_record,
                                                       Language page_language)
    : QObject(main_window), window(main_window), tabs(settings_tabs), record(unit_record),
      language(std::move(page_language)), search_field(new QLineEdit(main_window)),
      list(new QTreeWidget(main_window))
{
    search_field->setObjectName(QStringLiteral("SettingsSearch"));
    search_field->setClearButtonEnabled(true);
    list->setObjectName(QStringLiteral("SettingsSearchMatches"));
    list->setColumnCount(2);
    show_texts();
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    list->hide();
    const int at = layout->indexOf(tabs);
    // Both go in at the index the tabs had, so the one inserted last ends on top: field, list,
    // tabs.
    layout->insertWidget(at, list);
    layout->insertWidget(at, search_field);

    auto *find = new QShortcut(QKeySequence::Find, window);
    connect(find, &QShortcut::activated, this, [this] {
        // The signal goes first, so that the settings can be brought into view before the field
        // takes the focus.
        emit settings_wanted();
        search_field->setFocus(Qt::ShortcutFocusReason);
        search_field->selectAll();
    });
    connect(search_field, &QLineEdit::textChanged, this, &Settings_search_controller::search);
    search_field->installEventFilter(this);
    // Message rows can be activated too. Their index lies past the end of `shown`, and choose()
    // turns it down.
    connect(list, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { choose(list->indexOfTopLevelItem(item)); });
    connect(tabs, &QTabWidget::currentChanged, this, &Settings_search_controller::follow_tab);
}

void Settings_search_controller::show_texts()
{
    search_field->setPlaceholderText(tr("Поиск настроек (Ctrl+F)"));
    search_field->setAccessibleName(tr("Поиск настроек"));
    list->setAccessibleName(tr("Найденные настройки"));
    list->setHeaderLabels({tr("Настройка"), tr("Значение")});
    // The field's own clear button says what it does to a screen reader too.
    for (QToolButton *clear : search_field->findChildren<QToolButton *>())
        clear->setAccessibleName(tr("Очистить поиск"));
}

// Another unit or language: what was typed and listed belongs to the pages gone. The list
// stays closed until the user types again.
void Settings_search_controller::follow_pages()
{
    show_texts();                      // the pages follow a language switch, and so does the field
    // add() passes over widgets that carry this mark, so a kept widget with its mark left on would
    // be absent from the new index.
    for (const Entry &entry : entries) // pages kept across the rebuild are indexed anew
        if (entry.bound)
            entry.bound->setProperty("search_entry", QVariant());
    for (int tab = 0; tab < tabs->count(); ++tab)
        tabs->widget(tab)->setProperty("search_indexed", QVariant());
    // `shown` holds positions in this list, so it is stale from here until the search below
    // empties it.
    entries.clear();
    fields.clear();
    indexed_pages = false; // made when next searched: most page sets are never searched
    search_field->clear();
    // Clearing a field that is already empty emits no textChanged, so the list is closed here
    // explicitly.
    search(QString());
}

// The pages show other values (a read, a file): an open list shows them too.
void Settings_search_controller::follow_values()
{
    if (list->isVisible())
        search(search_field->text());
}

// Fields are keyed by the address of their storage in the record. An editor's descriptor points at
// the same bytes, which is how add() finds its field. A field without storage in this record is
// left out.
void Settings_search_controller::index_pages()
{
    if (indexed_pages)
        return;
    indexed_pages = true;
    for (const Schema_field &field : settings_schema::fields(record.caps()))
        if (const uint8_t *value = field.storage(record))
            fields.insert(value, field);
    for (int tab = 0; tab < tabs->count(); ++tab)
        index_tab(tab);
}

// Before the first search there is nothing to keep up to date, as index_pages() goes through all
// tabs. An index of -1, sent when the last tab goes, gives no page and ends in index_tab().
void Settings_search_controller::follow_tab(int tab)
{
    if (indexed_pages)
        index_tab(tab);
}

void Settings_search_controller::index_tab(int tab)
{
    QWidget *page = tabs->widget(tab);
    // The number of descendants serves as the stamp: a page indexed with 40 widgets that now has
    // 43 is gone through again, and add() skips the ones already marked.
    if (!page || page->property("search_indexed").toInt() == page->findChildren<QWidget *>().size())
        return; // nothing new on it since it was indexed
    for (line_edit_widget *w : page->findChildren<line_edit_widget *>())
        add(w, w->descriptor().value, w->editor(), tab);
    // The spin box is preferred where there is one, as it holds the number and is where the focus
    // should land. value_of() looks at the check box separately.
    for (check_edit_widget *w : page->findChildren<check_edit_widget *>())
        add(w, w->descriptor().value,
            w->spin_box() ? static_cast<QWidget *>(w->spin_box()) : w->check_box(), tab);
    for (combo_widget *w : page->findChildren<combo_widget *>())
        add(w, w->descriptor().value, w->list(), tab);
    page->setProperty("search_indexed", page->findChildren<QWidget *>().size());
}

void Settings_search_controller::add(QWidget *bound, const uint8_t *value, QWidget *editor, int tab)
{
    const auto field = fields.constFind(value);
    // Left out: a widget without an editor, one bound to bytes the schema does not name, and one
    // already in the index.
    if (!editor || field == fields.cend() || bound->property("search_entry").toBool())
        return;
    // Section and caption as the settings schema names the editor's field.
    const Search_place place = field->search_place(text_language::as_installed(language()));
    if (place.caption.isEmpty())
        return;
    Entry entry{bound, editor, tab, place.section, place.caption, {}};
    // The line break keeps a match from running across the two parts: "Radio" and "Power" become
    // "radio\npower", which "radiop" does not match. Lower case here pairs with the lowered query
    // in search().
    entry.words = (entry.section + QLatin1Char('\n') + entry.caption).toLower();
    bound->setProperty("search_entry", true);
    entries.append(entry);
}

QString Settings_search_controller::value_of(const Entry &entry) const
{
    if (auto *line = qobject_cast<QLineEdit *>(entry.editor))
        return line->text();
    if (auto *box = qobject_cast<QComboBox *>(entry.editor))
        return box->currentText();
    // An unticked box comes before the number beside it: unticked with 5 in the spin box reads as
    // off, ticked as "5". An editor that is none of these is a bare check box, which is ticked by
    // the time the last line is reached.
    auto *check_edit = qobject_cast<check_edit_widget *>(entry.bound.data());
    if (check_edit && check_edit->check_box() && !check_edit->check_box()->isChecked())
        return tr("выкл");
    if (auto *spin = qobject_cast<QSpinBox *>(entry.editor))
        return spin->text();
    return tr("вкл");
}

QString Settings_search_controller::page_title(int tab) const
{
    // Without the count of changed settings the title may carry.
    static const QRegularExpression count(QStringLiteral(" \\(\\d+\\)$"));
    // "&Sound (3)" becomes "Sound": the shortcut mark goes first, then a count at the very end.
    return tabs->tabText(tab).remove(QLatin1Char('&')).remove(count);
}

// Returns the number of matches, including those not listed: 200 rows shown and 37 beyond them
// give 237.
int Settings_search_controller::search(const QString &typed)
{
    const QString text = typed.trimmed().toLower();
    list->clear();
    // Emptied before the early return, so that step() and choose() have nothing to act on while
    // the list is closed.
    shown.clear();
    if (text.isEmpty()) {
        list->hide();
        return 0;
    }
    index_pages();
    QList<QTreeWidgetItem *> items;
    int more = 0;
    for (int index = 0; index < entries.size(); ++index) {
        const Entry &entry = entries[index];
        // The widget may have been destroyed since it was indexed. Its entry stays in place,
        // because `shown` refers to entries by position.
        if (!entry.bound)
            continue;
        // Read from the editor at each search, not from the index, so edits made since are found.
        const QString value = value_of(entry);
        if (!entry.words.contains(text) && !value.toLower().contains(text))
            continue;
        if (shown.size() == most_rows) {
            ++more;
            continue;
        }
        QStringList where{page_title(entry.tab)};
        if (!entry.section.isEmpty())
            where << entry.section;
        where << entry.caption;
        items << new QTreeWidgetItem(QStringList{where.join(QStringLiteral(" › ")), value});
        // Appended together with the item, which keeps list row n and shown[n] the same setting.
        shown << index;
    }
    if (items.isEmpty())
        items << new QTreeWidgetItem(QStringList{tr("Ничего не найдено")});
    if (more > 0)
        items << new QTreeWidgetItem(QStringList{tr("… ещё %n, уточните запрос", nullptr, more)});
    list->addTopLevelItems(items);
    // With no match nothing is current, so Enter passes -1 to choose() and does nothing.
    list->setCurrentItem(shown.isEmpty() ? nullptr : list->topLevelItem(0));
    fit_list_height();
    list->show();
    return shown.size() + more;
}

// As tall as its rows, up to a few: the pages below stay in sight.
void Settings_search_controller::fit_list_height()
{
    // Three matches take three rows, two hundred take eight and the rest scroll. If the view gives
    // no height for its first row, one is estimated from the font.
    const int rows = std::min(list->topLevelItemCount(), list_rows);
    const int row_height =
        list->sizeHintForRow(0) > 0 ? list->sizeHintForRow(0) : list->fontMetrics().height() + 2;
    list->setFixedHeight(list->header()->sizeHint().height() + rows * row_height +
                         2 * list->frameWidth() + 2);
}

void Settings_search_controller::step(int rows)
{
    if (shown.isEmpty())
        return;
    const int now = list->indexOfTopLevelItem(list->currentItem());
    // Bounded by the matches, not by the rows, so the keys cannot land on the "more" message. From
    // row 5 of 10 matches, Page Down aims at 13 and stops at 9.
    const int next = std::clamp(now + rows, 0, int(shown.size()) - 1);
    list->setCurrentItem(list->topLevelItem(next));
}

// Returning true keeps a key from the field. Everything else, including ordinary typing, goes
// through to it.
bool Settings_search_controller::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != search_field || event->type() != QEvent::KeyPress)
        return false;
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Down:
        step(1);
        return true;
    case Qt::Key_Up:
        step(-1);
        return true;
    case Qt::Key_PageDown:
        step(list_rows);
        return true;
    case Qt::Key_PageUp:
        step(-list_rows);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose(list->indexOfTopLevelItem(list->currentItem()));
        return true;
    case Qt::Key_Escape:
        // Clearing emits textChanged, and search() then closes the list.
        search_field->clear();
        return true;
    default:
        return false;
    }
}

void Settings_search_controller::choose(int row)
{
    // Turns down -1 (no current row), message rows, and settings whose widget is gone.
    if (row < 0 || row >= shown.size() || !entries[shown[row]].bound)
        return;
    // A copy, because `entries` can change before open_at() is done: a slot on settings_wanted may
    // rebuild the index, and switching the tab can append to it.
    const Entry entry = entries[shown[row]];
    list->hide();
    emit settings_wanted();
    open_at(entry);
}

void Settings_search_controller::open_at(const Entry &entry)
{
    tabs->setCurrentIndex(entry.tab);
    QWidget *bound = entry.bound;
    // Climbs to the nearest tree or scroll area, whichever comes first, and lets that one bring
    // the editor into view.
    for (QWidget *w = bound->parentWidget(); w; w = w->parentWidget()) {
        if (auto *view = qobject_cast<QTreeView *>(w)) {
            // A closed section opens: its rows are hidden until then.
            const QModelIndex index = cell_index(view, bound);
            // Sections are opened from the innermost outwards. The row itself is not expanded,
            // only those above it.
            for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
                view->expand(up);
            if (index.isValid())
                view->scrollTo(index);
            break;
        }
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            area->ensureWidgetVisible(bound);
            break;
        }
    }
    // Comes after the tab and the sections are opened, so that the editor is on show when it gets
    // the focus.
    entry.editor->setFocus(Qt::OtherFocusReason);
    highlight(bound);
}

// A moment of colour around the editor found, so that the eye lands on it.
void Settings_search_controller::highlight(QWidget *bound)
{
    const QString before = bound->styleSheet();
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    bound->setAttribute(Qt::WA_StyledBackground, true);
    // Only the bound widget itself: its caption and editor keep their own looks.
    const Colour_scheme::Colours &colours = Colour_scheme::instance().colours();
    bound->setStyleSheet(QStringLiteral("%1 { background-color: %2; color: %3; }")
                             .arg(QLatin1String(bound->metaObject()->className()),
                                  colours.found_background.name(), colours.found_text.name()));
    // The widget is the timer's context object, so the call is dropped if the widget is destroyed
    // before the time is up.
    QTimer::singleShot(highlight_ms, bound, [bound, before] { bound->setStyleSheet(before); });
}
