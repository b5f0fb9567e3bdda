// The scenario page: its rows and action widgets per unit type, and that building and refreshing
// it for any unit type and language leaves every scenario as the unit holds it.
#include "device_config.h"
#include "scenario_action_cell.h"
#include "scenario_page.h"
#include "scenario_set.h"
#include "settings_page_context.h"
#include "settings_views.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace
{

const QList<int> unit_types = {36, 37, 38, 39, 40, 41, 42, 45};

template <typename T> T *widget_named(const QWidget &scope, const QString &name)
{
    for (T *widget : scope.findChildren<T *>())
        if (widget->accessibleName() == name)
            return widget;
    return nullptr;
}

// One page set as the window makes it: a container for the widgets, a holder for the models.
struct Page {
    Device_config record;
    QWidget container;
    QObject holder;
    Settings_views views;
    QTreeView view;

    // The view shows, so that the rows are made as the page is built.
    explicit Page(int unit_type, bool shown = true)
    {
        record.set_unit_capabilities(uint8_t(unit_type));
        view.setVisible(shown);
    }

    // As the window does, the widgets of the previous build are gone before the next.
    void build(int language = 0)
    {
        QCoreApplication::processEvents(); // layouts settle first: deleting is quick then
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        build_scenario_page({&record, &container, &holder, &views, language}, &view);
    }

    template <typename T> T *named(const QString &name) const
    {
        return widget_named<T>(view, name);
    }
};

QString scenario(int number, const QString &caption)
{
    return QStringLiteral("Сценарий %1: %2").arg(number).arg(caption);
}

} // namespace

class tst_scenario_page : public QObject
{
    Q_OBJECT

private slots:
    void rows_captions_and_names();
    void actions_follow_the_unit_type_data();
    void actions_follow_the_unit_type();
    void sms_recipient_and_text();
    void action_cells_keep_every_scenario_data();
    void action_cells_keep_every_scenario();
    void showing_keeps_every_scenario_data();
    void showing_keeps_every_scenario();
    void an_action_edit_writes_only_its_byte();
    void rows_are_made_when_the_view_is_first_shown();
};

// The title row, a row per scenario, and every condition and action widget named after its
// scenario and caption.
void tst_scenario_page::rows_captions_and_names()
{
    Page page(41);
    page.build();
    auto *model = qobject_cast<QStandardItemModel *>(page.view.model());
    QVERIFY(model);
    QCOMPARE(model->rowCount(), 1 + 25);
    const auto cell = [&](int row, int column) {
        return page.view.indexWidget(model->index(row, column));
    };
    QCOMPARE(qobject_cast<QLabel *>(cell(0, 0))->text(), QStringLiteral("<b>№</b>"));
    QCOMPARE(qobject_cast<QLabel *>(cell(0, 1))->text(), QStringLiteral("<b>Условие</b>"));
    QCOMPARE(qobject_cast<QLabel *>(cell(0, 2))->text(), QStringLiteral("<b>Действие</b>"));
    QCOMPARE(qobject_cast<QLabel *>(cell(25, 0))->text(), QStringLiteral("<b>25</b>"));
    QCOMPARE(page.view.header()->sectionSize(0), 50);
    for (int number : {1, 25}) {
        QVERIFY(page.named<QComboBox>(scenario(number, "Датчик 1")));
        QVERIFY(page.named<QComboBox>(scenario(number, "Датчик 1: Показания")));
        QVERIFY(page.named<QDoubleSpinBox>(scenario(number, "Датчик 1: Значение")));
        QVERIFY(page.named<QCheckBox>(scenario(number, "И")));
        QVERIFY(page.named<QComboBox>(scenario(number, "Датчик 2")));
        QVERIFY(page.named<QComboBox>(scenario(number, "Отправить СМС на номер")));
        QVERIFY(page.named<QCheckBox>(scenario(number, "Закрыть двери")));
    }
}

