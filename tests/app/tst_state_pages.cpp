/*
 * Drives a real MainWindow under Qt Test and checks which tabs, rows, buttons and values its state
 * pages show for different unit types. Bytes go into the shared Device_config record,
 * rebuild_for() makes the window build its pages for a type, and connection reports or session
 * signals are raised by hand. The tests then read the outcome back from the views' models and cell
 * widgets. The record outlives the windows, so init() resets the type and forgets the read values
 * before it makes a new window. Widgets and model indexes taken before a rebuild must be fetched
 * again after it.
 */
#include "connection_controller.h"
#include "device_config.h"
#include "mainwindow.h"
#include "nrfbeaconsstatewidget.h"
#include "scripted_dialogs.h"
#include "state_catalogue.h"
#include "state_freshness_label.h"
#include "tab_titles.h"
#include "unit_session.h"
#include "usb_handler.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <cstring>

namespace
{

// The names end in a colon and two spaces, which are part of the row text, and find_row() matches
// text exactly. numbered("X ", 2) gives "X 1:  " and "X 2:  ", and last() on the result picks the
// n-th name alone, so such callers must pass at least 1.
QStringList numbered(const QString &base, int count)
{
    QStringList names;
    for (int n = 1; n <= count; ++n)
        names << base + QString::number(n) + QStringLiteral(":  ");
    return names;
}

// Reads column 0 of the direct children, in model order. The default invalid parent stands for the
// root, so the result is then the top-level rows without anything nested under them.
QStringList names_under(const QAbstractItemModel *model, const QModelIndex &parent = {})
{
    QStringList names;
    for (int row = 0; row < model->rowCount(parent); ++row)
        names << model->index(row, 0, parent).data().toString();
    return names;
}

// The first exact match among the direct children wins. A miss gives an invalid index, whose
// siblings are invalid too and whose data is empty, so a comparison on it fails rather than
// crashes. As a parent, though, an invalid index means the root, so a misspelt section name would
// lead to top-level rows.
QModelIndex find_row(const QAbstractItemModel *model, const QString &name,
                     const QModelIndex &parent = {})
{
    for (int row = 0; row < model->rowCount(parent); ++row)
        if (model->index(row, 0, parent).data().toString() == name)
            return model->index(row, 0, parent);
    return {};
}

// A cell may hold a lone button or a panel with several. findChildren() does not return the widget
// it is called on, so the lone button needs its own branch. A null widget passes through both
// checks and gives an empty list.
QStringList button_texts(QWidget *widget)
{
    QStringList texts;
    if (auto *button = qobject_cast<QPushButton *>(widget))
        return {button->text()};
    if (widget)
        for (QPushButton *button : widget->findChildren<QPushButton *>())
            texts << button->text();
    return texts;
}

// A value as the worker stores it when the unit answers a read.
void set_live(uint16_t param_id, const void *bytes, size_t size)
{
    // store_read_value() also counts the value as read from the unit, which copy_in() does not. A
    // value put in place with copy_in() alone still shows as "---", and the tests of unread values
    // rest on that difference.
    Device_config &record = Device_config::shared();
    record.store_read_value(record.live_storage(param_id), bytes, size);
}

// Copies the float's bytes in the order the machine running the test uses. memcpy does this
// without reading the float through a pointer of another type.
QByteArray float_bytes(float value)
{
    QByteArray bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

void set_u32(uint16_t param_id, uint32_t value)
{
    // Lowest byte first, whatever the order of the host: 5 becomes 05 00 00 00 and 0x80000000
    // becomes 00 00 00 80. Each cast keeps the low eight bits of the shifted value.
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    set_live(param_id, bytes, sizeof bytes);
}

void set_u8(uint16_t param_id, uint8_t value)
{
    set_live(param_id, &value, 1);
}

} // namespace

// Qt Test finds the tests through the private slots, and a slot ending in _data supplies the rows
// for the slot of the same name. init() and cleanup() run around every row, so each row gets its
// own window.
class tst_state_pages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pages_follow_the_unit_type();
    void pages_follow_the_unit_type_data();
    void system_page_rows_sections_and_commands();
    void commands_are_offered_only_for_hardware_the_unit_has();
    void commands_are_offered_only_for_hardware_the_unit_has_data();
    void every_state_tab_shows_on_a_1366_wide_screen();
    void every_state_tab_shows_on_a_1366_wide_screen_data();
    void freshness_shows_only_when_it_says_something();
    void navigation_and_network_commands();
    void output_buttons_switch_only_the_outputs_the_worker_serves();
    void command_buttons_are_offered_only_while_connected();
    void values_show_only_once_read_from_the_unit();
    void values_show_only_once_read_from_the_unit_data();
    void outputs_never_read_stay_unknown();
    void can_pages_list_catalogue_ids_in_order();
    void rebuild_leaves_no_old_tabs_or_buttons();
    void rebuild_leaves_no_old_tabs_or_buttons_data();
    void radio_tag_page_shows_bits_only_while_current();
    void radio_tag_page_shows_bits_only_while_current_data();

private:
    void rebuild_for(uint8_t unit_type);
    // The search goes by object name through the whole window and gives null when nothing matches.
    // A rebuild replaces the views, so a pointer from here must not be kept across rebuild_for().
    QTreeView *view(const char *name) { return window->findChild<QTreeView *>(name); }
    QTabWidget *state_tabs() { return window->findChild<QTabWidget *>("sysStateTabs"); }
    // Takes the row's index in column 0, as find_row() returns it, and moves along the row to the
    // wanted column. The result is null when that cell has no widget.
    QWidget *cell_widget(QTreeView *tree, const QModelIndex &first_cell, int column)
    {
        return tree->indexWidget(first_cell.siblingAtColumn(column));
    }

