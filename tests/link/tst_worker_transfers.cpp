// File transfers and single writes byte for byte, against a scripted unit behind a relay:
// the order of download requests, the chunks of an upload, the signed images, the CAN
// information, and the writes behind counter resets and output switches.
#include "debug_capture.h"
#include "device_config.h"
#include "device_message.h"
#include "program_settings.h"
#include "relay_fixture.h"
#include "settings_image.h"
#include "transfer_guard.h"
#include "usb_handler.h"

#include <QtTest>

namespace dm = device_message;

namespace
{

// Builds the log entry that wait_for() looks for. The text goes through usb_handler::tr, so it is
// looked up in that class's translation context and is not compared as a bare source string.
QString status(const char *text)
{
    return QStringLiteral("status:") + usb_handler::tr(text);
}

// The header fields of one upload request, without its data. QCOMPARE on a QList<Chunk> needs
// operator==, so a field added here has to be added there too or a difference in it goes
// unnoticed.
struct Chunk {
    uint16_t number;
    // The total as the request states it, which can be larger than the number of chunks sent: 485
    // bytes go as one chunk with a count of 2.
    uint16_t count;
    uint16_t length;
    bool operator==(const Chunk &other) const
    {
        return number == other.number && count == other.count && length == other.length;
    }
};

// Picks the upload chunks out of the recorded requests in the order they are held. On the wire the
// length comes first (offset 13), then the number (15) and the count (17), while Chunk starts with
// the number, so the initialiser reads the offsets out of order on purpose.
QList<Chunk> sent_chunks(const Scripted_unit &unit)
{
    QList<Chunk> chunks;
    for (const QByteArray &request : unit.requests_of_type(dm::TYPE_UPLOAD_CHUNK))
        chunks.append({dm::read_u16(request.constData() + 15),
                       dm::read_u16(request.constData() + 17),
                       dm::read_u16(request.constData() + 13)});
    return chunks;
}

// Returns the offset and length of the recorded download requests: a 32-bit offset at byte 13 and
// a 16-bit length at byte 17. A request for the last 488 bytes of a 1000-byte file gives {512,
// 488}.
QList<QPair<uint32_t, uint16_t>> download_requests(const Scripted_unit &unit)
{
    QList<QPair<uint32_t, uint16_t>> requests;
    for (const QByteArray &request : unit.requests_of_type(dm::TYPE_DOWNLOAD_REQUEST))
        requests.append(
            {dm::read_u32(request.constData() + 13), dm::read_u16(request.constData() + 17)});
    return requests;
}

// Keeps whole frames, not parsed fields, so that a test can compare them byte for byte with
// dm::write_request(). Reads share TYPE_REQUEST with writes; the command in byte 7 tells them
// apart.
QList<QByteArray> writes(const Scripted_unit &unit)
{
    QList<QByteArray> frames;
    for (const QByteArray &request : unit.requests_of_type(dm::TYPE_REQUEST))
        if (uint8_t(request.at(7)) == dm::CMD_WRITE)
            frames.append(request);
    return frames;
}

// Replaces the key in the program-wide settings by copying them, changing one member and storing
// the copy, so the other settings stay as they were. std::nullopt removes the key. The change
// outlives the calling test unless that test puts the old settings back.
void use_signing_key(std::optional<Signing_key> key)
{
    Program_settings settings = Program_settings::instance();
    settings.signing_key = key;
    Program_settings::set_instance(settings);
}

// Makes one settings record: id, subid and value length as 16-bit numbers, then the value. A
// negative claimed writes the real length; any other number goes into the length field as given,
// so a claim of 40 with a one-byte value makes a record that runs past its data.
QByteArray record_stream(uint16_t id, uint16_t subid, const QByteArray &value, int claimed = -1)
{
    QByteArray record;
    dm::append_u16(record, id);
    dm::append_u16(record, subid);
    dm::append_u16(record, uint16_t(claimed < 0 ? value.size() : claimed));
    return record + value;
}

} // namespace

using Request = QPair<uint32_t, uint16_t>;
// Lets the lists be used as test data columns. The Request alias keeps the comma of
// QPair<uint32_t, uint16_t> out of the macro argument, which the preprocessor would otherwise
// split in two.
Q_DECLARE_METATYPE(QList<Request>)
Q_DECLARE_METATYPE(QList<Chunk>)

