// configurator-cli against misbehaving files, paths, relay servers, program settings and
// options: every case ends with the right exit status and last line, within its time bound,
// and reaches the unit only when it should.
#include "cli_runner.h"
#include "simulator_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace
{

// Upper limit for one run of the tool. It lies well above the bounds in the tables, at most 10000
// ms, so a slow run is normally reported by its own row's bound.
constexpr int cli_timeout_ms = 60000;
// Every wait of the link, shortened for these runs.
const QString short_waits = QStringLiteral("CONFIGURATOR_LINK_TIMEOUT_MS=800");

// One finished run with both streams already decoded. The exit code starts at -1, which no row
// expects.
struct Cli_result {
    int exit_code = -1;
    qint64 elapsed_ms = 0;
    QString out;
    QString err;
    QString last_err() const
    {
        // Empty lines are skipped, so the newline that ends the output does not count as a last
        // line: "50%\nfailed\n" gives "failed".
        const QStringList lines = err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines.isEmpty() ? QString() : lines.last();
    }
};

// "text*" matches every line that starts with "text".
bool line_matches(const QString &line, const QString &expected)
{
    // The star counts only at the end, and chopped(1) removes it: "diff: *" accepts any line that
    // begins with "diff: ". Rows use it where the rest of the message varies.
    if (expected.endsWith(QLatin1Char('*')))
        return line.startsWith(expected.chopped(1));
    return line == expected;
}

} // namespace

// Most tables share the columns of add_common_columns() and leave the work to run_row(); the
// others need different checks and have their own columns. Qt Test runs the functions in the order
// of their declaration, and that order matters: files() uses full41.zsf as initTestCase() saved
// it, while the last row of paths() writes it again.
class tst_cli_faults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void files_data();
    void files();
    void paths_data();
    void paths();
    void relay_misbehaviour_data();
    void relay_misbehaviour();
    void link_closed_after_the_type_read_data();
    void link_closed_after_the_type_read();
    void link_closed_after_the_last_settings_chunk_data();
    void link_closed_after_the_last_settings_chunk();
    void transports_agree_on_a_failed_read_data();
    void transports_agree_on_a_failed_read();
    void program_settings_data();
    void program_settings();
    void options_data();
    void options();
    void downloads_show_progress();
    void peer_texts_are_shown_escaped_data();
    void peer_texts_are_shown_escaped();

private:
    QString expand(QString text) const;
    Cli_result run(const QStringList &args, const QStringList &env = {},
                   const QString &working_dir = QString());
    int requests(const QString &unit);
    void write(const QString &name, const QByteArray &bytes);
    void add_common_columns();
    void run_row();

    Simulator_process relay;
    QTemporaryDir dir;
    // Kept in memory, so the damaged copies and the chunk count do not depend on what later rows
    // do to full41.zsf.
    QByteArray full41; // a settings file read from the type 41 unit
};

