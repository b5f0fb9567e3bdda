// Finding a setting on the settings pages of unit type 41: by caption, section and value, in
// either language, and with the keyboard alone.
#include "device_config.h"
#include "mainwindow.h"
#include "named_child.h"
#include "page_set_controller.h"
#include "settings_search_controller.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

// Runs the settings search inside a real MainWindow set up for unit type 41, without any unit
// connected. init() plants a recognisable server address in the shared record, opens the settings
// pages and checks that the search has indexed them; cleanup() takes the window down again. One
// test types a text and looks for an expected row among the matches, in Russian or English. The
// other goes from the shortcut to the focused setting by key presses and checks where it ends up.
class tst_settings_search : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void matches_data();
    void matches();
    void keyboard_alone_opens_the_setting();

private:
    QStringList listed() const;

    std::unique_ptr<MainWindow> window;
    // Borrowed from the window: valid from init() until cleanup() resets the window.
    Settings_search_controller *search = nullptr;
};

void tst_settings_search::init()
{
    Device_config &record = Device_config::shared();
    window = std::make_unique<MainWindow>();
    // The type goes into the record before the window is told, through if_dev_type_received(),
    // that it has one.
    record.set_unit_capabilities(41);
    // Server 1's address, the setting's first 31 bytes, holds a value to find.
    QByteArray server = record.read_setting_value(3001, 0);
    QVERIFY(server.size() > 31);
    // The text is 20 characters long and is padded with 11 zero bytes to 31. Without the padding
    // replace() would shorten the value and shift whatever follows the address.
    server.replace(0, 31, QByteArrayLiteral("findme.example:20332").leftJustified(31, '\0'));
    QVERIFY(record.write_setting_value(3001, 0, server));
    window->if_dev_type_received();
    window->show();
    window->page_set()->show_settings();
    search = window->settings_search();
    // Guards the tests against an index that is empty or nearly so, where a missing match would
    // say little about the search.
    QVERIFY(search->indexed() > 100);
}

void tst_settings_search::cleanup()
{
    // The window goes first, so that it does not live through the change of unit type in the
    // shared record.
    window.reset();
    Device_config::shared().set_unit_capabilities(36);
}

QStringList tst_settings_search::listed() const
{
    QStringList rows;
    QTreeWidget *list = search->matches();
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        rows << list->topLevelItem(row)->text(0) + QLatin1Char('=') +
                    list->topLevelItem(row)->text(1);
    return rows;
}

void tst_settings_search::matches_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("listed_row"); // one row the list must hold, "where=value"
    // A listed_row ending in "=" is compared as a prefix, any other as a whole. The capitals typed
    // here also check that case is ignored.
    QTest::newRow("caption") << 0 << "по КУРСУ"
                             << "Трек › Записывать трек по курсу, град=";
    // The typed words name the section, not the caption "Тип датчика", so this row is found
    // through its section alone.
    QTest::newRow("section") << 0 << "датчик уровня топлива 1"
                             << "Входы/выходы › Датчик уровня топлива 1 › Тип датчика=";
    QTest::newRow("value") << 0 << "findme"
                           << "Соединение › Настройки сервера 1 › Адрес сервера="
                              "findme.example:20332";
    QTest::newRow("English") << 1 << "by course"
                             << "Track › Record track by course, deg=";
    // An unsuccessful search still lists one row, which carries the message.
    QTest::newRow("no match") << 0 << "zzqqxx"
                              << "Ничего не найдено=";
}

void tst_settings_search::matches()
{
    QFETCH(int, language);
    QFETCH(QString, typed);
    QFETCH(QString, listed_row);
    if (language != 0) {
        child<QComboBox>(window.get(), "LanguageCombo")->setCurrentIndex(language);
        // Destroys at once whatever the language switch left to deleteLater(), so the checks below
        // do not run with old widgets still around.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QCOMPARE(search->field()->accessibleName(),
             language == 0 ? QStringLiteral("Поиск настроек") : QStringLiteral("Search settings"));
    search->field()->setText(typed);
    // Read straight after setText(), so the matches must be filled within that call and not by a
    // later timer.
    const QStringList rows = listed();
    // A row's value column may be empty or hold the value; compare from the start.
    const bool found = std::any_of(rows.cbegin(), rows.cend(), [&](const QString &row) {
        return listed_row.endsWith(QLatin1Char('=')) ? row.startsWith(listed_row)
                                                     : row == listed_row;
    });
    QVERIFY2(found, qPrintable(rows.mid(0, 10).join(QLatin1Char('\n'))));
    QVERIFY(search->matches()->isVisible());
}

// In English, since the test's key clicks carry Latin letters only.
void tst_settings_search::keyboard_alone_opens_the_setting()
{
    child<QComboBox>(window.get(), "LanguageCombo")->setCurrentIndex(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A widget has keyboard focus only in the active window, so the focus checks below depend on
    // this.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(search->field()->hasFocus());
    QTest::keyClicks(search->field(), QStringLiteral("fuel level sensor 2"));
    const int found = search->matches()->topLevelItemCount();
    // The Down key needs a second row to move to. The first match is expected to be current
    // already, so one press leads to index 1.
    QVERIFY(found >= 2);
    QTest::keyClick(search->field(), Qt::Key_Down);
    QCOMPARE(search->matches()->indexOfTopLevelItem(search->matches()->currentItem()), 1);
    const QString chosen = search->matches()->currentItem()->text(0);
    // Return goes to the field too, like Down: the user never has to leave it to move in the list
    // or open a match.
    QTest::keyClick(search->field(), Qt::Key_Return);

    auto *tabs = child<QTabWidget>(window.get(), "sysSettingsTabs");
    QCOMPARE(Page_set_controller::tag_of(tabs->currentWidget()), Page_tag::settings_inputs_outputs);
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    // Only the part of the accessible name after its last ": " is compared, or the whole name if
    // it has none. The chosen row's path must end with it.
    QVERIFY2(chosen.endsWith(focused->accessibleName().section(QStringLiteral(": "), -1)),
             qPrintable(chosen + " / " + focused->accessibleName()));
    QVERIFY(focused->isVisible()); // its section was opened and it is in sight
    QWidget *bound = focused->parentWidget();
    QVERIFY(bound->styleSheet().contains(QStringLiteral("background"))); // lit for a moment
    // The highlight sits on the parent of the focused widget and must clear by itself within five
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(bound->styleSheet().isEmpty(), 5000);
}

QTEST_MAIN(tst_settings_search)
#include "tst_settings_search.moc"
