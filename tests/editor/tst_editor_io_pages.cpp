// The security, inputs/outputs, CAN and radio-tag settings pages: which sections and rows each
// unit type gets, which field each widget edits, the ranges that clamp stored values, the
// buttons' requests and the names a screen reader announces.
#include "can_settings_page.h"
#include "device_config.h"
#include "inputs_outputs_page.h"
#include "nrfbeaconssettingswidget.h"
#include "radio_tag_settings_page.h"
#include "security_page.h"
#include "settings_views.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <functional>
#include <memory>

namespace
{

// The pages of one unit type, built as the window builds them.
struct Pages {
    // Takes the unit type and an optional hook that may change the record. The hook runs after the
    // capabilities are set and before any page is built, so the builders meet the values it
    // stored. building_clamps_only_out_of_range_values depends on this order to show what building
    // does to a bad value.
    explicit Pages(uint8_t unit_type, const std::function<void(Device_config &)> &before = {})
    {
        record->set_unit_capabilities(unit_type);
        if (before)
            before(*record);
        const Settings_page_context ctx{record.get(), &container, &holder, &views, 0};
        build_security_page(ctx, &security);
        build_inputs_outputs_page(ctx, &sensors);
        // The CAN and radio-tag pages are added only to units with the matching capability. For
        // the others the tab widget gets fewer tabs, or none, and can_information stays null.
        if (record->caps().has_can)
            can_information = build_can_settings_page(ctx, &tabs);
        if (record->caps().has_radio_tags)
            build_radio_tag_settings_page(ctx, &tabs);
    }

    // The pointers lead to members of this object, so the list must not outlive it. search() looks
    // through the pages in this order.
    QList<QWidget *> pages() { return {&security, &sensors, &tabs}; }

    // Shows the radio-tag tab, whose tag editors are made when it is first shown.
    void open_radio_tags()
    {
        // The tab is found by its title, because its index depends on whether the CAN tab was
        // added before it. On a unit without radio tags nothing matches and the current tab stays.
        for (int i = 0; i < tabs.count(); ++i)
            if (tabs.tabText(i) == QStringLiteral("Радиометки"))
                tabs.setCurrentIndex(i);
        // Selecting the tab is not enough: the tab widget has to be shown as well before the tag
        // editors are made. composition() counts them before and after this call.
        tabs.show();
    }

    // Every widget announced under `name`: a check box and its spin box share one.
    QList<QWidget *> named(const QString &name)
    {
        // The first search leaves the pages as they are. Only when it finds nothing is the
        // radio-tag tab opened and the search repeated, so a name that exists nowhere also opens
        // that tab before the empty list comes back.
        QList<QWidget *> found = search(name);
        if (found.isEmpty() && tabs.count() > 0) {
            open_radio_tags();
            found = search(name);
        }
        return found;
    }

    // Collects matches from all three pages, at any depth, in page order. A check box and its spin
    // box may come in either order, so callers go through the whole list for the one they need.
    QList<QWidget *> search(const QString &name)
    {
        QList<QWidget *> found;
        for (QWidget *page : pages())
            for (QWidget *w : page->findChildren<QWidget *>())
                if (w->accessibleName() == name && !qobject_cast<QLabel *>(w)) // a list's label
                    found.append(w);                                           // says its name too

        return found;
    }

    // Members are destroyed in reverse order of declaration. With the record declared first, the
    // views and widgets that edit it are gone before it is.
    std::unique_ptr<Device_config> record = std::make_unique<Device_config>();
    QWidget container;
    QObject holder;
    Settings_views views;
    QTreeView security;
    QTreeView sensors;
    QTabWidget tabs;
    // Not owned here: it is the label that build_can_settings_page returned, and it is null for a
    // unit without CAN.
    QLabel *can_information = nullptr;
};

// "title(rows)" for every top-level row but the one of "Развернуть все" / "Свернуть все".
QString outline(const QTreeView &view)
{
    // The text is compared as a whole, so a section that is missing, renamed, moved or has another
    // number of rows changes it. Only direct children are counted; rows nested deeper do not show.
    const QAbstractItemModel *model = view.model();
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex head = model->index(r, 0);
        // The row to skip has no title to go by, so it is known by the accessible name of the
        // first button inside its cell widget.
        if (QWidget *cell = view.indexWidget(head);
            cell && cell->findChild<QPushButton *>(QString()) &&
            cell->findChild<QPushButton *>()->accessibleName() == QStringLiteral("Развернуть все"))
            continue;
        // A top-level row without text or children comes out as "(0)", which is how the PIN part
        // of the security page appears in the expected strings.
        rows << QStringLiteral("%1(%2)").arg(head.data().toString()).arg(model->rowCount(head));
    }
    return rows.join(QLatin1Char('|'));
}

// Builds the expected outline of a run of numbered sections: title "Цифровой вход", count 4 and
// rows 1 give "Цифровой вход 1(1)|Цифровой вход 2(1)" and so on up to 4.
QString numbered(const QString &title, int count, int rows)
{
    QStringList sections;
    for (int n = 1; n <= count; ++n)
        sections << QStringLiteral("%1 %2(%3)").arg(title).arg(n).arg(rows);
    return sections.join(QLatin1Char('|'));
}

