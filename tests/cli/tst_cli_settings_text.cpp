// Review before you write from the command line, against the relay stand-in: a unit's settings
// as text, edited, back into a settings file, and compared with the unit.
#include "cli_runner.h"
#include "simulator_process.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

constexpr int cli_timeout_ms = 60000;

using Cli_result = Cli_runner::Text_result;

Cli_result run_cli(const QStringList &args)
{
    return Cli_runner(cli_timeout_ms).run_text(args, Cli_runner::Err_encoding::utf8);
}

bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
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

private:
    QStringList unit7() const
    {
        return {QStringLiteral("--relay"), QStringLiteral("127.0.0.1:%1").arg(relay.relay_port()),
                QStringLiteral("--unit"), QStringLiteral("7")};
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    Simulator_process relay;
    QTemporaryDir dir;
};

void tst_cli_settings_text::initTestCase()
{
    QVERIFY2(relay.start_relay({QStringLiteral("7:Truck:41")}), qPrintable(relay.error_string()));
}

void tst_cli_settings_text::text_edit_image_and_diff()
{
    const QString saved = path("unit.zsf");
    QCOMPARE(run_cli(unit7() << QStringLiteral("read-settings") << saved).exit_code, 0);

    const Cli_result text = run_cli({QStringLiteral("settings-text"), saved});
    QCOMPARE(text.exit_code, 0);
    QVERIFY(text.out.contains(QStringLiteral("\nunit-type 41\n")));
    const QRegularExpression period(QStringLiteral("^3101/0 = (\\S+)  # Трек: Записывать трек по "
                                                   "времени, сек$"),
                                    QRegularExpression::MultilineOption);
    const QRegularExpressionMatch was = period.match(text.out);
    QVERIFY2(was.hasMatch(), qPrintable(text.out.left(2000)));

    // Unchanged, the text gives back the very file.
    QVERIFY(write_file(path("same.txt"), text.out.toUtf8()));
    QCOMPARE(
        run_cli({QStringLiteral("settings-image"), path("same.txt"), path("same.zsf")}).exit_code,
        0);
    QFile original(saved), again(path("same.zsf"));
    QVERIFY(original.open(QIODevice::ReadOnly) && again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), original.readAll());
    const Cli_result same = run_cli(unit7() << QStringLiteral("diff") << saved);
    QCOMPARE(same.exit_code, 0);
    QCOMPARE(same.out, QStringLiteral("setting\tpage\tcaption\tunit\tfile\n"));

    // One edited line is one difference.
    QString edited = text.out;
    edited.replace(period, QStringLiteral("3101/0 = 321  # edited"));
    QVERIFY(write_file(path("edited.txt"), edited.toUtf8()));
    QCOMPARE(run_cli({QStringLiteral("settings-image"), path("edited.txt"), path("edited.zsf")})
                 .exit_code,
             0);
    const Cli_result diff = run_cli(unit7() << QStringLiteral("diff") << path("edited.zsf"));
    QCOMPARE(diff.exit_code, 1);
    QCOMPARE(diff.out, QStringLiteral("setting\tpage\tcaption\tunit\tfile\n"
                                      "3101/0\tТрек\tЗаписывать трек по времени, сек\t%1\t321\n")
                           .arg(was.captured(1)));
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
    QTest::newRow("refused value") << QByteArray("unit-type 40\n3359/0 = 3\n")
                                   << "line 2: needs a whole number from 10 to 65535";
}

void tst_cli_settings_text::refusals()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    QVERIFY(write_file(path("bad.txt"), text));
    const Cli_result r =
        run_cli({QStringLiteral("settings-image"), path("bad.txt"), path("bad.zsf")});
    QCOMPARE(r.exit_code, 1);
    QCOMPARE(r.last_err(),
             QStringLiteral("configurator-cli settings-image: %1: %2").arg(path("bad.txt"), error));
    QVERIFY(!QFile::exists(path("bad.zsf")));

    // A folder is never replaced, and nothing is written for a good text either.
    QVERIFY(write_file(path("good.txt"), "unit-type 40\n3102/0 = on\n"));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder.zsf")));
    QCOMPARE(
        run_cli({QStringLiteral("settings-image"), path("good.txt"), path("folder.zsf")}).exit_code,
        1);
    QVERIFY(QFileInfo(path("folder.zsf")).isDir());

    QVERIFY(write_file(path("damaged.zsf"), QByteArray(30, 'x')));
    QCOMPARE(run_cli({QStringLiteral("settings-text"), path("damaged.zsf")}).exit_code, 1);
}

QTEST_GUILESS_MAIN(tst_cli_settings_text)
#include "tst_cli_settings_text.moc"
