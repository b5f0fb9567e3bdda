#include "frame_assembler.h"
#include "simulated_unit.h"
#include "unit_catalogue.h"
#include "unit_client.h"

#include "crc32.h"

#include <QTest>
#include <QTextCodec>

#include <cstring>
#include <memory>

// Qt Test finds tests through the private slots. A slot ending in _data fills the table for the
// slot of the same name, which then runs once per row and fetches the columns by name, so column
// names and types must agree between the two.
class Tst_simulated_unit : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each row, but after the _data slot has filled the table. A _data slot therefore
    // must not count on unit or client.
    void init();

    void pin_decides_authorisation_data();
    void pin_decides_authorisation();
    void requests_need_the_pin();
    void read_reply_carries_id_size_and_value();
    void catalogue_values_have_catalogue_sizes_data();
    void catalogue_values_have_catalogue_sizes();
    void settings_stream_lists_the_type_settings_data();
    void settings_stream_lists_the_type_settings();
    void writes_data();
    void writes();
    void commands_data();
    void commands();
    void acquisition_learns_presented_ids_data();
    void acquisition_learns_presented_ids();
    void settings_upload_round_trip_data();
    void settings_upload_round_trip();
    void refused_uploads_data();
    void refused_uploads();
    void firmware_upload_sizes_data();
    void firmware_upload_sizes();
    void log_download_in_configurator_order();
    void download_refusals_data();
    void download_refusals();
    void can_update_progress_rises_after_canpro();
    void faults_change_the_answer_data();
    void faults_change_the_answer();
    void fault_counting();
    void fault_text_errors_data();
    void fault_text_errors();
    void close_after_counts_requests();
    void assembler_reassembles_any_split();

private:
    // Replaces unit and client but leaves the fault plan as it is, so an armed fault carries over
    // to the new unit.
    void make_unit(uint8_t unit_type);

    // The client is built on *unit and on faults, so both must outlive it. Members are destroyed
    // in reverse order of declaration, which takes the client first; keep this order.
    std::unique_ptr<Simulated_unit> unit;
    Fault_plan faults;
    std::unique_ptr<Unit_client> client;
};

void Tst_simulated_unit::init()
{
    // One test object serves the whole run, so a fault left armed by one test or row would
    // otherwise hit the next.
    faults.clear();
    make_unit(36);
}

void Tst_simulated_unit::make_unit(uint8_t unit_type)
{
    // This assignment destroys the old unit while the old client is still tied to it. The next
    // line replaces that client, and nothing may be sent in between.
    unit = std::make_unique<Simulated_unit>(Unit_client::options(unit_type));
    client = std::make_unique<Unit_client>(*unit, faults);
}

void Tst_simulated_unit::pin_decides_authorisation_data()
{
    QTest::addColumn<QByteArray>("pin");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right") << QByteArray("1234") << QString() << true;
    QTest::newRow("wrong") << QByteArray("4321") << QString() << false;
    // The right PIN is sent here too. The fault changes the unit's decision and not just the
    // reply, so the unit itself must also stay unauthorised.
    QTest::newRow("refused by fault") << QByteArray("1234") << "reject-pin" << false;
}

void Tst_simulated_unit::pin_decides_authorisation()
{
    QFETCH(QByteArray, pin);
    QFETCH(QString, fault);
    QFETCH(bool, accepted);
    QString why;
    if (!fault.isEmpty())
        QVERIFY2(faults.arm(fault, &why), qPrintable(why));
    // The PIN frame of "1234" as the configurator sends it.
    QCOMPARE(Unit_client::frame(5, "1234").toHex(), QByteArray("04000531323334a24b641b"));
    // A frame is a two-byte length, a type byte, the payload and a four-byte CRC. The PIN reply
    // has a one-byte payload, hence 3 + 1 + 4 = 8 bytes with the verdict at byte 3, non-zero for
    // accepted.
    const QByteArray reply = client->exchange(Unit_client::frame(5, pin));
    QCOMPARE(reply.size(), 8);
    QCOMPARE(reply.at(3) != 0, accepted);
    QCOMPARE(unit->authorised(), accepted);
}

void Tst_simulated_unit::requests_need_the_pin()
{
    // Before the PIN a read gets 7 and an upload gets 1. The two result scales differ: 1 is
    // success for a read but a refusal for an upload, whose success is 0.
    QCOMPARE(client->result_of(Unit_client::read_request(1, 1)), 7);
    QCOMPARE(client->upload("FIRMWARE", QByteArray(10, 'x')), 1);
    QVERIFY(client->authorise());
    QCOMPARE(client->result_of(Unit_client::read_request(1, 1)), 1);
    // A link reset forgets the authorisation, so the read that has just succeeded gets 7 again.
    unit->reset_link();
    QCOMPARE(client->result_of(Unit_client::read_request(1, 1)), 7);
}

