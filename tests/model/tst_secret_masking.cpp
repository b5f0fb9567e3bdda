// What leaves the program for someone else: secrets masked in their fields, found in free text
// in the forms they travel in, taken out of the program settings file; a peer's text escaped.
#include "masked_ini.h"
#include "peer_text.h"
#include "secret_scrubber.h"
#include "secret_settings.h"

#include <QtTest>

class tst_secret_masking : public QObject
{
    Q_OBJECT

private slots:
    void field_masks_data();
    void field_masks();
    void scrubber_finds_every_form_data();
    void scrubber_finds_every_form();
    void scrubber_leaves_what_is_no_secret_data();
    void scrubber_leaves_what_is_no_secret();
    void program_settings_data();
    void program_settings();
    void peer_text_data();
    void peer_text();
};

void tst_secret_masking::field_masks_data()
{
    QTest::addColumn<uint16_t>("id");
    QTest::addColumn<uint16_t>("offset");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("masked");
    QTest::newRow("unit PIN") << uint16_t(3251) << uint16_t(0) << "1234" << "***";
    QTest::newRow("server PIN") << uint16_t(3007) << uint16_t(0) << "42" << "***";
    QTest::newRow("APN user") << uint16_t(3002) << uint16_t(30) << "user" << "***";
    QTest::newRow("APN password") << uint16_t(3002) << uint16_t(46) << "a longer one" << "***";
    QTest::newRow("phone") << uint16_t(3253) << uint16_t(0) << "+79161234567" << "**********67";
    QTest::newRow("key id") << uint16_t(3254) << uint16_t(0) << "0100001234ABCDEF"
                            << "**************EF";
    QTest::newRow("two characters") << uint16_t(3253) << uint16_t(0) << "12" << "*2";
    QTest::newRow("empty hides nothing") << uint16_t(3251) << uint16_t(0) << "" << "";
}

void tst_secret_masking::field_masks()
{
    QFETCH(uint16_t, id);
    QFETCH(uint16_t, offset);
    QFETCH(QString, shown);
    QFETCH(QString, masked);
    const secret_settings::Field *field = secret_settings::find(id, offset);
    QVERIFY(field);
    QCOMPARE(secret_settings::masked(field->mask, shown), masked);
    QVERIFY(!secret_settings::find(3002, 0)); // the APN itself is no secret
}

void tst_secret_masking::scrubber_finds_every_form_data()
{
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QByteArray>("form");
    const QString password = QStringLiteral("пароль-Zq9");
    const QByteArray utf8 = password.toUtf8();
    const QByteArray cp1251 = QByteArray::fromHex("efe0f0eeebfc2d5a7139");
    QTest::newRow("UTF-8") << password << utf8;
    QTest::newRow("cp1251") << password << cp1251;
    QTest::newRow("hex") << password << utf8.toHex();
    QTest::newRow("HEX of cp1251") << password << cp1251.toHex().toUpper();
    QTest::newRow("base64") << password << utf8.toBase64();
    QTest::newRow("base64 of cp1251, no padding")
        << password << cp1251.toBase64(QByteArray::OmitTrailingEquals);
    QTest::newRow("base64url") << password << utf8.toBase64(QByteArray::Base64UrlEncoding);
    QTest::newRow("URL") << password << utf8.toPercentEncoding();
    QTest::newRow("URL, lower case") << password << utf8.toPercentEncoding().toLower();
    QTest::newRow("UTF-16LE") << password
                              << QByteArray(reinterpret_cast<const char *>(password.utf16()),
                                            password.size() * 2);
    QTest::newRow("PIN as a token") << "4827" << QByteArray("4827");
    QTest::newRow("key id in lower case") << "0100001234ABCDEF" << QByteArray("0100001234abcdef");
}

void tst_secret_masking::scrubber_finds_every_form()
{
    QFETCH(QString, secret);
    QFETCH(QByteArray, form);
    Secret_scrubber scrubber;
    scrubber.add(QStringLiteral("the secret"), secret);
    const Secret_scrubber::Result result = scrubber.scrub("before [" + form + "] after " + form);
    QCOMPARE(result.bytes, QByteArray("before [***] after ***"));
    QCOMPARE(result.replaced.value(QStringLiteral("the secret")), 2);
}

