#include "program_settings.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QString write_ini(QTemporaryDir &dir, const QByteArray &text)
{
    const QString path = dir.filePath(QStringLiteral("configurator.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write the test settings file");
    return path;
}

} // namespace

class tst_program_settings : public QObject
{
    Q_OBJECT

private slots:
    void example_file_loads_cleanly();
    void malformed_values_are_refused_by_key_data();
    void malformed_values_are_refused_by_key();
    void absent_file_gives_defaults();
    void label_buttons_switch_data();
    void label_buttons_switch();
    void verify_after_write_switch_data();
    void verify_after_write_switch();
};

void tst_program_settings::example_file_loads_cleanly()
{
    const Program_settings s = Program_settings::load(QStringLiteral(TEST_DATA_DIR "/../../configurator.example.ini"));
    QVERIFY2(s.errors.isEmpty(), qPrintable(s.errors.join('\n')));
    QCOMPARE(s.default_pin, QStringLiteral("1234"));
    QVERIFY(s.signing_key);
    QCOMPARE(*s.signing_key, (Signing_key{0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210}));
    QCOMPARE(s.relay_default_address, QStringLiteral("127.0.0.1"));
    QCOMPARE(int(s.canlog_port), 80);
}

void tst_program_settings::malformed_values_are_refused_by_key_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("key");
    QTest::newRow("three words") << QByteArray("[signing]\nkey=01234567 89ABCDEF FEDCBA98\n") << "signing/key";
    QTest::newRow("short word") << QByteArray("[signing]\nkey=0123456 89ABCDEF FEDCBA98 76543210\n") << "signing/key";
    QTest::newRow("not hex") << QByteArray("[signing]\nkey=0123456G 89ABCDEF FEDCBA98 76543210\n") << "signing/key";
    QTest::newRow("commas") << QByteArray("[signing]\nkey=01234567,89ABCDEF,FEDCBA98,76543210\n") << "signing/key";
    QTest::newRow("pin letters") << QByteArray("[link]\ndefault_pin=12a4\n") << "link/default_pin";
    QTest::newRow("pin too long") << QByteArray("[link]\ndefault_pin=12345\n") << "link/default_pin";
    QTest::newRow("port") << QByteArray("[canlog]\nport=99999\n") << "canlog/port";
    QTest::newRow("label buttons: yes") << QByteArray("[labels]\nshow_buttons=yes\n") << "labels/show_buttons";
    QTest::newRow("verify: off") << QByteArray("[settings]\nverify_after_write=off\n") << "settings/verify_after_write";
    QTest::newRow("history: negative") << QByteArray("[history]\nkeep=-1\n") << "history/keep";
    QTest::newRow("history: words") << QByteArray("[history]\nkeep=many\n") << "history/keep";
}

void tst_program_settings::malformed_values_are_refused_by_key()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, key);
    QTemporaryDir dir;
    const Program_settings s = Program_settings::load(write_ini(dir, ini));
    QCOMPARE(s.errors.size(), 1);
    QVERIFY2(s.errors[0].startsWith(key + QLatin1Char(':')), qPrintable(s.errors[0]));
    if (key == QLatin1String("signing/key"))
        QVERIFY(!s.signing_key);
    if (key == QLatin1String("link/default_pin"))
        QVERIFY(s.default_pin.isEmpty());
}

void tst_program_settings::absent_file_gives_defaults()
{
    QTemporaryDir dir;
    const Program_settings s = Program_settings::load(dir.filePath(QStringLiteral("none.ini")));
    QVERIFY(s.errors.isEmpty());
    QVERIFY(s.default_pin.isEmpty());
    QVERIFY(!s.signing_key);
    QCOMPARE(s.relay_default_address, QStringLiteral("127.0.0.1"));
    QCOMPARE(s.history_keep, 100);
    QVERIFY(s.data_folder().endsWith(QStringLiteral("/configurator")));
}

void tst_program_settings::label_buttons_switch_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("shown");
    QTest::newRow("absent") << QByteArray() << false;
    QTest::newRow("true") << QByteArray("[labels]\nshow_buttons=true\n") << true;
    QTest::newRow("TRUE") << QByteArray("[labels]\nshow_buttons=TRUE\n") << true;
    QTest::newRow("1") << QByteArray("[labels]\nshow_buttons=1\n") << true;
    QTest::newRow("false") << QByteArray("[labels]\nshow_buttons=false\n") << false;
    QTest::newRow("0") << QByteArray("[labels]\nshow_buttons=0\n") << false;
    QTest::newRow("yes is refused") << QByteArray("[labels]\nshow_buttons=yes\n") << false;
}

void tst_program_settings::label_buttons_switch()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, shown);
    QTemporaryDir dir;
    QCOMPARE(Program_settings::load(write_ini(dir, ini)).labels_show_buttons, shown);
}

void tst_program_settings::verify_after_write_switch_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("verify");
    QTest::newRow("absent: on") << QByteArray("[link]\n") << true;
    QTest::newRow("false") << QByteArray("[settings]\nverify_after_write=false\n") << false;
    QTest::newRow("0") << QByteArray("[settings]\nverify_after_write=0\n") << false;
    QTest::newRow("true") << QByteArray("[settings]\nverify_after_write=true\n") << true;
    QTest::newRow("malformed keeps it on") << QByteArray("[settings]\nverify_after_write=no\n") << true;
}

void tst_program_settings::verify_after_write_switch()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, verify);
    QTemporaryDir dir;
    const Program_settings s = Program_settings::load(write_ini(dir, ini));
    QCOMPARE(s.verify_after_write, verify);
}

QTEST_APPLESS_MAIN(tst_program_settings)
#include "tst_program_settings.moc"