void Tst_simulated_unit::read_reply_carries_id_size_and_value()
{
    QVERIFY(client->authorise());
    // Key slot 3 read as the configurator sends it after key acquisition.
    const QByteArray request = QByteArray::fromHex("0a0001030000000304b60c0300e82ba876");
    // In the request, 0a00 is the payload length 10, 01 the type and 03000000 the UUID. Near the
    // end, b60c is 0x0cb6 = 3254, the id, and 0300 is subid 3, both low byte first.
    const QByteArray reply = client->exchange(request);
    // Twelve bytes precede the value, eight are the key and four the CRC. The length field leaves
    // out the three header bytes and the CRC, so it holds 24 - 7 = 17, which is 0x11. The UUID at
    // byte 3 repeats the one in the request.
    QCOMPARE(reply.size(), 12 + 8 + 4);
    QCOMPARE(reply.left(3).toHex(), QByteArray("110002"));
    QCOMPARE(Unit_client::le32_at(reply, 3), 3u);
    QCOMPARE(int(reply.at(7)), 1);
    QCOMPARE(Unit_client::le16_at(reply, 9), uint16_t(3254));
    QCOMPARE(int(reply.at(11)), 8);
    // The CRC covers header and payload, that is, the 20 bytes before its own four.
    const uint32_t crc = crc32(reinterpret_cast<const uint8_t *>(reply.constData()), 20);
    QCOMPARE(Unit_client::le32_at(reply, 20), crc);
    // Parameter 1 is the unit type in one byte. QByteArray(1, 36) means one byte of value 36.
    QCOMPARE(client->read_value(1), QByteArray(1, 36));
}

void Tst_simulated_unit::catalogue_values_have_catalogue_sizes_data()
{
    QTest::addColumn<int>("unit_type");
    for (int type : Unit_profile::known_types())
        QTest::addRow("type %d", type) << type;
}

// Reads the whole catalogue from a unit of each known type and compares it with one shared table,
// so an entry's size must not depend on the unit type.
void Tst_simulated_unit::catalogue_values_have_catalogue_sizes()
{
    QFETCH(int, unit_type);
    make_unit(uint8_t(unit_type));
    QVERIFY(client->authorise());
    const auto &entries = Unit_catalogue::entries();
    // The order is part of what is checked, and it is not numeric throughout: id 1672 comes last,
    // after 2998. Sorting the table or inserting an entry shifts the positions below.
    QCOMPARE(int(entries.size()), 366);
    // Positions the unit's catalogue order must keep (2294 sits between 2252 and 2253).
    QCOMPARE(entries.at(0).id, uint16_t(1));
    QCOMPARE(entries.at(20).id, uint16_t(101));
    QCOMPARE(entries.at(301).id, uint16_t(2252));
    QCOMPARE(entries.at(302).id, uint16_t(2294));
    QCOMPARE(entries.at(353).id, uint16_t(2998));
    QCOMPARE(entries.at(365).id, uint16_t(1672));
    for (const Catalogue_entry &entry : entries)
        QCOMPARE(client->read_value(entry.id).size(), int(entry.size));
    // These sizes are written out here, so they would also catch a mistake that the catalogue and
    // the unit have in common. Id 21 is unknown, and reading it gives 2.
    QCOMPARE(client->read_value(2999).size(), 4);
    QCOMPARE(client->read_value(2998).size(), 36);
    QCOMPARE(client->read_value(5).size(), 16);
    QCOMPARE(client->result_of(Unit_client::read_request(1, 21)), 2);
}

void Tst_simulated_unit::settings_stream_lists_the_type_settings_data()
{
    QTest::addColumn<int>("unit_type");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<uint>("headers_crc");
    QTest::addColumn<bool>("has_3357");
    QTest::addColumn<bool>("has_3370");
    // Expected figures worked out separately from the unit type tables.
    QTest::newRow("36") << 36 << 635 << 8047 << 0xfc3231b9u << false << true;
    QTest::newRow("39") << 39 << 639 << 8146 << 0x21a216f6u << true << true;
    QTest::newRow("40") << 40 << 284 << 4482 << 0xc838b2cbu << false << false;
    QTest::newRow("41") << 41 << 651 << 8247 << 0x837f2bd3u << false << true;
    QTest::newRow("45") << 45 << 483 << 6443 << 0x742c60b1u << false << true;
}