class tst_worker_transfers : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a test with its rows by name, so a test and its _data slot have to be renamed
    // together. The slots run in the order they are declared here.
    void download_runs_from_the_end_data();
    void download_runs_from_the_end();
    void upload_chunks_data();
    void upload_chunks();
    void firmware_file_refused_data();
    void firmware_file_refused();
    void blank_settings_are_not_sent_data();
    void blank_settings_are_not_sent();
    void settings_upload_is_signed();
    void upload_is_read_back_data();
    void upload_is_read_back();
    void signing_needs_a_key();
    void can_firmware_upload_data();
    void can_firmware_upload();
    void can_information_data();
    void can_information();
    void settings_download_requests_the_can_information();
    void base_records_that_do_not_fit();
    void counter_resets_and_outputs_data();
    void counter_resets_and_outputs();
};

// The first request in each row is the size probe at offset 0. When the file fills that probe, the
// reading starts again from the end in steps of 488 bytes, and the start of the file is requested
// once more as the final piece.
void tst_worker_transfers::download_runs_from_the_end_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<Request>>("requests");
    QTest::addColumn<QList<int>>("pieces");
    // The progress counts the bytes in hand: 100 comes with the last of them, never more.
    QTest::addColumn<QList<int>>("progress");
    // After the probe come bytes 512 to 999, then 24 to 511, then the 24 that are left at the
    // start. The percentages are cut, not rounded: 488 of 1000 gives 48, and 976 of 1000 gives 97.
    // The closing 0 resets the progress.
    QTest::newRow("1000") << 1000 << QList<Request>{{0, 488}, {512, 488}, {24, 488}, {0, 24}}
                          << QList<int>{488, 488, 24} << QList<int>{48, 97, 100, 0};
    QTest::newRow("976, two whole chunks") << 976 << QList<Request>{{0, 488}, {488, 488}, {0, 488}}
                                           << QList<int>{488, 488} << QList<int>{50, 100, 0};
    QTest::newRow("1464") << 1464 << QList<Request>{{0, 488}, {976, 488}, {488, 488}, {0, 488}}
                          << QList<int>{488, 488, 488} << QList<int>{33, 66, 100, 0};
    // A file of exactly one chunk looks the same to the probe as a longer one, so its 488 bytes
    // are requested a second time. One byte less and the probe alone would do.
    QTest::newRow("488") << 488 << QList<Request>{{0, 488}, {0, 488}} << QList<int>{488}
                         << QList<int>{100, 0};
    // A file shorter than a chunk comes whole with the size probe.
    QTest::newRow("300") << 300 << QList<Request>{{0, 488}} << QList<int>{300}
                         << QList<int>{100, 0};
    // No piece is reported for an empty file, yet the download still ends with the success text
    // and a progress of 100, then 0.
    QTest::newRow("empty") << 0 << QList<Request>{{0, 488}} << QList<int>{} << QList<int>{100, 0};
}

// Puts a log of the given size into the scripted unit, downloads it, and checks both sides: the
// requests the unit saw, and the pieces, text and percentages the harness received.
void tst_worker_transfers::download_runs_from_the_end()
{
    QFETCH(int, size);
    QFETCH(QList<Request>, requests);
    QFETCH(QList<int>, pieces);
    QFETCH(QList<int>, progress);
    Relay_fixture fixture;
    QVERIFY(fixture.connect());
    const QByteArray log = Relay_fixture::log_text(size);
    fixture.relay.unit.files["LOG"] = log;
    fixture.start(LOG);
    QVERIFY(fixture.harness.wait_for(status("LOG файл успешно загружен")));
    QCOMPARE(download_requests(fixture.relay.unit), requests);
    // The file name takes eight bytes from offset 3 and is padded with zeros. The explicit length
    // matters: without it the QByteArray would end at the first zero, after "LOG".
    QCOMPARE(fixture.relay.unit.requests_of_type(dm::TYPE_DOWNLOAD_REQUEST).first().mid(3, 8),
             QByteArray("LOG\0\0\0\0\0", 8));
    // The GUI gets the last part of the file first and puts each piece in front.
    const QList<QByteArray> chunks = fixture.harness.log_chunks();
    QList<int> sizes;
    QByteArray text;
    for (const QByteArray &chunk : chunks) {
        sizes.append(chunk.size());
        text.prepend(chunk);
    }
    QCOMPARE(sizes, pieces);
    QCOMPARE(text, log);
    QCOMPARE(fixture.harness.percentages(), progress);
    QVERIFY(fixture.harness.worker().is_connected());
}

