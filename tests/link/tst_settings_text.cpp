/*
 * Tests the text form of unit settings from single values up to whole files. field_value_text
 * turns one field's bytes into text and back, settings_text does so for a whole stream, and
 * settings_diff compares two streams field by field; all take their knowledge of fields from a
 * Settings_catalogue. The small helpers build fields, byte values and streams, and the tables pair
 * them with the expected text or the exact refusal. Whole-text tests start from a valid text of
 * one unit type and alter a line, so that a refusal can be traced to that line.
 */
#include "device_config.h"
#include "field_value_text.h"
#include "settings_catalogue.h"
#include "settings_diff.h"
#include "settings_image.h"
#include "settings_pattern.h"
#include "settings_records.h"
#include "settings_text.h"

#include <QtTest>

#include <cstring>
#include <functional>
#include <memory>

namespace
{

const Signing_key test_key{0x01234567u, 0x89ABCDEFu, 0xFEDCBA98u, 0x76543210u};

// The range is left at 0 to 0 for kinds whose rows do not depend on one; spin rows pass their own.
Catalogue_field field(Field_kind kind, uint16_t size, uint8_t value_type = 0, int64_t min = 0,
                      int64_t max = 0)
{
    Catalogue_field f;
    f.kind = kind;
    f.size = size;
    f.value_type = value_type;
    f.min = min;
    f.max = max;
    return f;
}

// An entry's position is the stored number, so with three entries 0 means the first and 2 the
// last. The index into items is the language number that format and from_stream take: 0 Russian, 1
// English.
Catalogue_field list_field(uint8_t value_type, uint16_t size, const QStringList &ru,
                           const QStringList &en)
{
    Catalogue_field f = field(Field_kind::list, size, value_type);
    f.items[0] = ru;
    f.items[1] = en;
    return f;
}

// The text must fit into `size` bytes after encoding. A shorter one is padded with zeros, while
// one of exactly that length gets no closing zero: "+79001234567" fills all 12 bytes of its field.
QByteArray cp1251(const QString &text, int size)
{
    QByteArray bytes = QTextCodec::codecForName("Windows-1251")->fromUnicode(text);
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

// Packs a scenario into its 15 bytes: parameter at 0, value at 2, condition at 6, the joining byte
// at 7, then the second parameter at 8, value at 10 and condition at 14. In the rows below
// condition 0 reads "<", 1 reads ">" and 2 reads "changed", and a joining byte of 1 reads "and".
QByteArray scenario_bytes(uint16_t p1, float v1, uint8_t c1, uint8_t both, uint16_t p2, float v2,
                          uint8_t c2)
{
    QByteArray b(15, '\0');
    const auto put16 = [&](int at, uint16_t v) {
        b[at] = char(v & 0xFF);
        b[at + 1] = char(v >> 8);
    };
    // The float's bits are copied into an integer and stored lowest byte first, so the result does
    // not depend on the byte order of the machine running the test.
    const auto putf = [&](int at, float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        for (int i = 0; i < 4; ++i)
            b[at + i] = char(bits >> (8 * i) & 0xFF);
    };
    put16(0, p1);
    putf(2, v1);
    b[6] = char(c1);
    b[7] = char(both);
    put16(8, p2);
    putf(10, v2);
    b[14] = char(c2);
    return b;
}

// A type's settings as a stream, every setting filled by `fill`.
QByteArray stream_of(uint8_t unit_type, const std::function<void(Device_config &)> &fill)
{
    // The unit type is set before `fill` runs, so the callback gets a record that already has the
    // settings of its type.
    auto record = std::make_unique<Device_config>();
    record->set_unit_capabilities(unit_type);
    fill(*record);
    return record->build_settings_stream();
}

// A type's settings all zero but for a valid PIN: the least a unit may be given.
QByteArray valid_zeros(uint8_t unit_type)
{
    return stream_of(unit_type, [](Device_config &record) { give_valid_pin(record); });
}

// Another value the editor would take for the field, different from `bytes`.
QByteArray other_value(const Catalogue_field &f, const QByteArray &bytes)
{
    // The parse results are dereferenced unchecked, so each text here has to be one that parse
    // takes for the field. What comes back is the field's bytes, ready to be copied into a record.
    QString error;
    switch (f.kind) {
    case Field_kind::check:
        return *field_value_text::parse(
            f, bytes.at(0) ? QStringLiteral("off") : QStringLiteral("on"), error);
    case Field_kind::use_switch:
        // Only 2 means on, so both 1 and the never switched 0 turn into "on", stored as 2.
        return *field_value_text::parse(
            f, bytes.at(0) == 2 ? QStringLiteral("off") : QStringLiteral("on"), error);
    case Field_kind::spin:
    case Field_kind::check_spin:
        // The maximum differs from the old value unless the field already holds it; the caller
        // starts from a fresh record.
        return *field_value_text::parse(f, QString::number(f.max), error);
    case Field_kind::list:
        // parse takes no language, so an entry can be given in Russian even where the diff is
        // asked for in English.
        return *field_value_text::parse(f, field_value_text::quoted(f.items[0].last()), error);
    case Field_kind::scenario:
        // Reads as "103 > 60", which differs from the empty scenario of a fresh record.
        return scenario_bytes(103, 60, 1, 0, 0, 0, 0);
    case Field_kind::text:
        return *field_value_text::parse(f, QStringLiteral("\"1\""), error);
    default: {
        // Decimal and hexadecimal fields land here. Flipping one bit of the lowest byte always
        // gives other bytes and barely moves a float: 0.0 becomes the bits 0x00000040, a tiny
        // positive number that stays within the range of a coordinate.
        QByteArray changed = bytes;
        changed[0] = char(changed[0] ^ 0x40);
        return changed;
    }
    }
}

} // namespace

// Lets a test table hold a Catalogue_field in a column. The macro has to stand outside the unnamed
// namespace and before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(Catalogue_field)

// Settings as text: every kind of field both ways, the refusals with their line numbers, round
// trips of every unit type's settings, and the differences a file would make on a unit.
class tst_settings_text : public QObject
{
    Q_OBJECT

private slots:
    void field_values_data();
    void field_values();
    void bytes_the_editor_shows_differently_have_no_text_data();
    void bytes_the_editor_shows_differently_have_no_text();
    void values_the_editor_refuses_data();
    void values_the_editor_refuses();
    void catalogue_covers_every_unit_type();
    void round_trips_every_unit_type_data();
    void round_trips_every_unit_type();
    void text_refusals_name_the_line_data();
    void text_refusals_name_the_line();
    void edited_line_refusals_name_it_data();
    void edited_line_refusals_name_it();
    void field_left_out_is_refused();
    void partial_text_keeps_its_unit_type();
    void edited_text_changes_only_that_field();
    void diff_lists_one_row_per_changed_page();
    void diff_skips_what_the_unit_would_not_take();
    void pin_switches_and_balance_codes_read_as_on_their_page();
};

void tst_settings_text::field_values_data()
{
    QTest::addColumn<Catalogue_field>("field");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // Each row is used in both directions, so its text must be exactly what format writes and its
    // bytes exactly what parse returns, padding included.
    QTest::newRow("text") << field(Field_kind::text, 12) << cp1251("+79001234567", 12)
                          << "\"+79001234567\"";
    // Quotes and backslashes are escaped in the text but stored plainly: four characters in the
    // field, six between the outer quotes.
    QTest::newRow("text escapes") << field(Field_kind::text, 6) << cp1251("a\"b\\", 6)
                                  << "\"a\\\"b\\\\\"";
    QTest::newRow("text cyrillic") << field(Field_kind::text, 8) << cp1251("Ключ", 8) << "\"Ключ\"";
    QTest::newRow("text empty") << field(Field_kind::text, 4) << QByteArray(4, '\0') << "\"\"";
    // Floats are stored lowest byte first: 00005f42 is 0x425F0000, which is 55.75.
    QTest::newRow("decimal") << field(Field_kind::decimal, 4) << QByteArray::fromHex("00005f42")
                             << "55.75";
    // 0x3DCCCCCD is not exactly 0.1, but 0.1 is the shortest decimal that reads back as the same
    // float, and format must not write more digits.
    QTest::newRow("decimal shortest")
        << field(Field_kind::decimal, 4) << QByteArray::fromHex("cdcccc3d") << "0.1";
    // The last stored byte is written first, so 01 to 08 in memory reads 08 to 01.
    QTest::newRow("hex bytes") << field(Field_kind::hex, 8)
                               << QByteArray::fromHex("0102030405060708") << "0807060504030201";
    Catalogue_field upper = field(Field_kind::hex, 4);
    // Changes the case of the letters and not the order of the bytes.
    upper.upper_case = true;
    QTest::newRow("hex bytes upper") << upper << QByteArray::fromHex("0d0c0b0a") << "0A0B0C0D";
    QTest::newRow("hex 32") << field(Field_kind::hex32, 4) << QByteArray::fromHex("78563412")
                            << "12345678";
    QTest::newRow("check off") << field(Field_kind::check, 1, TYPE_U8, 0, 1)
                               << QByteArray::fromHex("00") << "off";
    QTest::newRow("check on") << field(Field_kind::check, 1, TYPE_BIT, 0, 1)
                              << QByteArray::fromHex("01") << "on";
    // This kind stores 1 for off and 2 for on, unlike the plain check with its 0 and 1. That
    // leaves 0 for a switch nobody has set.
    QTest::newRow("use switch off")
        << field(Field_kind::use_switch, 1, TYPE_U8) << QByteArray::fromHex("01") << "off";
    QTest::newRow("use switch on")
        << field(Field_kind::use_switch, 1, TYPE_U8) << QByteArray::fromHex("02") << "on";
    QTest::newRow("spin u16") << field(Field_kind::spin, 2, TYPE_U16, 10, 65535)
                              << QByteArray::fromHex("3c00") << "60";
    QTest::newRow("spin u32") << field(Field_kind::spin, 4, TYPE_U32, 0, 2000000000)
                              << QByteArray::fromHex("00943577") << "2000000000";
    // Zero lies below the minimum of 1 and serves as "off"; a nonzero value is written as a plain
    // number, as in the next row.
    QTest::newRow("check and spin off") << field(Field_kind::check_spin, 2, TYPE_U16, 1, 65535)
                                        << QByteArray::fromHex("0000") << "off";
    QTest::newRow("check and spin on")
        << field(Field_kind::check_spin, 1, TYPE_U8, 1, 255) << QByteArray::fromHex("1e") << "30";
    const QStringList ru{QStringLiteral("Выключен"), QStringLiteral("RS-232"),
                         QStringLiteral("RS-485")};
    const QStringList en{QStringLiteral("Off"), QStringLiteral("RS-232"), QStringLiteral("RS-485")};
    QTest::newRow("list") << list_field(TYPE_U8, 1, ru, en) << QByteArray::fromHex("00")
                          << "\"Выключен\"";
    QTest::newRow("list u16") << list_field(TYPE_U16, 2, ru, en) << QByteArray::fromHex("0200")
                              << "\"RS-485\"";
    // Fifteen zero bytes mean that no scenario is set, not a condition on parameter 0.
    QTest::newRow("scenario none")
        << field(Field_kind::scenario, 15) << QByteArray(15, '\0') << "none";
    QTest::newRow("scenario one") << field(Field_kind::scenario, 15)
                                  << scenario_bytes(103, 12.5f, 1, 0, 0, 0, 0) << "103 > 12.5";
    // The second value is written even for "changed", which makes the text long enough to restore
    // all 15 bytes.
    QTest::newRow("scenario two") << field(Field_kind::scenario, 15)
                                  << scenario_bytes(103, 12.5f, 0, 1, 5, 0, 2)
                                  << "103 < 12.5 and 5 changed 0";
}

void tst_settings_text::field_values()
{
    QFETCH(Catalogue_field, field);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // The language is 0, so list rows expect their Russian entry. Checking both directions
    // separately shows which of them broke.
    QCOMPARE(field_value_text::format(field, bytes, 0), std::optional<QString>(text));
    QString error;
    QCOMPARE(field_value_text::parse(field, text, error), std::optional<QByteArray>(bytes));
    QVERIFY(error.isEmpty());
}

// Bytes for which no text would give back the same bytes. format must return nothing for them; a
// settings text then shows such a field as hex:, as the test on PIN switches at the end
// demonstrates.
void tst_settings_text::bytes_the_editor_shows_differently_have_no_text_data()
{
    QTest::addColumn<Catalogue_field>("field");
    QTest::addColumn<QByteArray>("bytes");

    // The explicit length keeps the bytes behind the zero in the test data. A text of "AB" would
    // lose the "CD" when written back.
    QTest::newRow("letters after a zero") << field(Field_kind::text, 5) << QByteArray("AB\0CD", 5);
    // Written as "on" it would come back as 1 and not 5.
    QTest::newRow("switch holding 5")
        << field(Field_kind::check, 1, TYPE_U8, 0, 1) << QByteArray::fromHex("05");
    // Shown as off and on, but switching would store 1 and 2.
    QTest::newRow("use switch never set")
        << field(Field_kind::use_switch, 1, TYPE_U8) << QByteArray::fromHex("00");
    QTest::newRow("use switch holding 3")
        << field(Field_kind::use_switch, 1, TYPE_U8) << QByteArray::fromHex("03");
    // The bytes hold 5 while the range starts at 10, so parse would refuse the number that format
    // would have to write.
    QTest::newRow("below the spin minimum")
        << field(Field_kind::spin, 2, TYPE_U16, 10, 65535) << QByteArray::fromHex("0500");
    // The list has a single entry, number 0, so there is no name for 3.
    QTest::newRow("past the last entry")
        << list_field(TYPE_U8, 1, {QStringLiteral("a")}, {QStringLiteral("a")})
        << QByteArray::fromHex("03");
    // 0x7FC00000 is a NaN, which has no decimal form.
    QTest::newRow("not a number") << field(Field_kind::decimal, 4)
                                  << QByteArray::fromHex("0000c07f");
    QTest::newRow("unknown condition")
        << field(Field_kind::scenario, 15) << scenario_bytes(103, 1, 7, 0, 0, 0, 0);
    // The joining byte is 0, so the text would end after the first condition and drop the 103
    // stored for the second.
    QTest::newRow("unused second condition")
        << field(Field_kind::scenario, 15) << scenario_bytes(103, 1, 1, 0, 103, 0, 0);
    QTest::newRow("unknown parameter")
        << field(Field_kind::scenario, 15) << scenario_bytes(21, 1, 1, 0, 0, 0, 0);
}

void tst_settings_text::bytes_the_editor_shows_differently_have_no_text()
{
    QFETCH(Catalogue_field, field);
    QFETCH(QByteArray, bytes);
    QCOMPARE(field_value_text::format(field, bytes, 0), std::nullopt);
}

void tst_settings_text::values_the_editor_refuses_data()
{
    QTest::addColumn<Catalogue_field>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    // "12a" is short enough for the field's four bytes, so the refusal can come only from the
    // validator.
    Catalogue_field pin = field(Field_kind::text, 4);
    pin.validator = QStringLiteral("[0-9]{1,4}");
    QTest::newRow("text too long") << field(Field_kind::text, 3) << "\"abcd\""
                                   << "the text is longer than 3 characters";
    QTest::newRow("text unquoted") << field(Field_kind::text, 3) << "abc"
                                   << "a text is written in double quotes";
    // The character does not exist in Windows-1251, the code page in which texts are stored.
    QTest::newRow("text outside the code page") << field(Field_kind::text, 8) << "\"☺\""
                                                << "the text has characters the unit cannot store";
    QTest::newRow("validator") << pin << "\"12a\""
                               << "the editor does not take \"12a\"";
    // Two digits are needed for each stored byte, so 8 bytes take exactly 16; a short number is
    // not filled up with zeros.
    QTest::newRow("hex digits") << field(Field_kind::hex, 8) << "0807"
                                << "needs 16 hexadecimal digits";
    QTest::newRow("hex letters") << field(Field_kind::hex32, 4) << "1234567g"
                                 << "needs 8 hexadecimal digits";
    QTest::newRow("decimal") << field(Field_kind::decimal, 4) << "5,5"
                             << "\"5,5\" is not a decimal number";
    QTest::newRow("switch") << field(Field_kind::check, 1, TYPE_U8, 0, 1) << "yes"
                            << "a switch is \"on\" or \"off\"";
    QTest::newRow("spin below") << field(Field_kind::spin, 2, TYPE_U16, 10, 65535) << "9"
                                << "needs a whole number from 10 to 65535";
    // 256 is the first number past the range. The message also offers "off", which this kind takes
    // in addition to its numbers.
    QTest::newRow("spin above") << field(Field_kind::check_spin, 1, TYPE_U8, 1, 255) << "256"
                                << "needs a whole number from 1 to 255 or \"off\"";
    // The lists differ by language and "c" is in neither, so the row fails whichever language is
    // searched.
    QTest::newRow("list") << list_field(TYPE_U8, 1, {QStringLiteral("a")}, {QStringLiteral("b")})
                          << "\"c\""
                          << "not an entry of the list: \"c\"";
    // Parameter 21 is refused here as well as by format in the table above, so it can be neither
    // shown nor entered.
    QTest::newRow("scenario parameter") << field(Field_kind::scenario, 15) << "21 > 1"
                                        << "no state parameter 21";
    // Parameter 5 takes "changed", as in the two-condition row of field_values_data, but a text
    // cannot be compared with a number.
    QTest::newRow("scenario text parameter") << field(Field_kind::scenario, 15) << "5 > 1"
                                             << "parameter 5 is a text: only \"changed\" applies";
    QTest::newRow("scenario range") << field(Field_kind::scenario, 15) << "1041 = 2"
                                    << "2 is out of range for parameter 1041";
    QTest::newRow("scenario condition") << field(Field_kind::scenario, 15) << "103 >= 1"
                                        << "condition \">=\" is none of <, >, changed, =";
}

void tst_settings_text::values_the_editor_refuses()
{
    QFETCH(Catalogue_field, field);
    QFETCH(QString, text);
    QFETCH(QString, error);
    QString said;
    // The message is compared word for word, so a change of wording in parse has to be made in the
    // table too.
    QCOMPARE(field_value_text::parse(field, text, said), std::nullopt);
    QCOMPARE(said, error);
}

void tst_settings_text::catalogue_covers_every_unit_type()
{
    const Settings_catalogue &catalogue = Settings_catalogue::embedded();
    Unit_capabilities probe;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    // For each number the catalogue and Unit_capabilities must agree on whether the type exists.
    for (int type = 0; type <= 255; ++type)
        QCOMPARE(catalogue.has_unit_type(uint8_t(type)),
                 Unit_capabilities::for_unit_type(uint8_t(type), probe));
    // Every kind of editor is on some page.
    QSet<int> kinds;
    // Type 41 alone has to use all ten kinds, which is why it serves as the example type in many
    // tests here. A new kind changes the count below.
    for (const Catalogue_field &f : catalogue.fields(41))
        kinds.insert(int(f.kind));
    QCOMPARE(kinds.size(), 10);
    Settings_catalogue again;
    // Reading the embedded data and writing it again must give the same bytes, so parse may lose
    // nothing that serialize needs.
    QVERIFY(again.parse(Settings_catalogue::embedded_data()));
    QCOMPARE(again.serialize(), Settings_catalogue::embedded_data());
}

void tst_settings_text::round_trips_every_unit_type_data()
{
    QTest::addColumn<int>("unit_type");
    QTest::addColumn<bool>("pattern");
    // Rows come from the catalogue, so a type added there is tested without a change here.
    for (const uint8_t type : Settings_catalogue::embedded().unit_types()) {
        QTest::addRow("%d zeros", type) << int(type) << false;
        QTest::addRow("%d pattern", type) << int(type) << true;
    }
}

void tst_settings_text::round_trips_every_unit_type()
{
    QFETCH(int, unit_type);
    QFETCH(bool, pattern);
    const Settings_catalogue &catalogue = Settings_catalogue::embedded();
    // The pattern is seeded with the type number, so the filling varies from type to type.
    const QByteArray stream = stream_of(uint8_t(unit_type), [&](Device_config &record) {
        if (pattern)
            fill_settings_pattern(record, uint8_t(unit_type));
        else
            give_valid_pin(record); // zeros keep every other setting rule
    });
    // The expected image is put together without going through text, which gives to_image
    // something independent to match, tag included.
    const QByteArray image =
        settings_image::sign(settings_image::header("SETTINGS") + stream, test_key);
    for (int language = 0; language < 2; ++language) {
        const std::optional<QString> text = settings_text::from_stream(stream, language, catalogue);
        QVERIFY(text);
        QVERIFY(text->contains(QStringLiteral("\nunit-type %1\n").arg(unit_type)));
        QString error;
        // No language is passed on the way back: to_image has to read texts written in either one.
        // The error is compared first so that a failure prints its reason.
        const QByteArray again = settings_text::to_image(*text, test_key, catalogue, error);
        QCOMPARE(error, QString());
        QCOMPARE(again, image);
        // from_stream wants the bare stream, so tag and header are cut off the image first. The
        // second text must equal the first, comments included.
        QCOMPARE(settings_text::from_stream(again.mid(settings_image::stream_offset), language,
                                            catalogue),
                 text);
    }
}

void tst_settings_text::text_refusals_name_the_line_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("error");
    // Each line is added to a complete type 41 text. One that passes its own checks would still
    // repeat a setting, which is what the row "given twice" shows.
    QTest::newRow("unknown setting") << "9999/0 = hex:00"
                                     << "unit type 41 has no setting 9999/0";
    // Elements count from 0, and type 41 has two of setting 3002, so 3002/1 is the last.
    QTest::newRow("element past the count") << "3002/2 = hex:00"
                                            << "unit type 41 has no setting 3002/2";
    QTest::newRow("wrong length") << "3102/0 = hex:0000"
                                  << "wrong length: 2 bytes where the setting has 1";
    // The number after the plus sign is a byte offset: two bytes from byte 4 would end at 6, past
    // the 5 the setting has.
    QTest::newRow("past the end") << "3101/0+4 = hex:0000"
                                  << "wrong length: setting 3101/0 has 5 bytes";
    // An offset without hex: must be the first byte of a field. In 3101/0 fields start at 0 and 2,
    // so byte 1 is in the middle of one.
    QTest::newRow("no editor there") << "3101/0+1 = 5"
                                     << "no editor of setting 3101/0 starts at byte 1";
    // The setting is already present in the text, yet the bad value is reported and not the
    // repetition.
    QTest::newRow("refused value") << "3359/0 = 5"
                                   << "needs a whole number from 10 to 65535";
    QTest::newRow("given twice") << "3102/0 = on"
                                 << "byte 0 of setting 3102/0 is given twice";
    QTest::newRow("not a setting line") << "3102 = on"
                                        << "not a setting line: 3102 = on";
    QTest::newRow("another unit type's setting") << "3357/0 = hex:00"
                                                 << "unit type 41 has no setting 3357/0";
    // QChar(0) is joined in because a string literal would be cut at the zero. Even inside a
    // comment the byte is refused.
    QTest::newRow("zero byte in the line")
        << QStringLiteral("# a comment with a zero byte: ") + QChar(0) + QStringLiteral(" here")
        << "the line holds a zero byte (NUL), which no setting's text may contain";
}

