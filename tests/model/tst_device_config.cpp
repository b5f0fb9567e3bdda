/*
 * Checks that Device_config enumerates, finds, stores and streams settings according to the unit
 * type given to set_unit_capabilities. Each table of unit types and expected values feeds the test
 * of the same name, which runs once per row with a fresh Device_config, so nothing carries over
 * between rows. The stream tests lean on two helpers: records_of lists the headers of a built
 * stream, and record_bytes makes single records, including ones whose length field does not fit
 * the value. The unit type is set before settings are touched, because what a record accepts
 * depends on it.
 */
#include "device_config.h"
#include "settings_pattern.h"

#include <QtTest>

#include <set>

namespace {

// The round trip runs once for each of these, and the enumeration table below has a row for each,
// so a new type belongs in both places.
const QList<int> unit_types = {36, 37, 38, 39, 40, 41, 42, 45};

struct Record_header {
    uint16_t id, subid, length;
};

// Walks a stream of records, each made of three little-endian 16-bit fields (id, subid, length)
// and then the value. A record at offset 0 with length 4 is followed by one at offset 10. The walk
// ends when fewer than six bytes remain; a length that points past the end simply ends it, as the
// value bytes are not read.
QList<Record_header> records_of(const QByteArray &stream)
{
    QList<Record_header> records;
    // The bytes must be unsigned: with a signed char, a low byte of 0x9D would be sign-extended
    // and its set bits would spoil the high byte.
    const auto *b = reinterpret_cast<const uint8_t *>(stream.constData());
    for (int p = 0; p + 6 <= stream.size();) {
        const Record_header r{uint16_t(b[p] | b[p + 1] << 8), uint16_t(b[p + 2] | b[p + 3] << 8),
                              uint16_t(b[p + 4] | b[p + 5] << 8)};
        records << r;
        p += 6 + r.length;
    }
    return records;
}

// A length of zero or more overrides the real size in the header: four value bytes with length 9
// make a record that promises five bytes which do not follow.
QByteArray record_bytes(uint16_t id, uint16_t subid, const QByteArray &value, int length = -1)
{
    const uint16_t n = uint16_t(length < 0 ? value.size() : length);
    const char header[6] = {char(id), char(id >> 8), char(subid), char(subid >> 8), char(n), char(n >> 8)};
    // The explicit count of 6 is needed because the header contains zero bytes, for instance both
    // bytes of subid 0.
    return QByteArray(header, 6) + value;
}


} // namespace

class tst_device_config : public QObject
{
    Q_OBJECT

private slots:
    void enumeration_follows_capabilities_data();
    void enumeration_follows_capabilities();
    void unit_without_options_lists_none_of_them();
    void find_setting_data();
    void find_setting();
    void param_supported_data();
    void param_supported();
    void unknown_unit_type_changes_nothing();
    void counted_inputs_keep_their_own_values();
    void stream_round_trip_is_byte_identical_data();
    void stream_round_trip_is_byte_identical();
    void apply_reports_what_it_cannot_apply();
    void apply_never_reads_past_the_end_data();
    void apply_never_reads_past_the_end();
};

// Index count and the fixed rows left out, per unit type. The counts follow from the capability
// table: 74 fixed rows, then sim x2, 366 per-parameter settings and the counted arrays.
void tst_device_config::enumeration_follows_capabilities_data()
{
    QTest::addColumn<int>("unit_type");
    QTest::addColumn<int>("indices");
    QTest::addColumn<QList<int>>("absent_rows");
    // An absent row still takes up an index and stays in the count: unit 40 leaves out ten fixed
    // rows, yet the 74 fixed indices are all part of its 536.
    QTest::newRow("36") << 36 << 656 << QList<int>{3357};
    QTest::newRow("37") << 37 << 656 << QList<int>{3357, 3370, 3202, 3362};
    QTest::newRow("38") << 38 << 634 << QList<int>{3357, 3369, 3368};
    QTest::newRow("39") << 39 << 658 << QList<int>{};
    QTest::newRow("40") << 40 << 536
                        << QList<int>{3357, 3363, 3364, 3369, 3365, 3366, 3368, 3370, 3202, 3362};
    QTest::newRow("41") << 41 << 666 << QList<int>{3357};
    QTest::newRow("42") << 42 << 658 << QList<int>{3357, 3370, 3202, 3362};
    QTest::newRow("45") << 45 << 527
                        << QList<int>{3357, 3363, 3369, 3365, 3366, 3368};
}