void tst_cli_faults::initTestCase()
{
    QVERIFY2(relay.start_relay({QStringLiteral("7:Truck:41"), QStringLiteral("8:Van:40")}),
             qPrintable(relay.error_string()));
    // Files made by the tool itself from the stand-in units, then damaged in known ways.
    QCOMPARE(run(expand("--relay 127.0.0.1:%P --unit 7 read-settings %D/full41.zsf").split(' '))
                 .exit_code,
             0);
    QCOMPARE(run(expand("--relay 127.0.0.1:%P --unit 8 read-settings %D/full40.zsf").split(' '))
                 .exit_code,
             0);
    QFile file(dir.filePath(QStringLiteral("full41.zsf")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    full41 = file.readAll();
    // The code below changes byte 28 and walks over ten records, so a file that is too short must
    // stop the setup here.
    QVERIFY(full41.size() > 1000);

    write(QStringLiteral("empty.zsf"), {});
    write(QStringLiteral("header.zsf"), full41.left(24));
    write(QStringLiteral("truncated.zsf"), full41.chopped(3)); // the last value cut short
    // Records start at offset 24, after the header, and hold their length in the two bytes at
    // record offset 4, low byte first; 24 + 4 = 28. Adding one makes the length disagree with the
    // data that follows, and the tool must name offset 24.
    QByteArray broken = full41;
    broken[28] = char(broken.at(28) + 1); // the first record's length
    write(QStringLiteral("badlen.zsf"), broken);
    // A fixed pattern, 0, 138, 25 and so on, so each run gets the same bytes. It has no SETTINGS
    // header and serves as a broken settings file and as a broken ini file.
    QByteArray garbage(5000, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char(i * 7919 % 251);
    write(QStringLiteral("garbage.zsf"), garbage);
    // Whole records only, but fewer than were signed: the signature no longer matches.
    int cut_at = 24;
    // Each step passes the 6 bytes at the head of a record plus its value. With length bytes 09 00
    // the cut moves from 24 to 24 + 6 + 9 = 39. The uint8_t casts keep bytes from 0x80 up from
    // turning negative.
    for (int record = 0; record < 10; ++record)
        cut_at += 6 + (uint8_t(full41.at(cut_at + 4)) | uint8_t(full41.at(cut_at + 5)) << 8);
    write(QStringLiteral("cut.zsf"), full41.left(cut_at));
    QByteArray foreign = full41;
    // Flips one bit in front of the SETTINGS text. Header text and records stay well formed, so
    // only the signature check can refuse this file.
    foreign[0] = char(foreign.at(0) ^ 0x40);
    write(QStringLiteral("foreign.zsf"), foreign);
    QFile huge(dir.filePath(QStringLiteral("huge.zsf")));
    // resize() sets the length without the test having to produce 50 MB of data.
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(50 * 1024 * 1024));
    huge.close();

    write(QStringLiteral("empty.zbf"), {});
    QFile big(dir.filePath(QStringLiteral("big.zbf")));
    QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(40 * 1024 * 1024));
    big.close();
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // Opening a FIFO normally blocks until another process opens its other end, and here none
    // does. A tool that opened it before looking at its type would hang and break the row's time
    // bound.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600),
             0);
    write(QStringLiteral("garbage.ini"), garbage);
    // Four characters, as a PIN needs, but one of them is not a digit.
    write(QStringLiteral("badpin.ini"), "[link]\ndefault_pin=12a4\n");
}

// Runs before every data row as well, so faults left by a failed row are gone.
void tst_cli_faults::init()
{
    QVERIFY(relay.send(QStringLiteral("fault clear")));
}

// The text is taken by value because replace() changes it in place. Other marks such as "%H" stay
// as they are. Callers split the result at spaces, so the path of the temporary folder must not
// contain any.
QString tst_cli_faults::expand(QString text) const
{
    return text.replace(QLatin1String("%P"), QString::number(relay.relay_port()))
        .replace(QLatin1String("%D"), dir.path());
}

// Runs the tool once and decodes what it printed. Values in env are expanded here, but args are
// used as given, so callers expand those themselves.
Cli_result tst_cli_faults::run(const QStringList &args, const QStringList &env,
                               const QString &working_dir)
{
    Cli_runner cli(cli_timeout_ms);
    // Only the first '=' separates name and value: "A=b=c" sets A to "b=c".
    for (const QString &pair : env)
        cli.set_variable(pair.section(QLatin1Char('='), 0, 0),
                         expand(pair.section(QLatin1Char('='), 1)));
    // By default the tool runs in the test's folder, so a relative file name ends up there and not
    // in the build tree.
    cli.set_working_directory(working_dir.isEmpty() ? dir.path() : working_dir);
    const Cli_runner::Result run = cli.run(args);
    Cli_result result;
    result.elapsed_ms = run.elapsed_ms;
    result.exit_code = run.exit_code;
    result.out = QString::fromUtf8(run.out);
    result.err = QString::fromLocal8Bit(run.err);
    // The leak checker of a sanitizer build reports its suppressions last: not the tool's.
    const int report = result.err.indexOf(QStringLiteral("-----\nSuppressions used:"));
    // The marker is found at the last five dashes of a longer dashed line, so the cut goes back to
    // the newline before that line. "failed\n--------\nSuppressions used:" becomes "failed\n", and
    // last_err() sees the tool's own message again. With no newline before the report,
    // lastIndexOf() gives -1 and nothing is kept.
    if (report >= 0)
        result.err = result.err.left(result.err.lastIndexOf(QLatin1Char('\n'), report) + 1);
    return result;
}

// A running total for the unit since the relay started; run_row() uses the difference between two
// readings.
int tst_cli_faults::requests(const QString &unit)
{
    return relay.query(QStringLiteral("@%1 count request").arg(unit)).toInt();
}