    // Members are destroyed in reverse order, so the directory and the dialog script outlive a
    // window that is still there when the fixture goes.
    QTemporaryDir dir;
    scripted_dialogs::Shared script;
    std::unique_ptr<MainWindow> window;
};

void tst_state_pages::initTestCase()
{
    // Relative paths opened from here on resolve inside the temporary directory, which is deleted
    // with the fixture. If this check fails, Qt Test runs none of the tests.
    QVERIFY(QDir::setCurrent(dir.path()));
}

void tst_state_pages::init()
{
    // The order matters. Storing the type counts it as read, so the forgetting comes second and
    // leaves a zero byte that is unread. The window comes last, so that its constructor already
    // finds the record in this state.
    set_u8(1, 0);
    Device_config::shared().forget_read_values();
    window = std::make_unique<MainWindow>();
    // The window takes ownership of the dialogs object, while the script stays with the fixture
    // and is handed to the next window's dialogs as well.
    window->set_user_dialogs(std::make_unique<scripted_dialogs>(script));
}

void tst_state_pages::cleanup()
{
    // Without this, the assignment in init() would construct the next window while the old one was
    // still alive, since make_unique runs before the old pointer is released.
    window.reset();
}

void tst_state_pages::rebuild_for(uint8_t unit_type)
{
    // The type and the capabilities must both be in the record before the window is told of the
    // type, because that call rebuilds the pages.
    set_u8(1, unit_type);
    Device_config::shared().set_unit_capabilities(unit_type); // as the session does
    window->if_dev_type_received();
    // Widgets dropped with deleteLater() stay in the object tree until their delete event is
    // handled. Flushing those events here keeps findChild() from returning an old view of the same
    // name and keeps the widget counts exact.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_state_pages::pages_follow_the_unit_type_data()
{
    QTest::addColumn<int>("unit_type");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QStringList>("inputs");

    // The test of single values picks its tabs by position in this order: 0 is the system page, 1
    // navigation, 2 inputs and outputs, 3 network.
    const QStringList fixed_tabs = {"Система", "Навигация", "Входы/выходы", "Сеть"};
    const QStringList can_tabs = {"CAN охрана", "CAN спецтехника", "CAN приборы", "CAN числовые"};
    const QStringList accelerometer = {"Ось акселерометра Х:", "Ось акселерометра Y:",
                                       "Ось акселерометра Z:", "Датчик движения акселерометра:"};
    const QStringList authorisation = {"Датчик авторизации:", "Текущий авторизованный ключ:"};

    // Ten tabs, four fixed, four CAN and two more, and 25 input rows: 11 numbered ones followed by
    // 14 single ones. The lists are compared whole, so a row in the wrong place fails just as a
    // missing one does.
    QTest::newRow("36")
        << 36 << fixed_tabs + can_tabs + QStringList{"Блок расширения", "Радиометки"}
        << numbered("Аналоговый вход ", 2) + numbered("Цифровой вход ", 2) +
               numbered("Цифровой выход ", 2) + numbered("Импульсный вход ", 2) +
               numbered("Частотный вход ", 2) + numbered("Частотный выход ", 1) +
               QStringList{"Датчики уровня топлива:", "Датчики температуры 1-Wire:", "Зажигание:"} +
               accelerometer +
               QStringList{"Датчик температуры внутренний:", "Тревожная кнопка:",
                           "Напряжение бортовой сети:", "Напряжение встроенного аккумулятора:"} +
               authorisation + QStringList{"Моточасы:"};
    // The smallest set: no tabs beyond the fixed four, and no fuel level, 1-Wire, battery,
    // authorisation or engine hour rows.
    QTest::newRow("40") << 40 << fixed_tabs
                        << numbered("Аналоговый вход ", 2) + numbered("Цифровой вход ", 2) +
                               numbered("Цифровой выход ", 2) + numbered("Импульсный вход ", 2) +
                               numbered("Частотный вход ", 2) + numbered("Частотный выход ", 1) +
                               QStringList{"Зажигание:"} + accelerometer +
                               QStringList{"Датчик температуры внутренний:", "Тревожная кнопка:",
                                           "Напряжение бортовой сети:"};
    QTest::newRow("45") << 45 << fixed_tabs + can_tabs + QStringList{"Блок расширения"}
                        << numbered("Цифровой вход ", 4) + numbered("Цифровой выход ", 4) +
                               QStringList{"Датчики уровня топлива:", "Зажигание:"} +
                               accelerometer +
                               QStringList{"Датчик температуры внутренний:", "Тревожная кнопка:",
                                           "Напряжение бортовой сети:", "Моточасы:"};
    // Has the same tabs as 36, but four each of the analogue, digital, pulse and frequency inputs
    // and an extra row for the opening of the case. The digital outputs stay at two.
    QTest::newRow("41") << 41
                        << fixed_tabs + can_tabs + QStringList{"Блок расширения", "Радиометки"}
                        << numbered("Аналоговый вход ", 4) + numbered("Цифровой вход ", 4) +
                               numbered("Цифровой выход ", 2) + numbered("Импульсный вход ", 4) +
                               numbered("Частотный вход ", 4) + numbered("Частотный выход ", 1) +
                               QStringList{"Датчики уровня топлива:", "Датчики температуры 1-Wire:",
                                           "Датчики вскрытия корпуса:", "Зажигание:"} +
                               accelerometer +
                               QStringList{"Датчик температуры внутренний:", "Тревожная кнопка:",
                                           "Напряжение бортовой сети:",
                                           "Напряжение встроенного аккумулятора:"} +
                               authorisation + QStringList{"Моточасы:"};
}

void tst_state_pages::pages_follow_the_unit_type()
{
    QFETCH(int, unit_type);
    QFETCH(QStringList, tabs);
    QFETCH(QStringList, inputs);
    // The column is an int because the test data is declared that way. The cast loses nothing, as
    // the types used all fit in a byte.
    rebuild_for(uint8_t(unit_type));

    QCOMPARE(tab_titles(state_tabs()), tabs);
    QCOMPARE(names_under(view("StateIOView")->model()), inputs);
}

void tst_state_pages::system_page_rows_sections_and_commands()
{
    rebuild_for(41);
    QTreeView *tree = view("StateSysView");
    const QAbstractItemModel *model = tree->model();
    QCOMPARE(
        names_under(model),
        QStringList({"Тип устройства:", "IMEI:", "Серийный номер устройства:", "Версия прошивки:",
                     "Версия прошивки модема:", "Версия прошивки GPS приемника:",
                     "ICCID SIM-карты:", "Текущее время:", "Время с последней перезагрузки:",
                     "Количество записей в черных ящиках:", "Состояние соединений:",
                     "Управление блоком:", "Управление фотокамерой:", "Управление по CAN-шине:"}));
    // The per-server counts are children of this row, so its index serves as the parent for both
    // the names and the unit text in column 2.
    const QModelIndex records = find_row(model, "Количество записей в черных ящиках:");
    QCOMPARE(names_under(model, records),
             QStringList({"Сервер 1", "Сервер 2", "Сервер 3", "Сервер 4"}));
    QCOMPARE(model->index(0, 2, records).data().toString(), QStringLiteral("шт."));
    QCOMPARE(find_row(model, "Текущее время:").siblingAtColumn(2).data().toString(),
             QStringLiteral("UTC"));

    const QList<QPair<QString, QStringList>> commands = {
        {"Управление блоком:",
         {"Рестарт блока", "Очистка черного ящика", "Сброс к заводским настройкам"}},
        {"Управление фотокамерой:", {"Сделать фото"}},
        {"Управление по CAN-шине:",
         {"Моргнуть поворотниками", "Открыть двери", "Закрыть двери", "Открыть дверь водителя"}},
    };
    // click() does nothing on a disabled button, and the command buttons are disabled until a
    // connection is reported. Without this line the photo click further down would have no effect.
    window->connection()->unit_connected_report();
    for (const auto &[section, buttons] : commands) {
        const QModelIndex head = find_row(model, section);
        QStringList shown;
        // Each command is a child row with its button laid over column 0. A row without a button
        // adds no text, so the list comes out short and the comparison fails.
        for (int row = 0; row < model->rowCount(head); ++row)
            shown << button_texts(cell_widget(tree, model->index(row, 0, head), 0));
        QCOMPARE(shown, buttons);
    }
    // Each command also interrupts a running state read, so it is served sooner.
    Unit_session *session = window->connection()->session();
    // Clearing first ensures that the flag found after the click was raised by that click and was
    // not left from something earlier.
    session->clear_interrupt();
    auto *photo = qobject_cast<QPushButton *>(
        cell_widget(tree, model->index(0, 0, find_row(model, "Управление фотокамерой:")), 0));
    QVERIFY(photo);
    photo->click();
    QVERIFY(session->interrupt_pending());
}

void tst_state_pages::commands_are_offered_only_for_hardware_the_unit_has_data()
{
    QTest::addColumn<int>("unit_type");
    QTest::addColumn<QStringList>("sections");

    const QString unit = QStringLiteral("Управление блоком:");
    const QString camera = QStringLiteral("Управление фотокамерой:");
    const QString can = QStringLiteral("Управление по CAN-шине:");
    // The five types cover the four combinations of camera and CAN bus, with 36 and 41 sharing
    // one. The unit's own commands are expected for all of them.
    QTest::newRow("36: camera and CAN") << 36 << QStringList{unit, camera, can};
    QTest::newRow("37: camera, no CAN") << 37 << QStringList{unit, camera};
    QTest::newRow("40: neither") << 40 << QStringList{unit};
    QTest::newRow("41: camera and CAN") << 41 << QStringList{unit, camera, can};
    QTest::newRow("45: CAN, no camera") << 45 << QStringList{unit, can};
}

void tst_state_pages::commands_are_offered_only_for_hardware_the_unit_has()
{
    QFETCH(int, unit_type);
    QFETCH(QStringList, sections);
    rebuild_for(uint8_t(unit_type));
    const QMap<QString, QStringList> buttons_of = {
        {"Управление блоком:",
         {"Рестарт блока", "Очистка черного ящика", "Сброс к заводским настройкам"}},
        {"Управление фотокамерой:", {"Сделать фото"}},
        {"Управление по CAN-шине:",
         {"Моргнуть поворотниками", "Открыть двери", "Закрыть двери", "Открыть дверь водителя"}},
    };
    QTreeView *tree = view("StateSysView");
    const QStringList rows = names_under(tree->model());
    // Takes everything from the first command section to the last row, so a section that should be
    // absent fails the comparison, as does a stray row after the sections.
    QCOMPARE(rows.mid(rows.indexOf(QStringLiteral("Управление блоком:"))), sections);

    QStringList offered;
    // Searches the whole tree, so a button left outside its section is found too. For type 45 the
    // expected count is 3 + 4 = 7.
    for (QAbstractButton *button : tree->findChildren<QAbstractButton *>())
        offered << button->text();
    QStringList expected;
    for (const QString &section : sections)
        expected += buttons_of.value(section);
    // findChildren() need not follow the row order, so the texts are compared as a set. The
    // expected texts are all different, so equal sizes plus every expected text present leave no
    // room for an extra button.
    QCOMPARE(offered.size(), expected.size());
    for (const QString &text : expected)
        QVERIFY2(offered.contains(text), qPrintable(text));
}

// What a 1366×768 screen leaves of the window beside its frame.
void tst_state_pages::every_state_tab_shows_on_a_1366_wide_screen_data()
{
    QTest::addColumn<int>("unit_type");
    QTest::addColumn<int>("language");
    // Four types in two languages make eight rows, named like "36 ru". The language is the index
    // in the language combo box.
    for (int unit_type : {36, 40, 41, 45})
        for (int language : {0, 1})
            QTest::addRow("%d %s", unit_type, language ? "en" : "ru") << unit_type << language;
}

void tst_state_pages::every_state_tab_shows_on_a_1366_wide_screen()
{
    QFETCH(int, unit_type);
    QFETCH(int, language);
    rebuild_for(uint8_t(unit_type));
    window->findChild<QComboBox *>(QStringLiteral("LanguageCombo"))->setCurrentIndex(language);
    // Whatever the language change drops through deleteLater() goes away here, before the tab bar
    // is measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Leaves 1350 by 688 pixels: 8 for the frame on either side, and 80 of the height for what
    // lies above and below.
    window->resize(1366 - 2 * 8, 768 - 80);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // A window whose minimum width is larger than the request stays wider than asked. The tabs
    // would then fit for the wrong reason, so the width is checked first.
    QCOMPARE(window->width(), 1366 - 2 * 8);

    QTabBar *bar = state_tabs()->tabBar();
    // QTabBar keeps its scroll arrows as child tool buttons and shows them when the tabs do not
    // fit, so it is their visibility that counts, not their existence.
    for (QToolButton *scroll : bar->findChildren<QToolButton *>())
        QVERIFY2(!scroll->isVisible(), "the tab bar scrolls");
    for (int i = 0; i < bar->count(); ++i) {
        const QRect tab = bar->tabRect(i);
        // QRect::right() is left + width - 1, so a tab at 0 that is 100 wide ends at 99 and still
        // fits a bar 100 wide. That is why the comparison is strict.
        QVERIFY2(tab.left() >= 0 && tab.right() < bar->width(), qPrintable(bar->tabText(i)));
        // Elided titles are not shown whole.
        QVERIFY2(tab.width() >= bar->fontMetrics().horizontalAdvance(bar->tabText(i)),
                 qPrintable(bar->tabText(i)));
    }
    // The other tests compare Russian texts, so the combo box goes back to index 0, the Russian
    // entry, before the window is dropped.
    window->findChild<QComboBox *>(QStringLiteral("LanguageCombo"))->setCurrentIndex(0);
}

// On a slow link the state page says how old it is, but never "0 s ago".
void tst_state_pages::freshness_shows_only_when_it_says_something()
{
    QWidget page;
    auto *freshness = new State_freshness_label(&page);
    // 50 ms is far below one second, so a label that went by the threshold alone would first
    // appear with an age of 0 s.
    freshness->set_threshold_ms(50);
    page.show();
    // The page grows older than the threshold: the link is slow, but a page read less than a
    // second ago is as fresh as it gets.
    freshness->refresh_completed();
    QStringList shown;
    // qWaitFor() handles events while it polls, which lets the label's timing run. Polling stops
    // at the first text seen, so the list holds one entry, and an early "0 s" text would be that
    // entry and fail the comparison.
    QVERIFY(QTest::qWaitFor(
        [&] {
            if (freshness->isVisibleTo(&page))
                shown << freshness->text();
            return !shown.isEmpty();
        },
        3000));
    QCOMPARE(shown, QStringList{QStringLiteral("обновлено 1 с назад")});

    // A completed refresh has to hide the label at once, without the event loop running in
    // between, and restart() must not bring it back.
    freshness->refresh_completed();
    QVERIFY(!freshness->isVisibleTo(&page));
    freshness->restart();
    QVERIFY(!freshness->isVisibleTo(&page));
}

void tst_state_pages::navigation_and_network_commands()
{
    // This test uses the pages as the window's constructor made them, with the type still 0 and no
    // rebuild.
    QTreeView *navigation = view("StateNavView");
    const QAbstractItemModel *model = navigation->model();
    for (const char *row : {"Одометр GPS:", "Счетчик поездок:"})
        QCOMPARE(button_texts(cell_widget(navigation, find_row(model, row), 3)),
                 QStringList{"Сбросить"});
    const QModelIndex geozones = find_row(model, "Геозоны:");
    QCOMPARE(model->rowCount(geozones), 50);
    // Rows count from 0 and names from 1, so row 49 is geozone 50, the last.
    QCOMPARE(model->index(49, 0, geozones).data().toString(), QStringLiteral("Геозона 50"));

    QTreeView *network = view("StateNetView");
    const QAbstractItemModel *net = network->model();
    QCOMPARE(
        names_under(net).mid(0, 6),
        QStringList({"MCC:", "MNC:", "LAC:", "CELLID:", "Уровень сигнала:", "Трафик сервер 1:"}));
    const QModelIndex traffic = find_row(net, "Трафик сервер 4:");
    // The third child has no name because its cell is covered by the reset button. Qt compares a
    // null QString equal to an empty one, so either form passes.
    QCOMPARE(names_under(net, traffic), QStringList({"Отправлено:", "Принято:", QString()}));
    QCOMPARE(net->index(0, 2, traffic).data().toString(), QStringLiteral("кБ"));
    QWidget *reset = cell_widget(network, net->index(2, 0, traffic), 0);
    QCOMPARE(button_texts(reset), QStringList{"Сбросить"});
    // A widget laid over a cell lets the item beneath show through unless it fills its own
    // background.
    QVERIFY(reset->autoFillBackground());
}

void tst_state_pages::output_buttons_switch_only_the_outputs_the_worker_serves()
{
    rebuild_for(45);
    window->connection()->unit_connected_report();
    QTreeView *inputs = view("StateIOView");
    for (int n = 1; n <= 4; ++n) {
        // numbered() is called for its last entry alone: n = 3 gives the name of the third output,
        // trailing spaces included.
        const QModelIndex row = find_row(inputs->model(), numbered("Цифровой выход ", n).last());
        QWidget *panel = cell_widget(inputs, row, 2);
        QCOMPARE(button_texts(panel), QStringList({"Вкл.", "Выкл."}));
        // Type 45 lists four outputs with both buttons on each row, but the pairs of outputs 3 and
        // 4 stay disabled even while connected.
        for (QPushButton *button : panel->findChildren<QPushButton *>())
            QCOMPARE(button->isEnabled(), n <= 2);
    }

    auto *extension =
        qobject_cast<QTreeView *>(tab_with_tag(state_tabs(), Page_tag::state_extension));
    QVERIFY(extension);
    const QAbstractItemModel *model = extension->model();
    // Five blocks of 15 rows. Row 30 opens the third block, so it has to be the first pulse input.
    QCOMPARE(model->rowCount(), 15 * 5);
    QCOMPARE(model->index(30, 0).data().toString(), QStringLiteral("Импульсный вход 1:  "));
    const QModelIndex output_15 = find_row(model, "Цифровой выход 15:  ");
    QWidget *panel = cell_widget(extension, output_15, 2);
    QCOMPARE(button_texts(panel), QStringList({"Вкл.", "Выкл."}));
    // Both the flag and the spy are set up before the first click: the flag so that an older
    // interrupt is not mistaken for this one, the spy so that no finished signal is missed.
    window->connection()->session()->clear_interrupt();
    QSignalSpy finished(window->connection()->session(), &Unit_session::finished);
    // findChildren() is also what button_texts() uses, so the order is the one just compared:
    // first is "on", last is "off".
    const QList<QPushButton *> switches = panel->findChildren<QPushButton *>();
    switches.first()->click();
    QVERIFY(window->connection()->session()->interrupt_pending());
    switches.last()->click();

    // Each button asks for its own output: the extension's 15th is the session's 115. No unit
    // is linked, so each request ends at once and says what it was.
    window->connection()->session()->switch_output(115, true);
    QList<Outcome> outputs;
    // The macro evaluates its expression repeatedly, and the trailing call runs the lambda anew
    // each time. It therefore empties the list before refilling it from the spy, or earlier
    // results would be counted again. Outcomes of other kinds are skipped.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            outputs.clear();
            for (const QList<QVariant> &signal : finished)
                if (signal.at(0).value<Outcome>().kind == Request_kind::output)
                    outputs << signal.at(0).value<Outcome>();
            return outputs.size() == 3;
        }(),
        5000);
    // The outcomes come in request order: on click, off click, direct call. The third one was made
    // with 115, so its number serves as the reference for the two clicks.
    QVERIFY(outputs[0].on);
    QVERIFY(!outputs[1].on);
    QCOMPARE(outputs[0].number, outputs[2].number);
    QCOMPARE(outputs[1].number, outputs[2].number);
}