void tst_device_config::enumeration_follows_capabilities()
{
    QFETCH(int, unit_type);
    QFETCH(int, indices);
    QFETCH(QList<int>, absent_rows);
    Device_config record;
    record.set_unit_capabilities(uint8_t(unit_type));

    std::set<int> skipped_rows;
    int index = 0;
    // The sign of result tells the cases apart: 0 ends the list, a negative value marks an index
    // this unit does not offer, and a positive one a setting it does. The upper bound keeps the
    // loop finite if no 0 ever comes.
    for (; index < Device_config::max_setting_index; ++index) {
        const Indexed_setting s = record.setting_by_index(uint16_t(index));
        if (s.result == 0)
            break;
        // Gaps are compared with the table only within the fixed rows. Past them, a 3004 entry may
        // be negative for an unsupported parameter, while other entries have to be positive.
        if (index < 74 && s.result < 0)
            skipped_rows.insert(s.id);
        if (s.id == 3004) // per-parameter settings: offered exactly for supported parameters
            QCOMPARE(s.result > 0, record.param_supported(s.subid));
        else if (index >= 74)
            QVERIFY(s.result > 0);
    }
    // Indices start at 0, so the first one that answers 0 equals the number of indices before it.
    QCOMPARE(index, indices);
    QCOMPARE(skipped_rows, std::set<int>(absent_rows.begin(), absent_rows.end()));
    // The list must stay ended further on: for unit 36 the loop stops at 656, and this asks for
    // 657.
    QCOMPARE(int(record.setting_by_index(uint16_t(indices + 1)).result), 0);
}

void tst_device_config::unit_without_options_lists_none_of_them()
{
    Device_config record;
    record.set_unit_capabilities(40);
    // The first nine ids are the fixed rows that the table above marks absent on unit 40, apart
    // from 3357; the last three are additional. Checking the built stream shows that settings left
    // out of the enumeration are not sent either.
    const std::set<int> never = {3202, 3362, 3363, 3364, 3365, 3366, 3368, 3369, 3370,
                                 3254, 3356, 5035};
    for (const Record_header &r : records_of(record.build_settings_stream())) {
        QVERIFY2(!never.count(r.id), qPrintable(QString::number(r.id)));
        if (r.id == 3004)
            QVERIFY2(record.param_supported(r.subid), qPrintable(QString::number(r.subid)));
    }
}

void tst_device_config::find_setting_data()
{
    QTest::addColumn<int>("unit_type");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("subid");
    QTest::addColumn<int>("size");
    // An expected size of 0 stands for "not found". The second SIM is asked of two units, so a
    // lookup that ignores the unit type fails one of the rows.
    QTest::newRow("second SIM, one-SIM unit") << 36 << 3002 << 1 << 0;
    QTest::newRow("second SIM, two-SIM unit") << 41 << 3002 << 1 << 62;
    // The subid of 3004 is a parameter number: parameter 1 has a 4-byte setting, while 21 names no
    // parameter and gets nothing.
    QTest::newRow("3004 of parameter 1") << 36 << 3004 << 1 << 4;
    QTest::newRow("3004 of no parameter") << 36 << 3004 << 21 << 0;
    QTest::newRow("CAN program without CAN") << 37 << 3370 << 0 << 0;
    QTest::newRow("CAN program with CAN") << 36 << 3370 << 0 << 3;
    QTest::newRow("third output of two") << 36 << 1063 << 0 << 0;
    QTest::newRow("third output of four") << 45 << 1063 << 0 << 1;
    // Setting 3363 is among the absent rows of unit 40 in the enumeration table, yet find_setting
    // must still return its two bytes. Lookup is therefore not simply a search through the offered
    // indices.
    QTest::newRow("authorisation not enumerated but found") << 40 << 3363 << 0 << 2;
    QTest::newRow("scalar with subid") << 41 << 3102 << 1 << 0;
    // Subids count from 0, so subid 3 is the fourth server row and subid 4 is already one too
    // many.
    QTest::newRow("server row 4") << 41 << 3001 << 3 << 35;
    QTest::newRow("server row 5") << 41 << 3001 << 4 << 0;
    QTest::newRow("tenth key") << 41 << 3254 << 9 << 8;
    QTest::newRow("key on keyless unit") << 40 << 3254 << 0 << 0;
    QTest::newRow("odometer counter") << 40 << 113 << 0 << 4;
    QTest::newRow("traffic counter") << 41 << 2015 << 0 << 4;
    QTest::newRow("last extension output") << 41 << 1355 << 0 << 1;
    QTest::newRow("extension output, none") << 40 << 1341 << 0 << 0;
    QTest::newRow("unknown id") << 41 << 4242 << 0 << 0;
}