void tst_cli_faults::write(const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    // Truncate makes the file hold exactly the given bytes even if the name was used before.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Columns of every table: control lines for the relay before (and after) the run, the
// arguments ("%P" the relay's port, "%D" the test's folder), extra environment, the exit
// status, the last line on standard error, the time bound, and what reached unit 7:
// requests -1 any number, else exactly that many; settings -1 unchecked, 0 kept, 1 replaced.
void tst_cli_faults::add_common_columns()
{
    // Rows must stream their values in exactly this order and with these types, so a new column
    // also needs a change in every table that calls this function and in run_row().
    QTest::addColumn<QStringList>("control");
    QTest::addColumn<QString>("args");
    QTest::addColumn<QStringList>("env");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QString>("last_line");
    QTest::addColumn<int>("bound_ms");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("settings");
    // Text that must occur somewhere on standard error, for messages that are not the last line.
    // Empty skips the check.
    QTest::addColumn<QString>("err_contains");
    // Control lines sent after the run to undo what "control" changed on a unit, since "fault
    // clear" is sent separately.
    QTest::addColumn<QStringList>("restore");
}

// Runs one row of a common table: marks the unit, applies the control lines, runs the tool,
// restores the relay, and only then checks. A failing check returns from the function at once, so
// the restoring has to come first or the next rows would meet a changed unit.
void tst_cli_faults::run_row()
{
    QFETCH(QStringList, control);
    QFETCH(QString, args);
    QFETCH(QStringList, env);
    QFETCH(int, exit_code);
    QFETCH(QString, last_line);
    QFETCH(int, bound_ms);
    QFETCH(int, requests);
    QFETCH(int, settings);
    QFETCH(QString, err_contains);
    QFETCH(QStringList, restore);

    // A known value for setting 3201 of unit 7. If it is still there after the run, the upload did
    // not replace the settings.
    const QString marker = QStringLiteral("A1A2A3A4A5A6A7A8A9");
    QVERIFY(relay.send(QStringLiteral("@7 set 3201 0 ") + marker));
    for (const QString &line : control)
        QVERIFY2(relay.send(line), qPrintable(relay.error_string()));
    // Read after the control lines and just before the run, so the difference covers the tool's
    // own requests. The fetched column named requests hides the method, hence this->.
    const int requests_before = this->requests(QStringLiteral("7"));
    const Cli_result r = run(expand(args).split(QLatin1Char(' '), Qt::SkipEmptyParts), env);
    QVERIFY(relay.send(QStringLiteral("fault clear")));
    for (const QString &line : restore)
        QVERIFY(relay.send(line));

    QVERIFY2(r.exit_code == exit_code,
             qPrintable(QStringLiteral("exit %1\n%2").arg(r.exit_code).arg(r.err)));
    // The expected text may contain %D, as the tool prints full paths, so it is expanded like the
    // arguments.
    if (!last_line.isEmpty())
        QVERIFY2(line_matches(r.last_err(), expand(last_line)), qPrintable(r.last_err()));
    if (!err_contains.isEmpty())
        QVERIFY2(r.err.contains(expand(err_contains)), qPrintable(r.err));
    QVERIFY2(r.elapsed_ms < bound_ms, qPrintable(QString::number(r.elapsed_ms)));
    if (requests >= 0)
        QCOMPARE(this->requests(QStringLiteral("7")) - requests_before, requests);
    // The comparison is true when the marker is gone, which must agree with settings == 1. Hex
    // digits are compared without regard to case.
    if (settings >= 0)
        QCOMPARE(
            relay.query(QStringLiteral("@7 get 3201 0")).compare(marker, Qt::CaseInsensitive) != 0,
            settings == 1);
}

void tst_cli_faults::files_data()
{
    add_common_columns();
    const QString write = QStringLiteral("--relay 127.0.0.1:%P --unit 7 write-settings %D/");
    const QString fw = QStringLiteral("--relay 127.0.0.1:%P --unit 7 firmware %D/");
    const QString refused = QStringLiteral("configurator-cli write-settings: ");
    const QStringList none;
    // Fills in what the rows here have in common: no control or restore lines, no environment and
    // a bound of 10000 ms. A reqs value of 0 demands that the file is refused before the unit gets
    // a single request.
    auto row = [&](const char *name, const QString &args, int exit, const QString &last, int reqs,
                   int settings, const QString &err = QString()) {
        QTest::newRow(name) << none << args << none << exit << last << 10000 << reqs << settings
                            << err << none;
    };
    row("empty", write + "empty.zsf", 1, refused + "Файл настроек пуст", 0, 0);
    row("header only", write + "header.zsf", 1, refused + "В файле настроек нет ни одной настройки",
        0, 0);
    row("truncated", write + "truncated.zsf", 1, refused + "Файл настроек поврежден: *", 0, 0);
    row("broken record length", write + "badlen.zsf", 1,
        refused + "Файл настроек поврежден: запись на смещении 24 обрезана или неверной длины", 0,
        0);
    row("garbage", write + "garbage.zsf", 1,
        refused + "Это не файл настроек: нет заголовка SETTINGS", 0, 0);
    row("50 MB", write + "huge.zsf", 1, refused + "Файл слишком велик: %D/huge.zsf", 0, 0);
    row("wrong signature", write + "foreign.zsf", 1,
        refused + "Файл настроек поврежден или подписан другим ключом", 0, 0);
    // The requests are not counted here, since the unit has to be asked for its type before the
    // file can be found unsuitable. The marker must survive all the same.
    row("another unit type's file", write + "full40.zsf", 1, refused + "the file lacks *", -1, 0,
        QStringLiteral(" settings of this unit type; nothing was uploaded (--merge takes them "
                       "from the unit)"));
    // The same file as in the row above, but --merge fills the gaps from the unit, so the upload
    // goes ahead and replaces the marker.
    row("another unit type's file, merged",
        QStringLiteral("--relay 127.0.0.1:%P --unit 7 write-settings --merge %D/full40.zsf"), 0,
        QString(), -1, 1, QStringLiteral("settings from the unit, the rest from the file"));
    row("a whole file", write + "full41.zsf", 0, QString(), -1, 1,
        QStringLiteral("\nНастройки переданы\n"));
    // diff reads what write-settings would take, and calls the rest trouble.
    const QString diff = QStringLiteral("--relay 127.0.0.1:%P --unit 7 diff %D/");
    const QString diff_refused = QStringLiteral("configurator-cli diff: ");
    // For diff, exit status 2 stands for trouble and 1 for settings that differ, so a file that
    // cannot be used must not end with 1.
    row("diff: truncated", diff + "truncated.zsf", 2, diff_refused + "Файл настроек поврежден: *",
        0, 0);
    // The cut falls between two records, so each remaining record is complete and the file fails
    // on its signature, unlike truncated.zsf, whose last value is too short.
    row("diff: cut at a record", diff + "cut.zsf", 2,
        diff_refused + "Файл настроек поврежден или подписан другим ключом", 0, 0);
    row("diff: wrong signature", diff + "foreign.zsf", 2,
        diff_refused + "Файл настроек поврежден или подписан другим ключом", 0, 0);
    row("diff: another unit type's file", diff + "full40.zsf", 2,
        diff_refused + "the settings file holds the settings of unit type 40; this unit is type 41",
        -1, 0);
    // run_row() has just stored the marker in setting 3201, while the file still holds the value
    // read at the start, so a difference is expected even when this row runs alone.
    row("diff: the unit's own type", diff + "full41.zsf", 1, "configurator-cli diff: *", -1, 0,
        " settings differ"); // written to by the rows before
    row("empty firmware", fw + "empty.zbf", 1,
        QStringLiteral("configurator-cli firmware: Файл прошивки пуст: %D/empty.zbf"), 0, 0);
    // 40 * 1024 * 1024 is 41943040 bytes, above the limit that the message names.
    row("40 MB firmware", fw + "big.zbf", 1,
        QStringLiteral("configurator-cli firmware: Файл прошивки слишком велик: больше "
                       "31783990 байт"),
        0, 0);
}

void tst_cli_faults::files()
{
    run_row();
}

void tst_cli_faults::paths_data()
{
    add_common_columns();
    const QString unit7 = QStringLiteral("--relay 127.0.0.1:%P --unit 7 ");
    const QString special = QStringLiteral(" не является обычным файлом (папка, устройство или "
                                           "канал): он не используется");
    const QStringList none;
    // A row that must fail also demands 0 requests: the path has to be judged before the tool
    // talks to the unit, not after a download that cannot be saved.
    auto row = [&](const char *name, const QString &command, const QString &file, int exit,
                   const QString &last) {
        QTest::newRow(name) << none << unit7 + command + " %D/" + file << none << exit << last
                            << 5000 << (exit == 0 ? -1 : 0) << -1 << QString() << none;
    };
    // Reading and writing commands alike must turn down a FIFO and a folder, which makes eight
    // rows with the same message after the command's name.
    for (const char *command : {"read-settings", "log", "write-settings", "firmware"}) {
        const QString prefix = QStringLiteral("configurator-cli %1: %D/").arg(command);
        row(qPrintable(QStringLiteral("%1 FIFO").arg(command)), command, "fifo", 1,
            prefix + "fifo" + special);
        row(qPrintable(QStringLiteral("%1 folder").arg(command)), command, "folder", 1,
            prefix + "folder" + special);
    }
    row("read-settings into a missing folder", "read-settings", "nowhere/unit.zsf", 1,
        "configurator-cli read-settings: Папка не существует: %D/nowhere/unit.zsf");
    // Saves unit 7 as it is now, marker included, over full41.zsf. Later tests that upload this
    // file can therefore not use the marker to tell whether the settings were replaced.
    row("read-settings over a regular file", "read-settings", "full41.zsf", 0, QString());
}

void tst_cli_faults::paths()
{
    run_row();
    // Special files are left as they are.
    QVERIFY(!QFileInfo(dir.filePath(QStringLiteral("fifo"))).isFile());
    // isFile() is also false for a path that is gone, so this line shows that the FIFO was neither
    // replaced nor deleted.
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("fifo"))));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
}