// A chunk carries up to 485 bytes of the file. The expected count equals size / 485 + 1 in integer
// division: 1000 gives 3, which matches the chunks sent, while 485 gives 2 and 970 gives 3, one
// more than are sent.
void tst_worker_transfers::upload_chunks_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<Chunk>>("chunks");
    // A chunk counts once the unit has taken it: 100 only when the whole file is there.
    QTest::addColumn<QList<int>>("progress");
    QTest::newRow("485: one chunk, count 2")
        << 485 << QList<Chunk>{{1, 2, 485}} << QList<int>{100, 0};
    QTest::newRow("970: two chunks, count 3")
        << 970 << QList<Chunk>{{1, 3, 485}, {2, 3, 485}} << QList<int>{50, 100, 0};
    // The last chunk carries the 30 bytes left after 2 * 485 = 970. Progress is cut to whole
    // percents: 485 of 1000 gives 48, and 970 of 1000 gives 97.
    QTest::newRow("1000") << 1000 << QList<Chunk>{{1, 3, 485}, {2, 3, 485}, {3, 3, 30}}
                          << QList<int>{48, 97, 100, 0};
}

// Sends a firmware file of the row's size and compares the chunk headers, the file the unit put
// together and the progress. A finished firmware upload ends the connection, so unlike the other
// transfers this one waits for a disconnect.
void tst_worker_transfers::upload_chunks()
{
    QFETCH(int, size);
    QFETCH(QList<Chunk>, chunks);
    QFETCH(QList<int>, progress);
    Relay_fixture fixture;
    QVERIFY(fixture.connect());
    fixture.firmware_size = size;
    fixture.start(FIRMWARE);
    QVERIFY(fixture.harness.wait_for(status("Прошивка успешно загружена - устройство отключено")));
    QVERIFY(fixture.harness.wait_for("device_disconnected(false)"));
    QCOMPARE(sent_chunks(fixture.relay.unit), chunks);
    if (size > 0)
        QCOMPARE(fixture.relay.unit.uploads.value("FIRMWARE"), QByteArray(size, 'f'));
    QCOMPARE(fixture.harness.percentages(), progress);
    // The relay's notice that the link closed can arrive after the worker's own report, so it is
    // polled for. The count has to be exactly 1.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.relay.link_closed_notices, 1, Worker_harness::scaled(5000));
}

// A firmware file that cannot be what the unit needs is refused before anything is sent.
void tst_worker_transfers::firmware_file_refused_data()
{
    // An empty path selects the fixture's own file, whose name is not known until the test runs.
    // For that reason a reason may hold %1, which the test fills in with the name.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << QString() // the fixture's file, left empty
                           << QStringLiteral("Файл прошивки пуст: %1");
    QTest::newRow("missing") << QStringLiteral("/nonexistent/fw.zbf")
                             << QStringLiteral("Файл не найден");
    QTest::newRow("directory") << QStringLiteral("/tmp")
                               << QStringLiteral("%1 не является обычным файлом (папка, "
                                                 "устройство или канал): он не используется");
}

void tst_worker_transfers::firmware_file_refused()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    Relay_fixture fixture;
    QVERIFY(fixture.connect());
    // Opened with nothing written to it, which is what the "empty" row needs.
    QVERIFY(fixture.firmware.open());
    const QString name = path.isEmpty() ? fixture.firmware.fileName() : path;
    // Called directly instead of through fixture.start(), so that the row's path is the one the
    // worker gets.
    fixture.harness.worker().update_firmware(name);
    // Not every reason has a place for the name, and QString::arg() on a text without %1 prints a
    // warning.
    const QString text = reason.contains(QLatin1String("%1")) ? reason.arg(name) : reason;
    QVERIFY(fixture.harness.wait_for(QStringLiteral("status:") + text));
    QVERIFY(fixture.relay.unit.requests_of_type(dm::TYPE_UPLOAD_CHUNK).isEmpty());
    QVERIFY(fixture.harness.worker().is_connected());
}

