// write-settings against the relay stand-in: the read-back after every write, --no-verify, and
// --only, which writes chosen settings of a file and leaves the unit's others as they were.
#include "cli_runner.h"
#include "settings_stream_map.h"
#include "simulator_process.h"

#include <QTemporaryDir>
#include <QtTest>

#include <map>

namespace
{

// In milliseconds, for each run of the program that run_cli starts.
constexpr int cli_timeout_ms = 60000;

// What the tests here need of a run: its status and its error output. Standard output is not kept.
// The status starts at -1, which no row expects.
struct Cli_result {
    int exit_code = -1;
    QString err;
};

// A settings record stream, as the stand-in's "settings" line gives it, by (id, subid).
Settings_map parse_stream(const QString &hex)
{
    return parse_settings_stream(QByteArray::fromHex(hex.toLatin1()));
}

} // namespace

class tst_cli_write_verify : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void write_is_verified_data();
    void write_is_verified();
    void only_writes_the_chosen_settings_data();
    void only_writes_the_chosen_settings();
    void bad_only_lists_are_refused_data();
    void bad_only_lists_are_refused();

private:
    Cli_result run_cli(const QString &unit, const QStringList &args) const;
    Settings_map unit_settings(const QString &unit);

    Simulator_process relay;
    QTemporaryDir dir;
    QString file41; // the type 41 unit's settings as they were at the start
    QString file40;
};

// Puts the options that pick the unit in front, so args must begin with the command or with
// another option that belongs before it, such as --lang.
Cli_result tst_cli_write_verify::run_cli(const QString &unit, const QStringList &args) const
{
    const QStringList target{QStringLiteral("--relay"),
                             QStringLiteral("127.0.0.1:%1").arg(relay.relay_port()),
                             QStringLiteral("--unit"), unit};
    const Cli_runner::Result run = Cli_runner(cli_timeout_ms).run(target + args);
    Cli_result result;
    result.exit_code = run.exit_code;
    result.err = QString::fromLocal8Bit(run.err);
    return result;
}

Settings_map tst_cli_write_verify::unit_settings(const QString &unit)
{
    return parse_stream(relay.query(QStringLiteral("@%1 settings").arg(unit)));
}

void tst_cli_write_verify::initTestCase()
{
    // Unit 7 is of type 41 and unit 8 of type 40; the rows on refused lists need two types whose
    // settings differ.
    QVERIFY2(relay.start_relay({QStringLiteral("7:Truck:41"), QStringLiteral("8:Van:40")}),
             qPrintable(relay.error_string()));
    file41 = dir.filePath(QStringLiteral("unit7.zsf"));
    file40 = dir.filePath(QStringLiteral("unit8.zsf"));
    // Both files must be saved here, before any marker values are set, because later tests take
    // them for the units' first settings.
    QCOMPARE(run_cli(QStringLiteral("7"), {QStringLiteral("read-settings"), file41}).exit_code, 0);
    QCOMPARE(run_cli(QStringLiteral("8"), {QStringLiteral("read-settings"), file40}).exit_code, 0);
}

// Qt Test calls this before every row as well as every test, so a setting that one row told the
// unit to ignore is accepted again in the next.
void tst_cli_write_verify::init()
{
    QVERIFY(relay.send(QStringLiteral("@7 ignore-setting clear")));
}

void tst_cli_write_verify::write_is_verified_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("unit_drops_3201");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QStringList>("err_has");
    QTest::addColumn<QStringList>("err_lacks");
    const QString verified = QStringLiteral("Настройки переданы и проверены");
    const QString verifying = QStringLiteral("Проверка настроек");
    QTest::newRow("taken whole") << QStringList() << false << 0
                                 << QStringList{verified, QStringLiteral("verified in")}
                                 << QStringList();
    // The run must fail with status 1, give the count and name the setting, and must not report
    // success.
    QTest::newRow("one setting dropped")
        << QStringList() << true << 1
        << QStringList{QStringLiteral("Устройство приняло не все настройки (не принято: 1)"),
                       QStringLiteral("configurator-cli write-settings: the unit did not take 1 "
                                      "of the settings written:"),
                       QStringLiteral("  Энергосбережение (3201/0): передано ")}
        << QStringList{verified};
    QTest::newRow("dropped, in English")
        << QStringList{QStringLiteral("--lang"), QStringLiteral("en")} << true << 1
        << QStringList{QStringLiteral("The unit did not take every setting (not taken: 1)"),
                       QStringLiteral("  Power saving (3201/0): sent ")}
        << QStringList();
    // The setting is dropped here too, yet the status is 0: without the read-back the loss goes
    // unnoticed, and that is what the option means.
    QTest::newRow("--no-verify reads nothing back")
        << QStringList{QStringLiteral("--no-verify")} << true << 0
        << QStringList{QStringLiteral("Настройки переданы")} << QStringList{verifying};
}