// Uses the separator of outline(), so that joined expectations can be compared with its result
// directly.
QString joined(const QStringList &parts)
{
    return parts.join(QLatin1Char('|'));
}

// What a bound widget shows, as text: a spin box its text (empty while switched off), a lone
// check box 1 or 0, a list the index of its entry, an editor its text.
QString shown(const QList<QWidget *> &widgets)
{
    // Spin boxes are looked for first in the whole list: where a check box shares the name, the
    // number says more than the tick, and the check box may stand before it.
    for (QWidget *w : widgets)
        if (auto *spin = qobject_cast<QSpinBox *>(w))
            return spin->text();
    // value(0) gives null for an empty list, and each cast below then gives null too, so a missing
    // widget ends as "<no widget>" and not as a crash.
    QWidget *w = widgets.value(0);
    if (auto *check = qobject_cast<QCheckBox *>(w))
        return check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto *list = qobject_cast<QComboBox *>(w))
        return QString::number(list->currentIndex());
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    return QStringLiteral("<no widget>");
}

// Changes a bound widget as a user would; an empty text switches a check box off.
void enter(const QList<QWidget *> &widgets, const QString &value)
{
    // Keeps the first check box and the first spin box of the list, whichever comes first, because
    // together they make one setting.
    QCheckBox *check = nullptr;
    QSpinBox *spin = nullptr;
    for (QWidget *w : widgets) {
        check = check ? check : qobject_cast<QCheckBox *>(w);
        spin = spin ? spin : qobject_cast<QSpinBox *>(w);
    }
    // With a spin box beside it, the check box only says whether there is a number: "4" ticks it,
    // "" clears it. Alone, it is ticked by "1" and cleared by anything else.
    if (check)
        check->setChecked(spin ? !value.isEmpty() : value == QLatin1String("1"));
    // The number goes in after the check box has been switched, so the setting is already on when
    // it arrives. For an empty text the spin box is not touched.
    if (spin && !value.isEmpty())
        spin->setValue(value.toInt());
    // For a list the text is the index of the entry, not its title, matching what shown() returns.
    if (auto *list = qobject_cast<QComboBox *>(widgets.value(0)))
        list->setCurrentIndex(value.toInt());
    if (auto *edit = qobject_cast<QLineEdit *>(widgets.value(0)))
        edit->setText(value);
}

// mid() gives fewer bytes when the setting ends early, so a comparison with the expected bytes
// then fails on the size.
QByteArray field_bytes(Device_config &record, uint16_t id, uint16_t subid, int offset, int size)
{
    return record.read_setting_value(id, subid).mid(offset, size);
}

