#pragma once

#include <QObject>

class QWheelEvent;
class QWidget;

// Keeps a scrolling wheel from changing settings: inside a protected page, spin boxes, combo
// boxes and sliders take the wheel only while they have the keyboard focus; otherwise the
// wheel scrolls the page around them. The guard follows the page: widgets added later (a new
// scenario row, a rebuilt page set) are protected as they arrive.
class Wheel_guard : public QObject
{
    Q_OBJECT
public:
    // Protects `root` and everything it holds now or later. Protecting twice is harmless.
    static void protect(QWidget *root);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    static Wheel_guard *instance();

    void watch(QWidget *widget);
    static bool holds_a_value(const QWidget *widget);
    static void take_wheel_only_with_focus(QWidget *widget);
    static void scroll_page_around(QWidget *widget, QWheelEvent *event);
};
