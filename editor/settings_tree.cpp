#include "settings_tree.h"

#include "device_config.h"
#include "line_edit_widget.h"
#include "row_widgets_accessible.h"
#include "schema_editors.h"
#include "settings_page_tools.h"
#include "settings_views.h"
#include "translated_text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>

namespace
{

QStandardItem *plain_item(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

bool has_sections(const QStandardItemModel &model)
{
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.item(row)->hasChildren())
            return true;
    return false;
}

// The rows' child counts, nested: two builds of a page with the same shape show the same
// sections in the same places, whatever their language.
QString shape(const QAbstractItemModel &model, const QModelIndex &parent = {})
{
    QString text = QString::number(model.rowCount(parent));
    for (int row = 0; row < model.rowCount(parent); ++row)
        if (model.hasChildren(model.index(row, 0, parent)))
            text +=
                QStringLiteral("[%1:%2]").arg(row).arg(shape(model, model.index(row, 0, parent)));
    return text;
}

using Row_path = QVector<int>;

void collect_open(const QTreeView &view, const QModelIndex &parent, Row_path path,
                  QVector<Row_path> &open)
{
    const QAbstractItemModel &model = *view.model();
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (!view.isExpanded(index))
            continue;
        Row_path here = path;
        here.append(row);
        open.append(here);
        collect_open(view, index, here, open);
    }
}

} // namespace

Settings_tree::Settings_tree(const Settings_page_context &ctx_, QTreeView *view_)
    : ctx(ctx_), view(view_), model(new QStandardItemModel(0, 2, ctx_.holder))
{
}

QStandardItem *Settings_tree::add_section(const QString &title, QStandardItem *parent)
{
    QStandardItem *head = plain_item(title);
    const QList<QStandardItem *> row{head, plain_item(QString())};
    if (parent)
        parent->appendRow(row);
    else
        model->appendRow(row);
    return head;
}

void Settings_tree::add_widget_row(QStandardItem *parent, QWidget *widget)
{
    QStandardItem *cell = plain_item(QString());
    const QList<QStandardItem *> row{cell, plain_item(QString())};
    if (parent)
        parent->appendRow(row);
    else
        model->appendRow(row);
    pending.append({cell, widget});
}

QWidget *Settings_tree::editor(const Schema_field &field, QWidget *parent)
{
    QWidget *widget =
        schema_editors::make(field, *ctx.record, ctx.language, parent ? parent : ctx.container);
    schema_editors::refresh_on(ctx.views, widget);
    return widget;
}

QStandardItem *Settings_tree::section_item(Settings_section section, uint16_t number) const
{
    return sections.value({int(section), number}, nullptr);
}

QStandardItem *Settings_tree::section_for(const Schema_field &field)
{
    const Settings_section section = field.row->section;
    if (section == Settings_section::none)
        return nullptr;
    const uint16_t number = settings_schema::numbered_section(section) ? field.number : 0;
    if (QStandardItem *made = section_item(section, number))
        return made;
    QStandardItem *parent = nullptr;
    if (const Settings_section outer = settings_schema::parent_section(section);
        outer != Settings_section::none) {
        parent = section_item(outer);
        if (!parent)
            sections.insert({int(outer), 0},
                            parent = add_section(settings_schema::section_title(
                                outer, 0, text_language::as_installed(ctx.language))));
    }
    QStandardItem *head = add_section(
        settings_schema::section_title(section, number, text_language::as_installed(ctx.language)),
        parent);
    sections.insert({int(section), number}, head);
    return head;
}

QWidget *Settings_tree::identifier_row(const Schema_field &field)
{
    auto *panel = new QWidget(ctx.container);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(40);
    auto *identifier = qobject_cast<line_edit_widget *>(editor(field, panel));
    // Sixteen hexadecimal digits with room to spare, after a caption of any language.
    QLineEdit *digits = identifier->editor();
    const QFontMetrics metrics(digits->font());
    digits->setFixedWidth(metrics.horizontalAdvance(QString(18, QLatin1Char('D'))) + 16);
    identifier->setFixedWidth(identifier_caption_width + digits->width());
    auto *remove = new QPushButton(tr("Удалить"), panel);
    remove->setAccessibleName(accessible_caption(identifier->descriptor().label, remove->text()));
    QObject::connect(remove, &QPushButton::clicked, identifier, &line_edit_widget::Clear);
    layout->addWidget(identifier);
    layout->addWidget(remove);
    layout->addStretch();
    return panel;
}