// Writes bytes straight into the record, without going through a widget. Callers either do this
// before the pages are built or emit update_set_views afterwards to have the widgets show the new
// value.
void store(Device_config &record, uint16_t id, uint16_t subid, int offset, const QByteArray &bytes)
{
    const Setting_ref ref = record.find_setting(id, subid);
    // A failed check marks the test as failed and leaves this function before the copy, so bytes
    // do not land past the end of the setting. Two bytes at offset 2 need a setting of at least
    // four.
    QVERIFY(ref.size >= offset + bytes.size());
    record.copy_in(ref.storage + offset, bytes.constData(), size_t(bytes.size()));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// test of the same name. Each test builds its own Pages with a new record, so a value changed in
// one does not reach the next. The QFETCH names and types must match the columns added in the
// _data slot.
class tst_editor_io_pages : public QObject
{
    Q_OBJECT

private slots:
    void composition_data();
    void composition();
    void input_ranges_follow_the_unit_data();
    void input_ranges_follow_the_unit();
    void widgets_edit_their_fields_data();
    void widgets_edit_their_fields();
    void building_clamps_only_out_of_range_values_data();
    void building_clamps_only_out_of_range_values();
    void can_frame_interval_takes_at_most_255();
    void remove_zeroes_the_identifier();
    void phone_number_takes_what_its_field_holds();
    void buttons_send_their_requests();
    void every_editor_has_its_own_accessible_name_data();
    void every_editor_has_its_own_accessible_name();
    void tab_walks_the_page_in_row_order();
    void sections_open_on_their_title_and_stay_open();
};

// The expected strings have the form made by outline(): titles with their row counts, in page
// order. A section added to a page has to be added here at the same place for every unit type that
// gets it.
void tst_editor_io_pages::composition_data()
{
    QTest::addColumn<int>("unit_type");
    QTest::addColumn<QString>("security");
    QTest::addColumn<QString>("sensors");
    QTest::addColumn<QStringList>("optional_tabs");

    // One top-level row with neither title nor children: units 40 and 45 have nothing else on the
    // security page.
    const QString pin_only = QStringLiteral("(0)");
    const QString phones_and_keys =
        QStringLiteral("(0)|Авторизованные телефоны(10)|Авторизованные ключи(11)");
    // The second number is the count of inputs, the third the rows in each. The two variants
    // differ only in the number of sections.
    const QString multi2 = numbered(QStringLiteral("Мультифункциональный вход"), 2, 2);
    const QString multi4 = numbered(QStringLiteral("Мультифункциональный вход"), 4, 2);
    const QString frequency_output = QStringLiteral("Частотный выход 1(1)");
    const QString fuel = numbered(QStringLiteral("Датчик уровня топлива"), 4, 2);
    const QString temperature = QStringLiteral("Внешние датчики температуры(11)");
    const QString can_ignition = QStringLiteral("Датчик зажигания(1)");
    const QString movement = QStringLiteral(
        "Датчик движения акселерометра(1)|Датчик движения GPS(1)|Тревожная кнопка(1)");
    const QString authorisation = QStringLiteral("Датчик авторизации(2)");
    const QString hours = QStringLiteral("Датчик моточасов(1)");
    const QString camera = QStringLiteral("Фотокамера(4)");
    const QString extension = QStringLiteral("Внешняя плата расширения(16)");
    const QString scales = QStringLiteral("Автомобильные весы Тензо-М(2)");
    const QStringList can_and_tags{QStringLiteral("CAN"), QStringLiteral("Радиометки")};

    QTest::newRow("36") << 36 << phones_and_keys
                        << joined({multi2, frequency_output, fuel, temperature, can_ignition,
                                   movement, authorisation, hours, camera, extension, scales})
                        << can_and_tags;
    // The list leaves out can_ignition and the tab list leaves out "CAN", so a builder that looks
    // at the capability in only one of the two places fails here.
    QTest::newRow("37: no CAN, no ignition section")
        << 37 << phones_and_keys
        << joined({multi2, frequency_output, fuel, temperature, movement, authorisation, hours,
                   camera, extension, scales})
        << QStringList{QStringLiteral("Радиометки")};
    // The ignition section has two rows here instead of the one in can_ignition, so its text is
    // written out.
    QTest::newRow("39: ignition on an input and on CAN")
        << 39 << phones_and_keys
        << joined({multi2, frequency_output, fuel, temperature,
                   QStringLiteral("Датчик зажигания(2)"), movement, authorisation, hours, camera,
                   extension, scales})
        << can_and_tags;
    QTest::newRow("40: no optional modules")
        << 40 << pin_only << joined({multi2, frequency_output, movement}) << QStringList();
    QTest::newRow("41") << 41 << phones_and_keys
                        << joined({multi4, frequency_output, fuel, temperature, can_ignition,
                                   movement, authorisation, hours, camera, extension, scales})
                        << can_and_tags;
    // Here the digital inputs come after the hours sensor, not at the top where the multifunction
    // inputs stand, and have one row each instead of two.
    QTest::newRow("45: plain digital inputs")
        << 45 << pin_only
        << joined({fuel, can_ignition, movement, hours,
                   numbered(QStringLiteral("Цифровой вход"), 4, 1), extension})
        << QStringList{QStringLiteral("CAN")};
}

// Checks the outlines and tab titles first, then that the rows have contents, and last that the
// tag editors are made late. The last part has to come at the end because it opens the radio-tag
// tab.
void tst_editor_io_pages::composition()
{
    QFETCH(int, unit_type);
    QFETCH(QString, security);
    QFETCH(QString, sensors);
    QFETCH(QStringList, optional_tabs);

    Pages pages{uint8_t(unit_type)};
    QCOMPARE(outline(pages.security), security);
    QCOMPARE(outline(pages.sensors), sensors);
    QStringList tabs;
    for (int i = 0; i < pages.tabs.count(); ++i)
        tabs << pages.tabs.tabText(i);
    QCOMPARE(tabs, optional_tabs);

    // Every row of a section holds its widget; sections start collapsed.
    for (QTreeView *view : {&pages.security, &pages.sensors}) {
        const QAbstractItemModel *model = view->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex head = model->index(r, 0);
            // These pages are built for the first time on new views, so there are no open sections
            // to carry over. sections_open_on_their_title_and_stay_open covers building again.
            QVERIFY(!view->isExpanded(head));
            for (int c = 0; c < model->rowCount(head); ++c) {
                const QModelIndex cell = model->index(c, 0, head);
                // A row without a widget passes only as a group with exactly two rows of its own.
                // The rows inside such a group are not checked here.
                QVERIFY2(view->indexWidget(cell) || model->rowCount(cell) == 2,
                         qPrintable(head.data().toString()));
            }
        }
    }
    // The tag editors wait until their tab is first shown.
    if (auto *tags = pages.tabs.findChild<NRFBeaconsSettingsWidget *>()) {
        // None before the tab is shown and 96 after. If the editors were made at once, the first
        // count would fail; if showing the tab did not make them, the second would.
        QCOMPARE(tags->findChildren<QLineEdit *>().size(), 0);
        pages.open_radio_tags();
        QCOMPARE(tags->findChildren<QLineEdit *>().size(), 96);
    }
}