// A record that was never filled from this unit or a complete file would blank the unit.
void tst_worker_transfers::blank_settings_are_not_sent_data()
{
    QTest::addColumn<bool>("pin_typed");
    QTest::addColumn<QString>("reason");
    QTest::newRow("nothing read") << false
                                  << Transfer_guard::tr("Попытка передачи пустых настроек");
    // A fresh record of type 41 has nothing filled in, so it supplies the list of missing settings
    // for the expected text. This keeps the row right when settings are added to the type.
    Device_config type41;
    type41.set_unit_capabilities(41);
    // Only the access PIN typed in: every other setting of the type is missing.
    QTest::newRow("only the PIN typed in")
        << true
        << QStringLiteral("Настройки не переданы: часть настроек этого типа устройства (%1) не "
                          "считана с устройства и не загружена из файла")
               .arg(type41.unfilled_settings());
}

// Empties the record after connecting, writes setting 3251 alone, and checks that the upload is
// refused with the row's reason, that no chunk reaches the unit and that the connection stays up.
void tst_worker_transfers::blank_settings_are_not_sent()
{
    QFETCH(bool, pin_typed);
    QFETCH(QString, reason);
    Relay_fixture fixture;
    QVERIFY(fixture.connect());
    Device_config &record = fixture.harness.record();
    record.forget_filled_settings(); // as in a record never filled from a unit or a file
    // The value is five bytes long: the length of 5 takes in the terminating zero of "5678". In
    // the other row five zero bytes are written, and the record must still count as empty.
    record.write_setting_value(3251, 0, pin_typed ? QByteArray("5678", 5) : QByteArray(5, '\0'));
    fixture.harness.worker().on_upload_settings();
    QVERIFY(fixture.harness.wait_for(QStringLiteral("status:") + reason));
    QVERIFY(fixture.relay.unit.requests_of_type(dm::TYPE_UPLOAD_CHUNK).isEmpty());
    QVERIFY(fixture.harness.worker().is_connected());
}

void tst_worker_transfers::settings_upload_is_signed()
{
    Relay_fixture fixture;
    QVERIFY(fixture.connect());
    Device_config &record = fixture.harness.record();
    record.write_setting_value(3251, 0, QByteArray("5678", 5));
    fixture.start(SETTINGS);
    QVERIFY(fixture.harness.wait_for(status("Настройки переданы")));
    const QByteArray image = fixture.relay.unit.uploads.value("SETTINGS");
    // The optional is dereferenced unchecked, so a signing key has to be set in the program
    // settings when this test runs.
    const Signing_key key = *Program_settings::instance().signing_key;
    // The image is 8 bytes of signature, a 16-byte name padded with zeros, then the settings
    // stream from byte 24.
    QCOMPARE(image.mid(8, 16), QByteArray("SETTINGS\0\0\0\0\0\0\0\0", 16));
    QCOMPARE(image.mid(24), record.build_settings_stream());
    // Signing everything after the first 8 bytes again must give the same image, which shows that
    // the signature covers the name as well as the settings.
    QCOMPARE(image, settings_image::sign(image.mid(8), key));
    QVERIFY(fixture.harness.worker().is_connected());
}

// After an upload the worker reads the settings back and compares; the record keeps what the
// user sent whatever the unit holds.
void tst_worker_transfers::upload_is_read_back_data()
{
    QTest::addColumn<bool>("verify");
    QTest::addColumn<bool>("unit_drops_3101");
    QTest::addColumn<bool>("read_back_fails");
    QTest::addColumn<QString>("outcome");
    // The number of differences the read-back should report: 0 means a report with none, and -1
    // means that no report may come, because the read-back failed or was switched off.
    QTest::addColumn<int>("mismatches");
    QTest::newRow("taken") << true << false << false
                           << usb_handler::tr("Настройки переданы и проверены") << 0;
    QTest::newRow("one setting dropped")
        << true << true << false
        << QStringLiteral("Устройство приняло не все настройки (не принято: 1)") << 1;
    QTest::newRow("read-back fails")
        << true << false << true
        << usb_handler::tr("Настройки переданы, но не проверены: ошибка чтения настроек") << -1;
    // The unit drops the setting here as well, but without a read-back nothing notices, and the
    // outcome is the plain "sent" text.
    QTest::newRow("verify off") << false << true << false << usb_handler::tr("Настройки переданы")
                                << -1;
}