void tst_state_pages::command_buttons_are_offered_only_while_connected()
{
    QTreeView *tree = view("StateSysView");
    const QModelIndex unit = find_row(tree->model(), "Управление блоком:");
    // The same button can be followed through connecting and disconnecting because nothing
    // rebuilds the pages in between.
    QWidget *restart = cell_widget(tree, tree->model()->index(0, 0, unit), 0);
    QVERIFY(!restart->isEnabled());
    window->connection()->unit_connected_report();
    QVERIFY(restart->isEnabled());
    window->connection()->unit_disconnected_report(false);
    QVERIFY(!restart->isEnabled());

    // Pages rebuilt while connected start enabled.
    window->connection()->unit_connected_report();
    rebuild_for(41);
    // rebuild_for() has deleted the earlier view, so both the tree and the button are looked up
    // afresh.
    tree = view("StateSysView");
    QVERIFY(cell_widget(
                tree, tree->model()->index(0, 0, find_row(tree->model(), "Управление блоком:")), 0)
                ->isEnabled());
}

void tst_state_pages::values_show_only_once_read_from_the_unit_data()
{
    QTest::addColumn<int>("unit_type");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("view_name");
    QTest::addColumn<QString>("row_name");
    QTest::addColumn<int>("param_id");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");

    QTest::newRow("41 latitude") << 41 << 1 << "StateNavView"
                                 << "Широта:" << 101 << float_bytes(55.75f) << "55.75";
    // A single zero byte is a real reading here and shows as "parked", so it must stay distinct
    // from a value not yet read. The array is built from a count because the literal "\0" would
    // give an empty one.
    QTest::newRow("41 parked") << 41 << 1 << "StateNavView"
                               << "Датчик движения GPS:" << 114 << QByteArray(1, '\0') << "стоянка";
    // Lowest byte first, the bytes make 0xEE6B2800, which is 4000000000 unsigned. Read as a signed
    // 32-bit number that is 4000000000 - 4294967296 = -294967296.
    QTest::newRow("40 serial, signed")
        << 40 << 0 << "StateSysView"
        << "Серийный номер устройства:" << 6 << QByteArray::fromHex("00286bee") << "-294967296";
    // 32 00 is 0x0032, so 50. The row name carries the two trailing spaces that numbered names
    // have.
    QTest::newRow("41 frequency output")
        << 41 << 2 << "StateIOView"
        << "Частотный выход 1:  " << 1121 << QByteArray::fromHex("3200") << "50";
    QTest::newRow("45 output 1") << 45 << 2 << "StateIOView"
                                 << "Цифровой выход 1:  " << 1061 << QByteArray(1, '\1') << "вкл.";
    QTest::newRow("36 signal level") << 36 << 3 << "StateNetView"
                                     << "Уровень сигнала:" << 2005 << QByteArray(1, '\x1f') << "31";
}