// Sets a marker in the unit, writes the whole file over it and checks how the program reports the
// outcome.
void tst_cli_write_verify::write_is_verified()
{
    QFETCH(QStringList, options);
    QFETCH(bool, unit_drops_3201);
    QFETCH(int, exit_code);
    QFETCH(QStringList, err_has);
    QFETCH(QStringList, err_lacks);
    // Gives 3201/0 a value unlike the one in the file. If the two were equal, a dropped write
    // would leave no difference for the read-back to find.
    const QByteArray marker("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9);
    QVERIFY(
        relay.send(QStringLiteral("@7 set 3201 0 %1").arg(QString::fromLatin1(marker.toHex()))));
    if (unit_drops_3201)
        QVERIFY(relay.send(QStringLiteral("@7 ignore-setting 3201 0")));

    // Takes the language out of the options, because it goes before the command while the others
    // go after it. With --lang en nothing is left in args; with --no-verify it stays there and
    // lang is empty.
    QStringList args = options;
    args.removeAll(QStringLiteral("--lang"));
    args.removeAll(QStringLiteral("en"));
    const QStringList lang = options.contains(QStringLiteral("--lang"))
                                 ? QStringList{QStringLiteral("--lang"), QStringLiteral("en")}
                                 : QStringList();
    const Cli_result r =
        run_cli(QStringLiteral("7"),
                lang + QStringList{QStringLiteral("write-settings")} + args + QStringList{file41});
    QCOMPARE(r.exit_code, exit_code);
    const QStringList lines = r.err.split(QLatin1Char('\n'));
    // Each expected text may stand anywhere within a line, so the rows can give just the part that
    // does not vary.
    for (const QString &text : err_has)
        QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                             [&](const QString &line) { return line.contains(text); }),
                 qPrintable(text + QStringLiteral(" not in:\n") + r.err));
    for (const QString &text : err_lacks)
        QVERIFY2(!lines.contains(text), qPrintable(r.err));
    // The one failing setting is the only one listed, and the list ends the output.
    if (exit_code == 1)
        QVERIFY2(
            lines.filter(QRegularExpression(QStringLiteral("^  .*\\([0-9]+/[0-9]+\\): "))).size() ==
                    1 &&
                r.err.trimmed()
                    .split(QLatin1Char('\n'))
                    .last()
                    .contains(QStringLiteral("(3201/0): ")),
            qPrintable(r.err));
}

// Every row chooses the same two settings in a different way, so one set of checks serves them
// all. An ID without a sub-number stands for sub-number 0 here: 3201 is checked as 3201/0.
void tst_cli_write_verify::only_writes_the_chosen_settings_data()
{
    QTest::addColumn<QStringList>("only");
    QTest::newRow("one list") << QStringList{QStringLiteral("--only"),
                                             QStringLiteral("3201,3005/1")};
    // Repeated lists add up; none replaces another.
    QTest::newRow("two --only") << QStringList{QStringLiteral("--only"), QStringLiteral("3201"),
                                               QStringLiteral("--only"), QStringLiteral("3005/1")};
    QTest::newRow("--only= twice")
        << QStringList{QStringLiteral("--only=3201"), QStringLiteral("--only=3005/1")};
}

