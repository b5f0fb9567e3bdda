// The settings catalogue the program carries is what the settings pages show: a page changed
// without regenerating the catalogue fails here, naming the first line that differs.
#include "mainwindow.h"
#include "settings_catalogue.h"
#include "settings_catalogue_harvest.h"

#include <QtTest>

class tst_settings_catalogue : public QObject
{
    Q_OBJECT

private slots:
    void pages_and_catalogue_agree();
};

void tst_settings_catalogue::pages_and_catalogue_agree()
{
    QByteArray harvested;
    {
        MainWindow window;
        harvested = Settings_catalogue_harvest::harvest(window).serialize();
        QVERIFY(window.stop_worker(5000));
    }
    const QByteArray carried = Settings_catalogue::embedded_data();
    if (harvested == carried)
        return;
    const QList<QByteArray> now = harvested.split('\n');
    const QList<QByteArray> then = carried.split('\n');
    int line = 0;
    while (line < now.size() && line < then.size() && now[line] == then[line])
        ++line;
    QFAIL(qPrintable(
        QStringLiteral("model/settings_catalogue.tsv disagrees with the settings pages from line "
                       "%1:\n  pages: %2\n  file:  %3\nRegenerate it with: cmake --build <build "
                       "folder> --target update_settings_catalogue")
            .arg(line + 1)
            .arg(QString::fromUtf8(now.value(line)), QString::fromUtf8(then.value(line)))));
}

QTEST_MAIN(tst_settings_catalogue)
#include "tst_settings_catalogue.moc"