void tst_settings_text::text_refusals_name_the_line()
{
    QFETCH(QString, line);
    QFETCH(QString, error);
    const Settings_catalogue &catalogue = Settings_catalogue::embedded();
    QString text = *settings_text::from_stream(valid_zeros(41), 0, catalogue);
    const int number = text.count(QLatin1Char('\n')) + 1;
    // The comment behind the value must be dropped before the line is judged; otherwise it would
    // turn up in messages that quote the line.
    text += line + QStringLiteral("  # added\n");
    const settings_text::Parsed parsed = settings_text::to_stream(text, catalogue);
    QCOMPARE(parsed.error, error);
    QCOMPARE(parsed.error_line, number);
    QVERIFY(parsed.stream.isEmpty());

    QString said;
    // to_image refuses the same text with an empty result and puts the line number in front of the
    // message.
    QVERIFY(settings_text::to_image(text, test_key, catalogue, said).isEmpty());
    QCOMPARE(said, QStringLiteral("line %1: %2").arg(number).arg(error));

    const settings_text::Parsed headless =
        settings_text::to_stream(QStringLiteral("# no type\n3102/0 = on\n"), catalogue);
    QCOMPARE(headless.error_line, 2);
}

// One line of a valid type 41 text replaced: the setting rules (each kind valid, at its
// boundary and beyond it, in the editor's form and as hex:), escapes and zero bytes. The
// window's editors ask the same rules, so the two cannot disagree.
void tst_settings_text::edited_line_refusals_name_it_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("error");
    const QString latitude = QStringLiteral("setting 3301/0: the latitude must be from -90 to 90 "
                                            "degrees");
    const QString longitude = QStringLiteral("setting 3301/0+4: the longitude must be from -180 "
                                             "to 180 degrees");
    const QString address = QStringLiteral(
        "setting 3001/1: a server address is NAME:PORT, IPv4:PORT or [IPv6]:PORT (for example "
        "monitoring.example.com:20332)");
    const QString port = QStringLiteral("setting 3001/1: the port must be from 1 to 65535");
    const QString pin = QStringLiteral("setting 3251/0: the PIN must be four digits");
    const QString phone = QStringLiteral("setting 3253/0: a phone number is \"+\" and digits");
    // An empty error marks a row whose value must be accepted.
    const QString none;
    const auto row = [](const char *name, const char *setting, const QString &value,
                        const QString &error) {
        QTest::newRow(name) << QString::fromLatin1(setting) << value << error;
    };
    row("latitude valid", "3301/0", "55.75", none);
    row("latitude at 90", "3301/0", "90", none);
    row("latitude at -90", "3301/0", "-90", none);
    row("latitude beyond 90", "3301/0", "90.001", latitude);
    row("latitude -95.12345", "3301/0", "-95.12345", latitude);
    // 0000c842 is 0x42C80000, which is 100.0. Raw bytes must pass the same rule as a typed number,
    // or hex: would be a way around the limits.
    row("latitude 100 as hex", "3301/0+0", "hex:0000c842", latitude);
    // The longitude is the second float of the setting, four bytes after the latitude.
    row("longitude valid", "3301/0+4", "37.6", none);
    row("longitude at 180", "3301/0+4", "180", none);
    row("longitude at -180", "3301/0+4", "-180", none);
    row("longitude 180.5", "3301/0+4", "180.5", longitude);
    row("longitude 250.5", "3301/0+4", "250.5", longitude);
    row("address valid", "3001/1", "\"example.org:20332\"", none);
    row("address unused", "3001/1", "\"\"", none);
    row("address port 1", "3001/1", "\"10.0.0.1:1\"", none);
    row("address IPv6 port 65535", "3001/1", "\"[2001:db8::1]:65535\"", none);
    row("address without port", "3001/1", "\"monitoring.example\"", address);
    row("address port 0", "3001/1", "\"example.org:0\"", port);
    row("address port 65536", "3001/1", "\"example.org:65536\"", port);
    // 783a30 spells "x:0" and the 56 digits add 28 zero bytes, 31 in all. The address has a name
    // and a port, so the refusal is about port 0.
    row("address as hex", "3001/1+0", QStringLiteral("hex:783a30") + QString(56, QLatin1Char('0')),
        port);
    row("PIN valid", "3251/0", "\"0000\"", none);
    row("PIN 9999", "3251/0", "\"9999\"", none);
    row("PIN with a letter", "3251/0", "\"12a4\"", pin);
    row("PIN of three digits", "3251/0", "\"123\"", pin);
    // The five bytes spell "12a4" and a closing zero, so the length is right and the letter is
    // what the rule refuses.
    row("PIN with a letter as hex", "3251/0", "hex:3132613400", pin);
    row("phone valid", "3253/0", "\"+79001234567\"", none);
    row("phone none", "3253/0", "\"\"", none);
    row("phone with a blank", "3253/0", "\"+7 900\"", phone);
    row("phone with brackets", "3253/0", "\"8(900)1\"", phone);
    row("unknown escape", "3001/1", "\"a\\qb\"",
        "unknown escape \"\\q\": a text knows only \\\", \\\\ and \\xNN");
    row("zero escape", "3001/1", "\"a\\0b\"",
        "unknown escape \"\\0\": a text knows only \\\", \\\\ and \\xNN");
    // \x needs two digits, and the closing quote comes after the first.
    row("short hex escape", "3001/1", "\"a\\x4\"",
        "unknown escape \"\\x4\": a text knows only \\\", \\\\ and \\xNN");
    // The escape is well formed here, but a zero byte would end the stored text early.
    row("zero byte escaped", "3001/1", "\"a\\x00b\"", "a text cannot hold a zero byte (\\x00)");
    row("quote left open", "3001/1", "\"example.org:1", "the closing double quote is missing");
}

