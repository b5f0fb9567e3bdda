#include "fleet_controller.h"
#include "mainwindow.h"
#include "production_controller.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <cstdlib>

namespace
{

// Long enough for the worker to finish a pass between two chunks; short enough that closing
// the window never seems to hang.
constexpr int worker_exit_wait_ms = 2000;

// --help and --version print and exit here, before the window exists. Qt has already taken its
// own options (-platform, -style, ...) out of the arguments; --help-all lists them.
struct Start_views {
    QString station_recipe; // --station
    QString fleet_store;    // --fleet
};

Start_views handle_command_line(const QApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Configurator for vehicle tracking units: reach a unit over USB or through a relay "
        "server, watch its state, read and write its settings, download its LOG, upload "
        "firmware.\n"
        "The program settings are read from $CONFIGURATOR_SETTINGS, else configurator.ini "
        "beside the program, else ~/.config/configurator/configurator.ini, else "
        "/etc/xdg/configurator/configurator.ini."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption station(
        QStringLiteral("station"),
        QStringLiteral("Open the production view with the provisioning recipe RECIPE."),
        QStringLiteral("RECIPE"));
    parser.addOption(station);
    const QCommandLineOption fleet(
        QStringLiteral("fleet"),
        QStringLiteral("Open the fleet view on the campaign store STORE (a SQLite file or a "
                       "postgresql:// address)."),
        QStringLiteral("STORE"));
    parser.addOption(fleet);
    parser.process(app);
    return {parser.value(station), parser.value(fleet)};
}

} // namespace

int main(int argc, char *argv[])
{
    MainWindow::prepare_platform();
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(CONFIGURATOR_VERSION));
    // Lets Wayland desktops match the window with the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("configurator"));
    const Start_views start = handle_command_line(app);

    MainWindow window;
    window.show();
    if (!start.station_recipe.isEmpty()) {
        window.production_view()->show_view();
        window.production_view()->open_recipe(start.station_recipe);
    } else if (!start.fleet_store.isEmpty()) {
        window.fleet_view()->show_view();
        window.fleet_view()->open_store(start.fleet_store);
    }
    const int result = app.exec();
    if (!window.stop_worker(worker_exit_wait_ms)) {
        // The worker is blocked inside a wait on the link and holds nothing that needs an
        // orderly end; unwinding under it would race with that thread.
        std::fflush(nullptr);
        std::_Exit(result);
    }
    return result;
}