// Edits setting 3101, uploads, and lets the unit take it, drop it or stop answering the read-back.
// The outcome text, the report and the connection state are then checked against the row.
void tst_worker_transfers::upload_is_read_back()
{
    QFETCH(bool, verify);
    QFETCH(bool, unit_drops_3101);
    QFETCH(bool, read_back_fails);
    QFETCH(QString, outcome);
    QFETCH(int, mismatches);
    Relay_fixture fixture;
    QVERIFY(fixture.connect());
    // Taken before the edit, so it is the value read from the unit. When the unit drops the new
    // one, this is what the read-back should find there.
    const QByteArray unit_track = fixture.harness.record().read_setting_value(3101, 0);
    const QByteArray edited_track = QByteArray::fromHex("0a000a000a");
    fixture.harness.record().write_setting_value(3101, 0, edited_track);
    if (unit_drops_3101)
        fixture.relay.unit.dropped_settings << Scripted_unit::key(3101);
    // Byte 2 of a request is its type. Download requests get an empty reply while the rest pass
    // unchanged, so the upload itself succeeds and only the read-back after it fails.
    if (read_back_fails)
        fixture.relay.unit.fault = [](const QByteArray &request, const QByteArray &reply) {
            return uint8_t(request.at(2)) == dm::TYPE_DOWNLOAD_REQUEST ? QByteArray() : reply;
        };
    fixture.harness.worker().set_verify_after_write(verify);
    fixture.start(SETTINGS);

    QVERIFY(fixture.harness.wait_for(QStringLiteral("status:") + outcome));
    // A failed read-back also costs the connection. The state may change after the outcome text is
    // logged, hence the polling.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.harness.worker().is_connected(), !read_back_fails,
                              Worker_harness::scaled(3000));
    QCOMPARE(fixture.harness.statuses().last(), outcome);
    // Download requests are the trace of a read-back: there must be some when verification is on
    // and none when it is off.
    QCOMPARE(download_requests(fixture.relay.unit).isEmpty(), !verify);
    // The read-back's report follows the outcome's text.
    if (mismatches >= 0)
        QVERIFY(fixture.harness.wait_for(QStringLiteral("settings_verified")));
    QCOMPARE(fixture.harness.count(QStringLiteral("settings_verified")), mismatches < 0 ? 0 : 1);
    if (mismatches > 0) {
        const Settings_verification result = *fixture.harness.verification();
        QCOMPARE(result.mismatches.size(), 1);
        // The sent value comes first and the unit's value second, the same order as in the text
        // from describe().
        QCOMPARE(result.mismatches[0], (Setting_mismatch{3101, 0, edited_track, unit_track}));
        QCOMPARE(
            result.describe(),
            QStringList{QStringLiteral("Трек (3101/0): передано 0a 00 0a 00 0a, в устройстве %1")
                            .arg(QString::fromLatin1(unit_track.toHex(' ')))});
    }
    QCOMPARE(fixture.harness.record().read_setting_value(3101, 0), edited_track);
}

// Without a key both signed uploads, the settings and the CAN firmware, must be refused before a
// chunk is sent, and the connection must survive.
void tst_worker_transfers::signing_needs_a_key()
{
    // The settings are shared by the whole test program, and can_firmware_upload, which runs
    // later, dereferences the key, so they are put back at the end.
    const Program_settings saved = Program_settings::instance();
    use_signing_key(std::nullopt);
    Relay_fixture fixture;
    QVERIFY(fixture.connect());
    fixture.start(SETTINGS);
    QVERIFY(fixture.harness.wait_for(
        status("Не задан ключ подписи (signing/key): настройки не переданы")));
    fixture.harness.worker().download_can_info(); // a CAN firmware goes only where it was read
    QVERIFY(fixture.harness.wait_for("can_info"));
    // Asked for once more just before the upload, so that a request may still be waiting when the
    // upload fails. None may be left pending afterwards.
    fixture.harness.worker().download_can_info();
    fixture.harness.worker().upload_can_fw_to_device(QByteArray(100, 'c'));
    QVERIFY(fixture.harness.wait_for("can_upd_fail"));
    QCOMPARE(fixture.harness.statuses().last(),
             usb_handler::tr("Не задан ключ подписи (signing/key): ПО CAN-процессора не передано"));
    QVERIFY(!fixture.harness.worker().can_info_pending());
    QVERIFY(fixture.relay.unit.requests_of_type(dm::TYPE_UPLOAD_CHUNK).isEmpty());
    QVERIFY(fixture.harness.worker().is_connected());
    Program_settings::set_instance(saved);
}