// Walks the stream by its headers of id, subid and value length, two bytes each. The CRC is taken
// over the headers alone, so it reacts to a changed id, subid, length or order, but not to a
// different default value.
void Tst_simulated_unit::settings_stream_lists_the_type_settings()
{
    QFETCH(int, unit_type);
    QFETCH(int, records);
    QFETCH(int, bytes);
    QFETCH(uint, headers_crc);
    QFETCH(bool, has_3357);
    QFETCH(bool, has_3370);
    make_unit(uint8_t(unit_type));
    const QByteArray stream = unit->settings_stream();
    QCOMPARE(stream.size(), bytes);
    QByteArray headers;
    bool saw_3357 = false, saw_3370 = false;
    int count = 0;
    for (int at = 0; at < stream.size(); ++count) {
        const uint16_t id = Unit_client::le16_at(stream, at);
        saw_3357 |= id == 3357;
        saw_3370 |= id == 3370;
        headers += stream.mid(at, 6);
        // The step is the header plus its value: a 5-byte value moves the position by 11. A wrong
        // length would make the walk read later headers from the wrong place.
        at += 6 + Unit_client::le16_at(stream, at + 4);
    }
    QCOMPARE(count, records);
    QCOMPARE(crc32(reinterpret_cast<const uint8_t *>(headers.constData()), size_t(headers.size())),
             headers_crc);
    QCOMPARE(saw_3357, has_3357);
    QCOMPARE(saw_3370, has_3370);
}

// Result 1 means written, 2 that this type has no such id or element, 3 a value of the wrong size,
// and 4 a known id that does not take this value. Setting 3253 has ten elements, so subid 9 is the
// last one accepted.
void Tst_simulated_unit::writes_data()
{
    QTest::addColumn<int>("unit_type");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("subid");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("result");
    const QByteArray zero4(4, 0);
    // The length is given because the value contains zero bytes; without it the array would end
    // after the first byte.
    QTest::newRow("setting") << 36 << 3101 << 0 << QByteArray("\x3c\0\x64\0\x05", 5) << 1;
    QTest::newRow("array element") << 36 << 3253 << 9 << QByteArray(13, '7') << 1;
    QTest::newRow("element past the count") << 36 << 3253 << 10 << QByteArray(13, '7') << 2;
    QTest::newRow("setting wrong size") << 36 << 3101 << 0 << QByteArray(4, 0) << 3;
    QTest::newRow("setting of another type") << 40 << 3363 << 0 << QByteArray(2, 0) << 2;
    QTest::newRow("odometer reset") << 36 << 113 << 0 << zero4 << 1;
    QTest::newRow("trip counter reset") << 36 << 115 << 0 << zero4 << 1;
    QTest::newRow("machinery hours reset") << 36 << 1258 << 0 << zero4 << 1;
    QTest::newRow("traffic counter reset") << 36 << 2015 << 0 << zero4 << 1;
    QTest::newRow("output on") << 36 << 1062 << 0 << QByteArray(1, 1) << 1;
    QTest::newRow("output 4 of type 45") << 45 << 1064 << 0 << QByteArray(1, 1) << 1;
    QTest::newRow("output the type lacks") << 36 << 1063 << 0 << QByteArray(1, 1) << 2;
    QTest::newRow("output value 2") << 36 << 1061 << 0 << QByteArray(1, 2) << 4;
    QTest::newRow("extension output") << 36 << 1355 << 0 << QByteArray(1, 1) << 1;
    QTest::newRow("read-only live value") << 36 << 1 << 0 << QByteArray(1, 40) << 4;
    QTest::newRow("unknown id") << 36 << 21 << 0 << QByteArray(1, 0) << 2;
}

void Tst_simulated_unit::writes()
{
    QFETCH(int, unit_type);
    QFETCH(int, id);
    QFETCH(int, subid);
    QFETCH(QByteArray, value);
    QFETCH(int, result);
    make_unit(uint8_t(unit_type));
    QVERIFY(client->authorise());
    // Read straight from the unit before the write, so that the check after it can show that a
    // refused write left the old value alone.
    const QByteArray before = unit->value(uint16_t(id), uint16_t(subid));
    QCOMPARE(client->result_of(Unit_client::write_request(0, uint16_t(id), uint16_t(subid), value)),
             result);
    QCOMPARE(unit->value(uint16_t(id), uint16_t(subid)), result == 1 ? value : before);
    // Reads the value back through the protocol as well. Refused rows are left out, since the id
    // may not exist and the read would then fail by itself.
    if (result == 1)
        QCOMPARE(client->read_value(uint16_t(id), uint16_t(subid)), value);
}

