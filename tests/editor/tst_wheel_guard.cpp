// The mouse wheel over the settings pages: it scrolls the page and changes no setting, unless
// the editor under it has the keyboard focus.
#include "check_edit_widget.h"
#include "connection_page.h"
#include "device_config.h"
#include "geozone_page.h"
#include "inputs_outputs_page.h"
#include "scenario_page.h"
#include "scenario_set.h"
#include "settings_page_context.h"
#include "settings_views.h"
#include "wheel_guard.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>

namespace
{

enum class Page { geozones, connection, transmission, inputs_outputs, scenarios };

// One page in a window, protected as the window protects its settings tabs: before the pages
// are built, so that whatever they add later is covered too.
struct Window {
    Device_config record;
    QWidget window;
    QWidget container;
    QObject holder;
    Settings_views views;
    QTreeView *view = new QTreeView(&window);
    QScrollArea *area = new QScrollArea(&window);

    explicit Window(Page page)
    {
        record.set_unit_capabilities(41);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(view);
        layout->addWidget(area);
        area->setWidgetResizable(true);
        window.resize(1300, 600); // every page is taller than its half
        window.show();
        Wheel_guard::protect(&window);
        const Settings_page_context ctx{&record, &container, &holder, &views, 0};
        switch (page) {
        case Page::geozones:
            build_geozone_page(ctx, view);
            break;
        case Page::connection:
        case Page::transmission:
            build_connection_pages(ctx, view, area);
            break;
        case Page::inputs_outputs:
            build_inputs_outputs_page(ctx, view);
            view->expandAll();
            break;
        case Page::scenarios:
            scenario_set::fill(record); // conditions and values set, so their editors are open
            build_scenario_page(ctx, view);
            break;
        }
    }

    // The value editor of that name (a switched value's check box shares its name).
    QWidget *named(const QString &name) const
    {
        for (QWidget *widget : window.findChildren<QWidget *>())
            if (widget->accessibleName() == name && widget->isVisible() &&
                (qobject_cast<QAbstractSpinBox *>(widget) || qobject_cast<QComboBox *>(widget)))
                return widget;
        return nullptr;
    }
};

QAbstractScrollArea *page_around(QWidget *widget)
{
    for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(up))
            return area;
    return nullptr;
}

// Scrolls the page so that `widget` stands about a third of the way down, with room to
// scroll on. Views scroll by items or by pixels: step the bar rather than compute its value.
void bring_into_view(QWidget *widget)
{
    QAbstractScrollArea *area = page_around(widget);
    QScrollBar *bar = area->verticalScrollBar();
    const int third = area->viewport()->height() / 3;
    bar->setValue(bar->minimum());
    while (widget->mapTo(area->viewport(), QPoint()).y() > third && bar->value() < bar->maximum())
        bar->setValue(bar->value() + bar->singleStep());
    QCoreApplication::processEvents();
}

QString shown_value(QWidget *widget)
{
    if (auto *box = qobject_cast<QComboBox *>(widget))
        return QString::number(box->currentIndex());
    return static_cast<QAbstractSpinBox *>(widget)->text();
}

// A wheel notch at the widget's centre as the system delivers it: to the innermost widget
// under the pointer, spontaneous, so that the application's own wheel handling (focus by
// wheel, passing the wheel up) takes part.
bool wheel_over(QWidget *widget, int notches)
{
    const QPoint centre = widget->rect().center();
    QWidget *window = widget->window();
    QWidget *target = window->childAt(widget->mapTo(window, centre));
    if (!target || !(target == widget || widget->isAncestorOf(target)))
        return false;
    const QPoint local = target->mapFrom(widget, centre);
    QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(target, &event);
    return true;
}

} // namespace

Q_DECLARE_METATYPE(Page)

class tst_wheel_guard : public QObject
{
    Q_OBJECT

private slots:
    void wheel_scrolls_unless_focused_data();
    void wheel_scrolls_unless_focused();
};

void tst_wheel_guard::wheel_scrolls_unless_focused_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<QString>("name");

    QTest::newRow("spin box") << Page::geozones << "Геозона 20: Радиус, м.";
    QTest::newRow("combo box") << Page::connection
                               << "Настройки сервера 1: Протокол обмена данными с сервером";
    QTest::newRow("switched spin box") << Page::connection
                                       << "Настройки сервера 1: Выходить на связь с периодом, мин.";
    QTest::newRow("transmission table")
        << Page::transmission << "Напряжение бортовой сети: Передача с периодом";
    QTest::newRow("section combo box")
        << Page::inputs_outputs << "Датчик уровня топлива 1: Тип датчика";
    QTest::newRow("section spin box")
        << Page::inputs_outputs << "Датчик уровня топлива 1: Адрес на шине RS-485";
    QTest::newRow("scenario sensor list") << Page::scenarios << "Сценарий 6: Датчик 1";
    QTest::newRow("scenario condition") << Page::scenarios << "Сценарий 6: Датчик 1: Показания";
    QTest::newRow("scenario value") << Page::scenarios << "Сценарий 6: Датчик 1: Значение";
}

void tst_wheel_guard::wheel_scrolls_unless_focused()
{
    QFETCH(Page, page);
    QFETCH(QString, name);
    Window window(page);
    QApplication::setActiveWindow(&window.window);
    QVERIFY(QTest::qWaitForWindowActive(&window.window));
    QWidget *editor = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((editor = window.named(name)), 5000); // scenario rows come later
    // A switched value takes the wheel only once it is switched on, as a user would find it.
    if (auto *switched = qobject_cast<check_edit_widget *>(editor->parentWidget());
        switched && switched->check_box())
        switched->check_box()->setChecked(true);
    QVERIFY(editor->isEnabled());
    bring_into_view(editor);
    QScrollBar *bar = page_around(editor)->verticalScrollBar();

    const QString before = shown_value(editor);
    const int scrolled = bar->value();
    QVERIFY(wheel_over(editor, -1));
    QCOMPARE(shown_value(editor), before);
    QVERIFY2(bar->value() > scrolled, "the page did not scroll");
    QVERIFY(!editor->hasFocus());

    // With the focus, the wheel is the editor's again (either way: one end may be reached).
    bring_into_view(editor);
    editor->setFocus();
    QTRY_VERIFY(editor->hasFocus());
    const int kept = bar->value();
    QVERIFY(wheel_over(editor, 1));
    if (shown_value(editor) == before)
        QVERIFY(wheel_over(editor, -1));
    QVERIFY(shown_value(editor) != before);
    QCOMPARE(bar->value(), kept);
}

QTEST_MAIN(tst_wheel_guard)
#include "tst_wheel_guard.moc"
