// The condition part of a scenario: what the lists offer, what a user's choice writes, and that
// showing an element never changes it.
#include "device_config.h"
#include "scenario_set.h"
#include "scenario_widget.h"
#include "state_catalogue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QStandardItemModel>
#include <QTextCodec>
#include <QtTest>

#include <memory>

namespace
{

// Crossed with the two languages, these eight types give the 16 data rows of the list test and of
// the showing test.
const QList<int> unit_types = {36, 37, 38, 39, 40, 41, 42, 45};
// 34 bytes, 0x01 to 0x22, that follow the 15 condition bytes. They are all different and none is
// zero, so an action byte that is cleared, moved or overwritten by a condition edit shows up in
// the comparison.
const QByteArray untouched_actions = QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10111213"
                                                         "1415161718191a1b1c1d1e1f202122");

// Which widget a data row operates. The rows store it as int, the type of their column.
enum Edit { select_sensor1, select_sensor2, set_both, select_condition1 };

// Borrowed pointers to the children of one scenario_widget, valid only as long as that widget
// lives.
struct Widgets {
    QComboBox *sensor1, *sensor2, *condition1, *condition2;
    QDoubleSpinBox *value1, *value2;
    QCheckBox *both;
};

Widgets widgets_of(scenario_widget &widget, int n)
{
    // The first argument is a null pointer that only carries the widget type to search for. A
    // missing name ends the program through qFatal(), so callers get no null pointers to check.
    const auto find = [&](auto *type, const QString &caption) {
        using T = std::remove_pointer_t<decltype(type)>;
        const QString name = QStringLiteral("Сценарий %1: %2").arg(n + 1).arg(caption);
        for (T *child : widget.findChildren<T *>())
            if (child->accessibleName() == name)
                return child;
        qFatal("no widget named %s", qPrintable(name));
    };
    return {find((QComboBox *)nullptr, "Датчик 1"),
            find((QComboBox *)nullptr, "Датчик 2"),
            find((QComboBox *)nullptr, "Датчик 1: Показания"),
            find((QComboBox *)nullptr, "Датчик 2: Показания"),
            find((QDoubleSpinBox *)nullptr, "Датчик 1: Значение"),
            find((QDoubleSpinBox *)nullptr, "Датчик 2: Значение"),
            find((QCheckBox *)nullptr, "И")};
}

QStringList entries(const QComboBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// Each call gives a fresh record, so what one data row writes cannot reach the next.
std::unique_ptr<Device_config> record_of_type(int unit_type)
{
    auto record = std::make_unique<Device_config>();
    record->set_unit_capabilities(uint8_t(unit_type));
    return record;
}

// Looks the entry up by parameter id, not by position. The Russian names are Windows-1251 bytes
// and need decoding; the English ones are read as Latin-1. Language 0 is Russian.
QString catalogue_text(uint16_t id, int language)
{
    const State_param_entry &entry = catalogue_entry(catalogue_index_of(id));
    return language ? QString::fromLatin1(entry.name_en)
                    : QTextCodec::codecForName("Windows-1251")->toUnicode(entry.name_ru.c_str());
}

} // namespace

// The tests put a scenario_widget over a local record, with no window or unit. They write an
// element into the record, build the widget, operate its lists as a user would, and compare the
// stored bytes with the expected ones.
class tst_scenario_widget : public QObject
{
    Q_OBJECT

private slots:
    void sensor_list_follows_unit_and_language_data();
    void sensor_list_follows_unit_and_language();
    void user_edit_writes_the_conditions_data();
    void user_edit_writes_the_conditions();
    void showing_keeps_every_element_data();
    void showing_keeps_every_element();
    void kept_values_survive_an_edit_elsewhere();
};

void tst_scenario_widget::sensor_list_follows_unit_and_language_data()
{
    QTest::addColumn<int>("unit_type");
    QTest::addColumn<int>("language");
    for (int type : unit_types)
        for (int language : {0, 1})
            QTest::addRow("%d %s", type, language ? "en" : "ru") << type << language;
}