void tst_cli_faults::relay_misbehaviour_data()
{
    add_common_columns();
    const QString list = QStringLiteral("--relay 127.0.0.1:%P list");
    const QString state = QStringLiteral("--relay 127.0.0.1:%P --unit 7 state 0");
    // With the link's waits cut to 800 ms, the bound of 4000 ms in these rows leaves room for a
    // few of them but not for one that keeps starting over.
    const QStringList env{short_waits};
    const QStringList none;
    const QString no_list = QStringLiteral("Сервер не прислал список устройств");
    // The list arrives in small pieces. The tool must give up in time and report no list, although
    // something keeps coming in.
    QTest::newRow("drip-fed list") << QStringList{"fault drip 300 on list"} << list << env << 1
                                   << no_list << 4000 << 0 << -1 << QString() << none;
    QTest::newRow("silent list") << QStringList{"fault drop on list"} << list << env << 1 << no_list
                                 << 4000 << 0 << -1 << QString() << none;
    // A ping in place of the expected answer has to be handled without being taken for the list,
    // so the command still succeeds.
    QTest::newRow("ping before the list") << QStringList{"fault ping on list"} << list << env << 0
                                          << QString() << 4000 << 0 << -1 << QString() << none;
    QTest::newRow("ping before the connect result")
        << QStringList{"fault ping on connect"} << state << env << 0 << QString() << 4000 << -1
        << -1 << QString() << none;
    QTest::newRow("drip-fed connect result")
        << QStringList{"fault drip 300 on connect"} << state << env << 1 << "Ошибка подключения"
        << 4000 << 0 << -1 << QString() << none;
    // Two requests reach the unit, the PIN and the unit type read; after that failure no parameter
    // may be asked for.
    QTest::newRow("unit type read fails")
        << QStringList{"fault uuid on read"} << state << env << 1
        << "Не удалось прочитать тип устройства" << 4000 << 2 << -1 << QString() << none;
    // Parameter 1 holds the unit type. The restore line sets it back to 41, because clearing
    // faults does not touch parameters and later rows need a known type.
    QTest::newRow("unit type unknown")
        << QStringList{"@7 set-param 1 0"} << state << env << 1 << "Неизвестный тип устройства: 0"
        << 4000 << 2 << -1 << QString() << QStringList{"@7 set-param 1 41"};
    QTest::newRow("unit type unknown: nothing uploaded")
        << QStringList{"@7 set-param 1 0"}
        << "--relay 127.0.0.1:%P --unit 7 write-settings %D/full41.zsf" << env << 1
        << "Неизвестный тип устройства: 0" << 4000 << 2 << 0 << QString()
        << QStringList{"@7 set-param 1 41"};
    // Only the PIN request is counted: without an answer to it the tool must not go on to read the
    // type.
    QTest::newRow("PIN unanswered") << QStringList{"fault drop on pin"} << state << env << 1
                                    << "Ошибка авторизации" << 4000 << 1 << -1 << QString() << none;
}

