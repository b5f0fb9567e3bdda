/*
 * A combo box whose width comes from a character count, measured once and kept until the font or
 * style changes.
 */
#include "compact_combo_box.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QScrollBar>
#include <QStyleOptionComboBox>

compact_combo_box::compact_combo_box(int characters_, QWidget *parent)
    : QComboBox(parent), characters(characters_)
{
}

QSize compact_combo_box::sizeHint() const
{
    // An invalid size means not measured yet; changeEvent() resets it to that.
    if (cached_hint.isValid())
        return cached_hint;
    const QFontMetrics metrics = fontMetrics();
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // With 10 characters and an "x" 7 pixels wide, the contents are 70 pixels; the style adds its
    // frame and arrow.
    const QSize contents(metrics.horizontalAdvance(QLatin1Char('x')) * characters,
                         metrics.height());
    cached_hint = style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, this);
    return cached_hint;
}

QSize compact_combo_box::minimumSizeHint() const
{
    return sizeHint();
}

void compact_combo_box::showPopup()
{
    QAbstractItemView *list = view();
    // Leaves room for the scroll bar beside the widest entry.
    list->setMinimumWidth(list->sizeHintForColumn(modelColumn()) +
                          list->verticalScrollBar()->sizeHint().width());
    QComboBox::showPopup();
}

void compact_combo_box::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        cached_hint = QSize();
    QComboBox::changeEvent(event);
}
