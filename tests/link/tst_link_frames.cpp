// Frames the configurator builds, byte for byte against the reference vectors; reassembly of
// frames that arrive in pieces; the parameter group table.
#include "device_message.h"
#include "frame_assembler.h"
#include "parameter_groups.h"
#include "state_catalogue.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QtTest>

#include <cstring>

namespace dm = device_message;

namespace
{

// "- <label>: <hex> (...)" lines of the frames section of the reference vectors.
QMap<QString, QByteArray> reference_frames()
{
    // Keyed by the label exactly as the vector file spells it, so the rows below must use the same
    // text. If the file cannot be opened the map is empty, and frames_match_reference_vectors()
    // fails on its lookup.
    QFile file(QStringLiteral(TEST_DATA_DIR "/link-vectors.md"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    const QString section = text.mid(text.indexOf(QStringLiteral("## Device message frames")));
    // MultilineOption lets ^ match at the start of each line and not just of the whole text. The
    // label is greedy, so it may itself contain spaces, quotes and brackets; the hex digits end at
    // the first other character, which leaves out the remark in brackets.
    static const QRegularExpression line(QStringLiteral("^- (.+): ([0-9a-f]+)"),
                                         QRegularExpression::MultilineOption);
    QMap<QString, QByteArray> frames;
    for (auto it = line.globalMatch(section); it.hasNext();) {
        const auto match = it.next();
        frames.insert(match.captured(1), QByteArray::fromHex(match.captured(2).toLatin1()));
    }
    return frames;
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

} // namespace

class tst_link_frames : public QObject
{
    Q_OBJECT
private slots:
    void frames_match_reference_vectors_data();
    void frames_match_reference_vectors();
    void frame_layouts_data();
    void frame_layouts();
    void file_chunk_headers();
    void assembler_completes_only_at_the_last_byte_data();
    void assembler_completes_only_at_the_last_byte();
    void parameter_groups_data();
    void parameter_groups();
};

// The built frames are compared whole, CRC included, with bytes from the vector file. Labels are
// lookup keys here, not just descriptions.
void tst_link_frames::frames_match_reference_vectors_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("built");
    QTest::newRow("pin") << "PIN \"1234\"" << dm::pin(QStringLiteral("1234"));
    QTest::newRow("write 3369") << "write setting 3369 = 1 (UUID 0)"
                                << dm::write_request(0, 3369, 0, QByteArray(1, 1));
    QTest::newRow("read key slot 4")
        << "read setting 3254 subid 3 (UUID 3)" << dm::read_request(3, 3254, 3);
    QTest::newRow("restart") << "command 1 (restart, UUID 1)" << dm::command(dm::CMD_RESTART);
    QTest::newRow("LOG request") << "download request LOG at offset 512, size 488"
                                 << dm::download_request("LOG", 512, 488);
    QTest::newRow("device list request")
        << "relay device-list request (type 12)" << dm::list_request();
}

void tst_link_frames::frames_match_reference_vectors()
{
    QFETCH(QString, label);
    QFETCH(QByteArray, built);
    const QMap<QString, QByteArray> reference = reference_frames();
    // Checked first because value() gives an empty array for an unknown label, which would look
    // like a badly built frame instead of a misspelt key.
    QVERIFY2(reference.contains(label), qPrintable(label));
    QCOMPARE(built.toHex(), reference.value(label).toHex());
}

// Expected bytes are written by hand up to the CRC. A frame starts with a two-byte little-endian
// length L and a type byte; L counts the payload, without these three bytes and without the CRC.
void tst_link_frames::frame_layouts_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("expected_without_crc");

    TDeviceToConfigInfo unit;
    std::memcpy(unit.id_text, "860000000000001", 15);
    std::memcpy(unit.name_text, "truck 7", 7);
    unit.tail_byte = 0x5A;
    // The expected payload comes from the same structure as the frame, so this row checks the
    // header and that the 57 bytes (0x39) are carried over unchanged, not the position of the
    // fields.
    QByteArray connect_payload(reinterpret_cast<const char *>(&unit), 57);

    // L = 6 is the four-byte UUID, the operation byte and a byte giving the length of the
    // arguments that follow, zero here.
    QTest::newRow("command without data: L = 6") << dm::command(dm::CMD_TAKE_PHOTO)
                                                 << hex("060001"
                                                        "01000000"
                                                        "08"
                                                        "00");
    // The argument length is 4, two bytes of id and two of subid, so L = 4 + 1 + 1 + 4 = 10. Index
    // 19 is sent as 13 and id 20 as 14 00, low byte first.
    QTest::newRow("parameter read: L = 10, UUID = catalogue index") << dm::read_request(19, 20, 0)
                                                                    << hex("0a0001"
                                                                           "13000000"
                                                                           "03"
                                                                           "04"
                                                                           "1400"
                                                                           "0000");
    // The arguments are id, subid, a size byte and the data: 2 + 2 + 1 + 4 = 9, and L = 4 + 1 + 1
    // + 9 = 15.
    QTest::newRow("write of 4 bytes: L = 15") << dm::write_request(0, 113, 0, QByteArray(4, '\0'))
                                              << hex("0f0001"
                                                     "00000000"
                                                     "02"
                                                     "09"
                                                     "7100"
                                                     "0000"
                                                     "04"
                                                     "00000000");
    QTest::newRow("ping reply: 21 bytes, byte 16 = 0xFE") << dm::ping_reply()
                                                          << hex("15000b"
                                                                 "00000000000000000000000000000000"
                                                                 "fe00000000");
    QTest::newRow("connect request: L = 57")
        << dm::connect_request(unit) << hex("39000e") + connect_payload;
    QTest::newRow("link closed") << dm::link_closed() << hex("000010");
    QTest::newRow("short PIN is padded to four bytes") << dm::pin(QString())
                                                       << hex("040005"
                                                              "00000000");
}

// The size check comes first, so that extra bytes between payload and CRC cannot hide behind a
// matching beginning. The CRC is then verified by calculation, which keeps it out of the
// hand-written rows.
void tst_link_frames::frame_layouts()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, expected_without_crc);
    QCOMPARE(frame.size(), expected_without_crc.size() + dm::crc_size);
    QCOMPARE(frame.left(expected_without_crc.size()).toHex(), expected_without_crc.toHex());
    QVERIFY(dm::crc_matches(frame));
}