void Tst_simulated_unit::commands_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("link_kept");
    // Commands 1 and 5 succeed and still end the authorisation, so a client has to send the PIN
    // again after them. The other accepted codes keep it, and so do the unknown ones, which get 6.
    QTest::newRow("restart") << 1 << 1 << false;
    QTest::newRow("factory settings") << 5 << 1 << false;
    QTest::newRow("clear black box") << 6 << 1 << true;
    for (int code = 8; code <= 12; ++code)
        QTest::addRow("command %d", code) << code << 1 << true;
    QTest::newRow("unknown 4") << 4 << 6 << true;
    QTest::newRow("unknown 13") << 13 << 6 << true;
}

void Tst_simulated_unit::commands()
{
    QFETCH(int, code);
    QFETCH(int, result);
    QFETCH(bool, link_kept);
    QVERIFY(client->authorise());
    // Moves setting 3102 off its factory value of 1. Otherwise the check after command 5 would
    // pass even if nothing had been restored.
    QCOMPARE(client->result_of(Unit_client::write_request(0, 3102, 0, QByteArray(1, 0))), 1);
    QCOMPARE(client->result_of(Unit_client::command_request(uint8_t(code))), result);
    // init() made a new unit for this row, so the count starts at zero. A refused code must not be
    // counted.
    QCOMPARE(unit->command_count(code), result == 1 ? 1 : 0);
    QCOMPARE(unit->authorised(), link_kept);
    if (code == 5)
        QCOMPARE(unit->value(3102, 0), QByteArray(1, 1));
    if (code == 6)
        QCOMPARE(unit->value(13, 0), QByteArray(4, 0));
}

// The mode setting switches learning on and off, and the list setting receives the learned ids,
// one per subid.
void Tst_simulated_unit::acquisition_learns_presented_ids_data()
{
    QTest::addColumn<int>("mode_id");
    QTest::addColumn<int>("list_id");
    QTest::newRow("keys") << 3369 << 3254;
    QTest::newRow("sensors") << 3368 << 3356;
}

void Tst_simulated_unit::acquisition_learns_presented_ids()
{
    QFETCH(int, mode_id);
    QFETCH(int, list_id);
    const bool keys = mode_id == 3369;
    const QByteArray first = QByteArray::fromHex("0102030405060708");
    const QByteArray second = QByteArray::fromHex("28ff4b62a016037e");
    auto present = [&](const QByteArray &id) {
        QString why;
        return keys ? unit->present_key(id, &why) : unit->present_sensor(id, &why);
    };
    QVERIFY(client->authorise());
    QVERIFY(!present(first)); // not acquiring yet
    // The literal "\x01" converts to a one-byte array, but "\0" would convert to an empty one.
    // That is why switching the mode off below spells out QByteArray(1, 0).
    QCOMPARE(client->result_of(Unit_client::write_request(0, uint16_t(mode_id), 0, "\x01")), 1);
    QVERIFY(present(first));
    QVERIFY(present(second));
    QVERIFY(present(first)); // known already: not twice in the list
    QCOMPARE(
        client->result_of(Unit_client::write_request(0, uint16_t(mode_id), 0, QByteArray(1, 0))),
        1);
    // With the mode off, a new id is refused again. The reads below find two ids and a zero third
    // slot, so neither the repeated id nor this late one took a place.
    QVERIFY(!present(QByteArray::fromHex("0909090909090909")));
    QCOMPARE(client->read_value(uint16_t(list_id), 0), first);
    QCOMPARE(client->read_value(uint16_t(list_id), 1), second);
    QCOMPARE(client->read_value(uint16_t(list_id), 2), QByteArray(8, 0));

    // A unit type without the list has no acquisition switch at all.
    make_unit(40);
    // The replacement unit has not seen the PIN yet. Without this step the write would get 7
    // instead of the 2 being tested.
    QVERIFY(client->authorise());
    QCOMPARE(client->result_of(Unit_client::write_request(0, uint16_t(mode_id), 0, "\x01")), 2);

    // Demo units find one id by themselves when the mode starts.
    Unit_options options = Unit_client::options(36);
    options.auto_learn = true;
    // make_unit() accepts just a type, so a unit with auto_learn is built by hand. The client must
    // follow at once, for the same reason as there.
    unit = std::make_unique<Simulated_unit>(options);
    client = std::make_unique<Unit_client>(*unit, faults);
    QVERIFY(client->authorise());
    QCOMPARE(client->result_of(Unit_client::write_request(0, uint16_t(mode_id), 0, "\x01")), 1);
    const QByteArray learned = client->read_value(uint16_t(list_id), 0);
    QCOMPARE(learned.size(), 8);
    QCOMPARE(uint8_t(learned.at(0)), uint8_t(keys ? 0x01 : 0x28)); // 1-Wire family code
}

void Tst_simulated_unit::settings_upload_round_trip_data()
{
    QTest::addColumn<int>("unit_type");
    for (int type : {36, 40, 41, 45})
        QTest::addRow("type %d", type) << type;
}