// The names are those of the spin boxes. The minimum is 1 in every row, since 0 is what the field
// holds when the setting is switched off, as the frequency output row of
// widgets_edit_their_fields_data shows.
void tst_editor_io_pages::input_ranges_follow_the_unit_data()
{
    QTest::addColumn<int>("unit_type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");

    const QString alarm =
        QStringLiteral("Тревожная кнопка: Использовать для этого датчика цифровой вход №");
    QTest::newRow("alarm button, two inputs") << 36 << alarm << 1 << 2;
    QTest::newRow("alarm button, four inputs") << 45 << alarm << 1 << 4;
    QTest::newRow("frequency output, two outputs")
        << 41
        << QStringLiteral("Частотный выход 1: Использовать для этого датчика цифровой выход №") << 1
        << 2;
    // The range does not follow from the number of multifunction sections: composition_data
    // expects two of them for unit 39, and ignition still goes up to 4.
    QTest::newRow("ignition input")
        << 39 << QStringLiteral("Датчик зажигания: Использовать для этого датчика цифровой вход №")
        << 1 << 4;
}

void tst_editor_io_pages::input_ranges_follow_the_unit()
{
    QFETCH(int, unit_type);
    QFETCH(QString, name);
    QFETCH(int, minimum);
    QFETCH(int, maximum);

    Pages pages{uint8_t(unit_type)};
    QSpinBox *spin = nullptr;
    // The name also belongs to the check box that switches the setting, so the list is searched
    // for its first spin box instead of taking the first widget.
    for (QWidget *w : pages.named(name))
        spin = spin ? spin : qobject_cast<QSpinBox *>(w);
    QVERIFY(spin);
    QCOMPARE(spin->minimum(), minimum);
    QCOMPARE(spin->maximum(), maximum);
}