void tst_settings_text::edited_line_refusals_name_it()
{
    QFETCH(QString, setting);
    QFETCH(QString, value);
    QFETCH(QString, error);
    const Settings_catalogue &catalogue = Settings_catalogue::embedded();
    QStringList lines = settings_text::from_stream(valid_zeros(41), 0, catalogue)->split('\n');
    // from_stream writes the field at byte 0 without an offset, so "3001/1+0" has to be looked up
    // as "3001/1". An offset such as +4 stays as it is.
    const QString named = setting.endsWith(QLatin1String("+0")) ? setting.chopped(2) : setting;
    // The name is escaped because the plus sign in "3301/0+4" would otherwise act as a repetition
    // in the pattern.
    const int at = lines.indexOf(
        QRegularExpression(QStringLiteral("^%1 = .*$").arg(QRegularExpression::escape(named))));
    QVERIFY(at >= 0);
    // The line is replaced rather than added, so the setting is not given twice and the new value
    // is the one difference from a valid text.
    lines[at] = QStringLiteral("%1 = %2").arg(setting, value);
    const settings_text::Parsed parsed =
        settings_text::to_stream(lines.join(QLatin1Char('\n')), catalogue);
    QCOMPARE(parsed.error, error);
    // Lines are numbered from 1 and list positions from 0, so the error line is at + 1; a text
    // without an error reports 0.
    QCOMPARE(parsed.error_line, error.isEmpty() ? 0 : at + 1);
    QCOMPARE(parsed.stream.isEmpty(), !error.isEmpty());
}