// The separator, parameter 11 whatever the unit supports, then every supported entry from
// catalogue position 12 on, by its catalogue name in the language asked for.
void tst_scenario_widget::sensor_list_follows_unit_and_language()
{
    QFETCH(int, unit_type);
    QFETCH(int, language);
    const auto record = record_of_type(unit_type);
    // The test object is the parent, so the list is still cleaned up if a failed comparison
    // returns before the delete at the end.
    QStandardItemModel *list = scenario_widget::new_sensor_list(*record, language, this);

    QStringList expected_texts{QStringLiteral("---------------------------"),
                               catalogue_text(11, language)};
    // Built side by side with the texts, so row i of one list belongs to row i of the other.
    QList<uint> expected_ids{0, 11};
    for (int position = 12; position < catalogue_size; ++position) {
        const uint16_t id = catalogue_entry(position).id;
        // Which entries appear is asked of the record, so the expectation follows the unit type
        // without a table per type.
        if (record->param_supported(id)) {
            expected_texts << catalogue_text(id, language);
            expected_ids << id;
        }
    }
    QStringList texts;
    QList<uint> ids;
    for (int row = 0; row < list->rowCount(); ++row) {
        texts << list->item(row)->text();
        // The id sits under Qt::UserRole, the role in which a combo box's findData() and
        // currentData() look by default.
        ids << list->item(row)->data(Qt::UserRole).toUInt();
    }
    QCOMPARE(texts, expected_texts);
    QCOMPARE(ids, expected_ids);
    // The expected texts come from the catalogue itself, so this literal is what ties the language
    // number to an actual language.
    QCOMPARE(texts[1],
             language ? QStringLiteral("Operation mode") : QStringLiteral("Режим работы"));
    delete list;
}

void tst_scenario_widget::user_edit_writes_the_conditions_data()
{
    QTest::addColumn<QByteArray>("before"); // bytes 0..14 of the element
    QTest::addColumn<int>("edit");
    QTest::addColumn<int>("argument");
    QTest::addColumn<QByteArray>("after");
    // The entries expected in the first condition list after the edit, in order. The value limit
    // is compared only in rows where the value editor is enabled.
    QTest::addColumn<QStringList>("conditions1");
    QTest::addColumn<bool>("value1_enabled");
    QTest::addColumn<double>("value1_max");

    // In the order of their codes: 0 less, 1 greater, 2 changed, 3 equal.
    const QStringList four{"Стали меньше", "Стали больше", "Изменились", "Стали равны"};
    const QByteArray none = QByteArray(15, '\0');
    // Ignition above 0 and voltage equal to 12.5.
    const QByteArray both = QByteArray::fromHex("d904 00000000 01 01 e404 00004841 03");

    // The list has a single entry here, so the code becomes 2 although the element held 0 before.
    QTest::newRow("text parameter: only changed")
        << none << int(select_sensor1) << 1257
        << QByteArray::fromHex("e904 00000000 02 00 0000 00000000 00") << QStringList{"Изменились"}
        << false << 99.99;
    QTest::newRow("bit parameter: 0 to 1")
        << none << int(select_sensor1) << 1241
        << QByteArray::fromHex("d904 00000000 00 00 0000 00000000 00") << four << true << 1.0;
    QTest::newRow("16-bit parameter")
        << none << int(select_sensor1) << 2001
        << QByteArray::fromHex("d107 00000000 00 00 0000 00000000 00") << four << true << 65535.0;
    QTest::newRow("32-bit parameter") << none << int(select_sensor1) << 1081
                                      << QByteArray::fromHex("3904 00000000 00 00 0000 00000000 00")
                                      << four << true << 4294967295.0;
    // Choosing id 0 empties the condition list and turns the first code from 1 to 0; the flag and
    // the whole second condition stay.
    QTest::newRow("separator: no condition")
        << both << int(select_sensor1) << 0
        << QByteArray::fromHex("0000 00000000 00 01 e404 00004841 03") << QStringList{} << false
        << 1.0;
    QTest::newRow("changed: value editor off")
        << both << int(select_condition1) << 2
        << QByteArray::fromHex("d904 00000000 02 01 e404 00004841 03") << four << false << 1.0;
    // The second id and code become zero but its value stays: 00 00 48 41 is still 12.5.
    QTest::newRow("unchecking both clears the second condition")
        << both << int(set_both) << 0 << QByteArray::fromHex("d904 00000000 01 00 0000 00004841 00")
        << four << true << 1.0;
    QTest::newRow("checking both")
        << QByteArray::fromHex("d904 00000000 01 00 0000 00000000 00") << int(set_both) << 1
        << QByteArray::fromHex("d904 00000000 01 01 0000 00000000 00") << four << true << 1.0;
    // The new id 103 (67 00) resets the second code from 3 to 0, while the value 12.5 is kept.
    QTest::newRow("second sensor")
        << both << int(select_sensor2) << 103
        << QByteArray::fromHex("d904 00000000 01 01 6700 00004841 00") << four << true << 1.0;
}