// Works out beforehand what the unit should hold after the write, and then compares every setting
// with that, not just the chosen ones.
void tst_cli_write_verify::only_writes_the_chosen_settings()
{
    QFETCH(QStringList, only);
    QFile file(file41);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Settings_map from_file =
        parse_stream(QString::fromLatin1(file.readAll().mid(24).toHex()));
    // The unit changes three settings; the file's values of two of them go back.
    QVERIFY(relay.send(QStringLiteral("@7 set 3201 0 010203040506070809")));
    QVERIFY(relay.send(QStringLiteral("@7 set 3005 1 0a0b0c0d")));
    // This one is not chosen, so it must still be 07 after the write. The file written whole would
    // show up here.
    QVERIFY(relay.send(QStringLiteral("@7 set 3006 2 07")));
    // Read after the three changes, so it holds the new 3006/2; only the two chosen settings are
    // then set to the file's values.
    Settings_map expected = unit_settings(QStringLiteral("7"));
    expected[{3201, 0}] = from_file.at({3201, 0});
    expected[{3005, 1}] = from_file.at({3005, 1});
    // Makes sure there is something to write: if the unit already held the expected values, a
    // command that did nothing would pass.
    QVERIFY(expected != unit_settings(QStringLiteral("7")));

    const Cli_result r =
        run_cli(QStringLiteral("7"),
                QStringList{QStringLiteral("write-settings")} + only + QStringList{file41});
    QVERIFY2(r.exit_code == 0, qPrintable(r.err));
    // The count covers the chosen settings alone, two in each row, however they were listed.
    QVERIFY2(
        r.err.contains(QStringLiteral("2 settings from the file, the rest as the unit has them")),
        qPrintable(r.err));
    QVERIFY(r.err.contains(QStringLiteral("Настройки переданы и проверены")));
    const Settings_map after = unit_settings(QStringLiteral("7"));
    for (const auto &[key, value] : expected)
        QVERIFY2(after.count(key) && after.at(key) == value,
                 qPrintable(QStringLiteral("%1/%2").arg(key.first).arg(key.second)));
    // The loop finds settings that are missing or wrong; equal sizes then rule out extra ones.
    QCOMPARE(after.size(), expected.size());
}

// Status 2 stands for a command line that is wrong in itself, and 1 for a list that is well formed
// but does not fit the known settings, the file or the unit.
void tst_cli_write_verify::bad_only_lists_are_refused_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QStringList>("args"); // %41 and %40: the two units' files
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QString>("err_has");
    // The start of the message shared by the rows with status 1; each adds the settings refused
    // and the reason.
    const QString refused = QStringLiteral("configurator-cli write-settings: --only refused, "
                                           "nothing was uploaded: ");
    // One good ID does not save the list: all of it is refused, and the message names only the two
    // bad entries.
    QTest::newRow("not a number")
        << "7" << QStringList{"--only", "3201,abc,12/x", "%41"} << 2
        << "configurator-cli write-settings: --only takes ID or ID/SUB, separated by commas, "
           "not: abc, 12/x";
    QTest::newRow("empty list")
        << "7" << QStringList{"--only=", "%41"} << 2
        << "configurator-cli write-settings: --only needs a list of settings";
    QTest::newRow("with --merge")
        << "7" << QStringList{"--merge", "--only", "3201", "%41"} << 2
        << "configurator-cli write-settings: --only and --merge exclude each other";
    // The sub-number counts as well: 3001/0 is a setting, but 3001/9 is refused just like the
    // unknown 9999.
    QTest::newRow("unknown ids")
        << "7" << QStringList{"--only", "3201,9999,3001/9", "%41"} << 1
        << refused + "9999 (no unit type has this setting), 3001/9 (no unit type has this setting)";
    // Uses the type 40 file for the type 41 unit. Only 3002/1 is named, so 3201 was found in that
    // file.
    QTest::newRow("not in the file") << "7" << QStringList{"--only", "3201,3002/1", "%40"} << 1
                                     << refused + "3002/1 (not in the file)";
    // The other way round: the file comes from the type 41 unit, and it is unit 8, of type 40,
    // that lacks the setting.
    QTest::newRow("not of this unit type") << "8" << QStringList{"--only=3002/1", "%41"} << 1
                                           << refused + "3002/1 (not a setting of this unit type)";
}

void tst_cli_write_verify::bad_only_lists_are_refused()
{
    QFETCH(QString, unit);
    QFETCH(QStringList, args);
    QFETCH(int, exit_code);
    QFETCH(QString, err_has);
    // The rows are filled with placeholders, and the real paths, which lie in the temporary
    // folder, are put in here.
    args.replaceInStrings(QStringLiteral("%41"), file41);
    args.replaceInStrings(QStringLiteral("%40"), file40);
    // Makes 3201/0 differ from both files, so an upload made in spite of the refusal would change
    // the unit and be seen below.
    QVERIFY(relay.send(QStringLiteral("@%1 set 3201 0 010203040506070809").arg(unit)));
    const Settings_map before = unit_settings(unit);
    const Cli_result r = run_cli(unit, QStringList{QStringLiteral("write-settings")} + args);
    QCOMPARE(r.exit_code, exit_code);
    QVERIFY2(r.err.contains(err_has), qPrintable(r.err));
    // Compares all settings of the unit, so a partial write fails as well, not just one of the
    // setting named in the row.
    QVERIFY(unit_settings(unit) == before);
}

QTEST_GUILESS_MAIN(tst_cli_write_verify)
#include "tst_cli_write_verify.moc"