void tst_secret_masking::scrubber_leaves_what_is_no_secret_data()
{
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("a PIN inside an IMEI") << "1234" << QByteArray("IMEI 861234567890123");
    QTest::newRow("a PIN inside a word") << "1234" << QByteArray("v1234b");
    QTest::newRow("digits inside an ICCID") << "01234567" << QByteArray("8970101234567890");
    QTest::newRow("too short to search for") << "abc" << QByteArray("abc abc");
}

void tst_secret_masking::scrubber_leaves_what_is_no_secret()
{
    QFETCH(QString, secret);
    QFETCH(QByteArray, text);
    Secret_scrubber scrubber;
    scrubber.add(QStringLiteral("s"), secret);
    QCOMPARE(scrubber.scrub(text).bytes, text);
    QCOMPARE(scrubber.too_short().contains(QStringLiteral("s")), secret.size() < 4);
}

void tst_secret_masking::program_settings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QByteArray>("masked");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("secrets");
    QTest::newRow("named keys, comments and others kept")
        << QByteArray("; demo\n[link]\ndefault_pin=4827\nserial_port=/dev/ttyACM0\n"
                      "[signing]\nkey=01234567 89ABCDEF FEDCBA98 76543210\n"
                      "[canlog]\nlogin=tech\npassword=\"pw 1\"\ncookie_phpsessid=abc\nport=80\n")
        << QByteArray("; demo\n[link]\ndefault_pin=***\nserial_port=/dev/ttyACM0\n"
                      "[signing]\nkey=***\n[canlog]\nlogin=***\npassword=***\n"
                      "cookie_phpsessid=***\nport=80\n")
        << QStringList{"link/default_pin", "signing/key", "canlog/login", "canlog/password",
                       "canlog/cookie_phpsessid"}
        << QStringList{"4827", "01234567 89ABCDEF FEDCBA98 76543210", "01234567", "89ABCDEF",
                       "FEDCBA98", "76543210", "tech", "pw 1", "abc"};
    QTest::newRow("a password in an address")
        << QByteArray("[provision]\nstore=postgresql://line:s%40cret@db.example:5432/records\n"
                      "other=host=db password=pw2 user=x\n")
        << QByteArray("[provision]\nstore=postgresql://line:***@db.example:5432/records\n"
                      "other=host=db password=*** user=x\n")
        << QStringList{"provision/store", "provision/other"} << QStringList{"s%40cret", "pw2"};
    QTest::newRow("an empty secret hides nothing")
        << QByteArray("[link]\ndefault_pin=\n") << QByteArray("[link]\ndefault_pin=\n")
        << QStringList() << QStringList();
}

void tst_secret_masking::program_settings()
{
    QFETCH(QByteArray, ini);
    QFETCH(QByteArray, masked);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, secrets);
    const masked_ini::Result result = masked_ini::mask(ini);
    QCOMPARE(result.text, masked);
    QCOMPARE(result.masked_keys, keys);
    QStringList values;
    for (const auto &secret : result.secrets)
        values << secret.second;
    QCOMPARE(values, secrets);
}

void tst_secret_masking::peer_text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::addColumn<QString>("with_lines");
    QTest::newRow("plain") << "Truck 41 «Москва»" << "Truck 41 «Москва»" << "Truck 41 «Москва»";
    QTest::newRow("terminal colour") << "a\x1b[31mb" << "a\\x1b[31mb" << "a\\x1b[31mb";
    QTest::newRow("line breaks") << "a\r\nb\tc" << "a\\x0d\\x0ab\\x09c" << "a\r\nb\tc";
    QTest::newRow("backslash") << "C:\\x1b" << "C:\\\\x1b" << "C:\\\\x1b";
    QTest::newRow("C1 and DEL") << QString::fromUtf8("a\u0085b\x7f") << "a\\x85b\\x7f"
                                << "a\\x85b\\x7f";
    QTest::newRow("turned around") << QString::fromUtf8("abc\u202edcba") << "abc\\u{202e}dcba"
                                   << "abc\\u{202e}dcba";
}

void tst_secret_masking::peer_text()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QFETCH(QString, with_lines);
    QCOMPARE(peer_text::escaped(text), escaped);
    QCOMPARE(peer_text::escaped(text, peer_text::Lines::kept), with_lines);
}

QTEST_GUILESS_MAIN(tst_secret_masking)
#include "tst_secret_masking.moc"