// Type 41 has a CAN processor and type 40 has none. The last two rows differ in that type alone,
// and each must get its own reason.
void tst_worker_transfers::can_firmware_upload_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("unit_type");
    QTest::addColumn<bool>("information_read");
    QTest::addColumn<QString>("final_status");
    const QString sent = usb_handler::tr("ПО CAN-процессора передано на устройство");
    QTest::newRow("accepted") << true << 41 << true << sent;
    QTest::newRow("signature error")
        << false << 41 << true << usb_handler::tr("Ошибка передачи ПО на устройство");
    // Whichever front end fetched the firmware, the worker sends it to no other unit.
    QTest::newRow("unit without CAN processor")
        << true << 40 << false << Transfer_guard::tr("У этого устройства нет CAN-процессора");
    QTest::newRow("information not read")
        << true << 41 << false
        << Transfer_guard::tr("Информация о CAN-процессоре не считана с устройства: обновление "
                              "ПО CAN-процессора невозможно");
}

void tst_worker_transfers::can_firmware_upload()
{
    QFETCH(bool, accepted);
    QFETCH(int, unit_type);
    QFETCH(bool, information_read);
    QFETCH(QString, final_status);
    Relay_fixture fixture;
    QVERIFY(fixture.connect());
    // Overrides the type read while connecting, so one scripted unit can serve for both types.
    fixture.harness.record().set_unit_capabilities(uint8_t(unit_type));
    // Byte 15 of the reply is changed to 2, which the worker has to take as a refusal of the
    // chunk.
    if (!accepted)
        fixture.on_request(dm::TYPE_UPLOAD_CHUNK, 1, [](const QByteArray &reply) {
            return Scripted_unit::with_byte(reply, 15, 2);
        });
    usb_handler &worker = fixture.harness.worker();
    if (information_read) {
        worker.download_can_info();
        QVERIFY(fixture.harness.wait_for("can_info"));
        // Removes the first "can_info" from the log; otherwise the wait for the second one, after
        // the upload, would be met at once by the old entry.
        fixture.harness.clear();
    }
    const QByteArray firmware = Relay_fixture::log_text(700);
    // A read asked for with the upload is served after it. Where the information must stay
    // unread, nothing asks for it: the worker could read it before it takes the upload.
    if (information_read)
        worker.download_can_info();
    worker.upload_can_fw_to_device(firmware);
    QVERIFY(fixture.harness.wait_for(QStringLiteral("status:") + final_status));
    const bool sent = accepted && information_read;
    if (!sent) // the failure's report follows its text
        QVERIFY(fixture.harness.wait_for("can_upd_fail"));
    QCOMPARE(fixture.harness.count("can_upd_fail"), sent ? 0 : 1);
    if (sent) {
        const QByteArray file = fixture.relay.unit.uploads.value("CANPRO");
        // The same layout as for the settings: a header with the name goes in front of the
        // firmware, and the signature covers both.
        QCOMPARE(file, settings_image::sign(settings_image::header("CANPRO") + firmware,
                                            *Program_settings::instance().signing_key));
        QVERIFY(fixture.harness.wait_for("can_info")); // the pending request is served after
    } else {
        QVERIFY(!worker.can_info_pending()); // a failed upload drops it
    }
    // Left out for the "signature error" row, where chunks do reach the unit and are refused
    // there.
    if (!information_read)
        QVERIFY(fixture.relay.unit.requests_of_type(dm::TYPE_UPLOAD_CHUNK).isEmpty());
    QVERIFY(worker.is_connected());
}

