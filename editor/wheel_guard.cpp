#include "wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QChildEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

Wheel_guard *Wheel_guard::instance()
{
    // One filter for the whole program: it holds no state of any page.
    static Wheel_guard *const guard = new Wheel_guard(QCoreApplication::instance());
    return guard;
}

void Wheel_guard::protect(QWidget *root)
{
    instance()->watch(root);
}

void Wheel_guard::watch(QWidget *widget)
{
    widget->installEventFilter(this); // installing again only moves it to the front
    take_wheel_only_with_focus(widget);
    for (QObject *child : widget->children())
        if (child->isWidgetType())
            watch(static_cast<QWidget *>(child));
}

bool Wheel_guard::holds_a_value(const QWidget *widget)
{
    // A scroll bar's value is a position, not a setting: it keeps the wheel.
    return qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QComboBox *>(widget) ||
           (qobject_cast<const QAbstractSlider *>(widget) &&
            !qobject_cast<const QScrollBar *>(widget));
}

void Wheel_guard::take_wheel_only_with_focus(QWidget *widget)
{
    // Wheel focus would hand the focus to the widget under a passing wheel, and the wheel
    // with it.
    if (holds_a_value(widget) && widget->focusPolicy() == Qt::WheelFocus)
        widget->setFocusPolicy(Qt::StrongFocus);
}

bool Wheel_guard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded: {
        // A child still being constructed is watched now and takes its focus policy when it
        // is polished; a finished one moved here takes it at once.
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType())
            watch(static_cast<QWidget *>(child));
        break;
    }
    case QEvent::Polish:
        take_wheel_only_with_focus(static_cast<QWidget *>(watched));
        break;
    case QEvent::Wheel: {
        auto *widget = static_cast<QWidget *>(watched);
        if (!holds_a_value(widget) || widget->hasFocus())
            break;
        scroll_page_around(widget, static_cast<QWheelEvent *>(event));
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void Wheel_guard::scroll_page_around(QWidget *widget, QWheelEvent *event)
{
    // The nearest scrolled area that still moves takes the wheel, as it would have had the
    // widget not been under the pointer.
    for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(up);
        if (!area)
            continue;
        QWidget *viewport = area->viewport();
        QWheelEvent scroll(viewport->mapFromGlobal(event->globalPosition().toPoint()),
                           event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                           event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                           event->source());
        scroll.ignore();
        QCoreApplication::sendEvent(viewport, &scroll);
        if (scroll.isAccepted())
            break;
    }
    event->accept(); // the widget never sees it; nothing above it gets it twice
}