// What the unit never sent since it connected is unknown, not zero: it shows "---", and so
// does everything at once when the unit goes away, on the page being looked at too.
void tst_state_pages::values_show_only_once_read_from_the_unit()
{
    QFETCH(int, unit_type);
    QFETCH(int, tab);
    QFETCH(QString, view_name);
    QFETCH(QString, row_name);
    QFETCH(int, param_id);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    rebuild_for(uint8_t(unit_type));
    state_tabs()->setCurrentIndex(tab);
    const QAbstractItemModel *model = view(qPrintable(view_name))->model();
    // This index and the one for the type hold good as long as the models keep their rows. Nothing
    // below rebuilds the pages.
    const QModelIndex value = find_row(model, row_name).siblingAtColumn(1);
    QVERIFY(value.isValid());
    const QModelIndex unit_type_value =
        find_row(view("StateSysView")->model(), "Тип устройства:").siblingAtColumn(1);
    Device_config &record = Device_config::shared();
    uint8_t *storage = record.live_storage(uint16_t(param_id));

    // In storage from an earlier unit, but not read from this one.
    record.copy_in(storage, bytes.constData(), size_t(bytes.size()));
    QCOMPARE(value.data().toString(), QStringLiteral("---"));
    window->connection()->unit_connected_report();
    QCOMPARE(value.data().toString(), QStringLiteral("---"));

    // Starts after the connection report, so the first redraw it records comes from the value
    // stored below and not from connecting.
    QSignalSpy redrawn(model, &QAbstractItemModel::dataChanged);
    set_live(uint16_t(param_id), bytes.constData(), size_t(bytes.size()));
    // The signal carries the position in the catalogue, not the parameter id, hence the
    // conversion. The value is stored first, because the redraw reads it from the record.
    emit window->connection()->session()->parameter_received(
        catalogue_index_of(uint16_t(param_id)));
    // The redraw may come later than the signal, so the test waits for it with the event loop
    // running.
    QTRY_VERIFY_WITH_TIMEOUT(!redrawn.isEmpty(), 5000);
    QCOMPARE(redrawn.first().at(0).value<QModelIndex>(), value); // that row, not the page
    QCOMPARE(value.data().toString(), shown);

    redrawn.clear();
    record.forget_read_values(); // as the worker does before it reports the disconnection
    window->connection()->unit_disconnected_report(false);
    QCOMPARE(value.data().toString(), QStringLiteral("---"));
    // That row (and on the system page the unit type's), not the page.
    QList<QModelIndex> redrawn_rows;
    // The first argument of dataChanged is the top left index of the changed range, which is
    // enough to tell the row. qAsConst keeps the loop from detaching the spy's list.
    for (const QList<QVariant> &change : qAsConst(redrawn))
        redrawn_rows << change.at(0).value<QModelIndex>();
    // rebuild_for() stored the type as read, so its row goes back to "---" as well. It stands
    // first on the system page, so for the serial number row the expected order is type, then
    // serial number.
    QList<QModelIndex> expected_rows{value};
    if (view_name == QLatin1String("StateSysView"))
        expected_rows.prepend(unit_type_value);
    QCOMPARE(redrawn_rows, expected_rows);
    // With no unit the type is unknown like every other value.
    QCOMPARE(unit_type_value.data().toString(), QStringLiteral("---"));

    // A new connection alone must not bring the earlier value back.
    window->connection()->unit_connected_report();
    QCOMPARE(value.data().toString(), QStringLiteral("---"));
}