void tst_link_frames::file_chunk_headers()
{
    // The last chunk of a 1000-byte upload: 30 bytes, number 3 of 3.
    const QByteArray data(30, 'x');
    // Full chunks carry 485 bytes, so 1000 = 485 + 485 + 30. The length field is 0x2e = 46: a
    // 16-byte chunk header and 30 bytes of data. The further 7 bytes of the frame are length, type
    // and CRC.
    const QByteArray chunk = dm::upload_chunk("FIRMWARE", 3, 3, data);
    QCOMPARE(chunk.size(), 30 + 16 + 7);
    QCOMPARE(chunk.left(3 + 16).toHex(), hex("2e0003"
                                             "4649524d57415245"
                                             "0000"
                                             "1e00"
                                             "0300"
                                             "0300")
                                             .toHex());
    QCOMPARE(chunk.mid(19, 30), data);

    // A full chunk is a 508-byte frame; a name longer than eight bytes is cut.
    const QByteArray full = dm::upload_chunk("SETTINGSX", 1, 2, QByteArray(485, 'y'));
    // 3 bytes of length and type, 16 of chunk header, 485 of data and 4 of CRC make 508.
    QCOMPARE(full.size(), 508);
    QCOMPARE(full.mid(3, 8), QByteArray("SETTINGS"));
}

