#include "settings_page_tools.h"

#include "row_widgets_accessible.h"

#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTreeView>

namespace settings_page_tools
{

QStyle *view_style()
{
    static QStyle *const style = QStyleFactory::create(QStringLiteral("fusion"));
    return style;
}

QStandardItemModel *new_model(const Settings_page_context &ctx, QTreeView *view, int columns)
{
    row_widgets_accessible::expose(view); // the editors sit in its cells
    auto *model = new QStandardItemModel(0, columns, ctx.holder);
    view->setModel(model);
    view->setStyle(view_style());
    // Cells hold whole panels (a server, the track page): scrolling by items would jump past
    // most of a tall one.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    return model;
}

QVector<Section_fields> by_section(const QVector<Schema_field> &fields)
{
    QVector<Section_fields> sections;
    for (const Schema_field &f : fields) {
        if (sections.isEmpty() || sections.last().section != f.row->section ||
            sections.last().number != f.number)
            sections.append({f.row->section, f.number, {}});
        sections.last().fields.append(f);
    }
    return sections;
}

namespace
{

void collect_cells(const QTreeView *view, const QModelIndex &parent, QList<QWidget *> &cells)
{
    const QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        for (int column = 0; column < model->columnCount(parent); ++column)
            if (QWidget *cell = view->indexWidget(model->index(row, column, parent)))
                cells << cell;
        collect_cells(view, model->index(row, 0, parent), cells);
    }
}

// The editors inside `cell` that Tab stops at, in the order they follow each other now.
QList<QWidget *> tab_stops(QWidget *cell)
{
    QList<QWidget *> stops;
    for (QWidget *w = cell; w && (w == cell || cell->isAncestorOf(w)); w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            stops << w;
        if (w->nextInFocusChain() == cell)
            break;
    }
    return stops;
}

} // namespace

void chain_cells_in_row_order(QTreeView *view)
{
    if (!view->model())
        return;
    QList<QWidget *> cells;
    collect_cells(view, QModelIndex(), cells);
    QWidget *previous = view;
    for (QWidget *cell : qAsConst(cells))
        for (QWidget *stop : tab_stops(cell)) { // each cell's editors keep their own order
            QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
}

} // namespace settings_page_tools