void tst_device_config::find_setting()
{
    QFETCH(int, unit_type);
    QFETCH(int, id);
    QFETCH(int, subid);
    QFETCH(int, size);
    Device_config record;
    record.set_unit_capabilities(uint8_t(unit_type));
    const Setting_ref found = record.find_setting(uint16_t(id), uint16_t(subid));
    QCOMPARE(int(found.size), size);
    // The storage pointer is checked only for a setting that was found; the test demands nothing
    // of it for a miss.
    if (size)
        QVERIFY(found.storage);
}

void tst_device_config::param_supported_data()
{
    QTest::addColumn<int>("unit_type");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("supported");
    // Asked of unit 41, which supports ids that other units refuse, such as 1257 and 1044 below,
    // so a refusal here does not come from a unit with few options.
    for (int never : {1, 6, 7, 12, 111, 1246, 1247, 1248, 1255, 2006, 2007, 2998, 2999})
        QTest::addRow("never %d", never) << 41 << never << false;
    QTest::newRow("IMEI") << 40 << 5 << true;
    QTest::newRow("ignition") << 45 << 1241 << true;
    // Ids 1257 and 1044 are each asked of two units with opposite answers, so a fixed answer per
    // id cannot pass.
    QTest::newRow("authorisation key on 40") << 40 << 1257 << false;
    QTest::newRow("authorisation key on 41") << 41 << 1257 << true;
    QTest::newRow("battery on 45") << 45 << 1253 << false;
    QTest::newRow("fourth digital input on 41") << 41 << 1044 << true;
    QTest::newRow("fourth digital input on 36") << 36 << 1044 << false;
    QTest::newRow("analog input on 45") << 45 << 1001 << false;
    QTest::newRow("tamper on 39") << 39 << 1202 << true;
    QTest::newRow("geozone 50") << 36 << 166 << true;
    QTest::newRow("CAN numeric on 37") << 37 << 2101 << false;
    QTest::newRow("CAN special on 45") << 45 << 2303 << true;
    QTest::newRow("extension input on 40") << 40 << 1321 << false;
    QTest::newRow("extension output 15") << 36 << 1355 << true;
    QTest::newRow("radio tags whatever the type") << 40 << 1657 << true;
    QTest::newRow("scales whatever the type") << 40 << 1672 << true;
}

void tst_device_config::param_supported()
{
    QFETCH(int, unit_type);
    QFETCH(int, id);
    QFETCH(bool, supported);
    Device_config record;
    record.set_unit_capabilities(uint8_t(unit_type));
    QCOMPARE(record.param_supported(uint16_t(id)), supported);
}

void tst_device_config::unknown_unit_type_changes_nothing()
{
    Device_config record;
    // On a fresh record the unknown type must leave the geozone count at 0.
    record.set_unit_capabilities(99);
    QCOMPARE(int(record.caps().geozone_count), 0);
    record.set_unit_capabilities(41);
    // 43 is not in unit_types although it lies between 42 and 45, so a mere range check would let
    // it through. The values set for unit 41 have to survive, among them its four digital inputs.
    record.set_unit_capabilities(43);
    QCOMPARE(int(record.caps().digital_input_count), 4);
    QCOMPARE(int(record.always_valid()), 1);
}

void tst_device_config::counted_inputs_keep_their_own_values()
{
    Device_config record;
    record.set_unit_capabilities(41);
    // Input i gets 10 + i in setting 3351 and 20 + i in 3352, eight different values, so two
    // inputs or settings that shared a byte would show up in the reads below.
    for (uint16_t i = 0; i < 4; ++i) {
        QVERIFY(record.write_setting_value(3351, i, QByteArray(1, char(10 + i))));
        QVERIFY(record.write_setting_value(3352, i, QByteArray(1, char(20 + i))));
    }
    // Changing one input must leave its neighbour (13 at subid 3) and the other setting (20 at
    // subid 0) as they were.
    QVERIFY(record.write_setting_value(3351, 2, QByteArray(1, char(99))));
    QCOMPARE(record.read_setting_value(3352, 0), QByteArray(1, char(20)));
    QCOMPARE(record.read_setting_value(3351, 3), QByteArray(1, char(13)));
    QCOMPARE(record.read_setting_value(3351, 2), QByteArray(1, char(99)));
    QVERIFY(!record.write_setting_value(3351, 0, QByteArray(2, '\0'))); // wrong size
}

void tst_device_config::stream_round_trip_is_byte_identical_data()
{
    QTest::addColumn<int>("unit_type");
    for (int type : unit_types)
        QTest::addRow("%d", type) << type;
}

