// Writes the settings catalogue harvested from the settings pages into the file named on the
// command line (the data file the program carries): run it whenever a page changes.

#include "mainwindow.h"
#include "settings_catalogue_harvest.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: settings_catalogue_gen OUT.tsv\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QByteArray data;
    {
        MainWindow window;
        data = Settings_catalogue_harvest::harvest(window).serialize();
    }
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(data) != data.size()) {
        std::fprintf(stderr, "settings_catalogue_gen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