// Each row puts `stored` at `offset` of setting id/subid, expects the widget to show `shown`,
// enters `entered` and expects `written` at the same offset. Subids count from 0 while the titles
// count from 1: phone 2 is subid 1.
void tst_editor_io_pages::widgets_edit_their_fields_data()
{
    QTest::addColumn<int>("unit_type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("subid");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QByteArray>("written");

    // A plain string given for the bytes ends at its first NUL, so values with zero bytes are
    // passed through hex() or with an explicit length.
    const auto row = [](const char *tag, int type, const char *name, int id, int subid, int offset,
                        const QByteArray &stored, const char *shown_text, const char *entered_text,
                        const QByteArray &written) {
        QTest::newRow(tag) << type << QString::fromUtf8(name) << id << subid << offset << stored
                           << QString::fromUtf8(shown_text) << QString::fromUtf8(entered_text)
                           << written;
    };
    const auto hex = [](const char *text) { return QByteArray::fromHex(text); };

    row("access PIN", 41, "Пин-код доступа к устройству:", 3251, 0, 0, "1234", "1234", "5678",
        "5678");
    row("PIN protection", 41,
        "Защитить устройство пин-кодом при использовании USB, Bluetooth, "
        "SMS-команд:",
        3252, 0, 0, hex("01"), "1", "0", hex("00"));
    // The expected value is the five characters and seven NULs, 12 bytes in all, so the rest of
    // the field is checked to be zero and not left from an earlier text.
    row("phone 2", 41, "Номер телефона 2:", 3253, 1, 0, "+7900", "+7900", "+7911",
        QByteArray("+7911\0\0\0\0\0\0\0", 12));
    // Identifiers are shown with the last stored byte first: bytes 01 to 08 read 0807060504030201,
    // and typing AABBCCDDEEFF0011 stores 11 00 FF EE DD CC BB AA.
    row("key 2", 41, "Ключ 2", 3254, 1, 0, hex("0102030405060708"), "0807060504030201",
        "AABBCCDDEEFF0011", hex("1100FFEEDDCCBBAA"));
    row("multifunction input 2 type", 41, "Мультифункциональный вход 2: Тип входа", 3371, 1, 0,
        hex("03"), "3", "1", hex("01"));
    // Type and level are two bytes of one setting, at offsets 0 and 1. The comparison of the whole
    // stream at the end of the test shows if editing one disturbs the other.
    row("multifunction input 2 level", 41, "Мультифункциональный вход 2: Активный уровень", 3371, 1,
        1, hex("01"), "1", "0", hex("00"));
    // The empty text clears the check box, and a switched-off setting is stored as 0.
    row("frequency output", 41,
        "Частотный выход 1: Использовать для этого датчика цифровой выход №", 3353, 0, 0, hex("02"),
        "2", "", hex("00"));
    row("fuel sensor 1 type", 41, "Датчик уровня топлива 1: Тип датчика", 3354, 0, 0, hex("01"),
        "1", "0", hex("00"));
    row("fuel sensor 3 address", 41, "Датчик уровня топлива 3: Адрес на шине RS-485", 3354, 2, 1,
        hex("2a"), "42", "7", hex("07"));
    // "Удалить" is not typed into the editor: it tells the test to press the button of that name,
    // because sensor codes are read-only.
    row("temperature sensor 2", 41, "Датчик температуры 2", 3356, 1, 0, hex("0102030405060708"),
        "0807060504030201", "Удалить", hex("0000000000000000"));
    row("ignition on CAN", 41,
        "Датчик зажигания: Использовать для этого датчика показания CAN-шины автомобиля", 3362, 0,
        0, hex("01"), "1", "0", hex("00"));
    row("ignition input", 39, "Датчик зажигания: Использовать для этого датчика цифровой вход №",
        3357, 0, 0, hex("04"), "4", "2", hex("02"));
    // Two-byte numbers are stored low byte first: 2c 01 is 0x012c, or 300, and 600 is 0x0258,
    // stored as 58 02.
    row("accelerometer stop time", 41,
        "Датчик движения акселерометра: Время, через которое фиксируется остановка, с", 3359, 0, 0,
        hex("2c01"), "300", "600", hex("5802"));
    row("GPS stop time", 41, "Датчик движения GPS: Время, через которое фиксируется остановка, с",
        3360, 0, 0, hex("0a00"), "10", "65535", hex("ffff"));
    row("alarm button", 41, "Тревожная кнопка: Использовать для этого датчика цифровой вход №",
        3361, 0, 0, hex("03"), "3", "4", hex("04"));
    row("authorisation reset after stop", 41,
        "Датчик авторизации: Сбрасывать авторизацию после остановки через, мин.", 3363, 0, 0,
        hex("05"), "5", "255", hex("ff"));
    row("authorisation reset at ignition off", 41,
        "Датчик авторизации: Сбрасывать авторизацию при выключении зажигания", 3363, 0, 1,
        hex("01"), "1", "0", hex("00"));
    row("machinery hours", 41, "Датчик моточасов: Работать по напряжению бортовой сети", 3364, 0, 0,
        hex("00"), "0", "1", hex("01"));
    // Setting 3365 holds the period in bytes 0 and 1, the interface in byte 2 and the resolution
    // in byte 3, while the camera type is setting 3366 of its own.
    row("camera interface", 41, "Фотокамера: Интерфейс подключения", 3365, 0, 2, hex("02"), "2",
        "1", hex("01"));
    row("camera type", 41, "Фотокамера: Тип камеры", 3366, 0, 0, hex("01"), "1", "2", hex("02"));
    row("camera period", 41, "Фотокамера: Делать снимки через промежуток времени, мин", 3365, 0, 0,
        hex("1e00"), "30", "45", hex("2d00"));
    row("camera resolution", 41, "Фотокамера: Разрешение камеры", 3365, 0, 3, hex("03"), "3", "0",
        hex("00"));
    row("digital input 4", 45, "Цифровой вход 4: Инвертировать", 3367, 3, 0, hex("01"), "1", "0",
        hex("00"));
    row("extension board interface", 41, "Внешняя плата расширения: Интерфейс подключения", 5031, 0,
        0, hex("01"), "1", "2", hex("02"));
    // Unlike the multifunction inputs above, an external input keeps its type and its level in two
    // settings, 5015 and 5030 for input 15, each at subid 0 and offset 0.
    row("external input 15 type", 41, "Внешний мультифункциональный вход 15: Тип входа", 5015, 0, 0,
        hex("02"), "2", "3", hex("03"));
    row("external input 15 level", 41, "Внешний мультифункциональный вход 15: Активный уровень",
        5030, 0, 0, hex("01"), "1", "0", hex("00"));
    row("scales interface", 41, "Автомобильные весы Тензо-М: Интерфейс подключения", 5036, 0, 0,
        hex("02"), "2", "0", hex("00"));
    row("scales address", 41, "Автомобильные весы Тензо-М: Адрес весов на интерфейсе", 5037, 0, 0,
        hex("9f"), "159", "12", hex("0c"));
    row("CAN program", 41, "Номер программы CAN:", 3370, 0, 0, hex("3412"), "4660", "65535",
        hex("ffff"));
    // c8 is 200 as an unsigned byte and would be -56 as a signed one, so this row also shows that
    // the field is read as unsigned.
    row("CAN frame interval", 41, "Интервал времени между кадрами CAN, сек.:", 3370, 0, 2,
        hex("c8"), "200", "5", hex("05"));
    row("radio tag reader", 41, "Интерфейс подключения считывателя радиометок", 5034, 0, 0,
        hex("02"), "2", "1", hex("01"));
    // The same byte order as the keys, with four bytes: 78 56 34 12 is shown as 12345678, and
    // CAFE0001 is stored as 01 00 fe ca.
    row("radio tag 5", 41, "Радиометка 5", 5035, 4, 0, hex("78563412"), "12345678", "CAFE0001",
        hex("0100feca"));
}

// Each widget shows its own field after a refresh and writes an edit back into that field only.
void tst_editor_io_pages::widgets_edit_their_fields()
{
    QFETCH(int, unit_type);
    QFETCH(QString, name);
    QFETCH(int, id);
    QFETCH(int, subid);
    QFETCH(int, offset);
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    QFETCH(QString, entered);
    QFETCH(QByteArray, written);

    Pages pages{uint8_t(unit_type)};
    // Looked up before the stream is taken: for a radio tag this opens the tab and makes its
    // editors, which must not fall between the two streams compared below.
    const QList<QWidget *> widgets = pages.named(name);
    QVERIFY2(!widgets.isEmpty(), qPrintable(name));

    store(*pages.record, uint16_t(id), uint16_t(subid), offset, stored);
    // Taken after the value is stored, so it is the reference both for showing without writing and
    // for the undo at the end.
    const QByteArray before = pages.record->build_settings_stream();
    emit pages.views.update_set_views();
    // The leading :: calls the function, since the fetched column `shown` hides its name here.
    QCOMPARE(::shown(widgets), shown);
    QCOMPARE(pages.record->build_settings_stream(), before); // showing writes nothing

    // The button is a widget of its own, named after the editor with ": Удалить" added, so it
    // needs a second lookup.
    if (entered == QStringLiteral("Удалить"))
        qobject_cast<QPushButton *>(pages.named(name + QStringLiteral(": Удалить")).value(0))
            ->click();
    else
        enter(widgets, entered);
    // Reads as many bytes as the row expects, which may be more than were stored: the phone row
    // stores 5 and checks 12.
    QCOMPARE(field_bytes(*pages.record, uint16_t(id), uint16_t(subid), offset, written.size()),
             written);

    // Nothing else changed: put the field back and the stream is the one before the edit.
    store(*pages.record, uint16_t(id), uint16_t(subid), offset, stored);
    QCOMPARE(pages.record->build_settings_stream(), before);
}

// Four values lie outside the range of their widget and must come back as the nearest limit; the
// last two lie within it and must come back unchanged. All of them belong to unit 41 and subid 0.
void tst_editor_io_pages::building_clamps_only_out_of_range_values_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("after_build");

    const auto hex = [](const char *text) { return QByteArray::fromHex(text); };
    QTest::newRow("fuel address 200")
        << QStringLiteral("Датчик уровня топлива 1: Адрес на шине RS-485") << 3354 << 1 << hex("c8")
        << QStringLiteral("100") << hex("64");
    // 2c 01 is 300 and is cut to 255. The field has two bytes, so the high one must become 0 as
    // well: ff 00.
    QTest::newRow("camera period 300")
        << QStringLiteral("Фотокамера: Делать снимки через промежуток времени, мин") << 3365 << 0
        << hex("2c01") << QStringLiteral("255") << hex("ff00");
    QTest::newRow("GPS stop time 5")
        << QStringLiteral("Датчик движения GPS: Время, через которое фиксируется остановка, с")
        << 3360 << 0 << hex("0500") << QStringLiteral("10") << hex("0a00");
    QTest::newRow("scales address 0")
        << QStringLiteral("Автомобильные весы Тензо-М: Адрес весов на интерфейсе") << 5037 << 0
        << hex("00") << QStringLiteral("1") << hex("01");
    QTest::newRow("CAN frame interval 200 stays")
        << QStringLiteral("Интервал времени между кадрами CAN, сек.:") << 3370 << 2 << hex("c8")
        << QStringLiteral("200") << hex("c8");
    // 100 is the limit to which the first row clamps, so this checks that the limit itself counts
    // as in range.
    QTest::newRow("fuel address 100 stays")
        << QStringLiteral("Датчик уровня топлива 1: Адрес на шине RS-485") << 3354 << 1 << hex("64")
        << QStringLiteral("100") << hex("64");
}