// Filling one record, streaming it, applying the stream to a second record and streaming that
// again must give the same bytes, which covers the order and headers of the records as well as
// their values. The target gets the same unit type first, since settings the unit lacks would be
// rejected.
void tst_device_config::stream_round_trip_is_byte_identical()
{
    QFETCH(int, unit_type);
    Device_config source;
    source.set_unit_capabilities(uint8_t(unit_type));
    fill_settings_pattern(source, uint8_t(unit_type));
    const QByteArray stream = source.build_settings_stream();

    Device_config target;
    target.set_unit_capabilities(uint8_t(unit_type));
    QVERIFY(target.apply_settings_stream(stream).isEmpty());
    QCOMPARE(target.build_settings_stream(), stream);

    // Matches the enumeration table, where 39 is the only type without 3357 among its absent rows.
    const bool lists_ignition_input = unit_type == 39;
    bool found = false;
    for (const Record_header &r : records_of(stream))
        found |= r.id == 3357;
    QCOMPARE(found, lists_ignition_input);
}

void tst_device_config::apply_reports_what_it_cannot_apply()
{
    Device_config record;
    record.set_unit_capabilities(36);
    // Gives 3102 a known value, so that the wrong-length record below can be shown to leave it
    // alone.
    QVERIFY(record.write_setting_value(3102, 0, QByteArray(1, '\x05')));

    // Two good records follow the four bad ones, so a rejection must not stop the rest from being
    // applied. The empty unknown record matters because its length of 0 equals the size that
    // find_setting reports for an unknown id; comparing lengths alone would accept it.
    const QByteArray stream = record_bytes(3102, 0, QByteArray("\x01\x02", 2)) // wrong length
                              + record_bytes(4242, 0, QByteArray("\x07", 1))  // unknown
                              + record_bytes(4243, 0, QByteArray())           // unknown, empty
                              + record_bytes(3002, 1, QByteArray(62, 'x'))    // no 2nd SIM on 36
                              + record_bytes(3103, 0, QByteArray("\x01", 1))
                              + record_bytes(3103, 0, QByteArray("\x02", 1)); // later one wins
    const QVector<Rejected_record> rejected = record.apply_settings_stream(stream);

    // Rejections come in stream order. registry_size tells a known setting with the wrong length
    // (1 for 3102, which was sent 2 bytes) from an unknown id (0).
    QCOMPARE(rejected.size(), 4);
    QCOMPARE(int(rejected[0].id), 3102);
    QCOMPARE(int(rejected[0].length), 2);
    QCOMPARE(int(rejected[0].registry_size), 1);
    QCOMPARE(int(rejected[1].id), 4242);
    QCOMPARE(int(rejected[1].registry_size), 0);
    QCOMPARE(int(rejected[2].id), 4243);
    QCOMPARE(int(rejected[3].id), 3002);
    QCOMPARE(int(rejected[3].subid), 1);
    QCOMPARE(record.read_setting_value(3102, 0), QByteArray(1, '\x05'));
    QCOMPARE(record.read_setting_value(3103, 0), QByteArray(1, '\x02'));
}

void tst_device_config::apply_never_reads_past_the_end_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<int>("rejected");
    const QByteArray value_cut = record_bytes(3201, 0, QByteArray(4, 'v'), 9);
    QTest::newRow("value cut short") << value_cut << 1;
    // Three bytes are too few for a six-byte header, so there is no complete record to report and
    // the rejection count stays 0.
    QTest::newRow("header cut short") << QByteArray("\x9D\x0C\x00", 3) << 0;
    // 0xFFFF is the largest length the 16-bit field can hold, and no value byte follows it.
    QTest::newRow("huge length") << record_bytes(3104, 0, QByteArray(), 0xFFFF) << 1;
}

void tst_device_config::apply_never_reads_past_the_end()
{
    QFETCH(QByteArray, tail);
    QFETCH(int, rejected);
    Device_config record;
    record.set_unit_capabilities(41);
    // Kept to show that the four bytes present in the cut record are not written as a partial
    // value.
    const QByteArray before = record.read_setting_value(3201, 0);
    // Copy into an exact-size buffer so that a read past the end is caught by the sanitizer.
    const QByteArray stream = record_bytes(3105, 0, QByteArray("\x01", 1)) + tail;
    const QVector<Rejected_record> result =
        record.apply_settings_stream(QByteArray(stream.constData(), stream.size()));
    QCOMPARE(result.size(), rejected);
    // The cut header gives an empty result, on which last() must not be called.
    if (rejected)
        QVERIFY(result.last().truncated);
    // The complete record ahead of the bad tail is still applied; a stream is not taken as all or
    // nothing.
    QCOMPARE(record.read_setting_value(3105, 0), QByteArray(1, '\x01'));
    QCOMPARE(record.read_setting_value(3201, 0), before);
}

// No application object is created, as these tests need no event loop. The moc file is included
// below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_APPLESS_MAIN(tst_device_config)
#include "tst_device_config.moc"
