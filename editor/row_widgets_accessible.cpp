/*
 * Replaces Qt's table description of marked item views with one that follows their rows. expose()
 * marks a view and installs the factory, which then answers for the view and its viewport. The
 * viewport's description gathers the rows in drawing order and lists each row's widgets, or a
 * Row_accessible when it has none. Widget descriptions come from Qt's own cache, while those of
 * plain rows are registered and deleted by the viewport's description.
 */
#include "row_widgets_accessible.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeView>
#include <QVector>

namespace row_widgets_accessible
{

namespace
{

const char *const marked = "row_widgets_accessible";

// Rows of `view` in the order they are drawn (children after their parent), hidden rows left out.
void visual_rows(const QAbstractItemView *view, const QModelIndex &parent, QVector<QModelIndex> &out)
{
    const QAbstractItemModel *model = view->model();
    const auto *tree = qobject_cast<const QTreeView *>(view);
    for (int row = 0; row < model->rowCount(parent); ++row) {
        // Skipping a hidden row skips its children too. Rows under a collapsed parent are still
        // listed, and Row_accessible::state() reports them as invisible.
        if (tree && tree->isRowHidden(row, parent))
            continue;
        const QModelIndex index = model->index(row, 0, parent);
        out << index;
        if (tree)
            visual_rows(view, index, out);
    }
}

bool column_shown(const QAbstractItemView *view, int column)
{
    const auto *tree = qobject_cast<const QTreeView *>(view);
    return !tree || !tree->isColumnHidden(column);
}

// A row without widgets: its texts as one item, a section title being expandable.
class Row_accessible : public QAccessibleInterface
{
public:
    Row_accessible(QAbstractItemView *view, const QModelIndex &index) : item_view(view), row_index(index)
    {
    }