void tst_scenario_widget::user_edit_writes_the_conditions()
{
    QFETCH(QByteArray, before);
    QFETCH(int, edit);
    QFETCH(int, argument);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, conditions1);
    QFETCH(bool, value1_enabled);
    QFETCH(double, value1_max);

    const auto record = record_of_type(41);
    const int n = 6;
    // The element has to be in the record before the widget is built, because the widget takes
    // what it shows from there.
    record->write_setting_value(scenario_set::setting_id, n, before + untouched_actions);
    scenario_widget widget(0, n, *record);
    // Building alone must not write, otherwise the comparison after the edit would mix two causes.
    QCOMPARE(scenario_set::stored(*record, n), before + untouched_actions);
    const Widgets w = widgets_of(widget, n);

    switch (edit) {
    case select_sensor1:
        // A programmatic change emits the same index signal as a user's choice, so the widget
        // reacts as it would to the user. The argument is a parameter id, not a row.
        w.sensor1->setCurrentIndex(w.sensor1->findData(argument));
        break;
    case select_sensor2:
        w.sensor2->setCurrentIndex(w.sensor2->findData(argument));
        break;
    case set_both:
        w.both->setChecked(argument != 0);
        break;
    case select_condition1:
        w.condition1->setCurrentIndex(w.condition1->findData(argument));
        break;
    }

    // The whole element is compared, so the action bytes behind the conditions are checked on
    // every edit too.
    QCOMPARE(scenario_set::stored(*record, n).toHex(' '), (after + untouched_actions).toHex(' '));
    QCOMPARE(entries(w.condition1), conditions1);
    QCOMPARE(w.value1->isEnabled(), value1_enabled);
    // A disabled value editor is blank while there is a condition to choose. The separator row,
    // whose condition list is empty, is left out of this check.
    if (!value1_enabled && !conditions1.isEmpty())
        QCOMPARE(w.value1->text(), QString());
    if (value1_enabled)
        QCOMPARE(w.value1->maximum(), value1_max);
    // Byte 7 of the expected element decides whether the second condition's lists can be used.
    const bool second = after.at(7) != 0;
    QCOMPARE(w.sensor2->isEnabled(), second);
    QCOMPARE(w.condition2->isEnabled(), second);
    // Checked in one direction only: with the flag set, the second value editor may still be off,
    // as the first one is for "changed".
    if (!second)
        QVERIFY(!w.value2->isEnabled());
}

void tst_scenario_widget::showing_keeps_every_element_data()
{
    QTest::addColumn<int>("unit_type");
    QTest::addColumn<int>("language");
    for (int type : unit_types)
        for (int language : {0, 1})
            QTest::addRow("%d %s", type, language ? "en" : "ru") << type << language;
}