void tst_scenario_page::actions_follow_the_unit_type_data()
{
    QTest::addColumn<int>("unit_type");
    QTest::addColumn<int>("outputs"); // the largest output a scenario may switch
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    const QStringList outputs{"Включить цифровой выход", "Включить цифровой выход: На время, с",
                              "Выключить цифровой выход", "Выключить цифровой выход: На время, с"};
    const QStringList ext_outputs{
        "Включить внешний цифровой выход", "Включить внешний цифровой выход: На время, с",
        "Выключить внешний цифровой выход", "Выключить внешний цифровой выход: На время, с"};
    const QStringList sms{"Отправить СМС на номер", "Текст СМС"};
    const QStringList camera{"Сделать фото"};
    const QStringList can{"Вспышка поворотников", "Открыть двери", "Закрыть двери"};
    const QStringList call{"Звонок на авторизованный номер"};

    QTest::newRow("36") << 36 << 2 << outputs + ext_outputs + sms + camera + can << call;
    QTest::newRow("37 without CAN")
        << 37 << 2 << outputs + ext_outputs + sms + camera << call + can;
    QTest::newRow("40 without extension unit and camera")
        << 40 << 2 << outputs + sms << call + ext_outputs + camera + can;
    QTest::newRow("45 without phones")
        << 45 << 4 << outputs + ext_outputs + can << call + sms + camera;
}

void tst_scenario_page::actions_follow_the_unit_type()
{
    QFETCH(int, unit_type);
    QFETCH(int, outputs);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    Device_config record;
    record.set_unit_capabilities(uint8_t(unit_type));
    const scenario_action_cell cell(2, record);

    for (const QString &caption : present)
        QVERIFY2(widget_named<QWidget>(cell, scenario(3, caption)), qPrintable(caption));
    for (const QString &caption : absent)
        QVERIFY2(!widget_named<QWidget>(cell, scenario(3, caption)), qPrintable(caption));
    auto *output = widget_named<QSpinBox>(cell, scenario(3, "Включить цифровой выход"));
    QCOMPARE(output->minimum(), 1);
    QCOMPARE(output->maximum(), outputs);
    QCOMPARE(widget_named<QSpinBox>(cell, scenario(3, "Включить цифровой выход: На время, с"))
                 ->maximum(),
             255);
}

// Ten phone slots give eleven entries; the text takes 19 bytes and keeps the terminating zero.
void tst_scenario_page::sms_recipient_and_text()
{
    Device_config record;
    record.set_unit_capabilities(36);
    const scenario_action_cell cell(4, record);
    QByteArray expected = scenario_set::stored(record, 4);

    auto *recipient = widget_named<QComboBox>(cell, scenario(5, "Отправить СМС на номер"));
    QVERIFY(recipient);
    QCOMPARE(recipient->count(), 11);
    QCOMPARE(recipient->itemText(0), QStringLiteral("Не отправлять"));
    QCOMPARE(recipient->itemText(10), QStringLiteral("10"));
    recipient->setCurrentText(QStringLiteral("3"));
    expected[20] = 3;
    QCOMPARE(scenario_set::stored(record, 4).toHex(' '), expected.toHex(' '));

    auto *text = widget_named<QLineEdit>(cell, scenario(5, "Текст СМС"));
    QVERIFY(text);
    text->insert(QStringLiteral("Дверь открыта"));
    expected.replace(21, 13, scenario_set::cp1251(QStringLiteral("Дверь открыта")));
    QCOMPARE(scenario_set::stored(record, 4).toHex(' '), expected.toHex(' '));
}

void tst_scenario_page::action_cells_keep_every_scenario_data()
{
    QTest::addColumn<int>("unit_type");
    for (int type : unit_types)
        QTest::addRow("%d", type) << type;
}

// Every unit type's actions, shown and refreshed, leave every action byte as it is, those the
// widgets cannot show included. (The conditions are checked the same way with the condition
// widget, for every unit type and language; the whole page below.)
void tst_scenario_page::action_cells_keep_every_scenario()
{
    QFETCH(int, unit_type);
    Device_config record;
    record.set_unit_capabilities(uint8_t(unit_type));
    scenario_set::fill(record);
    for (int n = 0; n < scenario_set::count; ++n) {
        scenario_action_cell cell(n, record);
        QCOMPARE(scenario_set::stored(record, n).toHex(' '), scenario_set::element(n).toHex(' '));
        cell.Get_data();
        QCOMPARE(scenario_set::stored(record, n).toHex(' '), scenario_set::element(n).toHex(' '));
    }
}