void Tst_simulated_unit::settings_upload_round_trip()
{
    QFETCH(int, unit_type);
    make_unit(uint8_t(unit_type));
    QVERIFY(client->authorise());
    QByteArray base;
    QVERIFY(client->download("BASE", &base));
    QCOMPARE(base, unit->settings_stream());

    // Change the first server's address and the last record, as an editor would.
    QByteArray edited = base;
    const QByteArray address = QByteArray("relay.example:9000").leftJustified(32, '\0');
    QCOMPARE(Unit_client::le16_at(edited, 0), uint16_t(3001));
    edited.replace(6, 32, address);
    edited[edited.size() - 1] = char(edited.at(edited.size() - 1) ^ 0x5A);
    QCOMPARE(client->upload("SETTINGS", Unit_client::signed_file("SETTINGS", edited)), 0);

    QByteArray again;
    QVERIFY(client->download("BASE", &again));
    QCOMPARE(again, edited);
    QCOMPARE(unit->value(3001, 0).left(32), address);
    QCOMPARE(unit->settings_taken(), 1);

    // A unit told to refuse them takes no more, and says so at the first chunk.
    unit->set_refuse_settings(true);
    QCOMPARE(client->upload("SETTINGS", Unit_client::signed_file("SETTINGS", base)), 1);
    QCOMPARE(unit->settings_stream(), edited);
    QCOMPARE(unit->settings_taken(), 1);
}

void Tst_simulated_unit::refused_uploads_data()
{
    QTest::addColumn<int>("unit_type");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("result");
    // This slot runs before init(), so it takes the stream from a unit of its own.
    const QByteArray stream = Simulated_unit(Unit_client::options(36)).settings_stream();
    QByteArray bad_tag = Unit_client::signed_file("SETTINGS", stream);
    bad_tag[0] = char(bad_tag.at(0) ^ 1);
    QByteArray changed = Unit_client::signed_file("SETTINGS", stream);
    // Byte 0 lies in the tag in front of the file, byte 1000 well inside the settings, which take
    // 8047 bytes for this type. One flipped bit in either place must give 2.
    changed[1000] = char(changed.at(1000) ^ 1);
    QTest::newRow("wrong tag") << 36 << QByteArray("SETTINGS") << bad_tag << 2;
    QTest::newRow("content changed") << 36 << QByteArray("SETTINGS") << changed << 2;
    // The file is correctly signed, but for another name, so the answer is 3 and not the 2 of a
    // bad tag.
    QTest::newRow("header of another file")
        << 36 << QByteArray("SETTINGS") << Unit_client::signed_file("CANPRO", stream) << 3;
    QTest::newRow("unknown file") << 36 << QByteArray("PICTURE") << QByteArray(10, 'x') << 3;
    QTest::newRow("CAN firmware without CAN")
        << 40 << QByteArray("CANPRO") << Unit_client::signed_file("CANPRO", "fw") << 3;
}

void Tst_simulated_unit::refused_uploads()
{
    QFETCH(int, unit_type);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, file);
    QFETCH(int, result);
    make_unit(uint8_t(unit_type));
    QVERIFY(client->authorise());
    // Comparing the whole stream before and after shows that a refused file does not change the
    // settings even in part.
    const QByteArray before = unit->settings_stream();
    QCOMPARE(client->upload(name, file), result);
    QCOMPARE(unit->settings_stream(), before);
}

void Tst_simulated_unit::firmware_upload_sizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("requests");
    // A chunk carries up to 485 bytes, so 1000 bytes go as 485 + 485 + 30 in three requests. An
    // exact multiple such as 970 gets no empty chunk at the end, and an empty file sends no
    // request yet still counts as a success.
    QTest::newRow("empty") << 0 << 0;
    QTest::newRow("one full chunk") << 485 << 1;
    QTest::newRow("1000 bytes") << 1000 << 3;
    QTest::newRow("two full chunks") << 970 << 2;
}

void Tst_simulated_unit::firmware_upload_sizes()
{
    QFETCH(int, size);
    QFETCH(int, requests);
    QVERIFY(client->authorise());
    QByteArray firmware;
    // 7 is odd, so the low byte of i * 7 takes 256 different values before it repeats. As 485 is
    // not a multiple of 256, a swapped or repeated chunk shows up in the comparison.
    for (int i = 0; i < size; ++i)
        firmware += char(i * 7);
    // Taken after authorise(), so the PIN request is not part of the difference.
    const int before = unit->request_count();
    QCOMPARE(client->upload("FIRMWARE", firmware), 0);
    QCOMPARE(unit->request_count() - before, requests);
    QCOMPARE(unit->firmware(), firmware);

    // Chunks out of order are refused and the upload starts over.
    QCOMPARE(client->exchange(Unit_client::upload_chunk("FIRMWARE", 2, 3, "x")).at(15), char(4));
}