void tst_link_frames::assembler_completes_only_at_the_last_byte_data()
{
    QTest::addColumn<QByteArray>("frame");
    // Iterating a QMap yields values alone; toStdMap() gives label and frame as pairs, in a copy
    // that lives as long as the loop.
    for (const auto &[label, frame] : reference_frames().toStdMap())
        QTest::newRow(qPrintable(label)) << frame;
    // '\0' is appended as a single char, giving 16 + 1 + 30 = 47 payload bytes; a "\0" string
    // would append nothing.
    QTest::newRow("download reply")
        << dm::build(dm::TYPE_DOWNLOAD_REPLY, QByteArray(16, 'h') + '\0' + QByteArray(30, 'd'));
}

// Cuts the frame at each inner position, with a new assembler for each cut. Splits 1 and 2 fall
// inside the three leading bytes, before the length and type have fully arrived.
void tst_link_frames::assembler_completes_only_at_the_last_byte()
{
    QFETCH(QByteArray, frame);
    // A complete, valid frame follows in the same append, so the assembler has to stop by the
    // length of the first frame and not by where the input ends.
    const QByteArray trailing = dm::command(dm::CMD_RESTART);
    for (int split = 1; split < frame.size(); ++split) {
        Frame_assembler assembler;
        assembler.append(frame.left(split));
        QVERIFY2(!assembler.complete(), qPrintable(QString::number(split)));
        // The rest arrives together with the start of something else, which is not kept.
        assembler.append(frame.mid(split) + trailing);
        QVERIFY(assembler.complete());
        QCOMPARE(assembler.frame(), frame);
    }
    // Completion is tested before each append, so the frame must still be incomplete when its last
    // byte is about to go in.
    Frame_assembler byte_by_byte;
    for (int i = 0; i < frame.size(); ++i) {
        QCOMPARE(byte_by_byte.complete(), false);
        byte_by_byte.append(frame.mid(i, 1));
    }
    QCOMPARE(byte_by_byte.frame(), frame);
}

// `first` and `last` are catalogue indexes, both inclusive, and are not interchangeable with ids:
// group 5 has 22 entries, 258 to 279, while its ids run from 2151 to 2173 and so skip one.
// Together the known groups cover indexes 0 to 362 without gap or overlap, group 10 lying between
// groups 2 and 3.
void tst_link_frames::parameter_groups_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("first_id");
    QTest::addColumn<int>("last_id");
    QTest::newRow("0 system") << 0 << 1 << 19 << 2 << 20;
    QTest::newRow("1 navigation") << 1 << 20 << 85 << 101 << 166;
    QTest::newRow("2 inputs/outputs") << 2 << 86 << 133 << 1001 << 1258;
    QTest::newRow("3 network") << 3 << 209 << 223 << 2001 << 2015;
    QTest::newRow("4 CAN numeric") << 4 << 224 << 257 << 2101 << 2134;
    QTest::newRow("5 CAN instruments") << 5 << 258 << 279 << 2151 << 2173;
    QTest::newRow("6 CAN security") << 6 << 280 << 299 << 2201 << 2220;
    QTest::newRow("7 CAN special") << 7 << 300 << 352 << 2251 << 2303;
    QTest::newRow("8 CAN information") << 8 << 353 << 354 << 2998 << 2999;
    QTest::newRow("9 unit type") << 9 << 0 << 0 << 1 << 1;
    QTest::newRow("10 extension unit") << 10 << 134 << 208 << 1261 << 1355;
    QTest::newRow("12 radio tags") << 12 << 355 << 362 << 1650 << 1657;
    QTest::newRow("unknown group reads entry 0") << 11 << 0 << 0 << 1 << 1;
}

void tst_link_frames::parameter_groups()
{
    QFETCH(int, group);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, first_id);
    QFETCH(int, last_id);
    const Parameter_group_range range = parameter_group_range(group);
    QCOMPARE(range.first, first);
    QCOMPARE(range.last, last);
    // The ids tie the range to the catalogue contents: an entry inserted ahead of a group shifts
    // its indexes, and this fails even though the range itself still has the expected numbers.
    QCOMPARE(int(catalogue_entry(range.first).id), first_id);
    QCOMPARE(int(catalogue_entry(range.last).id), last_id);
}

QTEST_GUILESS_MAIN(tst_link_frames)
#include "tst_link_frames.moc"
