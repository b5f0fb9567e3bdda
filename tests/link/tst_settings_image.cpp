/*
 * Pins down the binary settings image: how build lays it out and signs it, how check judges it and
 * what apply does with it. The tests fill a Device_config of some unit type, build an image or a
 * stream from it and compare settings streams afterwards. check is driven by a table of damaged
 * images. apply is shown to look at neither tag nor header, so a caller that wants those judged
 * has to run check first. The last test covers the record's own count of settings not yet filled.
 */
#include "device_config.h"
#include "settings_pattern.h"
#include "settings_image.h"
#include "tea_mac.h"

#include <QtTest>

namespace
{

const Signing_key demo_key = {0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};


} // namespace

class tst_settings_image : public QObject
{
    Q_OBJECT

private slots:
    void image_is_tag_header_and_stream();
    void round_trip_restores_every_setting();
    void first_24_bytes_are_not_examined();
    void header_only_image_applies_nothing();
    void check_data();
    void check();
    void applied_settings_count_as_filled();
};

void tst_settings_image::image_is_tag_header_and_stream()
{
    // The layout under test is an 8-byte tag, a 16-byte header (the name padded with zeros) and
    // the settings stream from byte 24 on.
    Device_config record;
    record.set_unit_capabilities(41);
    fill_settings_pattern(record, 3);
    const QByteArray image = settings_image::build(record, demo_key);
    const QByteArray stream = record.build_settings_stream();

    QCOMPARE(image.size(), 24 + stream.size());
    QCOMPARE(image.mid(8, 16), QByteArray("SETTINGS") + QByteArray(8, '\0'));
    QCOMPARE(image.mid(24), stream);

    // The tag is computed again by hand over the bytes after it, so it covers header and stream
    // but not itself.
    mac_context ctx;
    mac_init(ctx, demo_key.data());
    const QByteArray body = image.mid(8);
    // mac_absorb takes its length as uint16_t, so the body goes in by pieces: 2500 bytes would be
    // 1000, 1000 and 500. The comparison below also shows that this split gives the same tag as
    // sign.
    for (int done = 0; done < body.size(); done += 1000)
        mac_absorb(ctx, reinterpret_cast<const uint8_t *>(body.constData()) + done,
                   uint16_t(qMin(1000, body.size() - done)));
    mac_finish(ctx);
    uint8_t tag[8];
    mac_tag(ctx, tag);
    QCOMPARE(image.left(8), QByteArray(reinterpret_cast<const char *>(tag), 8));
}

void tst_settings_image::round_trip_restores_every_setting()
{
    Device_config source;
    source.set_unit_capabilities(36);
    fill_settings_pattern(source, 0x40);
    Device_config target;
    target.set_unit_capabilities(36);

    // An empty result means that apply turned nothing down. Both records have type 36, so their
    // streams can be compared byte by byte.
    const auto rejected = settings_image::apply(target, settings_image::build(source, demo_key));
    QVERIFY(rejected.isEmpty());
    QCOMPARE(target.build_settings_stream(), source.build_settings_stream());
}

void tst_settings_image::first_24_bytes_are_not_examined()
{
    Device_config source;
    source.set_unit_capabilities(45);
    fill_settings_pattern(source, 9);
    QByteArray image = settings_image::build(source, demo_key);
    // Tag and header are both made wrong here, yet the settings behind them must still arrive
    // unchanged.
    image.replace(0, 24, QByteArray(24, '\xA5'));

    Device_config target;
    target.set_unit_capabilities(45);
    QVERIFY(settings_image::apply(target, image).isEmpty());
    QCOMPARE(target.build_settings_stream(), source.build_settings_stream());
}

void tst_settings_image::header_only_image_applies_nothing()
{
    Device_config record;
    record.set_unit_capabilities(41);
    const QByteArray before = record.build_settings_stream();
    // sign puts its 8-byte tag before the 16 header bytes, which makes the 24 checked below.
    const QByteArray header_only =
        settings_image::sign(settings_image::header("SETTINGS"), demo_key);
    QCOMPARE(header_only.size(), 24);
    QVERIFY(settings_image::apply(record, header_only).isEmpty());
    QCOMPARE(record.build_settings_stream(), before);
}

