// configurator-cli provision against mistaken recipes, damaged or refused stores and units that
// report something wrong: what the recipe or the store holds wrong is found before any unit is
// touched, with its line; what a unit reports wrong fails that unit at identify, and its texts
// are printed escaped.
#include "cli_runner.h"
#include "simulator_process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace
{

constexpr int cli_timeout_ms = 60000;

// "text*" matches every line that starts with "text".
bool line_matches(const QString &line, const QString &expected)
{
    if (expected.endsWith(QLatin1Char('*')))
        return line.startsWith(expected.chopped(1));
    return line == expected;
}

// The leak checker of a sanitizer build reports its suppressions after the tool's own lines.
QStringList tool_lines(const QStringList &err)
{
    const int report = int(err.indexOf(QStringLiteral("Suppressions used:")));
    return report > 0 ? QStringList(err.mid(0, report - 1)) : err;
}

} // namespace

class tst_cli_provision_faults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void refused_or_failed_data();
    void refused_or_failed();
    void unit_texts_are_shown_escaped();

private:
    QString expand(QString text) const;
    Cli_runner::Text_result run(const QString &args, const QStringList &env = {}) const;
    void write(const QString &name, const QByteArray &bytes);
    int requests() { return relay.query(QStringLiteral("@7 count request")).toInt(); }

    Simulator_process relay;
    QTemporaryDir dir;
};

QString tst_cli_provision_faults::expand(QString text) const
{
    return text.replace(QLatin1String("%P"), QString::number(relay.relay_port()))
        .replace(QLatin1String("%D"), dir.path());
}

Cli_runner::Text_result tst_cli_provision_faults::run(const QString &args,
                                                      const QStringList &env) const
{
    Cli_runner cli(cli_timeout_ms);
    for (const QString &pair : env)
        cli.set_variable(pair.section(QLatin1Char('='), 0, 0),
                         expand(pair.section(QLatin1Char('='), 1)));
    cli.set_working_directory(dir.path());
    Cli_runner::Text_result result =
        cli.run_text(expand(args).split(QLatin1Char(' '), Qt::SkipEmptyParts),
                     Cli_runner::Err_encoding::local_8bit);
    result.err_lines = tool_lines(result.err_lines);
    return result;
}