    // Both members clear themselves, the pointer when the view is destroyed and the index when its
    // row is removed, so a description held longer than its row reports itself invalid.
    bool isValid() const override { return item_view && row_index.isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return item_view ? item_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return item_view ? QAccessible::queryAccessibleInterface(item_view->viewport()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override {}

    // Joins the row's visible texts with spaces: cells "Тип устройства:" and "41" read as "Тип
    // устройства: 41". Empty cells, hidden columns and cells covered by a widget are left out.
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        QStringList texts;
        const QAbstractItemModel *model = row_index.model();
        for (int column = 0; column < model->columnCount(row_index.parent()); ++column) {
            const QModelIndex cell = row_index.sibling(row_index.row(), column);
            const QString text = cell.data(Qt::DisplayRole).toString().trimmed();
            if (!text.isEmpty() && column_shown(item_view, column) && !item_view->indexWidget(cell))
                texts << text;
        }
        return texts.join(QLatin1Char(' '));
    }

    QAccessible::Role role() const override
    {
        return isValid() && row_index.model()->hasChildren(row_index) ? QAccessible::TreeItem
                                                                : QAccessible::StaticText;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const auto *tree = qobject_cast<const QTreeView *>(item_view.data());
        if (tree && row_index.model()->hasChildren(row_index)) {
            s.expandable = true;
            s.expanded = tree->isExpanded(row_index);
            s.collapsed = !s.expanded;
        }
        // One collapsed ancestor at any level is enough to hide the row, so the whole chain up to
        // the root is checked.
        for (QModelIndex up = row_index.parent(); tree && up.isValid(); up = up.parent())
            if (!tree->isExpanded(up))
                s.invisible = true;
        s.offscreen = s.invisible || !item_view->viewport()->rect().intersects(item_view->visualRect(row_index));
        return s;
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = item_view->visualRect(row_index);
        // visualRect() is in viewport coordinates, whereas accessibility clients expect screen
        // coordinates.
        return QRect(item_view->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

private:
    QPointer<QAbstractItemView> item_view;
    QPersistentModelIndex row_index;
};

// The view's viewport, whose children are its rows: each row's widgets, or the row itself.
class Viewport_accessible : public QAccessibleWidget
{
public:
    Viewport_accessible(QWidget *viewport, QAbstractItemView *view)
        : QAccessibleWidget(viewport, QAccessible::Pane), item_view(view)
    {
    }
    // Rows have no QObject whose destruction would drop their descriptions from Qt's cache, so
    // they are deleted here by id.
    ~Viewport_accessible() override
    {
        for (const QAccessible::Id id : qAsConst(row_ids))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override
    {
        // Asking for the count always gathers the rows afresh. child() and indexOfChild() reuse
        // that list, so the indexes stay consistent while a client walks through the children.
        collect();
        return children.size();
    }
    QAccessibleInterface *child(int index) const override
    {
        if (children.isEmpty())
            collect();
        return index >= 0 && index < children.size() ? children.at(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *iface) const override
    {
        if (children.isEmpty())
            collect();
        return children.indexOf(const_cast<QAccessibleInterface *>(iface));
    }

private:
    void collect() const
    {
        children.clear();
        if (!item_view || !item_view->model())
            return;
        QVector<QModelIndex> rows;
        visual_rows(item_view, QModelIndex(), rows);
        for (const QModelIndex &row : qAsConst(rows)) {
            bool has_widget = false;
            for (int column = 0; column < item_view->model()->columnCount(row.parent()); ++column)
                if (QWidget *w = item_view->indexWidget(row.sibling(row.row(), column))) {
                    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w))
                        children << iface;
                    // Set even if the widget has no description, so that a row with a widget is
                    // never listed as plain text as well.
                    has_widget = true;
                }
            if (!has_widget)
                add_row(row);
        }
    }

    void add_row(const QModelIndex &row) const
    {
        // A persistent index follows its row when others are inserted or removed above it, so the
        // row keeps its description and id from one gathering to the next.
        const QPersistentModelIndex key(row);
        QAccessible::Id id = row_ids.value(key);
        // Zero means the row is not in the table yet, as value() returns a default id for a
        // missing key.
        if (!id) {
            id = QAccessible::registerAccessibleInterface(new Row_accessible(item_view, row));
            row_ids.insert(key, id);
        }
        QAccessibleInterface *iface = QAccessible::accessibleInterface(id);
        // The description of an empty row stays registered, so the row is listed once it gains a
        // text and the rows are gathered again.
        if (!iface->text(QAccessible::Name).isEmpty()) // a spacer row says nothing
            children << iface;
    }

    QPointer<QAbstractItemView> item_view;
    mutable QVector<QAccessibleInterface *> children;
    mutable QHash<QPersistentModelIndex, QAccessible::Id> row_ids;
};

// Called by Qt for objects that need a description. A marked view becomes a plain pane, which
// stops Qt from treating it as a table, and its viewport gets the row list. Null leaves any other
// object to Qt's usual handling, including the view's headers and scroll bars.
QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (object->property(marked).toBool())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Pane);
    auto *view = qobject_cast<QAbstractItemView *>(object->parent());
    if (view && view->property(marked).toBool() && object == view->viewport())
        return new Viewport_accessible(view->viewport(), view);
    return nullptr;
}

} // namespace

// The mark is set before old descriptions are dropped, because factory() looks for it when they
// are made again. Calling this twice for a view is harmless: descriptions that are already panes
// are kept.
void expose(QAbstractItemView *view)
{
    // A static initialiser runs only once, so further views are marked without installing the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed)
    view->setProperty(marked, true);
    // A description made before the mark is Qt's own table: let it be made again.
    if (QAccessible::isActive())
        for (QObject *object : {static_cast<QObject *>(view), static_cast<QObject *>(view->viewport())})
            if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object))
                if (!dynamic_cast<Viewport_accessible *>(iface) && iface->role() != QAccessible::Pane)
                    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

} // namespace row_widgets_accessible