void Tst_simulated_unit::log_download_in_configurator_order()
{
    unit->set_log_size(1000);
    QVERIFY(client->authorise());
    QByteArray log;
    QList<uint32_t> offsets;
    QVERIFY(client->download("LOG", &log, &offsets));
    // After a first request at 0, the log is fetched from its end in steps of 488: 1000 - 488 =
    // 512, then 512 - 488 = 24, and finally 0 for the 24 bytes that are left.
    QCOMPARE(offsets, (QList<uint32_t>{0, 512, 24, 0}));
    QCOMPARE(log.size(), 1000);
    QCOMPARE(log, unit->log_text());
    // The log is in Windows-1251, one byte per character, so it has to be decoded before its
    // Cyrillic text can be compared with a QString.
    const QString text = QTextCodec::codecForName("Windows-1251")->toUnicode(log);
    QVERIFY(text.contains(QStringLiteral("Включение питания")));
    QVERIFY(text.startsWith(QStringLiteral("2024-03-12 08:00:01 ")));
}

void Tst_simulated_unit::download_refusals_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<uint>("offset");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("carried");
    // The requested range ends at 4488, beyond the offset 4097 that the next row has refused. A
    // start inside the range is enough; the reply still carries the full 488 bytes.
    QTest::newRow("tail reads as zeros") << QByteArray("LOG") << 4000u << 488 << 0 << 488;
    QTest::newRow("past the end") << QByteArray("LOG") << 4097u << 488 << 2 << 0;
    QTest::newRow("unknown file") << QByteArray("PHOTO") << 0u << 488 << 2 << 0;
    QTest::newRow("too much at once") << QByteArray("BASE") << 0u << 4096 << 3 << 0;
}

void Tst_simulated_unit::download_refusals()
{
    QFETCH(QByteArray, name);
    QFETCH(uint, offset);
    QFETCH(int, size);
    QFETCH(int, result);
    QFETCH(int, carried);
    QVERIFY(client->authorise());
    const QByteArray reply =
        client->exchange(Unit_client::download_request(name, offset, uint16_t(size)));
    // A download reply has type 9, the carried byte count at 17, the result at 19 and the data
    // from 20. With the CRC that makes 24 bytes plus data, so a refusal is exactly 24 bytes long.
    QCOMPARE(int(reply.at(2)), 9);
    QCOMPARE(int(reply.at(19)), result);
    QCOMPARE(int(Unit_client::le16_at(reply, 17)), carried);
    QCOMPARE(reply.size(), 24 + carried);
    // mid() returns an empty array for an offset past the end, so the appended zeros stand in for
    // whatever the log lacks and left() trims the result to the carried size.
    if (carried > 0)
        QCOMPARE(reply.mid(20, carried),
                 (unit->log_text().mid(int(offset)) + QByteArray(488, 0)).left(carried));
}

// Reading 2999 is what moves the progress on after a CANPRO upload: 100 / 8 = 12.5 per read. The
// eighth read reaches 100 and the ninth stays there.
void Tst_simulated_unit::can_update_progress_rises_after_canpro()
{
    QVERIFY(client->authorise());
    auto percent = [this] {
        const QByteArray bytes = client->read_value(2999);
        float value = 0;
        // Copying the bytes avoids reading a float through a char pointer, which alignment and
        // aliasing rules do not allow for.
        std::memcpy(&value, bytes.constData(), 4);
        return value;
    };
    QCOMPARE(percent(), 0.0f);
    // Byte 13 is noted before the upload and compared after the progress has reached 100. The sum
    // is cast back to uint8_t so that 255 + 1 would be expected as 0.
    const uint8_t version = uint8_t(unit->value(2998, 0).at(13));
    QVERIFY(unit->value(2998, 0).at(22) != 0); // the CAN information is valid
    QCOMPARE(client->upload("CANPRO", Unit_client::signed_file("CANPRO", QByteArray(700, 'c'))), 0);
    QCOMPARE(unit->can_firmware(), QByteArray(700, 'c'));
    QList<float> seen;
    for (int read = 0; read < 9; ++read)
        seen << percent();
    // Multiples of 12.5 are exact in a float, so the lists can be compared without a tolerance.
    QCOMPARE(seen, (QList<float>{12.5f, 25, 37.5f, 50, 62.5f, 75, 87.5f, 100, 100}));
    QCOMPARE(uint8_t(unit->value(2998, 0).at(13)), uint8_t(version + 1));
}