void tst_cli_faults::relay_misbehaviour()
{
    run_row();
}

// The relay ends the link right after answering the unit type read: the last line is a
// failure, never the routine "Устройство подключено" left from before the loss. How far the
// worker got when the notice came varies, so each command runs many times.
void tst_cli_faults::link_closed_after_the_type_read_data()
{
    QTest::addColumn<QString>("command");
    // Twenty runs of each command give forty rows, with the run number in the name so that a
    // failing one can be told apart.
    for (int run = 1; run <= 20; ++run) {
        QTest::addRow("state, run %d", run) << QStringLiteral("state 0");
        QTest::addRow("factory-reset, run %d", run) << QStringLiteral("command factory-reset");
    }
}

void tst_cli_faults::link_closed_after_the_type_read()
{
    QFETCH(QString, command);
    // The messages carry only the first word, so "command factory-reset" is reported under
    // "command".
    const QString name = command.section(QLatin1Char(' '), 0, 0);
    // Which of these comes last depends on how far the command had got when the link closed, so
    // each of them is accepted.
    const QStringList failures{
        QStringLiteral("Устройство не отвечает"),
        QStringLiteral("configurator-cli %1: the link to the unit was lost").arg(name),
        QStringLiteral("configurator-cli command: the unit did not confirm the command")};
    const QString resets = QStringLiteral("@7 count command 5");
    // Taken before the run and compared afterwards: the factory reset must not have reached the
    // unit, whichever message was printed.
    const int resets_before = relay.query(resets).toInt();
    QVERIFY(relay.send(QStringLiteral("close-after-answers 2"))); // the PIN, the unit type
    const Cli_result r = run(
        expand("--relay 127.0.0.1:%P --unit 7 " + command).split(QLatin1Char(' ')), {short_waits});
    QVERIFY(relay.send(QStringLiteral("fault clear")));
    QCOMPARE(r.exit_code, 1);
    QVERIFY2(failures.contains(r.last_err()), qPrintable(r.err));
    QCOMPARE(relay.query(resets).toInt(), resets_before); // the unit reset nothing
    QVERIFY2(r.elapsed_ms < 4000, qPrintable(QString::number(r.elapsed_ms)));
}

