/*
 * Places items from left to right at their preferred sizes and starts a new line when the next one
 * would not fit. Both heightForWidth() and setGeometry() go through arrange(), so the height
 * reported for a width matches the lines really laid out at that width. The layout owns its items,
 * and hidden ones take up neither room nor a gap.
 */
#include "flow_layout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

Flow_layout::Flow_layout(QWidget *parent) : QLayout(parent)
{
}

Flow_layout::~Flow_layout()
{
    // takeAt() removes the item from the list before it is deleted and returns null once the list
    // is empty, which ends the loop. Deleting a widget's item does not delete the widget.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void Flow_layout::insert_widget(int index, QWidget *widget)
{
    addChildWidget(widget);
    // An index outside the list is moved to its nearest end: with three items, -1 inserts at 0 and
    // 9 at 3.
    items.insert(std::clamp(index, 0, int(items.size())), new QWidgetItem(widget));
    invalidate();
}

void Flow_layout::addItem(QLayoutItem *item)
{
    items.append(item);
}

int Flow_layout::count() const
{
    return items.size();
}

QLayoutItem *Flow_layout::itemAt(int index) const
{
    // value() gives null for an index out of range, which Qt relies on when it walks a layout
    // until itemAt() returns null.
    return items.value(index);
}

QLayoutItem *Flow_layout::takeAt(int index)
{
    return index >= 0 && index < items.size() ? items.takeAt(index) : nullptr;
}

Qt::Orientations Flow_layout::expandingDirections() const
{
    return {};
}

bool Flow_layout::hasHeightForWidth() const
{
    return true;
}

int Flow_layout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

// As narrow as the widest item: everything else wraps.
QSize Flow_layout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// Every item in one line.
QSize Flow_layout::sizeHint() const
{
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem *item : items) {
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
        ++shown;
    }
    // Gaps lie only between shown items: three have two gaps, and the max() keeps the count at 0
    // when none is shown.
    width += std::max(0, shown - 1) * gap(Qt::Horizontal);
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(),
                 height + margins.top() + margins.bottom());
}

void Flow_layout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int Flow_layout::gap(Qt::Orientation orientation) const
{
    // A negative spacing means that none was set, so the style decides, or a fixed 6 when there is
    // no parent widget to ask.
    if (spacing() >= 0)
        return spacing();
    const QWidget *owner = parentWidget();
    if (!owner)
        return 6;
    return owner->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton,
                                         orientation, nullptr, owner);
}

int Flow_layout::arrange(const QRect &rect, bool place) const
{
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    const int across = gap(Qt::Horizontal);
    const int down = gap(Qt::Vertical);
    int x = area.x();
    int y = area.y();
    int line_height = 0;
    for (QLayoutItem *item : items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        // right() is the last pixel inside, hence the + 1. In an area 100 wide from 0 with a gap
        // of 6, after an item of 60 the next starts at 66: one of 34 ends at 100 and stays, one of
        // 35 wraps. The first item of a line never wraps, so one wider than the area leaves no
        // empty line above it.
        if (x > area.x() && x + size.width() > area.right() + 1) { // the next line
            x = area.x();
            y += line_height + down;
            line_height = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + across;
        line_height = std::max(line_height, size.height());
    }
    // The top margin is already in y. For rect.y() 10, margins of 5 and one line of 20: 15 + 20 -
    // 10 + 5 = 30.
    return y + line_height - rect.y() + margins.bottom();
}