void tst_worker_transfers::can_information_data()
{
    QTest::addColumn<int>("unit_type");
    QTest::addColumn<int>("validity");
    QTest::newRow("valid") << 41 << 1;
    QTest::newRow("not valid") << 41 << 0;
    QTest::newRow("unit without CAN processor") << 40 << 1;
}

void tst_worker_transfers::can_information()
{
    QFETCH(int, unit_type);
    QFETCH(int, validity);
    Relay_fixture fixture;
    QVERIFY(fixture.connect());
    fixture.harness.record().set_unit_capabilities(uint8_t(unit_type));
    // The bytes run from 0x40 to 0x63, each one different, so a value taken from a wrong offset
    // shows up. Byte 22 is then overwritten with the validity mark.
    QByteArray info(36, '\0');
    for (int i = 0; i < 36; ++i)
        info[i] = char(0x40 + i);
    info[22] = char(validity);
    fixture.relay.unit.values[Scripted_unit::key(2998)] = info;
    usb_handler &worker = fixture.harness.worker();
    worker.download_can_info();
    worker.on_get_imei_command(); // served after the CAN information, in the same pass
    if (unit_type == 40) {
        // The IMEI read comes after the CAN step of the pass, so its status proves that the step
        // was passed over and not merely late.
        QVERIFY(fixture.harness.wait_for("status:" + usb_handler::tr("Чтение параметра ") +
                                         QString::fromUtf8("IMEI")));
        QVERIFY(worker.can_info_pending()); // waits for a unit with a CAN processor
        QVERIFY(!fixture.relay.unit.read_ids().contains(2998));
        return;
    }
    if (validity) {
        QVERIFY(fixture.harness.wait_for("can_info"));
        const TCan_boot_inf received = *fixture.harness.can_info();
        // Compares the raw memory of the struct, so the layout of TCan_boot_inf has to follow the
        // 36 received bytes with no padding between them. hw_version sits at offset 11 and so
        // holds 0x4b.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(&received), 36), info);
        QCOMPARE(received.hw_version, uint8_t(0x40 + 11));
    } else {
        QVERIFY(fixture.harness.wait_for(status("Ошибка получения информации о CAN процессоре")));
        QCOMPARE(fixture.harness.count("can_info"), 0);
        // Output switching and the IMEI read wait for the next pass.
        QVERIFY(!fixture.relay.unit.read_ids().contains(5));
    }
    QVERIFY(!worker.can_info_pending());
    // Skips the id read before these. Valid or not, the information in 2998 is followed directly
    // by a read of 2999.
    QCOMPARE(fixture.relay.unit.read_ids().mid(1, 2), (QList<uint16_t>{2998, 2999}));
}

// Nothing here asks for the CAN information: the download of the settings has to request it by
// itself. The record must also give back the unit's settings stream byte for byte.
void tst_worker_transfers::settings_download_requests_the_can_information()
{
    Relay_fixture fixture;
    QVERIFY(fixture.connect());
    fixture.start(BASE);
    QVERIFY(fixture.harness.wait_for(status("Настройки загружены")));
    QVERIFY(fixture.harness.wait_for("settings_updated"));
    QCOMPARE(fixture.harness.record().build_settings_stream(), Relay_fixture::unit_base_stream());
    QVERIFY(fixture.harness.wait_for("can_info"));
}

// Records that do not fit the registry are skipped with their debug text; the rest apply.
void tst_worker_transfers::base_records_that_do_not_fit()
{
    Relay_fixture fixture;
    QVERIFY(fixture.connect());
    // Good records stand on both sides of the bad ones: 3104 can be found only if the worker steps
    // over 3101 and 9999 by their stated lengths. The record that claims 40 bytes has to come
    // last, as its length would swallow any record after it.
    fixture.relay.unit.files["BASE"] =
        record_stream(3102, 0, QByteArray(1, 7)) + record_stream(3101, 0, QByteArray(4, 9)) +
        record_stream(9999, 2, QByteArray(3, 1)) + record_stream(3104, 0, QByteArray(1, 5)) +
        record_stream(3105, 0, QByteArray(1, 6), 40); // runs past the end of the data
    // Created before the transfer starts, so that the messages about skipped records are caught.
    Debug_capture debug;
    fixture.start(BASE);
    QVERIFY(fixture.harness.wait_for(status("Настройки загружены")));
    Device_config &record = fixture.harness.record();
    QCOMPARE(record.read_setting_value(3102, 0), QByteArray(1, 7));
    QCOMPARE(record.read_setting_value(3101, 0), QByteArray(5, '@')); // as the earlier read left it
    QCOMPARE(record.read_setting_value(3104, 0), QByteArray(1, 5));
    QCOMPARE(record.read_setting_value(3105, 0), QByteArray(1, 'D'));
    QVERIFY(
        debug.contains(QStringLiteral("Error setting 3101 recv size: 4, while real_size is: 5")));
    QVERIFY(debug.contains(QStringLiteral("Setting id=9999, subid=2 not found")));
    QVERIFY(
        debug.contains(QStringLiteral("Setting id=3105, subid=0 runs past the end of the data")));
}

