#pragma once

#include <QProxyStyle>

// The application's style with the edges that matter drawn in the text colour: check boxes,
// radio buttons, text fields, spin boxes, lists and buttons get a dark frame, and the keyboard
// focus a thick one, so that in sunlight every control shows where it is (the usual styles draw
// them in light grey, which a bright cab washes out).
class High_contrast_style : public QProxyStyle
{
    Q_OBJECT
public:
    explicit High_contrast_style(QStyle *base);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;
};
