/*
 * Checks the order in which Program_settings looks for its file, using real files in a temporary
 * folder. init() points the XDG variables into that folder and works out the three candidate
 * paths; each test then creates the files it needs and asks for default_path(). The environment
 * must be set before the program's search runs.
 */
#include "program_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Where the program looks for its settings file: beside the executable for a build folder or a
// copied program, then the user's and the system's configuration folders for an installed one.
class tst_settings_location : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row, so a file or variable left
    // by one row can't affect the next.
    void init();
    void first_existing_file_wins_data();
    void first_existing_file_wins();
    void environment_overrides_the_search();

private:
    // Lives as long as the test object and deletes the folder with it; the rows share it, which is
    // why init() removes the files by hand.
    QTemporaryDir dir;
    QString beside_program, user_file, system_file;
};

namespace
{

void write_file(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // "[link]\n" is 7 bytes long; a failed or short write ends the run, since the search would
    // otherwise be tested without its file.
    if (!file.open(QIODevice::WriteOnly) || file.write("[link]\n") != 7)
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

void tst_settings_location::init()
{
    QVERIFY(dir.isValid());
    // This variable overrides the search, so one inherited from the shell or set by another test
    // would hide the order being tested.
    qunsetenv("CONFIGURATOR_SETTINGS");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("home-config"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(dir.filePath(QStringLiteral("etc-xdg"))));
    beside_program = QDir(QCoreApplication::applicationDirPath()).filePath("configurator.ini");
    user_file = dir.filePath(QStringLiteral("home-config/configurator/configurator.ini"));
    system_file = dir.filePath(QStringLiteral("etc-xdg/configurator/configurator.ini"));
    QFile::remove(user_file);
    QFile::remove(system_file);
}

void tst_settings_location::first_existing_file_wins_data()
{
    QTest::addColumn<bool>("user");
    QTest::addColumn<bool>("system");
    QTest::addColumn<QString>("expected"); // "user", "system" or "beside"
    QTest::newRow("none: beside the program") << false << false << "beside";
    QTest::newRow("system only") << false << true << "system";
    QTest::newRow("user only") << true << false << "user";
    QTest::newRow("user before system") << true << true << "user";
}

void tst_settings_location::first_existing_file_wins()
{
    QFETCH(bool, user);
    QFETCH(bool, system);
    QFETCH(QString, expected);
    // This path comes first in the search and lies in the test executable's folder, outside the
    // temporary one, so init() does not clear it. A file there would win in every row.
    QVERIFY2(!QFileInfo::exists(beside_program),
             "a configurator.ini beside the test hides the search");
    if (user)
        write_file(user_file);
    if (system)
        write_file(system_file);
    QCOMPARE(Program_settings::search_paths(),
             QStringList({beside_program, user_file, system_file}));
    // When none of the files exists, the path beside the program is still the answer, though
    // nothing is there yet.
    const QString wanted = expected == QLatin1String("user")     ? user_file
                           : expected == QLatin1String("system") ? system_file
                                                                 : beside_program;
    QCOMPARE(Program_settings::default_path(), wanted);
}

void tst_settings_location::environment_overrides_the_search()
{
    // The user's file exists and named.ini is never created, so the test shows that the variable
    // wins without its file having to exist.
    write_file(user_file);
    const QString named = dir.filePath(QStringLiteral("named.ini"));
    qputenv("CONFIGURATOR_SETTINGS", QFile::encodeName(named));
    QCOMPARE(Program_settings::default_path(), named);
}

QTEST_GUILESS_MAIN(tst_settings_location)
#include "tst_settings_location.moc"
