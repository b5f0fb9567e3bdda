// Not a test: pictures of the scenario tab for unit types 36, 37 and 41, in Russian and in
// English, with scenarios that use every kind of condition and action, for a person to look at.
// Usage: scenario_screenshots <output folder>
#include "device_config.h"
#include "mainwindow.h"
#include "named_child.h"
#include "scenario_set.h"
#include "settings_files_controller.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDir>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>

namespace
{

// Renders the widget off screen, so the picture does not depend on what covers the window, and
// prints the path of each picture written.
void save(QWidget *widget, const QDir &output, const QString &name)
{
    // Posted events, such as layout requests left by a page switch or a scroll, are delivered
    // first so that the picture shows their result.
    QCoreApplication::processEvents();
    const QString path = output.filePath(name + QStringLiteral(".png"));
    // QPixmap::save reports failure only by its result; qFatal ends the run there, so a set of
    // pictures with gaps is not taken for a complete one.
    if (!widget->grab().save(path))
        qFatal("cannot write %s", qPrintable(path));
    std::printf("%s\n", qPrintable(path));
}

void show_unit_type(MainWindow &window, uint8_t unit_type)
{
    Device_config &record = Device_config::shared();
    // The type byte goes in before the handler runs, the scenarios after it, and the refresh comes
    // last so that the tab shows what fill has just written.
    record.copy_in(record.live_storage(1), &unit_type, 1);
    window.if_dev_type_received();
    scenario_set::fill(record);
    window.settings_files()->refresh_pages();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: scenario_screenshots <output folder>\n");
        return 2;
    }
    const QDir output(QString::fromLocal8Bit(argv[1]));
    output.mkpath(QStringLiteral("."));
    QTemporaryDir work_dir;
    QDir::setCurrent(work_dir.path());

    MainWindow window;
    window.resize(1366, 768);
    window.show();
    child<QCommandLinkButton>(&window, "SystemSettings")->click();
    auto *tabs = child<QTabWidget>(&window, "sysSettingsTabs");
    auto *view = child<QTreeView>(&window, "SetScenariesView");
    for (const char *language : {"ru", "en"}) {
        // The first letter is enough to tell the two languages apart: "en" selects entry 1, "ru"
        // entry 0.
        child<QComboBox>(&window, "LanguageCombo")->setCurrentIndex(language[0] == 'e' ? 1 : 0);
        for (uint8_t unit_type : {36, 37, 41}) {
            show_unit_type(window, unit_type);
            // The tab page is found as the parent of the view, so neither its index nor its title
            // has to be known here.
            tabs->setCurrentWidget(view->parentWidget());
            // Gives ru_scenarios_36, and ru_scenarios_36_middle for the second picture.
            const QString name = QStringLiteral("%1_scenarios_%2").arg(language).arg(unit_type);
            view->verticalScrollBar()->setValue(0);
            save(&window, output, name);
            // Half of the largest scroll position shows the middle of the list; if all rows fit,
            // the maximum is 0 and both pictures look the same.
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
            save(&window, output, name + QStringLiteral("_middle"));
        }
    }
    window.stop_worker(5000);
    return 0;
}