QPushButton *Settings_tree::request_button(const QString &text, void (Settings_views::*request)())
{
    auto *button = new QPushButton(text, ctx.container);
    button->setAccessibleName(text);
    button->setAutoFillBackground(true); // the row behind it must not show through
    QObject::connect(button, &QPushButton::clicked, ctx.views, request);
    return button;
}

void Settings_tree::show()
{
    if (has_sections(*model))
        add_expand_collapse_row();
    view->setStyle(settings_page_tools::view_style());
    keep_open_sections();
    view->header()->setStretchLastSection(false); // editors stay near their captions
    view->setColumnWidth(0, caption_column_width);
    view->setColumnHidden(1, true);
    // Rows differ in height (panels of two editors): scroll by pixels, so that scrolling to a
    // row shows all of it.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (const Cell_widget &cell : qAsConst(pending))
        view->setIndexWidget(cell.first->index(), cell.second);
    pending.clear();
    settings_page_tools::chain_cells_in_row_order(view);
    follow_focus();
    open_sections_on_click();
}

void Settings_tree::add_expand_collapse_row()
{
    auto *panel = new QWidget(ctx.container);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(1, 1, 1, 1);
    for (const auto &[text, open] :
         {std::pair{tr("Развернуть все"), true}, std::pair{tr("Свернуть все"), false}}) {
        auto *button = new QPushButton(text, panel);
        button->setAccessibleName(text);
        QObject::connect(button, &QPushButton::clicked, view,
                         open ? &QTreeView::expandAll : &QTreeView::collapseAll);
        layout->addWidget(button);
    }
    layout->addStretch();
    QStandardItem *cell = plain_item(QString());
    model->insertRow(0, QList<QStandardItem *>{cell, plain_item(QString())});
    pending.prepend({cell, panel});
}

void Settings_tree::keep_open_sections()
{
    // Only a page of the same shape (the same unit type) opens the same sections again.
    QVector<Row_path> open;
    if (view->model() && shape(*view->model()) == shape(*model))
        collect_open(*view, {}, {}, open);
    row_widgets_accessible::expose(view); // the editors sit in its cells
    view->setModel(model);
    for (const Row_path &path : qAsConst(open)) {
        QModelIndex index;
        for (int row : path)
            index = model->index(row, 0, index);
        view->setExpanded(index, true);
    }
}

void Settings_tree::open_sections_on_click()
{
    // A section opens on a click anywhere on its title, not only on the small arrow; a
    // double click would then toggle it twice.
    view->setExpandsOnDoubleClick(false);
    QObject::connect(view, &QTreeView::clicked, model, [tree = view](const QModelIndex &index) {
        const QModelIndex title = index.siblingAtColumn(0);
        if (title.model()->hasChildren(title))
            tree->setExpanded(title, !tree->isExpanded(title));
    });
}

void Settings_tree::follow_focus()
{
    // An item view does not scroll to a cell's widget that takes the focus by Tab; a keyboard
    // user would type into a widget out of sight. The connection ends with this page's model.
    auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!application)
        return;
    // Only the viewport is held: while the view itself is being destroyed, focus can still move,
    // and qobject_cast then finds no tree view above the viewport.
    QObject::connect(application, &QApplication::focusChanged, model,
                     [viewport = QPointer<QWidget>(view->viewport())](QWidget *, QWidget *now) {
                         if (!now || !viewport || !viewport->isAncestorOf(now))
                             return;
                         if (auto *tree = qobject_cast<QTreeView *>(viewport->parentWidget()))
                             scroll_to_cell_of(tree, now);
                     });
}

void Settings_tree::scroll_to_cell_of(QTreeView *view, QWidget *widget)
{
    QWidget *cell = widget;
    while (cell->parentWidget() != view->viewport())
        cell = cell->parentWidget();
    // The view scrolls by pixels: move it by as much as the cell sticks out.
    const QRect shown = cell->geometry();
    const int height = view->viewport()->height();
    QScrollBar *bar = view->verticalScrollBar();
    if (shown.top() < 0)
        bar->setValue(bar->value() + shown.top());
    else if (shown.bottom() >= height)
        bar->setValue(bar->value() + std::min(shown.bottom() + 1 - height, shown.top()));
}

QString Settings_tree::accessible_caption(const QString &section, const QString &caption)
{
    QString name = caption.trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return QStringLiteral("%1: %2").arg(section, name);
}
