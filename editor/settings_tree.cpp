#include "settings_tree.h"

#include "check_edit_widget.h"
#include "combo_widget.h"
#include "device_config.h"
#include "line_edit_widget.h"
#include "settings_page_tools.h"
#include "settings_views.h"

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

template <typename Widget> void Settings_tree::bind(Widget *widget)
{
    QObject::connect(ctx.views, &Settings_views::update_set_views, widget, &Widget::Get_data);
}

line_edit_widget *Settings_tree::line_edit(const line_edit_descriptor &descriptor, QWidget *parent)
{
    auto *widget = new line_edit_widget(descriptor, *ctx.record, parent ? parent : ctx.container);
    bind(widget);
    return widget;
}

check_edit_widget *Settings_tree::check_edit(const check_edit_descriptor &descriptor,
                                             QWidget *parent)
{
    auto *widget = new check_edit_widget(descriptor, *ctx.record, parent ? parent : ctx.container);
    bind(widget);
    return widget;
}

combo_widget *Settings_tree::combo(const combo_descriptor &descriptor, QWidget *parent)
{
    auto *widget = new combo_widget(descriptor, *ctx.record, parent ? parent : ctx.container);
    bind(widget);
    return widget;
}

QWidget *Settings_tree::identifier_row(const line_edit_descriptor &descriptor, bool editable)
{
    auto *panel = new QWidget(ctx.container);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(40);
    line_edit_widget *identifier = line_edit(descriptor, panel);
    identifier->setFixedWidth(identifier_editor_width);
    identifier->set_editable(editable);
    auto *remove = new QPushButton(tr("Удалить"), panel);
    remove->setAccessibleName(accessible_caption(descriptor.label, remove->text()));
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

uint8_t *Settings_tree::field(uint16_t id, uint16_t subid, int offset) const
{
    uint8_t *bytes = settings_page_tools::field(*ctx.record, id, subid, offset);
    Q_ASSERT(bytes); // the pages ask only for what the unit type has
    return bytes;
}

void Settings_tree::show()
{
    view->setStyle(settings_page_tools::view_style());
    view->setModel(model);
    view->header()->setStretchLastSection(false); // editors stay near their captions
    view->setColumnWidth(0, caption_column_width);
    view->setColumnHidden(1, true);
    // Rows differ in height (panels of two editors): scroll by pixels, so that scrolling to a
    // row shows all of it.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (const Cell_widget &cell : qAsConst(pending))
        view->setIndexWidget(cell.first->index(), cell.second);
    pending.clear();
    follow_focus();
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
