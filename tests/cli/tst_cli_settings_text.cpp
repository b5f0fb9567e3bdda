// Review before you write from the command line, against the relay stand-in: a unit's settings
// as text, edited, back into a settings file, and compared with the unit.
#include "cli_runner.h"
#include "simulator_process.h"
#include "test_file.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Handed to both runners made in this file, the one in run_cli and the one in
// options_are_never_paths, so one run of the program has 60 seconds.
constexpr int cli_timeout_ms = 60000;

using Cli_result = Cli_runner::Text_result;

// Makes a new runner for each call, so nothing set for one run carries over to the next. A test
// that needs a working directory of its own makes its own runner instead.
Cli_result run_cli(const QStringList &args)
{
    return Cli_runner(cli_timeout_ms).run_text(args, Cli_runner::Err_encoding::utf8);
}


} // namespace

class tst_cli_settings_text : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void text_edit_image_and_diff();
    void refusals_data();
    void refusals();
    void options_are_never_paths_data();
    void options_are_never_paths();
    void partial_text_comes_back_as_its_type();

private:
    // The options that pick the unit. They stand before the command, so callers append the command
    // and its arguments with <<. The 7 must match the number in the start_relay call of
    // initTestCase.
    QStringList unit7() const
    {
        return {QStringLiteral("--relay"), QStringLiteral("127.0.0.1:%1").arg(relay.relay_port()),
                QStringLiteral("--unit"), QStringLiteral("7")};
    }
    // The names are shared by all tests and rows that use this folder: refusals writes bad.txt
    // anew for each row, so a name reused by another test would be overwritten.
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    Simulator_process relay;
    QTemporaryDir dir;
};

void tst_cli_settings_text::initTestCase()
{
    // Unit 7 of type 41; the text test looks for that type in its output. If this check fails, Qt
    // Test runs none of the test functions.
    QVERIFY2(relay.start_relay({QStringLiteral("7:Truck:41")}), qPrintable(relay.error_string()));
}

// Goes round once: unit to file, file to text, text to file, and file against unit. Nothing here
// writes to the unit, so both comparisons at the end are made against the settings saved in the
// first step.
void tst_cli_settings_text::text_edit_image_and_diff()
{
    const QString saved = path("unit.zsf");
    QCOMPARE(run_cli(unit7() << QStringLiteral("read-settings") << saved).exit_code, 0);

    const Cli_result text = run_cli({QStringLiteral("settings-text"), saved});
    QCOMPARE(text.exit_code, 0);
    // The newline in front means that the line must be whole and that at least one line stands
    // above it.
    QVERIFY(text.out.contains(QStringLiteral("\nunit-type 41\n")));
    // The multiline option lets ^ and $ match at every line; without it the pattern could match
    // only a text made of this single line. The value is captured for the expected diff below, and
    // the same pattern later finds the line to edit. The caption is Russian because no --lang is
    // given.
    const QRegularExpression period(QStringLiteral("^3101/0 = (\\S+)  # Трек: Записывать трек по "
                                                   "времени, сек$"),
                                    QRegularExpression::MultilineOption);
    const QRegularExpressionMatch was = period.match(text.out);
    QVERIFY2(was.hasMatch(), qPrintable(text.out.left(2000)));

    // Unchanged, the text gives back the very file.
    QVERIFY(test_file::write(path("same.txt"), text.out.toUtf8()));
    QCOMPARE(
        run_cli({QStringLiteral("settings-image"), path("same.txt"), path("same.zsf")}).exit_code,
        0);
    // Compared byte for byte and not setting by setting, so the order of the records must come
    // back as well as their values.
    QFile original(saved), again(path("same.zsf"));
    QVERIFY(original.open(QIODevice::ReadOnly) && again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), original.readAll());
    // With no difference the exit status is 0 and the table is just its heading line.
    const Cli_result same = run_cli(unit7() << QStringLiteral("diff") << saved);
    QCOMPARE(same.exit_code, 0);
    QCOMPARE(same.out, QStringLiteral("setting\tpage\tcaption\tunit\tfile\n"));

    // One edited line is one difference.
    QString edited = text.out;
    edited.replace(period, QStringLiteral("3101/0 = 321  # edited"));
    QVERIFY(test_file::write(path("edited.txt"), edited.toUtf8()));
    QCOMPARE(run_cli({QStringLiteral("settings-image"), path("edited.txt"), path("edited.zsf")})
                 .exit_code,
             0);
    const Cli_result diff = run_cli(unit7() << QStringLiteral("diff") << path("edited.zsf"));
    // Status 1 here means that settings differ, not that the command failed.
    QCOMPARE(diff.exit_code, 1);
    // The caption is back although the edited line said only "edited", so it does not come from
    // the text. If the unit held 60, the row would end in 60, a tab and 321.
    QCOMPARE(diff.out, QStringLiteral("setting\tpage\tcaption\tunit\tfile\n"
                                      "3101/0\tТрек\tЗаписывать трек по времени, сек\t%1\t321\n")
                           .arg(was.captured(1)));
    // The count goes to the error output, which leaves the table on standard output clean for
    // other programs.
    QCOMPARE(diff.last_err(), QStringLiteral("configurator-cli diff: 1 settings differ"));

    const Cli_result english = run_cli(unit7() << QStringLiteral("--lang") << QStringLiteral("en")
                                               << QStringLiteral("diff") << path("edited.zsf"));
    QVERIFY2(english.out.contains(QStringLiteral("\tTrack\tRecord track by time, s\t")),
             qPrintable(english.out));
}