void tst_editor_io_pages::building_clamps_only_out_of_range_values()
{
    QFETCH(QString, name);
    QFETCH(int, id);
    QFETCH(int, offset);
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    QFETCH(QByteArray, after_build);

    // The bytes are stored by the hook, before the pages exist, so nothing but building them can
    // have changed the value.
    Pages pages(41, [&](Device_config &record) { store(record, uint16_t(id), 0, offset, stored); });
    QCOMPARE(::shown(pages.named(name)), shown);
    // The record is compared as well as the widget: clamping on display alone, with the old bytes
    // left in the record, would fail here.
    QCOMPARE(field_bytes(*pages.record, uint16_t(id), 0, offset, after_build.size()), after_build);
}

// Checks that a stored value above 127 is read as it is and that typing cannot bring the number
// above what one byte holds.
void tst_editor_io_pages::can_frame_interval_takes_at_most_255()
{
    Pages pages(36, [](Device_config &record) { store(record, 3370, 0, 2, "\xc8"); });
    auto *interval = qobject_cast<QSpinBox *>(
        pages.named(QStringLiteral("Интервал времени между кадрами CAN, сек.:")).value(0));
    QVERIFY(interval);
    QCOMPARE(interval->value(), 200);
    QCOMPARE(interval->maximum(), 255);

    // With the old text selected, the first digit replaces it; otherwise the digits would be added
    // to 200.
    interval->selectAll();
    QTest::keyClicks(interval, QStringLiteral("300"));
    // Which number is left after typing 300 is not fixed here, only that it fits in a byte and
    // that the record holds the same number.
    QVERIFY(interval->value() <= 255);
    QCOMPARE(field_bytes(*pages.record, 3370, 0, 2, 1), QByteArray(1, char(interval->value())));
}

