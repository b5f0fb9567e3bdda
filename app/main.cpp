#include "mainwindow.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace
{

// Long enough for the worker to finish a pass between two chunks; short enough that closing
// the window never seems to hang.
constexpr int worker_exit_wait_ms = 2000;

} // namespace

int main(int argc, char *argv[])
{
    MainWindow::prepare_platform();
    QApplication app(argc, argv);
    MainWindow window;
    window.show();
    const int result = app.exec();
    if (!window.stop_worker(worker_exit_wait_ms)) {
        // The worker is blocked inside a wait on the link and holds nothing that needs an
        // orderly end; unwinding under it would race with that thread.
        std::fflush(nullptr);
        std::_Exit(result);
    }
    return result;
}
