/*
 * Wraps another style and lets it draw each element first, then paints outlines over the result
 * for the few elements chosen here. The colours come from the option's palette, so they follow the
 * widget's own colours.
 */
#include "high_contrast_style.h"

#include <QPainter>
#include <QStyleOption>

namespace
{

constexpr int focus_width = 2;

void frame(QPainter *painter, const QStyleOption *option, bool round = false)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, round);
    painter->setPen(QPen(option->palette.color(QPalette::WindowText), 1));
    painter->setBrush(Qt::NoBrush);
    // A 1-pixel pen is centred on its line, so half a pixel inwards keeps it within the rect: for
    // a width of 20 from 0, the line runs from 0.5 to 19.5 and covers 0 to 20.
    const QRectF edge = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (round)
        painter->drawEllipse(edge);
    else
        painter->drawRect(edge);
    painter->restore();
}

} // namespace

High_contrast_style::High_contrast_style(QStyle *base) : QProxyStyle(base) {}

void High_contrast_style::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                        QPainter *painter, const QWidget *widget) const
{
    // The base style has to draw first, or its own painting would cover the frame.
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    switch (element) {
    case PE_IndicatorCheckBox:
    case PE_FrameLineEdit:
    case PE_PanelButtonCommand:
        frame(painter, option);
        break;
    case PE_IndicatorRadioButton:
        frame(painter, option, true);
        break;
    case PE_FrameFocusRect: {
        painter->save();
        painter->setPen(QPen(option->palette.color(QPalette::Highlight), focus_width));
        painter->setBrush(Qt::NoBrush);
        // The pen reaches 1 pixel to either side of the line, so moving in by 1 keeps the thick
        // frame inside the rect.
        painter->drawRect(option->rect.adjusted(1, 1, -1, -1));
        painter->restore();
        break;
    }
    default:
        break;
    }
}

void High_contrast_style::drawComplexControl(ComplexControl control,
                                             const QStyleOptionComplex *option, QPainter *painter,
                                             const QWidget *widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_SpinBox || control == CC_ComboBox)
        frame(painter, option);
}