void Tst_simulated_unit::faults_change_the_answer_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("expected_hex"); // of the answer to reading parameter 1
    QTest::addColumn<int>("delay_ms");
    QTest::addColumn<int>("piece_size");
    // A read reply: UUID, result, a byte not examined, id, size, value.
    auto reply = [](uint32_t uuid, char result, uint16_t id, const QByteArray &value,
                    uint8_t type = 2) {
        return Unit_client::frame(type, Unit_client::le32(uuid) + result + '\0' +
                                            Unit_client::le16(id) + char(value.size()) + value);
    };
    const QByteArray type_36(1, 36);
    // UUID 5 and id 1 match the read that the test sends. Rows that alter type, UUID, result, id
    // or size build a new frame, so their CRC fits the altered content; the crc row is the one
    // with a wrong checksum.
    const QByteArray right = reply(5, 1, 1, type_36);
    QByteArray bad_crc = right;
    bad_crc[bad_crc.size() - 1] = char(bad_crc.at(bad_crc.size() - 1) ^ 0xFF);
    const QByteArray ping = Unit_client::frame(10, QByteArray());

    QTest::newRow("none") << QString() << right.toHex() << 0 << 0;
    QTest::newRow("drop") << "drop" << QByteArray() << 0 << 0;
    // The test sends a read, so this fault does not apply and the answer stays as it is.
    QTest::newRow("drop on writes only") << "drop on write" << right.toHex() << 0 << 0;
    QTest::newRow("crc") << "crc" << bad_crc.toHex() << 0 << 0;
    QTest::newRow("delay") << "delay 300" << right.toHex() << 300 << 0;
    QTest::newRow("split") << "split" << right.toHex() << 0 << 1;
    QTest::newRow("split 5") << "split 5" << right.toHex() << 0 << 5;
    QTest::newRow("drip") << "drip 2000" << right.toHex() << 0 << 1; // 2000 ms between bytes
    QTest::newRow("type") << "type" << reply(5, 1, 1, type_36, 7).toHex() << 0 << 0;
    QTest::newRow("uuid") << "uuid" << reply(6, 1, 1, type_36).toHex() << 0 << 0;
    QTest::newRow("result") << "result 0" << reply(5, 0, 1, type_36).toHex() << 0 << 0;
    QTest::newRow("id") << "id" << reply(5, 1, 2, type_36).toHex() << 0 << 0;
    // The fault adds a zero byte to the value and counts it in the size field. The frame stays
    // consistent, with size 2 and value 24 00 in hex, and is wrong just for this parameter.
    QTest::newRow("size") << "size" << reply(5, 1, 1, type_36 + '\0').toHex() << 0 << 0;
    QTest::newRow("ping before") << "ping" << (ping + right).toHex() << 0 << 0;
    QTest::newRow("coalesce") << "coalesce" << (right + ping).toHex() << 0 << 0;
    QTest::newRow("coalesce before") << "coalesce before" << (ping + right).toHex() << 0 << 0;
    QTest::newRow("coalesce after") << "coalesce after" << (right + ping).toHex() << 0 << 0;
    // The word "after" can name the side the ping goes on or begin a count, as in "drop after 1".
    // A number makes it the count, and the ping takes its default side, behind the reply.
    QTest::newRow("coalesce after a count") << "coalesce after 0" << (right + ping).toHex() << 0 << 0;
}

void Tst_simulated_unit::faults_change_the_answer()
{
    QFETCH(QString, fault);
    QFETCH(QByteArray, expected_hex);
    QFETCH(int, delay_ms);
    QFETCH(int, piece_size);
    QVERIFY(client->authorise());
    QString why;
    if (!fault.isEmpty())
        QVERIFY2(faults.arm(fault, &why), qPrintable(why));
    // Goes below the client: handle() makes the answer and shape() turns it into segments with a
    // delay, piece size and pause. Timing is thus checked as numbers, without waiting for the 300
    // or 2000 ms.
    const Unit_answer answer = unit->handle(Unit_client::read_request(5, 1), faults);
    const Wire_answer wire = faults.shape(answer.kind, answer.frame);
    QByteArray sent;
    for (const QByteArray &segment : wire.segments)
        sent += segment;
    QCOMPARE(sent.toHex(), expected_hex);
    QCOMPARE(wire.delay_ms, delay_ms);
    QCOMPARE(wire.piece_size, piece_size);
    QCOMPARE(wire.pause_ms, fault.startsWith(QLatin1String("drip")) ? 2000 : 0);
    // A separate ping is a segment of its own, coalesced frames share one, and a dropped answer
    // has none.
    QCOMPARE(wire.segments.size(), fault == QLatin1String("ping") ? 2
                                   : expected_hex.isEmpty()       ? 0
                                                                  : 1);
    // Spent: the next answer is clean.
    QCOMPARE(client->result_of(Unit_client::read_request(5, 1)), 1);
}