// Type 45 shows four built-in outputs; the unit is asked for the first two only.
void tst_state_pages::outputs_never_read_stay_unknown()
{
    rebuild_for(45);
    window->connection()->unit_connected_report();
    Device_config &record = Device_config::shared();
    // All four outputs get a 1 in storage without counting as read. Then 1061 and 1062 are stored
    // as read, with 1 and 0. Outputs 3 and 4 still hold a 1, so showing "on" for them would mean
    // that unread storage had leaked through.
    for (uint16_t id = 1061; id <= 1064; ++id)
        record.copy_in(record.live_storage(id), "\1", 1);
    set_live(1061, "\1", 1);
    set_live(1062, "\0", 1);
    const QAbstractItemModel *inputs = view("StateIOView")->model();
    const QStringList shown = {"вкл.", "выкл.", "---", "---"};
    for (int n = 1; n <= 4; ++n)
        QCOMPARE(find_row(inputs, numbered("Цифровой выход ", n).last())
                     .siblingAtColumn(1)
                     .data()
                     .toString(),
                 shown.at(n - 1));
}

void tst_state_pages::can_pages_list_catalogue_ids_in_order()
{
    QTextCodec *cp1251 = QTextCodec::codecForName("Windows-1251");
    // Walks the ids from first to last inclusive and skips those the catalogue does not have, for
    // which find_param() gives size 0. The names are Windows-1251 bytes and have to be decoded
    // before they can match the model's text.
    const auto catalogue_names = [&](uint16_t first, uint16_t last) {
        QStringList names;
        for (uint16_t id = first; id <= last; ++id)
            if (const Param_lookup param = find_param(id, 0); param.size)
                names << cp1251->toUnicode(param.name);
        return names;
    };
    auto *can_tabs = window->findChild<QTabWidget *>(QStringLiteral("stateCanTabs"));
    QVERIFY(can_tabs);
    // The tree may lie inside the tab's widget, so it is searched for there. An unknown tag gives
    // null, which the callers check.
    const auto page = [&](Page_tag tag) -> QTreeView * {
        QWidget *tab = tab_with_tag(can_tabs, tag);
        return tab ? tab->findChild<QTreeView *>() : nullptr;
    };

    QTreeView *instruments = page(Page_tag::state_can_instruments);
    QVERIFY(instruments);
    // 2151 to 2173 is 23 ids, and 2164 is missing from the catalogue, which leaves 22 rows. The
    // gap must not show up as an empty row.
    QCOMPARE(instruments->model()->rowCount(), 22);
    QVERIFY(!find_param(2164, 0).size);
    QCOMPARE(names_under(instruments->model()), catalogue_names(2151, 2173));
    QVERIFY(instruments->isHeaderHidden());

    QTreeView *special = page(Page_tag::state_can_special);
    QVERIFY(special);
    QCOMPARE(names_under(special->model()), catalogue_names(2251, 2303));
    QCOMPARE(special->model()->index(0, 0).data().toString(),
             cp1251->toUnicode(find_param(2251, 0).name));

    window->connection()->unit_connected_report();
    // No session signal is raised here. The new text appears at once because the model takes the
    // value from the record when data() is called.
    set_u8(2151, 1);
    QCOMPARE(instruments->model()->index(0, 1).data().toString(), QStringLiteral("Да"));
    set_u8(2151, 0);
    QCOMPARE(instruments->model()->index(0, 1).data().toString(), QStringLiteral("Нет"));
}