// The relay ends the link right after answering the last chunk of a settings upload: the
// settings went out, but the read-back never happened, so the write is not called verified and
// the exit status is 1. Whether the worker hears of the loss before or during the read-back
// varies (about one run in six), so the case runs several times.
void tst_cli_faults::link_closed_after_the_last_settings_chunk_data()
{
    add_common_columns();
    constexpr int chunk = 485;
    // Rounds up, so a partly filled last chunk counts: 1000 bytes would need 1000 / 485 = 2 chunks
    // plus one for the remaining 30, and the link would close after 2 + 3 = 5 answers. The same
    // sum is the exact number of requests expected.
    const int chunks = int(full41.size()) / chunk + (full41.size() % chunk ? 1 : 0);
    const QString answers = QStringLiteral("close-after-answers %1").arg(2 + chunks); // PIN, type
    const QStringList none;
    for (int run = 1; run <= 6; ++run)
        QTest::addRow("run %d", run)
            << QStringList{answers}
            << QStringLiteral("--relay 127.0.0.1:%P --unit 7 write-settings %D/full41.zsf")
            << QStringList{short_waits} << 1
            << QStringLiteral("Настройки переданы, но не проверены: *") << 8000 << 2 + chunks << -1
            << QString() << none; // (full41.zsf may hold the marker: a row read it anew)
}

void tst_cli_faults::link_closed_after_the_last_settings_chunk()
{
    run_row();
}

// One failed read in a group fails the command, over either transport, and at once.
void tst_cli_faults::transports_agree_on_a_failed_read_data()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<QString>("fault");
    // Two transports and two kinds of fault give four rows, all with the same expected message.
    for (bool serial : {false, true})
        for (const char *fault : {"crc", "uuid"})
            QTest::addRow("%s: %s", serial ? "serial" : "relay", fault) << serial << fault;
}