// Building, refreshing, and building again for another unit type or language shows each
// element as it is and writes nothing.
void tst_scenario_widget::showing_keeps_every_element()
{
    QFETCH(int, unit_type);
    QFETCH(int, language);
    const auto record = record_of_type(unit_type);
    scenario_set::fill(*record);
    // One list serves the widgets of all scenarios in this row, so it is deleted only after the
    // loop, when the last widget is gone.
    QStandardItemModel *list = scenario_widget::new_sensor_list(*record, language, this);
    for (int n = 0; n < scenario_set::count; ++n) {
        const QByteArray element = scenario_set::element(n);
        scenario_widget widget(language, n, *record, nullptr, list);
        // Refreshing sets the widgets again from the record; signals raised by that must not end
        // in a write.
        widget.Get_data();
        QCOMPARE(scenario_set::stored(*record, n).toHex(' '), element.toHex(' '));

        // What the lists show is what the element holds, listed or not.
        const Widgets w = widgets_of(widget, n);
        const scenario_set::Condition_part &c = scenario_set::condition_part(n);
        // This holds for ids the unit type does not support as well: such an id must be shown by
        // an entry of its own and not fall back to another.
        QCOMPARE(w.sensor1->currentData().toUInt(), uint(c.first_param));
        QCOMPARE(w.sensor2->currentData().toUInt(), uint(c.second_param));
        QCOMPARE(w.both->isChecked(), c.both != 0);
        // With id 0 the condition list is empty and has no current code to compare.
        if (c.first_param != 0)
            QCOMPARE(w.condition1->currentData().toUInt(), uint(c.first_code));
    }
    delete list;
}

// A user's edit of one field rewrites the conditions from what the widgets show; kept ids,
// codes and values the editor cannot show exactly go back as they came.
void tst_scenario_widget::kept_values_survive_an_edit_elsewhere()
{
    const auto record = record_of_type(37); // no CAN: 2202 is not offered
    const QByteArray before =
        QByteArray::fromHex("d204 1f854541 09 01 9a08 0000803f 00") + untouched_actions;
    // 1234 (unknown) with 12.345 and code 9, both, 2202 (CAN ignition) became less than 1
    record->write_setting_value(scenario_set::setting_id, 2, before);
    scenario_widget widget(0, 2, *record);
    const Widgets w = widgets_of(widget, 2);
    QCOMPARE(w.sensor1->currentText(), QStringLiteral("Параметр 1234 (не поддерживается)"));
    QCOMPARE(w.condition1->currentText(), QStringLiteral("Условие 9"));
    QCOMPARE(w.sensor2->currentText(), QStringLiteral("CAN: Зажигание (не поддерживается)"));
    QCOMPARE(w.condition2->currentText(), QStringLiteral("Стали меньше"));
    QCOMPARE(w.value1->value(), 12.35); // shown to two decimals, kept to all of them

    // Changing the second condition from 0 to 3 rewrites the first one as well, so this is where
    // 12.345 would turn into 12.35 if the shown value were written back. Only byte 14 may differ.
    w.condition2->setCurrentIndex(w.condition2->findData(3));
    QByteArray after = before;
    after[14] = 3;
    QCOMPARE(scenario_set::stored(*record, 2).toHex(' '), after.toHex(' '));

    // A value the user sets is written as set.
    w.value1->setValue(3.5);
    // Bytes 2 to 5 become the float 3.5 (0x40600000, low byte first). The unknown id 1234 and code
    // 9 around them still stay.
    after.replace(2, 4, QByteArray::fromHex("00006040"));
    QCOMPARE(scenario_set::stored(*record, 2).toHex(' '), after.toHex(' '));
}

QTEST_MAIN(tst_scenario_widget)
#include "tst_scenario_widget.moc"