// A field left out would reach the unit as zeros: the text is refused, naming the setting, the
// field and the line that named the setting.
void tst_settings_text::field_left_out_is_refused()
{
    const Settings_catalogue &catalogue = Settings_catalogue::embedded();
    QStringList lines = settings_text::from_stream(valid_zeros(41), 1, catalogue)->split('\n');
    // Both lines are found before one is removed. The removed line comes after the first, so the
    // position in `first` stays valid.
    const int distance = lines.indexOf(QRegularExpression(QStringLiteral("^3101/0\\+2 = .*$")));
    const int first = lines.indexOf(QRegularExpression(QStringLiteral("^3101/0 = .*$")));
    QVERIFY(distance > first && first > 0);
    lines.removeAt(distance);
    const settings_text::Parsed parsed =
        settings_text::to_stream(lines.join(QLatin1Char('\n')), catalogue);
    QVERIFY2(parsed.error.startsWith(QLatin1String("setting 3101/0 lacks its field 3101/0+2 (")),
             qPrintable(parsed.error));
    // A missing line has no number of its own, so the error points to the line where the setting
    // was first named.
    QCOMPARE(parsed.error_line, first + 1);
    QVERIFY(parsed.stream.isEmpty());
}

// A text with only some settings of its type comes back as that type when asked, and says
// which types the settings fit when it is not.
void tst_settings_text::partial_text_keeps_its_unit_type()
{
    const Settings_catalogue &catalogue = Settings_catalogue::embedded();
    // Leaving out whole settings is allowed, unlike leaving out one field of a setting as in the
    // test above.
    const QString text = QStringLiteral("unit-type 41\n3251/0 = \"1234\"\n");
    const settings_text::Parsed parsed = settings_text::to_stream(text, catalogue);
    QCOMPARE(parsed.error, QString());
    // The stream itself carries no unit type, so without a fourth argument from_stream has to
    // infer one from the settings, and the text says how to ask for another.
    const QString inferred = *settings_text::from_stream(parsed.stream, 0, catalogue);
    QVERIFY2(inferred.contains(QLatin1String("(--unit-type N reads them as another)")),
             qPrintable(inferred));
    const QString kept = *settings_text::from_stream(parsed.stream, 0, catalogue, 41);
    QVERIFY(kept.contains(QLatin1String("\nunit-type 41\n3251/0 = \"1234\"")));
    // A type's whole text with some settings left out still comes back as that type.
    QStringList lines = settings_text::from_stream(valid_zeros(41), 0, catalogue)->split('\n');
    // The negative lookahead keeps the lines that do not start with one of the three settings, so
    // all fields of those settings go together and none is left half given.
    lines = lines.filter(QRegularExpression(QStringLiteral("^(?!3101/|3201/|3301/)")));
    const settings_text::Parsed partial =
        settings_text::to_stream(lines.join(QLatin1Char('\n')), catalogue);
    QCOMPARE(partial.error, QString());
    QVERIFY(settings_text::from_stream(partial.stream, 0, catalogue)
                ->contains(QLatin1String("\nunit-type 41\n")));
    // A setting only some types have narrows the choice.
    const QByteArray only39 =
        settings_text::to_stream(QStringLiteral("unit-type 39\n3357/0 = 1\n"), catalogue).stream;
    QVERIFY(!only39.isEmpty());
    QVERIFY(settings_text::from_stream(only39, 0, catalogue)
                ->contains(QLatin1String("\nunit-type 39\n")));
}