void tst_cli_settings_text::refusals_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("no unit type") << QByteArray("3102/0 = on\n")
                                  << "line 1: the text must begin with \"unit-type N\"";
    QTest::newRow("unknown setting")
        << QByteArray("# x\nunit-type 41\n3102/0 = on\n9999/0 = hex:00\n")
        << "line 4: unit type 41 has no setting 9999/0";
    // The value 3 lies below the lowest one allowed, 10.
    QTest::newRow("refused value") << QByteArray("unit-type 40\n3359/0 = 3\n")
                                   << "line 2: needs a whole number from 10 to 65535";
    // What the unit must never get, whatever form the line takes.
    QTest::newRow("PIN with a letter") << QByteArray("unit-type 41\n3251/0 = \"12a4\"\n")
                                       << "line 2: setting 3251/0: the PIN must be four digits";
    // The same four characters as in the row above, given as bytes with a closing zero. The check
    // must look at the value, not at the way it is written.
    QTest::newRow("PIN with a letter as hex")
        << QByteArray("unit-type 41\n3251/0 = hex:3132613400\n")
        << "line 2: setting 3251/0: the PIN must be four digits";
    // The other two fields are given, so the address is the only thing left to refuse.
    QTest::newRow("server without a port")
        << QByteArray("unit-type 41\n3001/0 = \"monitoring.example\"\n3001/0+32 = 5\n"
                      "3001/0+34 = \"EGTS\"\n")
        << "line 2: setting 3001/0: a server address is NAME:PORT, IPv4:PORT or [IPv6]:PORT "
           "(for example monitoring.example.com:20332)";
    // A missing field has no line of its own, so the error names the line where its setting
    // begins.
    QTest::newRow("field left out")
        << QByteArray("unit-type 41\n# the distance line is gone\n3101/0 = 60\n3101/0+4 = off\n")
        << "line 3: setting 3101/0 lacks its field 3101/0+2 (Record track by distance, m)";
    // The zero is joined on as a character, because a QByteArray made from a plain literal ends at
    // the first zero byte.
    QTest::newRow("zero byte") << QByteArray("unit-type 41\n3251/0 = \"12") + '\0' +
                                      QByteArray("4\"\n")
                               << "line 2: the line holds a zero byte (NUL), which no setting's "
                                  "text may contain";
    QTest::newRow("unknown escape")
        << QByteArray("unit-type 41\n3253/0 = \"a\\qb\"\n")
        << "line 2: unknown escape \"\\q\": a text knows only \\\", \\\\ and \\xNN";
    QTest::newRow("zero escape")
        << QByteArray("unit-type 41\n3253/0 = \"a\\0b\"\n")
        << "line 2: unknown escape \"\\0\": a text knows only \\\", \\\\ and \\xNN";
    QTest::newRow("another unit type's setting") << QByteArray("unit-type 41\n3357/0 = hex:00\n")
                                                 << "line 2: unit type 41 has no setting 3357/0";
    // The byte 0xff never occurs in UTF-8.
    QTest::newRow("not UTF-8") << QByteArray("unit-type 41\n3253/0 = \"\xff\"\n")
                               << "line 2: not UTF-8 text";
}