void tst_cli_faults::transports_agree_on_a_failed_read()
{
    QFETCH(bool, serial);
    QFETCH(QString, fault);
    // The process is started only for the serial rows; the relay rows use the shared simulator and
    // leave this object idle.
    Simulator_process unit;
    if (serial)
        QVERIFY2(unit.start_pty(41), qPrintable(unit.error_string()));
    // The reference lets the same fault line go to whichever simulator the tool will talk to.
    Simulator_process &peer = serial ? unit : relay;
    // The unit type read passes; the third parameter of the group fails its check.
    QVERIFY(peer.send(QStringLiteral("fault %1 on read after 3").arg(fault)));
    const QStringList target = serial
                                   ? QStringList{"--serial", unit.pty_path()}
                                   : QStringList{"--relay", expand("127.0.0.1:%P"), "--unit", "7"};
    const Cli_result r = run(target + QStringList{"state", "0"});
    // The other parameters of the group can be read, yet the command must fail and print none of
    // them.
    QCOMPARE(r.exit_code, 1);
    QCOMPARE(r.last_err(), QStringLiteral("configurator-cli state: 1 parameter(s) of group 0 "
                                          "could not be read (the first: id 4)"));
    QVERIFY(r.out.isEmpty()); // no blanks printed as values
    QVERIFY2(r.elapsed_ms < 5000, qPrintable(QString::number(r.elapsed_ms)));
}

void tst_cli_faults::program_settings_data()
{
    add_common_columns();
    const QString state = QStringLiteral("--relay 127.0.0.1:%P --unit 7 state 0");
    // The star stands for the path of the settings file, which differs from row to row.
    const QString no_pin = QStringLiteral("configurator-cli: no PIN to send: give --pin NNNN or "
                                          "set link/default_pin (four decimal digits) in *");
    const QStringList none;
    // The ini path is passed through an environment variable and its %D is expanded in run(). The
    // extra options go in front of the others. Without a PIN no request may reach the unit, hence
    // the 0 for failing rows.
    auto row = [&](const char *name, const QString &ini, const QString &extra, int exit,
                   const QString &last, const QString &err) {
        QTest::newRow(name) << none << extra + state
                            << QStringList{QStringLiteral("CONFIGURATOR_SETTINGS=") + ini} << exit
                            << last << 10000 << (exit == 0 ? -1 : 0) << -1 << err << none;
    };
    row("missing file", "%D/nothing.ini", QString(), 1, no_pin,
        "%D/nothing.ini: the file does not exist (CONFIGURATOR_SETTINGS)");
    // The same unusable settings file as before, but with --pin the tool needs nothing from it:
    // the complaint is still printed and the command succeeds.
    row("missing file, PIN given", "%D/nothing.ini", "--pin 1234 ", 0, QString(),
        "%D/nothing.ini: the file does not exist (CONFIGURATOR_SETTINGS)");
    row("a folder", "%D/folder", QString(), 1, no_pin,
        "%D/folder: the file cannot be read (CONFIGURATOR_SETTINGS)");
    row("garbage", "%D/garbage.ini", QString(), 1, no_pin,
        "%D/garbage.ini: not a settings file of this program");
    row("malformed default PIN", "%D/badpin.ini", QString(), 1, no_pin,
        "%D/badpin.ini: link/default_pin: expected four decimal digits");
}

void tst_cli_faults::program_settings()
{
    run_row();
}

void tst_cli_faults::options_data()
{
    // This table has its own columns because it checks the start of standard output, text that
    // must not be echoed and the files left behind, none of which run_row() looks at.
    QTest::addColumn<QString>("args");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QString>("out_starts");
    QTest::addColumn<QString>("never_printed");
    QTest::addColumn<QString>("created");
    const QString unit8 = QStringLiteral("--relay 127.0.0.1:%P --unit 8 ");
    // --help stands where the log's file name would be. It has to be taken as an option, without a
    // relay and without creating a file of that name.
    QTest::newRow("log --help") << "log --help" << 0 << "Usage: configurator-cli" << QString()
                                << QString();
    QTest::newRow("firmware -h") << unit8 + "firmware -h" << 0 << "Usage: configurator-cli"
                                 << QString() << QString();
    // The value after a mistyped option may be a PIN, so the error must not repeat "4321" on
    // either stream.
    QTest::newRow("mistyped global option")
        << "--pinn=4321 state 0" << 2 << QString() << "4321" << QString();
    QTest::newRow("unknown command option")
        << unit8 + "state --secret=4321 0" << 2 << QString() << "4321" << QString();
    // Everything after "--" is an argument, so a file name may begin with a dash.
    QTest::newRow("-- ends the options")
        << unit8 + "log -- -dash.log" << 0 << QString() << QString() << "-dash.log";
    QTest::newRow("bracketed relay address")
        << "--relay [127.0.0.1]:%P list" << 0 << "7: Truck" << QString() << QString();
    QTest::newRow("unclosed bracket")
        << "--relay [::1:%P list" << 2 << QString() << QString() << QString();
    QTest::newRow("--merge without FILE")
        << unit8 + "write-settings --merge" << 2 << QString() << QString() << QString();
}