void tst_settings_text::edited_text_changes_only_that_field()
{
    const Settings_catalogue &catalogue = Settings_catalogue::embedded();
    const QByteArray stream = valid_zeros(41);
    QString text = *settings_text::from_stream(stream, 0, catalogue);
    const QRegularExpression server_address(QStringLiteral("^3001/1 = \"\"(.*)$"),
                                            QRegularExpression::MultilineOption);
    QVERIFY(text.contains(server_address));
    // The captured rest of the line is put back after the new value, so the line's comment
    // survives as it would in a text edited by hand.
    text.replace(server_address, QStringLiteral("3001/1 = \"example.org:20332\" \\1"));
    const settings_text::Parsed parsed = settings_text::to_stream(text, catalogue);
    QCOMPARE(parsed.error, QString());
    // An address takes the same space in the stream whether it is empty or filled, so the size
    // must not change.
    QCOMPARE(parsed.stream.size(), stream.size());

    const QVector<Settings_difference> rows =
        settings_diff::compare(stream, parsed.stream, 41, 0, catalogue);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].id, uint16_t(3001));
    QCOMPARE(rows[0].subid, uint16_t(1));
    QCOMPARE(rows[0].unit_value, QStringLiteral("\"\""));
    QCOMPARE(rows[0].file_value, QStringLiteral("\"example.org:20332\""));
}

