// New settings for a unit type made without a unit, from the command line: the signed file and
// the text are the same settings, settings-text reads the file as that type, every value is the
// one its editor shows for an empty setting, and the text turns back into the very file.
#include "cli_runner.h"
#include "test_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

constexpr int cli_timeout_ms = 30000;



} // namespace

class tst_cli_settings_new : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void file_and_text_of_each_type_data();
    void file_and_text_of_each_type();
    void refusals_data();
    void refusals();

private:
    Cli_runner::Text_result run(const QStringList &args, const QString &settings = QString())
    {
        Cli_runner runner(cli_timeout_ms);
        if (!settings.isEmpty())
            runner.set_variable(QStringLiteral("CONFIGURATOR_SETTINGS"), settings);
        return runner.run_text(args, Cli_runner::Err_encoding::utf8);
    }
    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QString without_pin; // program settings with a signing key and no default PIN
    QString without_key; // with a default PIN and no signing key
};

void tst_cli_settings_new::initTestCase()
{
    QVERIFY(dir.isValid());
    without_pin = path(QStringLiteral("no-pin.ini"));
    without_key = path(QStringLiteral("no-key.ini"));
    QVERIFY(test_file::write(without_pin, "[signing]\nkey=01234567 89ABCDEF FEDCBA98 76543210\n"));
    QVERIFY(test_file::write(without_key, "[link]\ndefault_pin=1234\n"));
}

void tst_cli_settings_new::file_and_text_of_each_type_data()
{
    QTest::addColumn<int>("unit_type");
    QTest::addColumn<QStringList>("lines");  // lines the text holds
    QTest::addColumn<QStringList>("absent"); // lines of settings the type does not have

    // Numbers that take no zero start at their least; lists at their first entry; a server's
    // "use PIN" switch off; the access PIN is link/default_pin's.
    const QStringList every_type = {
        QStringLiteral("3251/0 = \"1234\"  # Безопасность: Пин-код доступа к устройству"),
        QStringLiteral("3006/3 = off  # Соединение: Настройки сервера 4: Использовать PIN для "
                       "этого сервера"),
        QStringLiteral("3360/0 = 10  # Входы/выходы: Датчик движения GPS: Время, через которое "
                       "фиксируется остановка, с"),
        QStringLiteral("3101/0 = off  # Трек: Записывать трек по времени, сек")};
    const QString camera =
        QStringLiteral("3365/0+2 = \"Выключена\"  # Входы/выходы: Фотокамера: Интерфейс "
                       "подключения");
    const QString scales = QStringLiteral("5037/0 = 1  # Входы/выходы: Автомобильные весы "
                                          "Тензо-М: Адрес весов на интерфейсе");
    const QString can_program = QStringLiteral("3370/0 = 0  # CAN: Номер программы CAN");
    const QString second_sim = QStringLiteral("3002/1 = \"\"");
    QTest::newRow("36") << 36 << (every_type + QStringList{camera, scales, can_program})
                        << QStringList{second_sim};
    QTest::newRow("40") << 40 << every_type << QStringList{camera, scales, can_program};
    QTest::newRow("41") << 41 << (every_type + QStringList{camera, scales, can_program})
                        << QStringList();
    QTest::newRow("45") << 45 << (every_type + QStringList{can_program})
                        << QStringList{camera, scales};
}

void tst_cli_settings_new::file_and_text_of_each_type()
{
    QFETCH(int, unit_type);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, absent);
    const QString type = QString::number(unit_type);
    const QString zsf = path(type + QStringLiteral(".zsf"));
    const QString txt = path(type + QStringLiteral(".txt"));

    QCOMPARE(run({QStringLiteral("settings-new"), type, zsf}).exit_code, 0);
    QCOMPARE(run({QStringLiteral("settings-new"), type, txt}).exit_code, 0);
    const Cli_runner::Text_result text = run({QStringLiteral("settings-text"), zsf});
    QCOMPARE(text.exit_code, 0);
    // Read as that type, exactly: no other type is named as fitting.
    QCOMPARE(text.out, QString::fromUtf8(test_file::read(txt)));
    const QStringList out_lines = text.out.split(QLatin1Char('\n'));
    QCOMPARE(out_lines.value(2), QStringLiteral("unit-type ") + type);
    for (const QString &line : lines)
        QVERIFY2(out_lines.contains(line), qPrintable(line));
    for (const QString &line : absent)
        QVERIFY2(!text.out.contains(line), qPrintable(line));

    // The text turns back into the very file.
    const QString again = path(type + QStringLiteral("-again.zsf"));
    QCOMPARE(run({QStringLiteral("settings-image"), txt, again}).exit_code, 0);
    QCOMPARE(test_file::read(again), test_file::read(zsf));
}

void tst_cli_settings_new::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("settings"); // program settings; empty: the tests' own
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QString>("said"); // in the first line of standard error

    const QString fresh = QStringLiteral("%1/fresh.zsf");
    QTest::newRow("unknown type") << QStringList{QStringLiteral("43"), fresh} << QString() << 2
                                  << QStringLiteral("TYPE takes a known unit type, not \"43\"");
    QTest::newRow("no FILE") << QStringList{QStringLiteral("41")} << QString() << 2
                             << QStringLiteral("needs TYPE and FILE");
    QTest::newRow("a PIN of three digits")
        << QStringList{QStringLiteral("--access-pin"), QStringLiteral("123"), QStringLiteral("41"),
                       fresh}
        << QString() << 2 << QStringLiteral("--access-pin takes four digits");
    QTest::newRow("no PIN to put in them")
        << QStringList{QStringLiteral("41"), fresh} << QStringLiteral("no-pin") << 2
        << QStringLiteral("needs --access-pin");
    QTest::newRow("no key to sign with")
        << QStringList{QStringLiteral("41"), fresh} << QStringLiteral("no-key") << 1
        << QStringLiteral("signing/key is not set");
    QTest::newRow("a folder") << QStringList{QStringLiteral("41"), QStringLiteral("%1")}
                              << QString() << 1 << QStringLiteral("не является обычным файлом");
}

void tst_cli_settings_new::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, settings);
    QFETCH(int, exit_code);
    QFETCH(QString, said);
    for (QString &arg : args)
        arg.replace(QStringLiteral("%1"), dir.path());
    const QString ini = settings == QLatin1String("no-pin")   ? without_pin
                        : settings == QLatin1String("no-key") ? without_key
                                                              : QString();
    const Cli_runner::Text_result result =
        run(QStringList{QStringLiteral("settings-new")} + args, ini);
    QCOMPARE(result.exit_code, exit_code);
    QVERIFY2(result.err_lines.value(0).contains(said), qPrintable(result.err_lines.value(0)));
    QVERIFY(!QFile::exists(path(QStringLiteral("fresh.zsf"))));
}

QTEST_GUILESS_MAIN(tst_cli_settings_new)
#include "tst_cli_settings_new.moc"