// A refused text must give status 1, the exact last error line and no settings file.
void tst_cli_settings_text::refusals()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    QVERIFY(test_file::write(path("bad.txt"), text));
    const Cli_result r =
        run_cli({QStringLiteral("settings-image"), path("bad.txt"), path("bad.zsf")});
    QCOMPARE(r.exit_code, 1);
    // Both values go into one arg call, which fills the two places at once; a percent sign in the
    // path or the message is then not taken for another place to fill.
    QCOMPARE(r.last_err(),
             QStringLiteral("configurator-cli settings-image: %1: %2").arg(path("bad.txt"), error));
    QVERIFY(!QFile::exists(path("bad.zsf")));

    // A folder is never replaced, and nothing is written for a good text either.
    QVERIFY(test_file::write(path("good.txt"), "unit-type 40\n3102/0 = on\n"));
    // mkpath also succeeds when the folder exists, which it does from the second row on.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder.zsf")));
    QCOMPARE(
        run_cli({QStringLiteral("settings-image"), path("good.txt"), path("folder.zsf")}).exit_code,
        1);
    QVERIFY(QFileInfo(path("folder.zsf")).isDir());

    // Thirty equal bytes are no settings file, and the way back to text must refuse them.
    QVERIFY(test_file::write(path("damaged.zsf"), QByteArray(30, 'x')));
    QCOMPARE(run_cli({QStringLiteral("settings-text"), path("damaged.zsf")}).exit_code, 1);
}

void tst_cli_settings_text::options_are_never_paths_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QString>("out_starts");
    QTest::newRow("settings-text --help")
        << QStringList{"settings-text", "--help"} << 0 << "Usage: configurator-cli";
    QTest::newRow("settings-text -h")
        << QStringList{"settings-text", "-h"} << 0 << "Usage: configurator-cli";
    QTest::newRow("settings-image TEXT --help")
        << QStringList{"settings-image", "t41.txt", "--help"} << 0 << "Usage: configurator-cli";
    // In the rows with status 2 the expected start is an empty QString, which every output begins
    // with, so standard output is not checked there.
    QTest::newRow("settings-image TEXT -o")
        << QStringList{"settings-image", "t41.txt", "-o", "x"} << 2 << QString();
    QTest::newRow("settings-image TEXT TEXT")
        << QStringList{"settings-image", "t41.txt", "t41.txt"} << 2 << QString();
    // The same file under another spelling; comparing the two names as strings would miss it.
    QTest::newRow("settings-image TEXT ./TEXT")
        << QStringList{"settings-image", "t41.txt", "./t41.txt"} << 2 << QString();
}

// Options are not file names, and the text is never replaced by its own settings file.
void tst_cli_settings_text::options_are_never_paths()
{
    QFETCH(QStringList, args);
    QFETCH(int, exit_code);
    QFETCH(QString, out_starts);
    // A new folder for each row, so whatever is found in it afterwards comes from this run alone.
    // The relative names in the rows reach it only through set_working_directory.
    QTemporaryDir cwd;
    const QByteArray text("unit-type 41\n3102/0 = on\n");
    QVERIFY(test_file::write(QDir(cwd.path()).filePath(QStringLiteral("t41.txt")), text));
    Cli_runner cli(cli_timeout_ms);
    cli.set_working_directory(cwd.path());
    const Cli_result r = cli.run_text(args, Cli_runner::Err_encoding::utf8);
    QCOMPARE(r.exit_code, exit_code);
    QVERIFY2(r.out.startsWith(out_starts), qPrintable(r.out));
    // The text must be the only file left. An option taken for a file name would show up here, for
    // example as a file called "--help" or "-o".
    QCOMPARE(QDir(cwd.path()).entryList(QDir::Files), QStringList{QStringLiteral("t41.txt")});
    QFile kept(QDir(cwd.path()).filePath(QStringLiteral("t41.txt")));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), text);
}

// A text of some settings of a type 41 unit: back from its settings file it names every type
// the settings fit, and --unit-type reads it as the type it was.
void tst_cli_settings_text::partial_text_comes_back_as_its_type()
{
    QVERIFY(test_file::write(path("part.txt"), "unit-type 41\n3102/0 = on\n3251/0 = \"4321\"\n"));
    QCOMPARE(run_cli({"settings-image", path("part.txt"), path("part.zsf")}).exit_code, 0);
    const Cli_result inferred = run_cli({"settings-text", path("part.zsf")});
    QCOMPARE(inferred.exit_code, 0);
    QVERIFY2(inferred.out.contains(QLatin1String("(--unit-type N reads them as another)")),
             qPrintable(inferred.out));
    const Cli_result kept = run_cli({"settings-text", "--unit-type", "41", path("part.zsf")});
    QCOMPARE(kept.exit_code, 0);
    QVERIFY2(kept.out.contains(QLatin1String("\nunit-type 41\n3102/0 = on")), qPrintable(kept.out));
    // A type number the command does not accept gives status 2, as the bad command lines above do.
    QCOMPARE(run_cli({"settings-text", "--unit-type", "7", path("part.zsf")}).exit_code, 2);
}

// Runs without a GUI application, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_cli_settings_text)
#include "tst_cli_settings_text.moc"