void tst_scenario_page::showing_keeps_every_scenario_data()
{
    QTest::addColumn<int>("unit_type");
    QTest::addColumn<int>("next_type"); // 0: none
    QTest::addRow("41, then 37") << 41 << 37;
}

// Built, refreshed, rebuilt for the other language and for another unit type: every element,
// out-of-range action bytes and all, stays byte for byte as the unit holds it.
void tst_scenario_page::showing_keeps_every_scenario()
{
    QFETCH(int, unit_type);
    QFETCH(int, next_type);
    Page page(unit_type);
    scenario_set::fill(page.record);
    const auto unchanged = [&](const char *step) {
        for (int n = 0; n < scenario_set::count; ++n)
            QVERIFY2(scenario_set::stored(page.record, n) == scenario_set::element(n),
                     qPrintable(QStringLiteral("%1: scenario %2: %3")
                                    .arg(step)
                                    .arg(n + 1)
                                    .arg(QString::fromLatin1(
                                        scenario_set::stored(page.record, n).toHex(' ')))));
    };
    page.build(0);
    unchanged("built");
    emit page.views.update_set_views();
    unchanged("refreshed");
    page.build(1);
    emit page.views.update_set_views();
    unchanged("English");
    if (next_type == 0)
        return;
    page.record.set_unit_capabilities(uint8_t(next_type));
    page.build(0);
    emit page.views.update_set_views();
    unchanged("other unit type");
}

// An action the user sets writes its own byte; an output the unit type lacks, held by the same
// scenario, stays as it is.
void tst_scenario_page::an_action_edit_writes_only_its_byte()
{
    Device_config record;
    record.set_unit_capabilities(41);
    scenario_set::fill(record);
    const int n = 4; // output on 4 and off 0 of a two-output unit; no photo
    const scenario_action_cell cell(n, record);
    QByteArray expected = scenario_set::element(n);
    QCOMPARE(int(expected[16]), 4);
    QCOMPARE(int(expected[41]), 0);

    widget_named<QCheckBox>(cell, scenario(n + 1, "Сделать фото"))->setChecked(true);
    expected[41] = 1;
    QCOMPARE(scenario_set::stored(record, n).toHex(' '), expected.toHex(' '));

    widget_named<QCheckBox>(cell, scenario(n + 1, "Выключить цифровой выход"))->setChecked(true);
    expected[18] = 1; // the spin box's smallest output
    QCOMPARE(scenario_set::stored(record, n).toHex(' '), expected.toHex(' '));
}

// Rebuilds while another tab shows make no row widgets; the last page built makes them once its
// view is shown, with what the record holds then.
void tst_scenario_page::rows_are_made_when_the_view_is_first_shown()
{
    Page page(41, false);
    page.build();
    page.build(1);
    auto *model = qobject_cast<QStandardItemModel *>(page.view.model());
    QCOMPARE(model->rowCount(), 1 + 25);
    QVERIFY(page.view.indexWidget(model->index(0, 1))); // the title row
    QVERIFY(!page.view.indexWidget(model->index(1, 1)));
    QVERIFY(!page.named<QComboBox>(QStringLiteral("Сценарий 1: Датчик 1")));

    scenario_set::fill(page.record);
    page.view.show();
    QVERIFY(page.view.indexWidget(model->index(25, 2)));
    int first_sensor_lists = 0;
    for (auto *list : page.view.findChildren<QComboBox *>())
        first_sensor_lists += list->accessibleName() == QStringLiteral("Сценарий 1: Датчик 1");
    QCOMPARE(first_sensor_lists, 1);
    auto *sensor = page.named<QComboBox>(QStringLiteral("Сценарий 1: Датчик 1"));
    QCOMPARE(sensor->currentText(), QStringLiteral("Ignition")); // English, as last built
    for (int n = 0; n < scenario_set::count; ++n)
        QCOMPARE(scenario_set::stored(page.record, n), scenario_set::element(n));
}

QTEST_MAIN(tst_scenario_page)
#include "tst_scenario_page.moc"