void tst_settings_text::diff_lists_one_row_per_changed_page()
{
    const Settings_catalogue &catalogue = Settings_catalogue::embedded();
    // The unit side is a fresh record, and the file record below starts out the same, so the
    // fields changed in the loop are the only differences.
    const QByteArray unit = stream_of(41, [](Device_config &) {});
    // The file changes the first field of every page the type has.
    auto file_record = std::make_unique<Device_config>();
    file_record->set_unit_capabilities(41);
    QMap<QString, const Catalogue_field *> first_of_page;
    // The first field met for each Russian page name is kept and later ones are passed over,
    // giving one change per page.
    for (const Catalogue_field &f : catalogue.fields(41))
        if (!first_of_page.contains(f.page[0]))
            first_of_page.insert(f.page[0], &f);
    QVERIFY(first_of_page.size() >= 8);
    QMap<QString, QPair<QString, QString>> expected; // page -> unit's and file's value
    for (const Catalogue_field *f : qAsConst(first_of_page)) {
        // The bytes are changed in the record's storage at the field's offset, without going
        // through write_setting_value.
        uint8_t *at = file_record->find_setting(f->id, f->subid).storage + f->offset;
        // QByteArray copies the old bytes here, so `before` keeps them after the storage is
        // overwritten below.
        const QByteArray before(reinterpret_cast<const char *>(at), f->size);
        const QByteArray after = other_value(*f, before);
        std::memcpy(at, after.constData(), size_t(after.size()));
        // Keyed by the English page name and formatted in language 1, because the comparison below
        // asks for English. format is dereferenced, so both values must have a text.
        expected.insert(f->page[1], {*field_value_text::format(*f, before, 1),
                                     *field_value_text::format(*f, after, 1)});
    }
    const QVector<Settings_difference> rows =
        settings_diff::compare(unit, file_record->build_settings_stream(), 41, 1, catalogue);
    // With equal counts and each row's page looked up below, an extra row or a missing page makes
    // the test fail.
    QCOMPARE(rows.size(), expected.size());
    for (const Settings_difference &row : rows) {
        QVERIFY2(expected.contains(row.page), qPrintable(row.page));
        QCOMPARE(row.unit_value, expected[row.page].first);
        QCOMPARE(row.file_value, expected[row.page].second);
        QVERIFY(!row.caption.isEmpty());
    }
}