void tst_state_pages::rebuild_leaves_no_old_tabs_or_buttons_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("tab_count");
    QTest::addColumn<int>("command_count"); // 3 for the unit, 1 for a camera, 4 for a CAN bus
    // Command counts add up from the note above: 36 has 3 + 1 + 4 = 8, 37 has 3 + 1 = 4, 40 has 3
    // and 45 has 3 + 4 = 7.
    QTest::newRow("36 twice") << 36 << 36 << 10 << 8;
    QTest::newRow("36 then 37 (no CAN)") << 36 << 37 << 6 << 4;
    QTest::newRow("41 then 40 (nothing optional)") << 41 << 40 << 4 << 3;
    QTest::newRow("40 then 45") << 40 << 45 << 9 << 7;
}

void tst_state_pages::rebuild_leaves_no_old_tabs_or_buttons()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, tab_count);
    QFETCH(int, command_count);
    // The first build exists to leave something behind. After the second, every count must match
    // the second type alone.
    rebuild_for(uint8_t(first));
    rebuild_for(uint8_t(second));
    const QStringList titles = tab_titles(state_tabs());
    QCOMPARE(titles.size(), tab_count);
    QCOMPARE(titles.count(QStringLiteral("Радиометки")), second == 40 || second == 45 ? 0 : 1);
    QCOMPARE(titles.count(QStringLiteral("Блок расширения")), second == 40 ? 0 : 1);
    QCOMPARE(titles.filter(QStringLiteral("CAN")).size(), second == 40 || second == 37 ? 0 : 4);

    // Only the current pages' widgets are left; the old ones are gone, not just hidden.
    QCOMPARE(view("StateSysView")->viewport()->findChildren<QPushButton *>().size(), command_count);
    QCOMPARE(window->findChildren<NRFBeaconsStateWidget *>().size(), titles.count("Радиометки"));
    // The four CAN pages share one nested tab widget, so four titles go with a single
    // stateCanTabs, and none with zero.
    const int can_views = titles.filter(QStringLiteral("CAN")).size();
    QCOMPARE(window->findChildren<QTabWidget *>(QStringLiteral("stateCanTabs")).size(),
             can_views ? 1 : 0);
    const int extension_views = titles.count(QStringLiteral("Блок расширения"));
    // The sum for type 45 is 11 + 4 + 1 + 1 = 17, and for 40 it is 11 + 0 + 0 + 1 = 12. A new tree
    // view anywhere in the window changes the total, so these constants have to follow it.
    const int form_views = 4 + 7; // state views and the settings tabs' views
    const int search_views = 1;   // the settings search's matches, made once with the window
    QCOMPARE(window->findChildren<QTreeView *>().size(),
             form_views + can_views + extension_views + search_views);
}

