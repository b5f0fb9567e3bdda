// The page set on its own terms: every tab carries the tag of what it shows, the optional tabs
// of the unit type are found by their tags once each in either language, and the tag, not the
// title, decides which group the shown state tab polls.
#include "device_config.h"
#include "mainwindow.h"
#include "page_set_controller.h"
#include "scripted_dialogs.h"
#include "tab_titles.h"

#include <QComboBox>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{

// Switches the shared device record between unit types and checks that a real MainWindow gives its
// settings and state tabs the matching tags. Each test gets a new window built for type 0.
// rebuild_for then puts the new type and its capabilities into the record, notifies the window and
// lets settle clear out deleted widgets before any tab is looked up. The record outlives the
// window, so a type set by one test stays in it until init writes 0 again.
void set_unit_type(uint8_t unit_type)
{
    Device_config &record = Device_config::shared();
    record.copy_in(record.live_storage(1), &unit_type, 1);
}

// The order counts: the test compares whole lists, with the optional tags appended. Type 36 must
// therefore show these eight, then CAN, then radio tags, ten tabs in all.
const QList<Page_tag> fixed_settings = {
    Page_tag::settings_connection,     Page_tag::settings_transfer, Page_tag::settings_track,
    Page_tag::settings_power_saving,   Page_tag::settings_security, Page_tag::settings_geozones,
    Page_tag::settings_inputs_outputs, Page_tag::settings_scenarios};

} // namespace

Q_DECLARE_METATYPE(QList<Page_tag>)

class tst_page_set_controller : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(QDir::setCurrent(dir.path())); }
    void init()
    {
        // Has to come before the window is built, or the window would start from the type the
        // previous test left in the record.
        set_unit_type(0);
        window = std::make_unique<MainWindow>();
        window->set_user_dialogs(std::make_unique<scripted_dialogs>(script));
    }
    void cleanup() { window.reset(); }

    void optional_tabs_found_by_tag_in_either_language_data()
    {
        QTest::addColumn<int>("unit_type");
        QTest::addColumn<QList<Page_tag>>("settings_optional");
        QTest::addColumn<bool>("state_radio_tags");
        QTest::newRow("36: CAN and radio tags")
            << 36 << QList<Page_tag>{Page_tag::settings_can, Page_tag::settings_radio_tags} << true;
        QTest::newRow("37: radio tags")
            << 37 << QList<Page_tag>{Page_tag::settings_radio_tags} << true;
        QTest::newRow("40: neither") << 40 << QList<Page_tag>{} << false;
        QTest::newRow("45: CAN") << 45 << QList<Page_tag>{Page_tag::settings_can} << false;
    }
    void optional_tabs_found_by_tag_in_either_language()
    {
        QFETCH(int, unit_type);
        QFETCH(QList<Page_tag>, settings_optional);
        QFETCH(bool, state_radio_tags);
        rebuild_for(uint8_t(unit_type));
        for (int language : {1, 0}) {
            window->findChild<QComboBox *>("LanguageCombo")->setCurrentIndex(language);
            settle();
            // An exact list comparison, so a missing, doubled or reordered tab fails in either
            // language.
            QCOMPARE(tab_tags(settings_tabs()), fixed_settings + settings_optional);
            const QList<Page_tag> state = tab_tags(state_tabs());
            QCOMPARE(state.count(Page_tag::state_radio_tags), state_radio_tags ? 1 : 0);
            QCOMPARE(state.count(Page_tag::none), 0);
        }
    }

    // The shown tab keeps its group whatever its title says in the chosen language.
    void the_shown_tab_polls_its_group_in_english()
    {
        rebuild_for(36);
        window->findChild<QComboBox *>("LanguageCombo")->setCurrentIndex(1);
        settle();
        const int radio = Page_set_controller::index_of(state_tabs(), Page_tag::state_radio_tags);
        QVERIFY(radio >= 0);
        state_tabs()->setCurrentIndex(radio);
        QCOMPARE(state_tabs()->tabText(radio), QStringLiteral("NRF beacons"));
        QCOMPARE(Page_set_controller::state_group(
                     Page_set_controller::tag_of(state_tabs()->currentWidget()), true),
                 std::optional<int>(12));
    }

private:
    void rebuild_for(uint8_t unit_type)
    {
        set_unit_type(unit_type);
        // Both the type byte and the capabilities are in the record before the window is told of
        // the new type.
        Device_config::shared().set_unit_capabilities(unit_type); // as the session does
        window->if_dev_type_received();
        settle();
    }
    // Widgets given to deleteLater live on until their deferred delete is handled, and findChild
    // could still return them. The null receiver flushes these events for all objects of this
    // thread.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Looked up by object name on each call, so no pointer is kept across a rebuild.
    QTabWidget *settings_tabs() { return window->findChild<QTabWidget *>("sysSettingsTabs"); }
    QTabWidget *state_tabs() { return window->findChild<QTabWidget *>("sysStateTabs"); }

    QTemporaryDir dir;
    scripted_dialogs::Shared script;
    std::unique_ptr<MainWindow> window;
};

QTEST_MAIN(tst_page_set_controller)
#include "tst_page_set_controller.moc"