void tst_editor_io_pages::remove_zeroes_the_identifier()
{
    // Subid 2 is the third key, shown as "Ключ 3". It is stored before building, so the editor has
    // it without a refresh.
    Pages pages(36, [](Device_config &record) {
        store(record, 3254, 2, 0, QByteArray::fromHex("0102030405060708"));
    });
    auto *key = qobject_cast<QLineEdit *>(pages.named(QStringLiteral("Ключ 3")).value(0));
    QVERIFY(key);
    QCOMPARE(key->text(), QStringLiteral("0807060504030201"));
    QVERIFY(!key->isReadOnly()); // keys can be typed, sensor codes only learned

    const QList<QWidget *> remove = pages.named(QStringLiteral("Ключ 3: Удалить"));
    // Exactly one button may have this name; an empty list would also make first() below invalid.
    QCOMPARE(remove.size(), 1);
    qobject_cast<QPushButton *>(remove.first())->click();
    QCOMPARE(pages.record->read_setting_value(3254, 2), QByteArray(8, '\0'));
    // A removed key is shown as sixteen zeros, two digits for each of its eight bytes, and not as
    // an empty editor.
    QCOMPARE(key->text(), QString(16, QLatin1Char('0')));

    auto *sensor =
        qobject_cast<QLineEdit *>(pages.named(QStringLiteral("Датчик температуры 1")).value(0));
    QVERIFY(sensor);
    QVERIFY(sensor->isReadOnly());
}

// The mask would take a plus and 20 digits; the field holds 12 characters: typing stops there,
// so what is shown is what is stored.
void tst_editor_io_pages::phone_number_takes_what_its_field_holds()
{
    // Seventeen digits are typed and the plus is put in front without being typed. With it, 11
    // digits fill the 12 characters and the last six are dropped.
    Pages pages{36};
    auto *phone =
        qobject_cast<QLineEdit *>(pages.named(QStringLiteral("Номер телефона 1:")).value(0));
    QVERIFY(phone);
    phone->setFocus();
    QTest::keyClicks(phone, QStringLiteral("79001234567890123"));
    QCOMPARE(phone->text(), QStringLiteral("+79001234567"));
    // The setting is 13 bytes long: the 12 characters and a NUL, which has to survive even when
    // the number takes all the room.
    QCOMPARE(pages.record->read_setting_value(3253, 0), QByteArray("+79001234567\0", 13));
}

void tst_editor_io_pages::buttons_send_their_requests()
{
    Pages pages(36);
    // The spies are connected before any button is pressed, and each must have counted one signal
    // at the end, so a button wired to another's request or sending twice is noticed.
    QSignalSpy keys(&pages.views, &Settings_views::add_key_requested);
    QSignalSpy sensors(&pages.views, &Settings_views::add_temp_sensor_requested);
    QSignalSpy can(&pages.views, &Settings_views::can_update_requested);

    const auto press = [&](const QString &text) {
        const QList<QWidget *> buttons = pages.named(text);
        // When the count is wrong the check leaves the lambda, so first() is not called on an
        // empty list. The signal counts below then fail too.
        QCOMPARE(buttons.size(), 1);
        qobject_cast<QPushButton *>(buttons.first())->click();
    };
    press(QStringLiteral("Добавить ключи"));
    press(QStringLiteral("Добавить датчики"));
    press(QStringLiteral("Обновить ПО CAN-процессора"));
    QCOMPARE(keys.size(), 1);
    QCOMPARE(sensors.size(), 1);
    QCOMPARE(can.size(), 1);
    QVERIFY(pages.can_information);
    // The label has its heading and a line break with nothing after them, since no data about the
    // CAN processor was supplied in this test.
    QCOMPARE(pages.can_information->text(), QStringLiteral("Информация о CAN-процессоре:\n"));
}

void tst_editor_io_pages::every_editor_has_its_own_accessible_name_data()
{
    QTest::addColumn<int>("unit_type");
    for (int type : {36, 39, 40, 41, 45})
        QTest::newRow(qPrintable(QString::number(type))) << type;
}

// A screen reader announces every editor by a name no other editor of its page has (a check
// box and the spin box it switches are one setting and share theirs). Each page is a tab of its
// own: "Развернуть все" is on two of them.
void tst_editor_io_pages::every_editor_has_its_own_accessible_name()
{
    QFETCH(int, unit_type);
    Pages pages{uint8_t(unit_type)};
    // The tag editors have to exist first, or their names would be left out of the check.
    pages.open_radio_tags();
    for (QWidget *page : pages.pages()) {
        // Maps each name to the parent of the editor last seen with it. It starts empty for each
        // page, so names may repeat between pages.
        QHash<QString, QWidget *> owner_by_name;
        for (QWidget *w : page->findChildren<QWidget *>()) {
            const bool editor = qobject_cast<QLineEdit *>(w) || qobject_cast<QSpinBox *>(w) ||
                                qobject_cast<QCheckBox *>(w) || qobject_cast<QComboBox *>(w) ||
                                qobject_cast<QPushButton *>(w);
            // Lists and spin boxes have inner editors without a setting of their own; the outer
            // widget carries the name for them.
            if (!editor || qobject_cast<QComboBox *>(w->parentWidget()) ||
                qobject_cast<QSpinBox *>(w->parentWidget()))
                continue; // parts of a list or a spin box
            const QString name = w->accessibleName();
            QVERIFY2(!name.isEmpty(), w->metaObject()->className());
            // operator[] adds a null entry for a new name, and the reference lets the last line of
            // the loop fill it in without a second lookup.
            QWidget *&owner = owner_by_name[name];
            // A repeated name is accepted only under the same parent widget, which is how a check
            // box and its spin box are told from two settings that happen to share a name.
            QVERIFY2(!owner || owner == w->parentWidget(), qPrintable(name));
            owner = w->parentWidget();
        }
    }
}

