// Not a test on its own: the real window for tests/app/accessibility_check.py, which reads it
// from outside through the accessibility bus. It hosts units of types 36, 40, 41 and 45 on a
// relay stand-in and takes one command per line on standard input, answering on standard
// output with lines of its own and then "ready":
//
//   show TYPE ru|en [tab]  connect to the unit of TYPE, speak the language, open every state
//                     and settings page once (pages made when first shown are made) and every
//                     section; with "tab" also walk each page with the Tab key:
//                     "tab-order PAGE ok" or "tab-order PAGE FAIL WHY" (the order does not
//                     depend on the language)
//   quit              end
//
// The Tab walk presses Tab in the window as a user does and follows the keyboard focus; the
// reading order it expects is the editors' places on the page, line by line from the top,
// left to right within a line, each block of editors read whole: of two blocks side by side
// (a scenario's condition and its action) the left one top to bottom, then the right one.
#include "connection_controller.h"
#include "mainwindow.h"
#include "named_child.h"
#include "page_set_controller.h"
#include "relay_window_connection.h"
#include "scripted_dialogs.h"
#include "simulator_process.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace
{

constexpr int link_wait_ms = 20000;

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// What the Tab key should stop at: editors and buttons the user can reach now.
bool is_editor(const QWidget *w, const QWidget *page)
{
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(page))
        return false;
    if (qobject_cast<const QLineEdit *>(w) && qobject_cast<const QAbstractSpinBox *>(w->parentWidget()))
        return false; // a spin box's own line: the spin box is the stop
    if (qobject_cast<const QLineEdit *>(w) && qobject_cast<const QComboBox *>(w->parentWidget()))
        return false;
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w);
}

// A part of a block: an editor, or a widget holding editors (a block of its own), in reading
// order, and the place they take on the page.
struct Part {
    QList<QWidget *> editors;
    QRect box;
};

// The editors of `block` in reading order. Its parts are read by lines from the top, left to
// right in a line, and each part whole before the next. A part is on the line of the first
// part of that line when its middle lies within that part's height: a check box beside a
// taller list shares its line, and so does a block beside a taller block, which is why the left
// block of a row is read top to bottom before the block on its right.
QList<QWidget *> reading_order(QWidget *block, QWidget *page)
{
    QList<Part> parts;
    for (QWidget *child : block->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        Part part;
        if (is_editor(child, page))
            part.editors << child;
        part.editors << reading_order(child, page);
        for (const QWidget *editor : qAsConst(part.editors))
            part.box |= QRect(editor->mapTo(page, QPoint(0, 0)), editor->size());
        if (!part.editors.isEmpty())
            parts << part;
    }
    std::stable_sort(parts.begin(), parts.end(),
                     [](const Part &a, const Part &b) { return a.box.top() < b.box.top(); });
    for (int start = 0; start < parts.size();) {
        const QRect first = parts[start].box;
        int end = start + 1;
        while (end < parts.size() && parts[end].box.center().y() <= first.bottom())
            ++end;
        std::stable_sort(parts.begin() + start, parts.begin() + end,
                         [](const Part &a, const Part &b) { return a.box.left() < b.box.left(); });
        start = end;
    }
    QList<QWidget *> editors;
    for (const Part &part : qAsConst(parts))
        editors << part.editors;
    return editors;
}

QString name_of(const QWidget *w)
{
    QString name = w->accessibleName();
    if (name.isEmpty())
        if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            name = button->text();
    return QStringLiteral("\"%1\" (%2)").arg(name, QLatin1String(w->metaObject()->className()));
}

// Presses Tab from the page's first editor on and checks that focus goes through every
// editor in reading order.
QString tab_order_problem(QWidget *page)
{
    const QList<QWidget *> expected = reading_order(page, page);
    if (expected.isEmpty())
        return QString();
    QApplication::setActiveWindow(page->window()); // a dialog shown meanwhile took it
    expected.first()->setFocus(Qt::TabFocusReason);
    QList<QWidget *> reached{expected.first()};
    QWidget *left_to = nullptr;
    for (int presses = 0; presses < expected.size() * 2 + 4 && reached.size() < expected.size();
         ++presses) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : page, Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        while (now && !expected.contains(now) && page->isAncestorOf(now) && now->focusProxy())
            now = now->focusProxy();
        if (!now || !page->isAncestorOf(now)) {
            left_to = now; // Tab left the page
            break;
        }
        if (expected.contains(now) && !reached.contains(now))
            reached << now;
    }
    for (int i = 0; i < expected.size(); ++i) {
        if (i >= reached.size())
            return QStringLiteral("Tab never reaches %1 (%2 of %3 reached; after %4 it goes to %5)")
                .arg(name_of(expected[i]))
                .arg(reached.size())
                .arg(expected.size())
                .arg(name_of(reached.last()),
                     left_to ? name_of(left_to) : QStringLiteral("nowhere on the page"));
        if (reached[i] != expected[i])
            return QStringLiteral("after %1 Tab goes to %2, not to %3")
                .arg(i ? name_of(reached[i - 1]) : QStringLiteral("the start"),
                     name_of(reached[i]), name_of(expected[i]));
    }
    return QString();
}