void tst_state_pages::radio_tag_page_shows_bits_only_while_current_data()
{
    QTest::addColumn<int>("reader");
    QTest::addColumn<QString>("reader_text");
    QTest::newRow("online") << 1 << "на связи";
    QTest::newRow("switched off") << 2 << "отключен в настройках";
    QTest::newRow("offline") << 7 << "нет связи";
}

void tst_state_pages::radio_tag_page_shows_bits_only_while_current()
{
    QFETCH(int, reader);
    QFETCH(QString, reader_text);
    // The radio tag page exists for this type. Type 40 or 45 would leave the widget lookup below
    // with null.
    rebuild_for(36);
    auto *page = window->findChild<NRFBeaconsStateWidget *>();
    QVERIFY(page);
    // Looks the label up by name on each call, so it returns the text as it is at that moment.
    const auto text = [page](const QString &name) {
        return page->findChild<QLabel *>(name)->text();
    };
    set_u8(1650, uint8_t(reader));
    set_u8(1651, 1);
    // Bit n of a word stands for the tag n places after the word's first one. 5 is binary 101, so
    // bits 0 and 2 mark tags 1 and 3; bit 31 of 1653 marks tag 32. Word 1656 starts at tag 65, so
    // its bit 0 marks that one.
    set_u32(1652, 5);           // tags 1 and 3 in range
    set_u32(1653, 0x80000000u); // tag 32 battery low
    set_u32(1656, 1);           // tag 65 in range

    // Received while another tab is current: nothing changes.
    emit window->connection()->session()->state_updated();
    // Lets any queued handling of the signal run first. Otherwise the unchanged labels below would
    // prove nothing.
    QCoreApplication::processEvents();
    QCOMPARE(text("tag_visibility_1"), QStringLiteral("не в зоне видимости"));
    QCOMPARE(text("reader_state"), QStringLiteral("состояние не известно"));

    // The position of the page depends on which other tabs the type has, so it is looked up by tag
    // after the rebuild.
    const int radio_tab = Page_set_controller::index_of(state_tabs(), Page_tag::state_radio_tags);
    state_tabs()->setCurrentIndex(radio_tab);
    QCOMPARE(text("tag_visibility_1"),
             QStringLiteral("не в зоне видимости")); // until the next update
    emit window->connection()->session()->state_updated();
    QTRY_COMPARE_WITH_TIMEOUT(text("tag_visibility_1"), QStringLiteral("в зоне видимости"), 5000);
    // Bit 1 of 5 is clear, so tag 2 stays out of range between its two neighbours. Tag 33 is the
    // first one past the word whose top bit is set, which catches a bit spilling into the next
    // word.
    QCOMPARE(text("tag_visibility_2"), QStringLiteral("не в зоне видимости"));
    QCOMPARE(text("tag_visibility_3"), QStringLiteral("в зоне видимости"));
    QCOMPARE(text("tag_visibility_65"), QStringLiteral("в зоне видимости"));
    QCOMPARE(text("tag_visibility_96"), QStringLiteral("не в зоне видимости"));
    QCOMPARE(text("tag_battery_32"), QStringLiteral("батарея разряжена"));
    QCOMPARE(text("tag_battery_33"), QStringLiteral("батарея ок"));
    QCOMPARE(text("reader_state"), reader_text);
    QCOMPARE(text("authorised_in_range"), QStringLiteral("да"));

    // With another tab current, the cleared word must not reach the page, so tag 1 keeps the text
    // from its last update although its bit is now 0.
    state_tabs()->setCurrentIndex(0);
    set_u32(1652, 0);
    emit window->connection()->session()->state_updated();
    QCoreApplication::processEvents();
    QCOMPARE(text("tag_visibility_1"), QStringLiteral("в зоне видимости"));
    // The record outlives the window, so the bits set here are cleared for whatever runs next.
    // Word 1652 was already zeroed above.
    set_u32(1653, 0);
    set_u32(1656, 0);
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in a .cpp file and not in a header.
QTEST_MAIN(tst_state_pages)
#include "tst_state_pages.moc"
