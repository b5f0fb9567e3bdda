/*
 * Tests the value rules for unit settings at two levels. The table in fields_data() feeds single
 * fields, given as setting id, byte offset and raw bytes, to check_field() through fields(), which
 * compares the reported Problem and asks describe() for a text whenever there is one. The record
 * test then writes whole settings into a Device_config and expects invalid_fields() to find the
 * same problems there, with the id, subid and offset of each.
 */
#include "device_config.h"
#include "setting_rules.h"

#include <QTest>

#include <cstring>

using setting_rules::Problem;

// Lets Problem serve as a test column and be fetched with QFETCH. The macro has to stand at global
// scope, outside any namespace.
Q_DECLARE_METATYPE(setting_rules::Problem)

namespace
{

QByteArray float_bytes(float value)
{
    QByteArray bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4); // the unit's order is the host's on every target
    return bytes;
}

// Pads with NULs to the fixed width a text field has in a setting. The text must not be longer
// than size, as nothing here cuts it.
QByteArray text_bytes(const QByteArray &text, int size)
{
    return text + QByteArray(size - text.size(), '\0');
}

} // namespace

class tst_setting_rules : public QObject
{
    Q_OBJECT

private slots:
    void fields_data();
    void fields();
    void record_names_every_broken_field();
};

void tst_setting_rules::fields_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Problem>("expected");

    // Latitude is the float at offset 0 of setting 3301; both limits, -90 and 90, are themselves
    // allowed.
    const auto latitude = [](const char *name, float value, Problem p) {
        QTest::newRow(name) << 3301 << 0 << float_bytes(value) << p;
    };
    latitude("latitude 55.75", 55.75f, Problem::none);
    latitude("latitude -90", -90.0f, Problem::none);
    latitude("latitude 90", 90.0f, Problem::none);
    latitude("latitude -95.12345", -95.12345f, Problem::latitude_range);
    // Floats near 90 are about 0.0000076 apart, so this literal becomes the very next float above
    // 90: the tightest test of the upper limit.
    latitude("latitude 90.00001", 90.00001f, Problem::latitude_range);
    // These bytes are a quiet NaN in little-endian order. NaN compares false with everything, so a
    // rule that only asked "below -90 or above 90" would accept it. The explicit length is needed
    // because the literal starts with NULs.
    QTest::newRow("latitude NaN") << 3301 << 0 << QByteArray("\0\0\xc0\x7f", 4)
                                  << Problem::latitude_range;
    // Longitude shares setting 3301 with latitude and follows it at offset 4.
    const auto longitude = [](const char *name, float value, Problem p) {
        QTest::newRow(name) << 3301 << 4 << float_bytes(value) << p;
    };
    longitude("longitude 37.6", 37.6f, Problem::none);
    longitude("longitude -180", -180.0f, Problem::none);
    longitude("longitude 180", 180.0f, Problem::none);
    longitude("longitude 250.5", 250.5f, Problem::longitude_range);

    // The address is a NUL-padded text of 31 bytes at the start of setting 3001.
    const auto server = [](const char *name, const QByteArray &text, Problem p) {
        QTest::newRow(name) << 3001 << 0 << text_bytes(text, 31) << p;
    };
    server("server empty (not used)", "", Problem::none);
    server("server name:port", "monitoring.example:20332", Problem::none);
    server("server IPv4:port", "192.168.0.10:1", Problem::none);
    server("server IPv6:port", "[2001:db8::1]:65535", Problem::none);
    server("server full IPv6", "[2001:db8:0:0:0:0:0:1]:80", Problem::none);
    // With no port at all the address as a whole is at fault; server_port is reported only once a
    // colon has set a port apart, even an empty one. Ports 1 and 65535 above are the accepted ends
    // of the range.
    server("server without port", "monitoring.example", Problem::server_address);
    server("server port 0", "monitoring.example:0", Problem::server_port);
    server("server port 65536", "monitoring.example:65536", Problem::server_port);
    server("server port not digits", "monitoring.example:80a", Problem::server_port);
    server("server empty port", "monitoring.example:", Problem::server_port);
    // The characters would do for a host name, so this row makes sure that four numeric parts are
    // judged as an IPv4 address, each part at most 255.
    server("server IPv4 octet 256", "10.0.0.256:80", Problem::server_address);
    // Without brackets the port's colon can't be told from those of the address, so this counts as
    // a bad address and not as a bad port.
    server("server IPv6 unbracketed", "2001:db8::1:80", Problem::server_address);
    server("server IPv6 two gaps", "[2001::db8::1]:80", Problem::server_address);
    server("server space in name", "monitoring example:80", Problem::server_address);
    server("server hyphen at label end", "monitoring-.example:80", Problem::server_address);

    // PIN rows give their four bytes as they are, without padding, because each of the four must
    // be a digit.
    const auto pin = [](const char *name, const QByteArray &bytes, Problem p) {
        QTest::newRow(name) << 3251 << 0 << bytes << p;
    };
    pin("pin 1234", "1234", Problem::none);
    pin("pin 0000", "0000", Problem::none);
    pin("pin with a letter", "12a4", Problem::pin_digits);
    // The length keeps the NUL as the fourth byte; without it the array would end after "123" and
    // test a short field instead.
    pin("pin of three digits", QByteArray("123\0", 4), Problem::pin_digits);
    pin("pin empty", QByteArray(4, '\0'), Problem::pin_digits);

    // A phone is a NUL-padded text of 12 bytes, in which a leading plus is optional and no number
    // at all is allowed.
    const auto phone = [](const char *name, const QByteArray &text, Problem p) {
        QTest::newRow(name) << 3253 << 0 << text_bytes(text, 12) << p;
    };
    phone("phone empty", "", Problem::none);
    phone("phone bare plus", "+", Problem::none);
    phone("phone +7916123456", "+7916123456", Problem::none);
    phone("phone without plus", "89161234567", Problem::none);
    phone("phone with a letter", "+7916x23456", Problem::phone_number);
    phone("phone with a space", "+7 916", Problem::phone_number);

    // The value is far outside both coordinate ranges yet passes, which shows that rules are found
    // by offset as well as by id.
    QTest::newRow("a field without a rule") << 3301 << 8 << float_bytes(1e9f) << Problem::none;
}