// Each row names a worker slot and the exact frames it should send. Counters are cleared with four
// zero bytes, while outputs and acquisition modes take a single byte, 1 for on and 0 for off.
void tst_worker_transfers::counter_resets_and_outputs_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::newRow("odometer") << "on_reset_odo"
                              << QList<QByteArray>{dm::write_request(0, 113, 0, QByteArray(4, 0))};
    QTest::newRow("trip counter") << "on_reset_tripcounter"
                                  << QList<QByteArray>{
                                         dm::write_request(0, 115, 0, QByteArray(4, 0))};
    QTest::newRow("machinery hours")
        << "on_reset_motohours"
        << QList<QByteArray>{dm::write_request(0, 1258, 0, QByteArray(4, 0))};
    // The traffic of one server is held in two counters, so one reset sends two writes, and the
    // comparison also fixes their order.
    QTest::newRow("traffic of server 2")
        << "on_reset_traffic2"
        << QList<QByteArray>{dm::write_request(0, 2009, 0, QByteArray(4, 0)),
                             dm::write_request(0, 2013, 0, QByteArray(4, 0))};
    QTest::newRow("output 2 on") << "on_set_digital_output_2"
                                 << QList<QByteArray>{
                                        dm::write_request(0, 1062, 0, QByteArray(1, 1))};
    QTest::newRow("output 1 off") << "on_reset_digital_output_1"
                                  << QList<QByteArray>{
                                         dm::write_request(0, 1061, 0, QByteArray(1, 0))};
    QTest::newRow("extension output 15 on")
        << "on_set_ext_digital_output_15"
        << QList<QByteArray>{dm::write_request(0, 1355, 0, QByteArray(1, 1))};
    QTest::newRow("key acquisition on")
        << "on_start_add_keys"
        << QList<QByteArray>{dm::write_request(0, 3369, 0, QByteArray(1, 1))};
    QTest::newRow("sensor acquisition on")
        << "on_start_add_temp"
        << QList<QByteArray>{dm::write_request(0, 3368, 0, QByteArray(1, 1))};
}

void tst_worker_transfers::counter_resets_and_outputs()
{
    QFETCH(QString, slot);
    QFETCH(QList<QByteArray>, frames);
    Relay_fixture fixture;
    QVERIFY(fixture.connect());
    Device_config &record = fixture.harness.record();
    // A value other than zero, so that the zero checked at the end can come only from the reset.
    record.write_setting_value(113, 0, QByteArray(4, 0x11));
    // Calls the slot by its name in the test's own thread. invokeMethod() returns false when there
    // is no such slot, so a misspelt row fails here and not in the wait below.
    QVERIFY(QMetaObject::invokeMethod(&fixture.harness.worker(), slot.toLatin1().constData(),
                                      Qt::DirectConnection));
    // The whole list is compared, so a missing frame, a different order or a changed byte keeps
    // the wait from being met.
    QTRY_COMPARE_WITH_TIMEOUT(writes(fixture.relay.unit), frames, Worker_harness::scaled(5000));
    if (slot == "on_reset_odo")
        QCOMPARE(record.read_setting_value(113, 0), QByteArray(4, 0)); // the live value too
}

// Runs the tests under a QCoreApplication, which gives the waits an event loop without needing a
// display.
QTEST_GUILESS_MAIN(tst_worker_transfers)
#include "tst_worker_transfers.moc"
