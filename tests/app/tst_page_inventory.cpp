// The state and settings pages of every unit type, in both languages, show what they showed
// when the lists in tests/data/pages were taken: the same tabs, rows, captions, tooltips,
// editors with their ranges and list entries, values and the bytes each editor edits.
#include "mainwindow.h"
#include "page_inventory.h"
#include "unit_capabilities.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

class tst_page_inventory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pages_show_what_they_showed_data();
    void pages_show_what_they_showed();

private:
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;
};

void tst_page_inventory::initTestCase()
{
    QVERIFY(QDir::setCurrent(dir.path()));
    window = std::make_unique<MainWindow>();
    window->show();
}

void tst_page_inventory::cleanupTestCase()
{
    QVERIFY(window->stop_worker(5000));
    window.reset();
}

void tst_page_inventory::pages_show_what_they_showed_data()
{
    QTest::addColumn<int>("unit_type");
    QTest::addColumn<int>("language");
    for (int language = 0; language < 2; ++language)
        for (const uint8_t type : Unit_capabilities::known_types())
            QTest::addRow("%d %s", type, language ? "en" : "ru") << int(type) << language;
}

void tst_page_inventory::pages_show_what_they_showed()
{
    QFETCH(int, unit_type);
    QFETCH(int, language);
    const QString name = QStringLiteral("%1.%2.txt").arg(unit_type).arg(language ? "en" : "ru");
    const QStringList shown = page_inventory::take(*window, uint8_t(unit_type), language);

    QFile file(QStringLiteral(TEST_DATA_DIR "/pages/") + name);
    QStringList kept;
    if (file.open(QIODevice::ReadOnly))
        kept = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (shown == kept)
        return;
    // What the pages show now, beside the test's folder, to compare by eye.
    const QString now =
        QDir(QStringLiteral(TEST_BINARY_DIR)).filePath(QStringLiteral("kept-now/pages"));
    QDir().mkpath(now);
    QFile out(QDir(now).filePath(name));
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write((shown.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    int line = 0;
    while (line < shown.size() && line < kept.size() && shown[line] == kept[line])
        ++line;
    QFAIL(qPrintable(QStringLiteral("%1 differs from line %2:\n  pages: %3\n  kept:  %4\n"
                                    "(the pages' whole list is in %5)")
                         .arg(name)
                         .arg(line + 1)
                         .arg(shown.value(line), kept.value(line), out.fileName())));
}

QTEST_MAIN(tst_page_inventory)
#include "tst_page_inventory.moc"