void tst_cli_faults::options()
{
    QFETCH(QString, args);
    QFETCH(int, exit_code);
    QFETCH(QString, out_starts);
    QFETCH(QString, never_printed);
    QFETCH(QString, created);
    // A new, empty folder for every row, so that whatever is found in it was made by this run.
    QTemporaryDir cwd;
    const Cli_result r = run(expand(args).split(QLatin1Char(' ')), {}, cwd.path());
    QCOMPARE(r.exit_code, exit_code);
    if (!out_starts.isEmpty())
        QVERIFY2(r.out.startsWith(out_starts), qPrintable(r.out));
    if (!never_printed.isEmpty())
        QVERIFY(!r.out.contains(never_printed) && !r.err.contains(never_printed));
    // Only the file named after "--" is written; "--help" never becomes a file.
    const QStringList files = QDir(cwd.path()).entryList(QDir::Files);
    // An empty created column demands that the folder is still empty; otherwise exactly the one
    // named file must be there.
    QCOMPARE(files, created.isEmpty() ? QStringList() : QStringList{created});
}

void tst_cli_faults::downloads_show_progress()
{
    // The log is made long enough for the download to report its progress several times.
    QVERIFY(relay.send(QStringLiteral("@8 log-size 5000")));
    const Cli_result r =
        run(expand("--relay 127.0.0.1:%P --unit 8 log %D/progress.log").split(' '));
    QCOMPARE(r.exit_code, 0);
    const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Counts the lines that consist of a percentage only; the number is at least five, not exact,
    // so the size of a download step can change.
    QVERIFY2(lines.filter(QRegularExpression(QStringLiteral("^[0-9]{1,3}%$"))).size() >= 5,
             qPrintable(r.err));
    QVERIFY(lines.contains(QStringLiteral("LOG файл успешно загружен")));
}

// A relay id and name with terminal escapes, and an IMEI with a line break in it: whatever the
// tool prints of them is escaped text, never the bytes themselves.
void tst_cli_faults::peer_texts_are_shown_escaped_data()
{
    QTest::addColumn<QString>("args"); // "%H" the hostile relay's port
    QTest::addColumn<QStringList>("lines");
    // The doubled backslashes make the expected text a visible \x1b of four characters, not the
    // escape byte itself.
    QTest::newRow("list") << "--relay 127.0.0.1:%H list"
                          << QStringList{"\\x1b[31m9: N\\x1b[2Jx", "5: Fine"};
    QTest::newRow("state") << "--relay 127.0.0.1:%H --unit 5 state 0"
                           << QStringList{"5\tIMEI\t86000\\x0d\\x0a000000017"};
}

void tst_cli_faults::peer_texts_are_shown_escaped()
{
    QFETCH(QString, args);
    QFETCH(QStringList, lines);
    Simulator_process hostile;
    // A relay of its own, so that the odd id and name do not turn up in the lists of other tests.
    // The first unit's id is an escape sequence followed by 9, and its name has another sequence
    // inside.
    QVERIFY2(hostile.start_relay(
                 {QStringLiteral("\x1b[31m9:N\x1b[2Jx:41"), QStringLiteral("5:Fine:41")}),
             qPrintable(hostile.error_string()));
    // The value is sent as hex, so its line break cannot split the control line.
    QVERIFY(hostile.send(QStringLiteral("@5 set 5 0 ") +
                         QString::fromLatin1(QByteArray("86000\r\n000000017").toHex())));
    // expand() leaves "%H" alone, and it is replaced here by the port of the second relay.
    const Cli_result r =
        run(expand(args)
                .replace(QLatin1String("%H"), QString::number(hostile.relay_port()))
                .split(' '));
    const QString printed = r.out + r.err;
    // The newline is not searched for, as it ends ordinary lines. A raw one inside the IMEI would
    // break the expected line in two and fail the comparison below.
    for (const char control : {'\x1b', '\r'})
        QVERIFY2(!printed.contains(QLatin1Char(control)), qPrintable(printed.toUtf8().toHex(' ')));
    const QStringList out = r.out.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        QVERIFY2(out.contains(line), qPrintable(r.out));
}

QTEST_GUILESS_MAIN(tst_cli_faults)
#include "tst_cli_faults.moc"
