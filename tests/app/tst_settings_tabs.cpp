// The optional settings tabs through the main window's page-set rebuild: each unit type gets
// the CAN and radio-tag tabs it has, exactly once, after repeated rebuilds and language
// switches, and the pages of a rebuild replace those of the one before.
#include "device_config.h"
#include "line_edit_widget.h"
#include "mainwindow.h"
#include "nrfbeaconssettingswidget.h"
#include "scripted_dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace
{

// Titles expected ahead of the optional ones, in display order. The comparisons append the
// optional titles to this list, so a fixed tab that is added, renamed or moved must be changed
// here too.
const QStringList russian_fixed_tabs = {"Соединение",       "Передача",     "Трек",
                                        "Энергосбережение", "Безопасность", "Геозоны",
                                        "Входы/выходы",     "Сценарии"};

// Writes the type into the storage of parameter 1 with copy_in, which does not mark it as a value
// read from the unit.
void set_unit_type(uint8_t unit_type)
{
    Device_config &record = Device_config::shared();
    record.copy_in(record.live_storage(1), &unit_type, 1);
}

QStringList tab_titles(const QTabWidget *tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

} // namespace

class tst_settings_tabs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void optional_tabs_follow_the_unit_type_data();
    void optional_tabs_follow_the_unit_type();
    void rebuilds_and_language_switches_keep_one_of_each();
    void add_buttons_reach_the_window_data();
    void add_buttons_reach_the_window();

private:
    void rebuild_for(uint8_t unit_type);
    // Widgets released with deleteLater() stay children of the window until their DeferredDelete
    // event is delivered, and no event loop runs between the test steps. Without this call
    // findChildren() could still count the pages of the previous build.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    QTabWidget *settings_tabs() { return window->findChild<QTabWidget *>("sysSettingsTabs"); }

    QTemporaryDir dir;
    scripted_dialogs::Shared script;
    std::unique_ptr<MainWindow> window;
};

void tst_settings_tabs::initTestCase()
{
    // Relative paths resolve inside the temporary directory from here on, which goes away with the
    // test object.
    QVERIFY(QDir::setCurrent(dir.path()));
}

void tst_settings_tabs::init()
{
    // The device record is shared by the whole process, so the type left by the previous test is
    // cleared before the new window is built.
    set_unit_type(0);
    window = std::make_unique<MainWindow>();
    // Messages the window would show the user are collected in script.messages instead, where a
    // test can count and compare them.
    window->set_user_dialogs(std::make_unique<scripted_dialogs>(script));
}

void tst_settings_tabs::cleanup()
{
    window.reset();
}

void tst_settings_tabs::rebuild_for(uint8_t unit_type)
{
    // The stored type and the capabilities are both in place before the window is told to rebuild.
    set_unit_type(unit_type);
    Device_config::shared().set_unit_capabilities(unit_type); // as the session does
    window->if_dev_type_received();
    settle();
}

void tst_settings_tabs::optional_tabs_follow_the_unit_type_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QStringList>("optional");

    const QStringList both = {"CAN", "Радиометки"};
    // The first type leaves pages behind and the second decides the result. Type 36 has both
    // optional tabs, so going on to 37 must remove CAN and keep exactly one radio-tag tab.
    QTest::newRow("36 then 37: radio tags only") << 36 << 37 << QStringList{"Радиометки"};
    QTest::newRow("41 then 40: neither") << 41 << 40 << QStringList();
    QTest::newRow("40 then 45: CAN only") << 40 << 45 << QStringList{"CAN"};
    QTest::newRow("45 then 39: both") << 45 << 39 << both;
}

void tst_settings_tabs::optional_tabs_follow_the_unit_type()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QStringList, optional);

    rebuild_for(uint8_t(first));
    rebuild_for(uint8_t(second));
    QCOMPARE(tab_titles(settings_tabs()), russian_fixed_tabs + optional);
    // The search covers the whole window, so a page taken out of the tab widget but never deleted
    // is counted as well. The expected count is 0 or 1.
    QCOMPARE(window->findChildren<NRFBeaconsSettingsWidget *>().size(),
             optional.count("Радиометки"));
}

void tst_settings_tabs::rebuilds_and_language_switches_keep_one_of_each()
{
    rebuild_for(36);
    // The type is the same as before, so a rebuild that added tabs without removing the old ones
    // would show CAN and the radio tags twice.
    rebuild_for(36);
    const QStringList russian = russian_fixed_tabs + QStringList{"CAN", "Радиометки"};
    QCOMPARE(tab_titles(settings_tabs()), russian);

    auto *languages = window->findChild<QComboBox *>("LanguageCombo");
    languages->setCurrentIndex(1);
    settle();
    const QStringList english = tab_titles(settings_tabs());
    // With 8 fixed and 2 optional tabs, mid(8) leaves the last two. The fixed English titles are
    // checked by number only, against the Russian list.
    QCOMPARE(english.mid(english.size() - 2), QStringList({"CAN", "NRF beacons"}));
    QCOMPARE(english.size(), russian.size());
    auto *sensors = window->findChild<QTreeView *>("SetSensorsView");
    const int first_section = 1; // below the row of "expand all" / "collapse all"
    QCOMPARE(sensors->model()->index(first_section, 0).data().toString(),
             QStringLiteral("Multifunction input 1"));

    languages->setCurrentIndex(0);
    settle();
    QCOMPARE(tab_titles(settings_tabs()), russian);
    // The view found after the first switch is read again here, so switching languages has to
    // retitle its rows without replacing the view.
    QCOMPARE(sensors->model()->index(first_section, 0).data().toString(),
             QStringLiteral("Мультифункциональный вход 1"));

    // The widgets of the earlier builds are gone, not hidden.
    QCOMPARE(window->findChildren<NRFBeaconsSettingsWidget *>().size(), 1);
    // Each comparison adds 0 or 1, so the sum is the number of fields for the first key and
    // exceeds 1 if an earlier page survived.
    int first_keys = 0;
    for (line_edit_widget *key : window->findChildren<line_edit_widget *>())
        first_keys += key->editor()->accessibleName() == QStringLiteral("Ключ 1");
    QCOMPARE(first_keys, 1);
}

void tst_settings_tabs::add_buttons_reach_the_window_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("keys") << "Добавить ключи"
                          << "Для добавления ключей необходимо подключить устройство";
    QTest::newRow("sensors") << "Добавить датчики"
                             << "Для добавления датчиков необходимо подключить устройство";
}

// The pages' add buttons start the window's acquisition procedure; without a unit it refuses.
void tst_settings_tabs::add_buttons_reach_the_window()
{
    QFETCH(QString, button);
    QFETCH(QString, text);
    rebuild_for(36);
    QPushButton *pressed = nullptr;
    for (QPushButton *candidate : window->findChildren<QPushButton *>())
        if (candidate->accessibleName() == button)
            pressed = candidate;
    // A null pointer means no button carries that accessible name; the check ends the test before
    // it is used.
    QVERIFY(pressed);
    pressed->click();
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages.first().title, QStringLiteral("Добавление невозможно"));
    QCOMPARE(script.messages.first().text, text);
    // The script lives as long as the test object and init() does not empty it. A message left
    // here would make the next data row count 2 instead of 1.
    script.messages.clear();
}

QTEST_MAIN(tst_settings_tabs)
#include "tst_settings_tabs.moc"