void Tst_simulated_unit::fault_counting()
{
    QVERIFY(client->authorise());
    auto answered = [this] { return !client->exchange(Unit_client::read_request(1, 1)).isEmpty(); };
    QString why;
    QVERIFY(faults.arm("drop after 1 times 2", &why));
    // One answer passes, the next two are dropped and the fourth passes. Initialisers in braces
    // are evaluated from left to right, unlike function arguments, so the requests go out in the
    // order written.
    QCOMPARE((QList<bool>{answered(), answered(), answered(), answered()}),
             (QList<bool>{true, false, false, true}));
    // A fault armed with "always" is not used up by the answers it hits and stays until clear().
    QVERIFY(faults.arm("drop always", &why));
    QCOMPARE((QList<bool>{answered(), answered()}), (QList<bool>{false, false}));
    faults.clear();
    QVERIFY(answered());

    // Upload and download results hit the chunk they aim at.
    QVERIFY(faults.arm("upload 2 after 1", &why));
    // 1000 bytes take three chunks. The first passes, the second gets the forced result 2, and
    // upload() returns it.
    QCOMPARE(client->upload("FIRMWARE", QByteArray(1000, 'f')), 2);
    // Two download requests pass and the third gets result 1, which makes the whole download fail.
    QVERIFY(faults.arm("download 1 after 2", &why));
    QByteArray log;
    QVERIFY(!client->download("LOG", &log));
    // One bad reply uses this fault up, so the first download fails and the one after it succeeds.
    QVERIFY(faults.arm("size on download", &why));
    QVERIFY(!client->download("LOG", &log));
    QVERIFY(client->download("LOG", &log));
}

void Tst_simulated_unit::fault_text_errors_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("unknown") << "bogus";
    QTest::newRow("delay without value") << "delay";
    QTest::newRow("upload without value") << "upload";
    // Zero is refused as a value for upload and split and as a count for times, although the words
    // around it are valid.
    QTest::newRow("upload 0") << "upload 0";
    QTest::newRow("split 0") << "split 0";
    QTest::newRow("uuid on uploads") << "uuid on upload";
    QTest::newRow("unknown scope") << "drop on everything";
    QTest::newRow("after without count") << "drop after";
    QTest::newRow("times 0") << "drop times 0";
    QTest::newRow("trailing word") << "crc please";
    QTest::newRow("connect word") << "connect maybe";
}

void Tst_simulated_unit::fault_text_errors()
{
    QFETCH(QString, text);
    QString why;
    // A refusal must also fill in the reason, because other tests print that text when arming
    // fails.
    QVERIFY(!faults.arm(text, &why));
    QVERIFY(!why.isEmpty());
}

void Tst_simulated_unit::close_after_counts_requests()
{
    faults.close_after(2);
    // Two requests pass, the third closes the link and the fourth passes again, so the setting
    // works once. The braces keep the calls in order, as in fault_counting().
    QCOMPARE((QList<bool>{faults.request_closes_link(), faults.request_closes_link(),
                          faults.request_closes_link(), faults.request_closes_link()}),
             (QList<bool>{false, false, true, false}));
}

void Tst_simulated_unit::assembler_reassembles_any_split()
{
    const QByteArray first = Unit_client::frame(5, "1234");
    const QByteArray second = Unit_client::read_request(3, 3254, 3);
    const QByteArray both = first + second;
    // The frames are 11 and 17 bytes long, so the cut runs from 0 to 28. At both ends one of the
    // two feeds is empty.
    for (int cut = 0; cut <= both.size(); ++cut) {
        // The assembler keeps unfinished bytes between feeds, so each cut starts with a new one.
        Frame_assembler assembler;
        QList<QByteArray> frames = assembler.feed(both.left(cut));
        frames += assembler.feed(both.mid(cut));
        QCOMPARE(frames, (QList<QByteArray>{first, second}));
        QVERIFY(!assembler.has_partial());
    }
    Frame_assembler assembler;
    QByteArray corrupt = first;
    // Byte 4 is the second PIN digit. The length field is untouched, so the end of the damaged
    // frame can still be found; its CRC no longer fits, it is dropped and counted, and the frame
    // behind it comes through.
    corrupt[4] = 'X';
    QCOMPARE(assembler.feed(corrupt + second), QList<QByteArray>{second});
    QCOMPARE(assembler.dropped_frames(), 1);
}

// Runs on a QCoreApplication, without a display. The include below is needed because a class with
// Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(Tst_simulated_unit)
#include "tst_simulated_unit.moc"