// Every image is checked whole before use; each row damages a good image of unit type 40 in
// one way. The structure is judged before the signature.
void tst_settings_image::check_data()
{
    using V = settings_image::Verdict;
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<bool>("with_key");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<int>("bad_record_offset");
    Device_config record;
    record.set_unit_capabilities(40);
    fill_settings_pattern(record, 5);
    const QByteArray good = settings_image::build(record, demo_key);
    // The body is the part the tag covers. Rows that go through signed_body carry a matching tag,
    // so their verdict comes from the damage and not from the signature.
    const QByteArray body = good.mid(8);
    auto signed_body = [](const QByteArray &b) { return settings_image::sign(b, demo_key); };
    QByteArray long_length = body;
    // A record starts with id, subid and length, two little-endian bytes each, so the length
    // begins at byte 4 of the record, behind the body's 16 header bytes. Counted in the image, the
    // record starts at 8 + 16 = 24, the offset its row expects.
    long_length[4 + 16] = char(36); // the first record (3001/0, 35 bytes) claims 36
    const QByteArray unknown = body + QByteArray::fromHex("0f2700000300010203"); // id 9999

    // An offset of -1 goes with every verdict but bad_record, which gives the start of the faulty
    // record counted from the image's first byte, tag included.
    QTest::newRow("good") << good << true << int(V::ok) << -1;
    QTest::newRow("good, no key") << good << false << int(V::no_key) << -1;
    QTest::newRow("another key") << settings_image::sign(body, {1, 2, 3, 4}) << true
                                 << int(V::bad_signature) << -1;
    // The old tag stays in front of the changed contents. The row needs a good image that does not
    // already end in 'x'.
    QTest::newRow("a byte changed") << good.left(good.size() - 1) + 'x' << true
                                    << int(V::bad_signature) << -1;
    QTest::newRow("empty") << QByteArray() << true << int(V::empty) << -1;
    // One byte less than tag and header together. The next row has exactly 24 bytes, so it passes
    // the size test and fails for want of records.
    QTest::newRow("23 bytes") << good.left(23) << true << int(V::too_short) << -1;
    QTest::newRow("header only") << signed_body(body.left(16)) << true << int(V::no_records)
                                 << -1;
    QTest::newRow("another header") << signed_body(settings_image::header("CANPRO") +
                                                   body.mid(16))
                                    << true << int(V::bad_header) << -1;
    // The bytes read as id 0x0C1E = 3102, subid 0, length 1. The added record begins where the
    // good image ended, hence good.size().
    QTest::newRow("value cut short") // 3102/0 announces one byte; none follows
        << signed_body(body + QByteArray::fromHex("1e0c00000100")) << true << int(V::bad_record)
        << good.size();
    // A record header takes six bytes, so five cannot be read as one.
    QTest::newRow("record header cut short") << signed_body(body + QByteArray(5, '\0')) << true
                                             << int(V::bad_record) << good.size();
    QTest::newRow("length no unit type gives") << signed_body(long_length) << true
                                               << int(V::bad_record) << 24;
    // An unknown id is no fault as long as its record is whole, whereas a known setting with a
    // wrong length is refused in the row above.
    QTest::newRow("setting no unit type has") << signed_body(unknown) << true << int(V::ok) << -1;
    // The added zeros alone make 64 KiB, so the image is past the limit whatever the settings
    // before them take.
    QTest::newRow("over 64 KiB") << signed_body(body + QByteArray(65536, '\0')) << true
                                 << int(V::too_large) << -1;
}

void tst_settings_image::check()
{
    QFETCH(QByteArray, image);
    QFETCH(bool, with_key);
    QFETCH(int, verdict);
    QFETCH(int, bad_record_offset);
    // std::nullopt stands for having no key. The verdict travels as an int, so the enum needs no
    // metatype declaration for the table.
    const settings_image::Check check =
        settings_image::check(image, with_key ? std::optional<Signing_key>(demo_key) : std::nullopt);
    QCOMPARE(int(check.verdict), verdict);
    QCOMPARE(check.bad_record_offset, bad_record_offset);
}

// Only settings applied from a unit's stream or a file count as the unit's: a fresh record, or
// one filled for another unit type, would blank settings on upload.
void tst_settings_image::applied_settings_count_as_filled()
{
    Device_config type40;
    type40.set_unit_capabilities(40);
    const QByteArray stream40 = type40.build_settings_stream();
    Device_config record;
    record.set_unit_capabilities(41);
    const int all = record.unfilled_settings();
    QVERIFY(all > 300);
    record.apply_settings_stream(stream40);
    const int missing = record.unfilled_settings();
    QVERIFY(missing > 0 && missing < all); // type 40 lacks keys, sensors and more
    // The record's own stream changes no value but holds all settings of type 41, so the count
    // falls to zero: being applied is what counts, not being different.
    record.apply_settings_stream(record.build_settings_stream());
    QCOMPARE(record.unfilled_settings(), 0);
    record.forget_filled_settings();
    QCOMPARE(record.unfilled_settings(), all);
}

// The tests run without an application object. The moc output is included because the Q_OBJECT
// class is defined in this .cpp.
QTEST_APPLESS_MAIN(tst_settings_image)
#include "tst_settings_image.moc"