class Driver : public QObject
{
public:
    Driver() : window(std::make_unique<MainWindow>())
    {
        auto dialogs = std::make_unique<scripted_dialogs>(script);
        window->set_user_dialogs(std::move(dialogs));
        window->show();
        // Keys go to the active window only: the Tab walk needs it active.
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get()))
            say(QStringLiteral("error the window did not become active"));
    }
    ~Driver() override { window->stop_worker(5000); }

    bool start()
    {
        return relay.start_relay({QStringLiteral("3601:Van:36"), QStringLiteral("4001:Loader:40"),
                                  QStringLiteral("4101:Truck:41"), QStringLiteral("4501:Bus:45")});
    }

    void command(const QString &line)
    {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if ((words.size() == 3 || words.size() == 4) && words[0] == QLatin1String("show")) {
            tab_walk = words.size() == 4 && words[3] == QLatin1String("tab");
            show(words[1].toInt(), words[2]);
        } else if (words == QStringList{QStringLiteral("quit")}) {
            QApplication::quit();
            return;
        } else {
            say(QStringLiteral("error unknown command: ") + line);
        }
        say(QStringLiteral("ready"));
    }

private:
    void show(int type, const QString &language)
    {
        child<QComboBox>(window.get(), "LanguageCombo")->setCurrentIndex(language == QLatin1String("en"));
        if (!connect_to(type))
            return say(QStringLiteral("error unit %1 not connected").arg(type));
        QTest::qWait(100); // the rebuilt pages' old ones are gone
        auto *state = child<QTabWidget>(window.get(), "sysStateTabs");
        auto *settings = child<QTabWidget>(window.get(), "sysSettingsTabs");
        child<QCommandLinkButton>(window.get(), "SystemState")->click();
        visit(state, QStringLiteral("state"));
        child<QCommandLinkButton>(window.get(), "SystemSettings")->click();
        visit(settings, QStringLiteral("settings"));
        child<QCommandLinkButton>(window.get(), "SystemState")->click();
        state->setCurrentIndex(0);
    }

    bool connect_to(int type)
    {
        if (Relay_window_connection::unit_type() == type && window->connection()->connected())
            return true;
        if (window->connection()->connected()) {
            child<QCommandLinkButton>(window.get(), "ConnectToDevice")->click();
            if (!QTest::qWaitFor([&] { return !window->connection()->connected(); }, link_wait_ms))
                return false;
        }
        const QMap<int, QString> units{{36, QStringLiteral("3601: Van")},
                                       {40, QStringLiteral("4001: Loader")},
                                       {41, QStringLiteral("4101: Truck")},
                                       {45, QStringLiteral("4501: Bus")}};
        script.device_answer = units.value(type);
        return Relay_window_connection(*window).start(relay.relay_port()) &&
               QTest::qWaitFor(
                   [&] {
                       return window->connection()->connected() &&
                              Relay_window_connection::unit_type() == type &&
                              window->page_set()->current_unit_type() == type;
                   },
                   link_wait_ms);
    }

    // Every tab once (inner tabs too), each section open, then the Tab walk of each page.
    void visit(QTabWidget *tabs, const QString &side)
    {
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QWidget *page = tabs->widget(i);
            if (auto *inner = qobject_cast<QTabWidget *>(page)) {
                visit(inner, side + QLatin1Char('/') + tabs->tabText(i));
                continue;
            }
            QTest::qWait(20); // a page made when first shown is made now
            for (QTreeView *view : page->findChildren<QTreeView *>())
                view->expandAll();
            QCoreApplication::processEvents();
            if (!tab_walk)
                continue;
            const QString problem = tab_order_problem(page);
            const QString name = side + QLatin1Char('/') +
                                 tabs->tabText(i).remove(QRegularExpression(QStringLiteral(" \\(\\d+\\)$")));
            say(QStringLiteral("tab-order %1 %2").arg(name, problem.isEmpty() ? QStringLiteral("ok")
                                                                              : QStringLiteral("FAIL ") + problem));
        }
    }

    bool tab_walk = false;
    Simulator_process relay;
    scripted_dialogs::Shared script;
    std::unique_ptr<MainWindow> window;
};

} // namespace

int main(int argc, char *argv[])
{
    MainWindow::prepare_platform();
    QApplication app(argc, argv);
    Driver driver;
    if (!driver.start()) {
        say(QStringLiteral("error no relay stand-in"));
        return 1;
    }
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &driver, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            QApplication::quit();
            return;
        }
        driver.command(QString::fromStdString(line));
    });
    say(QStringLiteral("ready"));
    return app.exec();
}