void tst_cli_provision_faults::write(const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Recipes with a mistake each, program settings without the CAN-LOG account, a template as
// text with a Windows-1251 byte, and a record store whose file is damaged.
void tst_cli_provision_faults::initTestCase()
{
    QVERIFY2(relay.start_relay({QStringLiteral("7:Truck:41"), QStringLiteral("8:Van:40")}),
             qPrintable(relay.error_string()));
    write(QStringLiteral("p41.ini"), "[unit]\ntype = 41\n[run]\nstore = p41.sqlite\n");
    write(QStringLiteral("can40.ini"), "[unit]\ntype = 40\n[can]\nupdate = latest\n");
    write(QStringLiteral("can41.ini"), "[unit]\ntype = 41\n[can]\nupdate = latest\n");
    write(QStringLiteral("comma.ini"), "[unit]\ntype = 41\n[checks]\n1252 = 11,5..14,5\n");
    write(QStringLiteral("latin1.ini"), "[unit]\ntype = 41\n; caf\xe9\n");
    write(QStringLiteral("zero.ini"), QByteArray("[unit]\ntype = 41\n\0\n", 19));
    write(QStringLiteral("t1251.txt"), "unit-type 41\n# \xcd\xe0\xf1\xf2\xf0\xee\xe9\xea\xe8\n");
    write(QStringLiteral("text1251.ini"), "[unit]\ntype = 41\n[settings]\ntemplate = t1251.txt\n");
    QFile example(qEnvironmentVariable("CONFIGURATOR_SETTINGS"));
    QVERIFY(example.open(QIODevice::ReadOnly));
    QByteArray ini = example.readAll();
    ini.replace("login=demo", "login=");
    write(QStringLiteral("nocanlog.ini"), ini);
    // A store made by a run (unit 8 is of another type: it fails, and its record is stored),
    // then damaged in its second page, where a table's rows begin.
    QCOMPARE(run(QStringLiteral("provision %D/p41.ini --relay 127.0.0.1:%P --units 8")).exit_code,
             1);
    QFile store(dir.filePath(QStringLiteral("p41.sqlite")));
    QVERIFY(store.open(QIODevice::ReadOnly));
    QByteArray damaged = store.readAll();
    QVERIFY(damaged.size() > 8192);
    damaged.replace(4096, 100, QByteArray(100, '\xff'));
    write(QStringLiteral("damaged.sqlite"), damaged);
}

void tst_cli_provision_faults::refused_or_failed_data()
{
    QTest::addColumn<QString>("args"); // after "provision"
    QTest::addColumn<QStringList>("env");
    QTest::addColumn<QString>("control"); // a fault for the relay before the run
    QTest::addColumn<QString>("last_line");
    QTest::addColumn<QString>("line"); // a line of standard error or of the output
    QTest::addColumn<bool>("touched"); // whether unit 7 got any request
    const QString units = QStringLiteral(" --relay 127.0.0.1:%P --units 7");
    const QString refused =
        QStringLiteral("configurator-cli provision: the recipe is refused; no unit was touched");
    const QString no_store =
        QStringLiteral("configurator-cli provision: the record store cannot be opened: ");
    const QStringList none;
    // The recipe's mistakes come in the language of --lang (Russian without it); the tool's
    // own last line is English in both.
    auto refusal = [&](const char *name, const QString &recipe, const QStringList &env,
                       const QString &line, const QString &lang = QStringLiteral(" --lang en")) {
        QTest::newRow(name) << "%D/" + recipe + units + lang << env << QString() << refused
                            << line << false;
    };
    refusal("a CAN update for a unit type without a CAN processor", "can40.ini", none,
            "%D/can40.ini:4: [can] update: unit type 40 has no CAN processor: there is nothing "
            "to update (none leaves the step out)");
    refusal("a CAN update without the CAN-LOG account", "can41.ini",
            {"CONFIGURATOR_SETTINGS=%D/nocanlog.ini"},
            "%D/can41.ini:4: [can] update: the CAN-LOG account of the program settings is not set "
            "(canlog/login in %D/nocanlog.ini)");
    refusal("a check with a decimal comma", "comma.ini", none,
            "%D/comma.ini:4: [checks] 1252: live parameter 1252 is a number: takes MIN..MAX or "
            "a number, with a decimal point, not \"11,5..14,5\"");
    refusal("a recipe byte that is not UTF-8", "latin1.ini", none,
            "%D/latin1.ini:3: not UTF-8 text");
    refusal("a zero byte in the recipe", "zero.ini", none, "%D/zero.ini:3: a zero byte: not text");
    refusal("a check with a decimal comma, in Russian", "comma.ini", none,
            "%D/comma.ini:4: [checks] 1252: параметр состояния 1252 — число: принимает MIN..MAX "
            "или число с десятичной точкой, а не «11,5..14,5»",
            QString());
    refusal("a template text with a Windows-1251 byte", "text1251.ini", none,
            "%D/text1251.ini:4: [settings] template: %D/t1251.txt: line 2 of the settings text: "
            "not UTF-8 text");
    QTest::newRow("a damaged SQLite store")
        << "%D/p41.ini" + units + " --store %D/damaged.sqlite" << none << QString()
        << no_store + "the record store SQLite %D/damaged.sqlite: the file is damaged "
                      "(quick_check: *"
        << QString() << false;
    QTest::newRow("an sslmode that is none")
        << "%D/p41.ini" + units + " --store postgresql://u@127.0.0.1:1/db?sslmode=bogus --lang en"
        << none
        << QString()
        << no_store + "sslmode takes disable, allow, prefer, require, verify-ca or verify-full, "
                      "not \"bogus\""
        << QString() << false;
    // The IMEI reply names one byte more than the field holds (reads before it: the unit type,
    // then live parameters 2, 3 and 4 of the identity group).
    // (the unit type, the firmware version, then the IMEI: the third read)
    QTest::newRow("an IMEI longer than its field")
        << "%D/p41.ini" + units << none << "fault size on read after 2 times 1" << QString()
        << "7: failed at identify: IMEI longer than 15 characters (the unit sent 17 bytes for it) *"
        << true;
}

void tst_cli_provision_faults::refused_or_failed()
{
    QFETCH(QString, args);
    QFETCH(QStringList, env);
    QFETCH(QString, control);
    QFETCH(QString, last_line);
    QFETCH(QString, line);
    QFETCH(bool, touched);
    if (!control.isEmpty())
        QVERIFY(relay.send(control));
    const int before = requests();
    const Cli_runner::Text_result r = run(QStringLiteral("provision ") + args, env);
    QVERIFY(relay.send(QStringLiteral("fault clear")));
    const QString printed = r.err_lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + r.out;
    QVERIFY2(r.exit_code == 1,
             qPrintable(QStringLiteral("exit %1\n%2").arg(r.exit_code).arg(printed)));
    if (!last_line.isEmpty())
        QVERIFY2(line_matches(r.last_err(), expand(last_line)), qPrintable(printed));
    const QStringList lines = printed.split(QLatin1Char('\n'));
    if (!line.isEmpty())
        QVERIFY2(std::any_of(lines.begin(), lines.end(),
                             [&](const QString &l) { return line_matches(l, expand(line)); }),
                 qPrintable(printed));
    QCOMPARE(requests() != before, touched);
}

// A relay id with terminal escapes and an IMEI with a line break: the progress lines show them
// escaped, never as the bytes themselves.
void tst_cli_provision_faults::unit_texts_are_shown_escaped()
{
    Simulator_process hostile;
    QVERIFY2(hostile.start_relay(
                 {QStringLiteral("\x1b[31m9:N\x1b[2Jx:41"), QStringLiteral("5:Fine:41")}),
             qPrintable(hostile.error_string()));
    QVERIFY(hostile.send(QStringLiteral("@5 set 5 0 ") +
                         QString::fromLatin1(QByteArray("86000\r\n000000017").toHex())));
    const Cli_runner::Text_result r =
        run(QStringLiteral("provision %D/p41.ini --relay 127.0.0.1:%1 --units all --store "
                           "%D/hostile.sqlite")
                .arg(hostile.relay_port()));
    const QString printed = r.out + r.err_lines.join(QLatin1Char('\n'));
    for (const char control : {'\x1b', '\r'})
        QVERIFY2(!printed.contains(QLatin1Char(control)), qPrintable(printed.toUtf8().toHex(' ')));
    const QStringList out = r.out.split(QLatin1Char('\n'));
    for (const char *line : {"\\x1b[31m9: connect", "5: IMEI 86000\\x0d\\x0a000000017"})
        QVERIFY2(out.contains(QLatin1String(line)), qPrintable(r.out));
}

QTEST_GUILESS_MAIN(tst_cli_provision_faults)
#include "tst_cli_provision_faults.moc"
