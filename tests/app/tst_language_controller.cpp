// The language controller: a switch is announced once with the language chosen, the texts that
// say what state the link is in follow it while outcomes keep the language they were made in,
// and the pages rebuilt for it are found by the same tags.
#include "language_controller.h"
#include "mainwindow.h"
#include "page_set_controller.h"
#include "scripted_dialogs.h"
#include "status_line.h"
#include "tab_titles.h"

#include <QComboBox>
#include <QDir>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Drives the switch through the combo box, as a user would, on a window built anew for each test.
// Index 0 is Russian and index 1 English.
class tst_language_controller : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(QDir::setCurrent(dir.path())); }
    void init()
    {
        window = std::make_unique<MainWindow>();
        window->set_user_dialogs(std::make_unique<scripted_dialogs>(script));
    }
    void cleanup() { window.reset(); }

    // A state text is made again in the new language, while an outcome is kept as the string it
    // was given.
    void link_state_texts_follow_the_language()
    {
        auto *language = window->findChild<Language_controller *>();
        QVERIFY(language);
        QCOMPARE(window->statusBar()->currentMessage(),
                 QStringLiteral("Соединение не установлено"));
        QSignalSpy switches(language, &Language_controller::language_changed);
        languages()->setCurrentIndex(1);
        QCOMPARE(switches.count(), 1);
        QCOMPARE(switches.at(0).at(0).toInt(), 1);
        QCOMPARE(language->language(), uint8_t(1));
        QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("No connection"));

        // From here the bar shows an outcome. If the switch back treated it as a state, the text
        // would turn into "Соединение не установлено".
        window->status_line()->outcome(QStringLiteral("Настройки переданы"));
        languages()->setCurrentIndex(0);
        QCOMPARE(switches.count(), 2);
        QCOMPARE(switches.at(1).at(0).toInt(), 0);
        QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Настройки переданы"));
    }

    void pages_keep_their_tags_across_switches()
    {
        auto *tabs = window->findChild<QTabWidget *>("sysStateTabs");
        const QList<Page_tag> russian = tab_tags(tabs);
        const QStringList russian_titles = tab_titles(tabs);
        languages()->setCurrentIndex(1);
        // Pages replaced by a switch may wait for deleteLater(), and no event loop runs here to
        // carry it out. Delivering those events by hand removes the old pages before the tabs are
        // read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(tab_tags(tabs), russian);
        // Proves that the titles really changed; otherwise equal tags would say nothing about a
        // rebuild.
        QVERIFY(tab_titles(tabs) != russian_titles);
        languages()->setCurrentIndex(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(tab_tags(tabs), russian);
    }

private:
    QComboBox *languages() { return window->findChild<QComboBox *>("LanguageCombo"); }

    QTemporaryDir dir;
    scripted_dialogs::Shared script;
    std::unique_ptr<MainWindow> window;
};

QTEST_MAIN(tst_language_controller)
#include "tst_language_controller.moc"