void tst_settings_text::diff_skips_what_the_unit_would_not_take()
{
    const Settings_catalogue &catalogue = Settings_catalogue::embedded();
    // A type 41 file against a type 40 unit: the second SIM card and the keys are not there.
    const QByteArray file = stream_of(41, [](Device_config &r) { fill_settings_pattern(r, 3); });
    const QByteArray unit = stream_of(40, [](Device_config &r) { fill_settings_pattern(r, 3); });
    // The unit's type is passed, not the file's, so settings that exist only for type 41 must give
    // no row. Comparing the unit with itself must give none at all.
    for (const Settings_difference &row : settings_diff::compare(unit, file, 40, 0, catalogue)) {
        QVERIFY(!(row.id == 3002 && row.subid == 1));
        QVERIFY(row.id != 3254);
    }
    QVERIFY(settings_diff::compare(unit, unit, 40, 0, catalogue).isEmpty());
}

// No ordinary editor holds the servers' use-PIN switches and the SIM cards' balance request
// codes: they still read as the page shows them, under their captions, in text and in a diff.
void tst_settings_text::pin_switches_and_balance_codes_read_as_on_their_page()
{
    const Settings_catalogue &catalogue = Settings_catalogue::embedded();
    const auto unit_settings = [](Device_config &r) {
        // A failed QVERIFY returns from the lambda only, not from the test, but the test still
        // counts as failed.
        QVERIFY(r.write_setting_value(3006, 0, QByteArray::fromHex("02")));
        QVERIFY(r.write_setting_value(3006, 1, QByteArray::fromHex("01")));
        QVERIFY(r.write_setting_value(3003, 0, cp1251("*100#", 8)));
    };
    const QByteArray unit = stream_of(41, unit_settings);
    const QString text = *settings_text::from_stream(unit, 0, catalogue);
    // The line breaks at the ends make each comparison cover the whole caption. In "3006/2+0" the
    // offset marks hex bytes given for a field and not for the whole setting.
    const char *const lines[] = {
        "3006/0 = on  # Соединение: Настройки сервера 1: Использовать PIN для этого сервера\n",
        "3006/1 = off  # Соединение: Настройки сервера 2: Использовать PIN для этого сервера\n",
        // Never switched: the page shows it off, and it stays 0 until switched.
        "3006/2+0 = hex:00  # Соединение: Настройки сервера 3: Использовать PIN для этого "
        "сервера\n",
        "3003/0 = \"*100#\"  # Соединение: Настройки SIM-карты 1: Код запроса баланса SIM\n",
        "3003/1 = \"\"  # Соединение: Настройки SIM-карты 2: Код запроса баланса SIM\n",
    };
    for (const char *line : lines)
        QVERIFY2(text.contains(QString::fromUtf8(line)), line);

    // The file starts from the unit's settings and changes one switch and one code, so exactly two
    // rows are due.
    const QByteArray file = stream_of(41, [&](Device_config &r) {
        unit_settings(r);
        QVERIFY(r.write_setting_value(3006, 2, QByteArray::fromHex("02")));
        QVERIFY(r.write_setting_value(3003, 1, cp1251("*102#", 8)));
    });
    // Rows are collected by id, and a QMap returns its keys sorted, so the check does not depend
    // on the order in which compare lists them.
    QMap<uint16_t, Settings_difference> rows;
    for (const Settings_difference &row : settings_diff::compare(unit, file, 41, 1, catalogue))
        rows.insert(row.id, row);
    QCOMPARE(rows.keys(), (QList<uint16_t>{3003, 3006}));
    QCOMPARE(rows[3006].subid, uint16_t(2));
    QCOMPARE(rows[3006].page, QStringLiteral("Server connection"));
    QCOMPARE(rows[3006].caption, QStringLiteral("Server 3 settings: Use a PIN for this server"));
    // A switch nobody has set has no on or off in a diff either, so the unit's side shows its raw
    // byte.
    QCOMPARE(rows[3006].unit_value, QStringLiteral("hex:00"));
    QCOMPARE(rows[3006].file_value, QStringLiteral("on"));
    QCOMPARE(rows[3003].subid, uint16_t(1));
    QCOMPARE(rows[3003].caption, QStringLiteral("SIM card 2 settings: SIM balance request code"));
    QCOMPARE(rows[3003].unit_value, QStringLiteral("\"\""));
    QCOMPARE(rows[3003].file_value, QStringLiteral("\"*102#\""));
}

// The tests run with a core application and without a GUI.
QTEST_GUILESS_MAIN(tst_settings_text)
#include "tst_settings_text.moc"