void tst_setting_rules::fields()
{
    QFETCH(int, id);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(Problem, expected);
    QCOMPARE(setting_rules::check_field(uint16_t(id), uint16_t(offset), bytes), expected);
    if (expected != Problem::none) {
        QVERIFY(!setting_rules::describe(expected, 0).isEmpty());
        QVERIFY(!setting_rules::describe(expected, 1).isEmpty());
    }
}

void tst_setting_rules::record_names_every_broken_field()
{
    Device_config record;
    // The unit type decides which settings a record has and their sizes, so it is set before any
    // of them is read or written.
    record.set_unit_capabilities(41);
    // Four zero bytes are not a valid PIN (see "pin empty"), so the record gets a real one before
    // it is expected to have no invalid fields.
    QVERIFY(record.write_setting_value(3251, 0, QByteArray("1234\0", 5)));
    QVERIFY(setting_rules::invalid_fields(record).isEmpty());

    // Each setting is read whole, patched and written back, so that its other bytes and its size
    // stay as they were. The replacements are as long as what they replace: 4 bytes for a float,
    // 18 for the server name.
    QByteArray zone = record.read_setting_value(3301, 2);
    zone.replace(0, 4, float_bytes(-95.12345f));
    zone.replace(4, 4, float_bytes(250.5f));
    QVERIFY(record.write_setting_value(3301, 2, zone));
    QByteArray server = record.read_setting_value(3001, 1);
    server.replace(0, 18, "monitoring.example");
    QVERIFY(record.write_setting_value(3001, 1, server));

    const QVector<setting_rules::Invalid_field> invalid = setting_rules::invalid_fields(record);
    // The result follows setting ids and then offsets, not the order of writing: 3301 was written
    // first, but 3001 is listed first. One setting can give several entries, as 3301 does here.
    QCOMPARE(invalid.size(), 3);
    QCOMPARE(invalid[0].id, uint16_t(3001));
    QCOMPARE(invalid[0].subid, uint16_t(1));
    QCOMPARE(invalid[0].problem, Problem::server_address);
    QCOMPARE(invalid[1].id, uint16_t(3301));
    QCOMPARE(invalid[1].subid, uint16_t(2));
    QCOMPARE(invalid[1].offset, uint16_t(0));
    QCOMPARE(invalid[2].offset, uint16_t(4));
    QCOMPARE(invalid[2].problem, Problem::longitude_range);
}

QTEST_GUILESS_MAIN(tst_setting_rules)
#include "tst_setting_rules.moc"