// With every section open, Tab visits the editors row by row, and the view scrolls each one
// into sight as it takes the focus.
void tst_editor_io_pages::tab_walks_the_page_in_row_order()
{
    Pages pages{41};
    QTreeView &view = pages.sensors;
    // Much lower than the opened page, so the view must scroll to keep up with the focus.
    view.resize(900, 300);
    view.show();
    view.expandAll();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QList<QWidget *> expected;
    const QAbstractItemModel *model = view.model();
    // Goes through the tree from the top, taking a row's own widgets before its child rows. It is
    // a std::function because a lambda held by auto could not call itself by name.
    std::function<void(const QModelIndex &)> collect = [&](const QModelIndex &parent) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex cell = model->index(r, 0, parent);
            if (QWidget *w = view.indexWidget(cell))
                for (QWidget *child : QList<QWidget *>{w} + w->findChildren<QWidget *>())
                    if (child->focusPolicy() & Qt::TabFocus && child->isEnabled() &&
                        !child->isHidden() && !qobject_cast<QSpinBox *>(child->parentWidget()))
                        expected.append(child);
            collect(cell);
        }
    };
    collect(QModelIndex());
    // Guards against an empty or short list, with which the loop below would pass without checking
    // much.
    QVERIFY(expected.size() > 60);

    expected.first()->setFocus();
    for (int i = 1; i < expected.size(); ++i) {
        // The key goes to whichever widget has the focus at that moment, so each step starts where
        // the previous one really ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus == expected[i] || focus->focusProxy() == expected[i],
                 qPrintable(QStringLiteral("%1: %2").arg(i).arg(focus ? focus->accessibleName()
                                                                      : QString())));
        // Moves the widget's rectangle into viewport coordinates. It must lie inside completely;
        // an editor cut off at the edge counts as not scrolled into sight.
        const QRect shown(focus->mapTo(view.viewport(), QPoint()), focus->size());
        QVERIFY2(view.viewport()->rect().contains(shown), qPrintable(focus->accessibleName()));
    }
}

QTEST_MAIN(tst_editor_io_pages)
void tst_editor_io_pages::sections_open_on_their_title_and_stay_open()
{
    Pages pages{41};
    QTreeView &view = pages.sensors;
    view.resize(1000, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Finds a top-level row by its title and gives an invalid index when there is none. Rows are
    // looked up by title because building the page again may replace them.
    const auto section = [&view](const QString &title) {
        const QAbstractItemModel *model = view.model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data().toString() == title)
                return model->index(r, 0);
        return QModelIndex();
    };
    // Scrolling comes first, because visualRect() of a row out of sight lies outside the viewport
    // and the click would miss it. The click goes to the viewport, where an item view takes its
    // mouse events.
    const auto click_title = [&view](const QModelIndex &title) {
        view.scrollTo(title);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(title).center());
    };
    // Lists the open sections in page order, not in the order they were clicked, so expected lists
    // must be in page order too. Rows without children are passed over.
    const auto open_titles = [&view] {
        QStringList open;
        for (int r = 0; r < view.model()->rowCount(); ++r)
            if (view.model()->hasChildren(view.model()->index(r, 0)) &&
                view.isExpanded(view.model()->index(r, 0)))
                open << view.model()->index(r, 0).data().toString();
        return open;
    };

    // A click on the title opens the section and a second one closes it.
    const QModelIndex fuel = section(QStringLiteral("Датчик уровня топлива 2"));
    click_title(fuel);
    QVERIFY(view.isExpanded(fuel));
    click_title(fuel);
    QVERIFY(!view.isExpanded(fuel));
    // The third click opens the section again, so that two sections are open when the page is
    // rebuilt below.
    click_title(fuel);
    click_title(section(QStringLiteral("Фотокамера")));
    const QStringList open{QStringLiteral("Датчик уровня топлива 2"), QStringLiteral("Фотокамера")};
    QCOMPARE(open_titles(), open);

    // Built again for the same unit (a language switch): the same sections stay open.
    build_inputs_outputs_page(
        {pages.record.get(), &pages.container, &pages.holder, &pages.views, 1}, &view);
    QCOMPARE(open_titles(), open);
    // Another unit type has other sections: they start closed.
    pages.record->set_unit_capabilities(40);
    build_inputs_outputs_page(
        {pages.record.get(), &pages.container, &pages.holder, &pages.views, 0}, &view);
    QCOMPARE(open_titles(), QStringList());

    // Every section at once, and none.
    const auto button = [&view](const QString &name) {
        // A hidden button of the same name is passed over, so the click goes to one the user could
        // press. Without a match the result is null, which the check below catches before the
        // first click.
        for (auto *b : view.findChildren<QPushButton *>())
            if (b->accessibleName() == name && b->isVisible())
                return b;
        return static_cast<QPushButton *>(nullptr);
    };
    QVERIFY(button(QStringLiteral("Развернуть все")));
    button(QStringLiteral("Развернуть все"))->click();
    QCOMPARE(open_titles().size(), 6); // two inputs, an output, three movement sensors
    button(QStringLiteral("Свернуть все"))->click();
    QCOMPARE(open_titles(), QStringList());
}

#include "tst_editor_io_pages.moc"
