#include "state_page_refresher.h"

#include "device_config.h"
#include "state_catalogue.h"
#include "state_item.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>

namespace
{

constexpr int value_column = 1;

} // namespace

State_page_refresher::State_page_refresher(Device_config &record_, QObject *parent)
    : QObject(parent), record(record_), due(size_t(catalogue_size), false)
{
    // Position i here is catalogue index i, so a position found by collect_rows() can index `due`
    // directly.
    for (int i = 0; i < catalogue_size; ++i)
        entry_storage.push_back(record.param_storage(i));
    flush_timer.setSingleShot(true);
    connect(&flush_timer, &QTimer::timeout, this, &State_page_refresher::flush);
    since_flush.start();
}

void State_page_refresher::set_views(const QList<QTreeView *> &views)
{
    pages.clear();
    for (QTreeView *view : views)
        if (view)
            pages.append(Page{view, nullptr, {}});
}

void State_page_refresher::value_received(int index)
{
    if (index < 0 || index >= catalogue_size)
        return;
    due[size_t(index)] = true;
    any_due = true;
    // With a 40 ms interval, a value 15 ms after the last flush waits 25 ms; one 100 ms after it
    // gets a zero timeout and shows on the next event loop pass.
    if (flush_timer.isActive())
        return;
    // The first value after a quiet spell shows at once; the ones behind it wait their turn.
    flush_timer.start(int(std::max<qint64>(0, coalesce_ms - since_flush.elapsed())));
}

void State_page_refresher::group_finished()
{
    flush();
}

void State_page_refresher::refresh_all()
{
    all_due = true;
    flush();
}

void State_page_refresher::flush()
{
    flush_timer.stop();
    since_flush.restart();
    if (any_due || all_due)
        for (Page &page : pages)
            if (page.view && shown(page.view))
                refresh(page);
    // Marks are dropped for hidden pages too; their rows catch up when refresh_all() compares
    // everything.
    if (any_due)
        std::fill(due.begin(), due.end(), false);
    any_due = false;
    all_due = false;
}

void State_page_refresher::refresh(Page &page)
{
    // The rows belong to their model: one replaced, or gone with its page set, leaves none.
    if (!page.model || page.model != page.view->model())
        collect_rows(page);
    for (Value_row &row : page.rows) {
        if (!all_due && (row.index < 0 || !due[size_t(row.index)]))
            continue;
        const QVariant now = row.item->data(Qt::DisplayRole);
        if (now == row.shown)
            continue;
        row.shown = now;
        row.item->value_changed();
        widen_if_needed(page.view, row.item);
    }
}

// Every value item of the view's model, wherever it sits in the tree.
void State_page_refresher::collect_rows(Page &page)
{
    page.rows.clear();
    page.model = page.view->model();
    auto *model = qobject_cast<QStandardItemModel *>(page.model.data());
    if (!model)
        return;
    // Walks the tree with an explicit stack, descending only through first-column items.
    std::vector<QStandardItem *> parents{model->invisibleRootItem()};
    while (!parents.empty()) {
        QStandardItem *parent = parents.back();
        parents.pop_back();
        for (int r = 0; r < parent->rowCount(); ++r) {
            if (QStandardItem *first = parent->child(r, 0); first && first->hasChildren())
                parents.push_back(first);
            auto *item = dynamic_cast<State_item *>(parent->child(r, value_column));
            if (!item || !item->value_storage())
                continue;
            // Entries are matched by storage address, not by value.
            const auto found =
                std::find(entry_storage.cbegin(), entry_storage.cend(), item->value_storage());
            const int index =
                found == entry_storage.cend() ? -1 : int(found - entry_storage.cbegin());
            page.rows.append(Value_row{item, index, item->data(Qt::DisplayRole)});
        }
    }
}

void State_page_refresher::widen_if_needed(QTreeView *view, const State_item *item)
{
    const QModelIndex index = item->index();
    // Columns are refitted only when the new text does not fit, so shorter values cause no layout
    // work.
    if (view->sizeHintForIndex(index).width() <= view->columnWidth(index.column()))
        return;
    view->header()->resizeSections(QHeaderView::ResizeToContents);
}

bool State_page_refresher::shown(const QTreeView *view)
{
    // Asks whether the view would show if its window did, so the current tab counts even while the
    // window is hidden.
    return view->isVisibleTo(view->window());
}
