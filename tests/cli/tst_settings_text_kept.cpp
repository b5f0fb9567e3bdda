// settings-text prints, for a settings file of every unit type, what it printed when the texts
// in tests/data/settings-text were taken, byte for byte, in both languages; and settings-image
// turns each kept text back into the very file.
#include "cli_runner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

constexpr int cli_timeout_ms = 30000;
const QString kept_dir = QStringLiteral(TEST_DATA_DIR "/settings-text/");

QByteArray kept(const QString &name)
{
    QFile file(kept_dir + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What settings-text prints now, beside the tests' build, to compare by eye; its path.
QString keep_now(const QString &name, const QByteArray &text)
{
    const QDir dir(QStringLiteral(TEST_BINARY_DIR "/kept-now/settings-text"));
    QDir().mkpath(dir.path());
    QFile out(dir.filePath(name));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(text);
    return out.fileName();
}

// The first line where `now` and `then` part, for the failure message.
QString first_difference(const QByteArray &now, const QByteArray &then)
{
    const QList<QByteArray> a = now.split('\n'), b = then.split('\n');
    int line = 0;
    while (line < a.size() && line < b.size() && a[line] == b[line])
        ++line;
    return QStringLiteral("line %1:\n  now:  %2\n  kept: %3")
        .arg(line + 1)
        .arg(QString::fromUtf8(a.value(line)), QString::fromUtf8(b.value(line)));
}

} // namespace

class tst_settings_text_kept : public QObject
{
    Q_OBJECT

private slots:
    void text_of_each_unit_type_data();
    void text_of_each_unit_type();
};

void tst_settings_text_kept::text_of_each_unit_type_data()
{
    QTest::addColumn<QString>("file");     // a settings file kept beside its texts
    QTest::addColumn<QString>("language"); // of the comments: ru or en

    // Each type's settings as its stand-in unit holds them, and as a pattern of small numbers
    // that the editors partly cannot show.
    for (const QString &name :
         QDir(kept_dir).entryList({QStringLiteral("*.zsf")}, QDir::Files, QDir::Name)) {
        const QString base = name.chopped(4);
        for (const QString &language : {QStringLiteral("ru"), QStringLiteral("en")})
            if (QFile::exists(kept_dir + base + QLatin1Char('.') + language + ".txt"))
                QTest::newRow(qPrintable(base + QLatin1Char(' ') + language)) << name << language;
    }
}

void tst_settings_text_kept::text_of_each_unit_type()
{
    QFETCH(QString, file);
    QFETCH(QString, language);
    const QString text_name = file.chopped(4) + QLatin1Char('.') + language + ".txt";
    const QByteArray then = kept(text_name);
    QVERIFY(!then.isEmpty());

    const Cli_runner cli(cli_timeout_ms);
    const Cli_runner::Result text = cli.run(
        {QStringLiteral("--lang"), language, QStringLiteral("settings-text"), kept_dir + file});
    QCOMPARE(text.exit_code, 0);
    QVERIFY2(text.err.isEmpty(), text.err.constData());
    if (text.out != then)
        QFAIL(qPrintable(text_name + ": " + first_difference(text.out, then) + "\n(all of it in " +
                         keep_now(text_name, text.out) + ")"));

    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("again.zsf"));
    const Cli_runner::Result back =
        cli.run({QStringLiteral("settings-image"), kept_dir + text_name, image});
    if (file.contains(QLatin1String("pattern"))) {
        // Its server addresses break the rule for them: refused where the first one stands.
        QCOMPARE(back.exit_code, 1);
        QVERIFY2(back.err.contains("line 4: setting 3001/0: a server address is"),
                 back.err.constData());
        return;
    }
    QVERIFY2(back.exit_code == 0, back.err.constData());
    QFile again(image);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QVERIFY2(again.readAll() == kept(file), "the text does not give back its file");
}

QTEST_MAIN(tst_settings_text_kept)
#include "tst_settings_text_kept.moc"
