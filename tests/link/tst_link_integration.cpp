// The worker against the stand-ins: a simulated unit behind a real pseudo-terminal, and a
// relay server on loopback hosting simulated units. What the technician does, end to end.
#include "crc32.h"
#include "device_config.h"
#include "parameter_groups.h"
#include "program_settings.h"
#include "simulator_process.h"
#include "state_catalogue.h"
#include "usb_handler.h"
#include "worker_harness.h"

#include <QTemporaryFile>
#include <QtTest>

namespace
{

enum Transport { PTY, RELAY };

// Builds a status entry as the harness records it. The text goes through the worker's own tr(), so
// it stays equal to what the worker emits if a translation is loaded.
QString status(const char *text)
{
    return QStringLiteral("status:") + usb_handler::tr(text);
}

// connect_usb() is given no port, so the name has to be in the program settings before it is
// called. They are copied, changed and put back whole, which keeps the other settings; the port
// stays set after the test ends.
void use_serial_port(const QString &name)
{
    Program_settings settings = Program_settings::instance();
    settings.serial_port = name;
    Program_settings::set_instance(settings);
}

QString hex_of(Device_config &record, const uint8_t *storage, size_t size)
{
    QByteArray bytes(int(size), '\0');
    record.copy_out(storage, bytes.data(), size);
    return QString::fromLatin1(bytes.toHex());
}

// Number of requests a download of `size` bytes should take at 488 bytes a piece. Below 488 one
// request is enough; from there on it is one request plus the pieces, rounded up: 976 bytes take 1
// + 2 = 3, and 1000 take 1 + 2 + 1 = 4.
int expected_download_requests(int size)
{
    // Exactly 488 bytes already count as a long download: 1 + 1 + 0 = 2 requests.
    if (size < 488)
        return 1;
    return 1 + size / 488 + (size % 488 ? 1 : 0);
}

// A stand-in with one unit (id "1001") and a worker on its own thread.
struct Sim_link {
    Simulator_process sim{Worker_harness::scaled(5000)};
    std::unique_ptr<Worker_harness> harness = std::make_unique<Worker_harness>();
    Transport transport = RELAY;

    bool start(Transport how, int unit_type, const QString &pin = {},
               const QStringList &arguments = {})
    {
        transport = how;
        if (how == PTY) {
            QStringList all = arguments;
            if (!pin.isEmpty())
                all << "--pin" << pin;
            if (!sim.start_pty(unit_type, all))
                return false;
            use_serial_port(sim.pty_path());
            return true;
        }
        // The fields are id, name, type and an optional PIN, separated by colons, as in
        // 1001:Unit:36:9999.
        QString unit = QStringLiteral("1001:Unit:%1").arg(unit_type);
        if (!pin.isEmpty())
            unit += QLatin1Char(':') + pin;
        return sim.start_relay({unit}, arguments);
    }

    // Connects and applies the unit type's capabilities, as the main window does.
    bool connect(const QByteArray &unit_id = "1001")
    {
        // `unit_id` matters for the relay alone; a pty leads to one unit.
        const bool connected = transport == PTY ? harness->connect_usb()
                                                : harness->connect_relay(sim.relay_port(), unit_id);
        if (connected) {
            // Parameter 0 is the unit type, one byte, and it must have been read during
            // connection. The capabilities set from it decide what the record offers later, such
            // as the CAN and phone settings.
            uint8_t unit_type = 0;
            record().copy_out(record().param_storage(0), &unit_type, 1);
            record().set_unit_capabilities(unit_type);
            // Forgets the events of connecting, so that later waits and counts see just what the
            // test itself causes. After a failed attempt the events are kept, and faults() reads
            // the last status from them.
            harness->clear();
        }
        return connected;
    }

    // The new harness is built before the old one is destroyed. References taken earlier from
    // record() or worker() are invalid afterwards, and the new worker has to be connected again.
    void reconnect_with_a_fresh_record() { harness = std::make_unique<Worker_harness>(); }

    Device_config &record() { return harness->record(); }
    usb_handler &worker() { return harness->worker(); }
    int requests() { return sim.query(QStringLiteral("count request")).toInt(); }
};

} // namespace

class tst_link_integration : public QObject
{
    Q_OBJECT
private slots:
    void pin_data();
    void pin();
    void every_parameter_group();
    void key_and_sensor_acquisition();
    void commands_data();
    void commands();
    void settings_round_trip_data();
    void settings_round_trip();
    void firmware_upload_data();
    void firmware_upload();
    void log_download_in_pieces();
    void cancellation_data();
    void cancellation();
    void faults_data();
    void faults();
};

// Each case runs over both transports. A wrong PIN and an unanswered one end in the same final
// status; they are told apart by the number of PIN requests and by the status reported on the way.
void tst_link_integration::pin_data()
{
    QTest::addColumn<int>("transport");
    QTest::addColumn<QString>("unit_pin");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("final_status");
    QTest::addColumn<int>("pin_requests");
    for (int transport : {PTY, RELAY}) {
        const char *name = transport == PTY ? "pty" : "relay";
        QTest::addRow("%s: accepted", name)
            << transport << QString() << QString() << usb_handler::tr("Устройство подключено") << 0;
        QTest::addRow("%s: rejected", name)
            << transport << "9999" << QString() << usb_handler::tr("Ошибка авторизации") << 1;
        QTest::addRow("%s: unanswered", name) << transport << QString() << "fault drop on pin"
                                              << usb_handler::tr("Ошибка авторизации") << 0;
    }
}

void tst_link_integration::pin()
{
    QFETCH(int, transport);
    QFETCH(QString, unit_pin);
    QFETCH(QString, fault);
    QFETCH(QString, final_status);
    QFETCH(int, pin_requests);
    Sim_link link;
    QVERIFY2(link.start(Transport(transport), 36, unit_pin), qPrintable(link.sim.error_string()));
    // The PIN is exchanged while connecting, so the fault has to be in place before that.
    if (!fault.isEmpty())
        QVERIFY(link.sim.send(fault));
    // Calls the harness directly and not Sim_link::connect(), which would clear the very statuses
    // this test examines.
    const bool connected = transport == PTY ? link.harness->connect_usb()
                                            : link.harness->connect_relay(link.sim.relay_port());
    // The unanswered case also has no PIN request, so that count alone does not tell success from
    // failure and the fault is checked as well.
    QCOMPARE(connected, pin_requests == 0 && fault.isEmpty());
    // The final status may still be on its way when the connection attempt is seen to end.
    QVERIFY(link.harness->wait_for(QStringLiteral("status:") + final_status));
    QCOMPARE(link.harness->statuses().last(), final_status);
    QCOMPARE(link.harness->count("pin_request"), pin_requests);
    if (pin_requests)
        QVERIFY(link.harness->statuses().contains(usb_handler::tr("Введен неверный пин-код")));
    if (!fault.isEmpty())
        QVERIFY(link.harness->statuses().contains(usb_handler::tr("Устройство не отвечает")));
    // A failed attempt closes the link; the unit forgets the PIN once that close reaches it,
    // which may be after the worker's last status.
    QTRY_COMPARE_WITH_TIMEOUT(link.sim.query("authorised"), connected ? QString("1") : QString("0"),
                              5000);
}

// Every group of the state tabs reads exactly its parameters, and each value is the unit's.
void tst_link_integration::every_parameter_group()
{
    Sim_link link;
    QVERIFY(link.start(RELAY, 41));
    QVERIFY(link.connect());
    // Groups 9 and 11 are left out: both resolve to entry 0, the unit type, which connect() has
    // already used.
    for (int group : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12}) {
        // The status awaited below is also the one reported on connecting and by the previous
        // group, so an old one must not satisfy the wait.
        link.harness->clear();
        const int requests_before = link.requests();
        // The group is chosen before polling is switched on, and the timer tick is given by hand,
        // so the read does not have to wait for a timer.
        link.worker().on_current_state_tab_changed(group);
        link.worker().on_start_update_state();
        link.worker().on_regular_timer();
        QVERIFY2(link.harness->wait_for(status("Устройство подключено")),
                 qPrintable(QString::number(group)));
        // Polling stops before the requests are counted; a further round would raise the total.
        link.worker().on_stop_update_state();
        const Parameter_group_range range = parameter_group_range(group);
        int expected_requests = 0;
        for (int i = range.first; i <= range.last; ++i) {
            const State_param_entry &entry = catalogue_entry(i);
            // No request is expected for the protocol version parameter. A group that contains it
            // costs one request less than its range has entries.
            if (entry.id == proto_ver_param_id)
                continue;
            ++expected_requests;
            // The value is compared at its full catalogue width, so a short or shifted copy fails
            // too.
            QCOMPARE(hex_of(link.record(), link.record().param_storage(i), entry.size),
                     link.sim.query(QStringLiteral("get %1").arg(entry.id)));
        }
        // An exact count catches both a parameter read twice and one read from a neighbouring
        // group. It relies on the "get" queries above not being counted as requests.
        QCOMPARE(link.requests() - requests_before, expected_requests);
        QCOMPARE(link.harness->percentages().last(), 0);
    }
}

void tst_link_integration::key_and_sensor_acquisition()
{
    Sim_link link;
    QVERIFY(link.start(RELAY, 41));
    QVERIFY(link.connect());
    struct Mode {
        const char *start_slot, *stop_slot, *present;
        uint16_t mode_setting, list_setting;
    };
    for (const Mode &mode :
         {Mode{"on_start_add_keys", "on_stop_add_keys", "present-key", 3369, 3254},
          Mode{"on_start_add_temp", "on_stop_add_temp", "present-sensor", 3368, 3356}}) {
        const QString mode_query = QStringLiteral("get %1 0").arg(mode.mode_setting);
        // The slot is looked up by name, and invokeMethod() returns false if there is none, so a
        // misspelt name fails here. A direct connection runs the slot at once on the test's
        // thread, as a plain call would.
        QVERIFY(QMetaObject::invokeMethod(&link.worker(), mode.start_slot, Qt::DirectConnection));
        // The slot returns before the unit has been told, so the test waits for the mode setting
        // to become 01. A key presented earlier would reach a unit that is not yet collecting.
        QTRY_COMPARE_WITH_TIMEOUT(link.sim.query(mode_query), QString("01"),
                                  Worker_harness::scaled(5000));
        QVERIFY(link.sim.send(QStringLiteral("%1 28ff4a1b02000077").arg(mode.present)));
        // Taken before the stop, so the wait below needs an update that comes after it and not one
        // left from the start.
        const int updates = link.harness->count("settings_updated");
        QVERIFY(QMetaObject::invokeMethod(&link.worker(), mode.stop_slot, Qt::DirectConnection));
        QVERIFY(link.harness->wait_for("settings_updated", updates + 1));
        // By the time the update is announced the unit must be out of its mode and the new code
        // must stand in slot 0 of the list, read back into the local record.
        QCOMPARE(link.sim.query(mode_query), QString("00"));
        QCOMPARE(link.record().read_setting_value(mode.list_setting, 0).toHex(),
                 QByteArray("28ff4a1b02000077"));
    }
}

void tst_link_integration::commands_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("sent_status");
    QTest::addColumn<bool>("closes");
    QTest::newRow("photo") << "on_take_photo" << 8
                           << usb_handler::tr("Отправлена команда \"Сделать фото\"") << false;
    QTest::newRow("lights") << "on_blinker_flash" << 9
                            << usb_handler::tr("Отправлена команда \"Моргнуть поворотниками\"")
                            << false;
    QTest::newRow("close doors") << "on_close_doors" << 10
                                 << usb_handler::tr("Отправлена команда \"Закрыть двери\"")
                                 << false;
    QTest::newRow("open doors") << "on_open_doors" << 11
                                << usb_handler::tr("Отправлена команда \"Открыть двери\"") << false;
    QTest::newRow("driver door") << "on_open_driverdoor" << 12
                                 << usb_handler::tr("Отправлена команда \"Открыть дверь водителя\"")
                                 << false;
    QTest::newRow("restart")
        << "on_reset_device" << 1
        << usb_handler::tr("Отправлена команда на перезагрузку устройства - устройство отключено")
        << true;
    QTest::newRow("factory settings")
        << "on_tofactory" << 5
        << usb_handler::tr(
               "Отправлена команда на сброс к заводским настройкам - устройство отключено")
        << true;
    QTest::newRow("black box")
        << "on_clean_bb" << 6
        << usb_handler::tr("Отправлена команда на очистку черного ящика - устройство отключено")
        << true;
}

void tst_link_integration::commands()
{
    QFETCH(QString, slot);
    QFETCH(int, code);
    QFETCH(QString, sent_status);
    QFETCH(bool, closes);
    Sim_link link;
    QVERIFY(link.start(RELAY, 36));
    QVERIFY(link.connect());
    QVERIFY(QMetaObject::invokeMethod(&link.worker(), slot.toLatin1().constData(),
                                      Qt::DirectConnection));
    QVERIFY(link.harness->wait_for(QStringLiteral("status:") + sent_status));
    // Exactly one: a command sent twice would fail here, and the doors or the restart would act
    // twice on a real unit.
    QCOMPARE(link.sim.query(QStringLiteral("count command %1").arg(code)), QString("1"));
    if (closes) {
        // The argument is false for a disconnection that belongs to the command; faults() expects
        // true when the link is lost.
        QVERIFY(link.harness->wait_for("device_disconnected(false)"));
        QTRY_COMPARE_WITH_TIMEOUT(link.sim.query("count close"), QString("1"),
                                  Worker_harness::scaled(5000));
    }
    QCOMPARE(link.worker().is_connected(), !closes);
}

// The types run the same steps with different capabilities: CAN information and phone numbers are
// checked just where the record says the unit has them.
void tst_link_integration::settings_round_trip_data()
{
    QTest::addColumn<int>("unit_type");
    for (int type : {36, 40, 41, 45})
        QTest::addRow("type %d", type) << type;
}

// Download the unit's settings, change some, upload them; a fresh download brings back
// exactly what was uploaded.
void tst_link_integration::settings_round_trip()
{
    QFETCH(int, unit_type);
    Sim_link link;
    QVERIFY(link.start(RELAY, unit_type));
    QVERIFY(link.connect());
    // Counted after connecting, so the requests made by the connection itself stay out of the sum.
    const int requests_before = link.requests();
    link.worker().on_download_settings();
    QVERIFY(link.harness->wait_for(status("Настройки загружены")));
    QVERIFY(link.harness->wait_for("settings_updated"));
    const QByteArray downloaded = link.record().build_settings_stream();
    // A unit with a CAN processor is then asked for its CAN information: two more reads.
    const bool has_can = link.record().caps().has_can;
    // The CAN reads follow the download. Without this wait the count below could be taken before
    // they have been made and come out short.
    if (has_can)
        QVERIFY(link.harness->wait_for("can_info"));
    QCOMPARE(link.requests() - requests_before,
             expected_download_requests(downloaded.size()) + (has_can ? 2 : 0));
    // Samples every fifth setting up to the end of the table. A positive result is the size in
    // bytes, zero means the index is past the last setting, and a negative one marks an index to
    // pass over.
    for (uint16_t index = 0; index < 1024; index += 5) {
        const Indexed_setting setting = link.record().setting_by_index(index);
        if (setting.result == 0)
            break;
        if (setting.result > 0)
            QCOMPARE(
                hex_of(link.record(), setting.storage, size_t(setting.result)),
                link.sim.query(QStringLiteral("get %1 %2").arg(setting.id).arg(setting.subid)));
    }

    const QByteArray track = QByteArray::fromHex("3c00f40119");
    // The length 13 takes in the terminating zero after the 12 characters, so the value written is
    // the full 13 bytes and compares equal when read back.
    const QByteArray phone("+79990001122", 13);
    QVERIFY(link.record().write_setting_value(3101, 0, track));
    const bool has_phones = link.record().caps().phone_count > 0;
    if (has_phones)
        QVERIFY(link.record().write_setting_value(3253, 0, phone));
    link.worker().on_upload_settings();
    QVERIFY(link.harness->wait_for(status("Настройки переданы")));
    QCOMPARE(link.sim.query("get 3101 0"), QString::fromLatin1(track.toHex()));
    const QByteArray uploaded = link.record().build_settings_stream();
    // Makes sure the edits changed something. Had they matched the old values, the comparison
    // after reconnecting would pass even if the upload had had no effect.
    QVERIFY(uploaded != downloaded);

    // A new record holds nothing from the first session, so what is compared below must have come
    // from the unit.
    link.reconnect_with_a_fresh_record();
    QVERIFY(link.connect());
    link.worker().on_download_settings();
    QVERIFY(link.harness->wait_for(status("Настройки загружены")));
    QCOMPARE(link.record().build_settings_stream(), uploaded);
    if (has_phones)
        QCOMPARE(link.record().read_setting_value(3253, 0), phone);
}

void tst_link_integration::firmware_upload_data()
{
    QTest::addColumn<int>("transport");
    QTest::addColumn<int>("size");
    // 485 bytes fill exactly one upload chunk, the boundary where a second, empty chunk could slip
    // in; 1000 bytes take three, of 485, 485 and 30.
    for (int size : {485, 1000}) // an empty file is refused: see the worker's transfer tests
        QTest::addRow("relay, %d bytes", size) << int(RELAY) << size;
    QTest::newRow("pty, 1000 bytes") << int(PTY) << 1000;
}

void tst_link_integration::firmware_upload()
{
    QFETCH(int, transport);
    QFETCH(int, size);
    Sim_link link;
    QVERIFY(link.start(Transport(transport), 41));
    QVERIFY(link.connect());
    QTemporaryFile file;
    QVERIFY(file.open());
    QByteArray firmware;
    // The bytes run 3, 10, 17 and so on and repeat after 256, which does not divide 485, so chunks
    // swapped or sent twice give a different CRC.
    for (int i = 0; i < size; ++i)
        firmware.append(char(i * 7 + 3));
    file.write(firmware);
    // The worker opens the file by name, so the data must have left this object's buffer first.
    file.flush();
    link.worker().update_firmware(file.fileName());
    QVERIFY(link.harness->wait_for(status("Прошивка успешно загружена - устройство отключено")));
    QVERIFY(link.harness->wait_for("device_disconnected(false)"));
    const uint32_t crc =
        crc32(reinterpret_cast<const uint8_t *>(firmware.constData()), size_t(size));
    QCOMPARE(link.sim.query("firmware"),
             QStringLiteral("%1 %2").arg(size).arg(crc, 8, 16, QLatin1Char('0')));
}

void tst_link_integration::log_download_in_pieces()
{
    Sim_link link;
    QVERIFY(link.start(RELAY, 41));
    QVERIFY(link.sim.send("log-size 1000"));
    QVERIFY(link.connect());
    link.worker().on_download_log();
    QVERIFY(link.harness->wait_for(status("LOG файл успешно загружен")));
    const QList<QByteArray> pieces = link.harness->log_chunks();
    // 1000 = 488 + 488 + 24, so two full pieces and a remainder are expected.
    QCOMPARE(pieces.size(), 3);
    QCOMPARE(pieces[0].size(), 488); // the last part of the file comes first
    QCOMPARE(pieces[1].size(), 488);
    QCOMPARE(pieces[2].size(), 24);
    // The short piece must hold log text alone, with no zero bytes filling it up.
    QVERIFY(!pieces[2].contains('\0'));
    QVERIFY(link.worker().is_connected());
}

// The interrupt stops the transfer and keeps the link, while stop_connection ends both. Either way
// the cancelled transfer reports its own status.
void tst_link_integration::cancellation_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("final_status");
    QTest::newRow("LOG by interrupt") << "on_download_log"
                                      << "on_irq" << usb_handler::tr("Загрузка LOG-файла отменена");
    QTest::newRow("LOG by disconnect")
        << "on_download_log"
        << "stop_connection" << usb_handler::tr("Загрузка LOG-файла отменена");
    QTest::newRow("BASE by disconnect")
        << "on_download_settings"
        << "stop_connection" << usb_handler::tr("Загрузка настроек отменена");
}

// The GUI raises the request while the transfer is under way: it stops between two chunks.
void tst_link_integration::cancellation()
{
    QFETCH(QString, request);
    QFETCH(QString, cancel);
    QFETCH(QString, final_status);
    Sim_link link;
    QVERIFY(link.start(RELAY, 41));
    QVERIFY(link.sim.send("log-size 3000"));
    QVERIFY(link.connect());
    const QByteArray settings_before = link.record().build_settings_stream();
    QVERIFY(link.sim.send(
        QStringLiteral("fault delay %1 on download after 2").arg(Worker_harness::scaled(300))));
    QVERIFY(QMetaObject::invokeMethod(&link.worker(), request.toLatin1().constData(),
                                      Qt::DirectConnection));
    // Progress above zero shows that at least part of the transfer is done. Cancelling earlier
    // could hit the request before it had begun.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return !link.harness->percentages().isEmpty() && link.harness->percentages().last() > 0;
        },
        Worker_harness::scaled(5000)));
    // Runs on the test's thread while the worker is busy on its own; queued to the worker, it
    // might not be seen until the transfer was over.
    QVERIFY(QMetaObject::invokeMethod(&link.worker(), cancel.toLatin1().constData(),
                                      Qt::DirectConnection));
    QVERIFY(link.harness->wait_for(QStringLiteral("status:") + final_status));
    // Settings received before the cancellation must not reach the record, not even in part.
    QCOMPARE(link.record().build_settings_stream(), settings_before);
    // The request lands after the first or second piece, depending on how fast the worker
    // reached its next check; either way the 3000-byte LOG (seven pieces) stops early.
    if (request == "on_download_log")
        QVERIFY(link.harness->log_chunks().size() >= 1 && link.harness->log_chunks().size() <= 2);
    if (cancel == "stop_connection")
        QVERIFY(link.harness->wait_for(status("Устройство отключено")));
    else
        QVERIFY(link.worker().is_connected());
}

void tst_link_integration::faults_data()
{
    QTest::addColumn<int>("transport");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("action"); // a worker slot, or "connect"
    QTest::addColumn<QString>("final_status");
    QTest::addColumn<bool>("lost");

    const QString photo_sent = usb_handler::tr("Отправлена команда \"Сделать фото\"");
    const QString photo_error = usb_handler::tr("Ошибка выполнения команды \"Сделать фото\"");
    const QString base_done = usb_handler::tr("Настройки загружены");
    const QString base_error = usb_handler::tr("Ошибка загрузки настроек");
    const QString settings_error = usb_handler::tr("Ошибка передачи настроек");
    // Not the name of a slot: faults() recognises this text and makes the three calls of a state
    // poll instead.
    const QString state_read = QStringLiteral("state read");

    QTest::newRow("relay: busy") << int(RELAY) << "@1001 busy"
                                 << "connect"
                                 << usb_handler::tr("Устройство занято другим конфигуратором")
                                 << false;
    QTest::newRow("relay: not connected")
        << int(RELAY) << "@1001 offline"
        << "connect" << usb_handler::tr("Ошибка подключения") << false;
    // Needs no fault, since the relay hosts unit 1001 alone and the id asked for is 4242.
    QTest::newRow("relay: not found")
        << int(RELAY) << ""
        << "connect to 4242" << usb_handler::tr("Устройство не найдено") << false;
    QTest::newRow("relay: no answer")
        << int(RELAY) << "fault connect none"
        << "connect" << usb_handler::tr("Ошибка подключения") << false;
    QTest::newRow("no reply to a state read") << int(RELAY) << "fault drop on read" << state_read
                                              << usb_handler::tr("Устройство не отвечает") << true;
    for (int transport : {PTY, RELAY}) {
        const char *name = transport == PTY ? "pty" : "relay";
        QTest::addRow("%s: bad CRC", name) << transport << "fault crc on command"
                                           << "on_take_photo" << photo_error << false;
        // Replies arriving in fragments are no error: this row and the next expect success, with
        // the fragments put together before the reply is judged.
        QTest::addRow("%s: reply split at every byte", name)
            << transport << "fault split 1 always"
            << "on_take_photo" << photo_sent << false;
        QTest::addRow("%s: download replies in pieces", name)
            << transport << "fault split 16 always"
            << "on_download_settings" << base_done << false;
        QTest::addRow("%s: link closed mid-transfer", name)
            << transport << "close-after 3"
            << "on_download_settings" << base_error << true;
    }
    QTest::newRow("wrong type") << int(RELAY) << "fault type on command"
                                << "on_take_photo" << photo_error << false;
    QTest::newRow("wrong UUID") << int(RELAY) << "fault uuid on command"
                                << "on_take_photo" << photo_error << false;
    QTest::newRow("error result") << int(RELAY) << "fault result 6 on command"
                                  << "on_take_photo" << photo_error << false;
    // A ping may come before the reply, or share a segment with it on either side. In these three
    // rows it must neither be taken for the reply nor swallow it.
    QTest::newRow("ping while a reply is awaited") << int(RELAY) << "fault ping on command"
                                                   << "on_take_photo" << photo_sent << false;
    QTest::newRow("ping and reply in one segment") << int(RELAY) << "fault coalesce before"
                                                   << "on_take_photo" << photo_sent << false;
    QTest::newRow("reply and ping in one segment") << int(RELAY) << "fault coalesce"
                                                   << "on_take_photo" << photo_sent << false;
    // Each result code is tried in both directions, after some of the transfer has already
    // succeeded, so that there is partial data to discard.
    for (int code = 1; code <= 4; ++code) {
        QTest::addRow("upload result %d", code)
            << int(RELAY) << QStringLiteral("fault upload %1 after 1").arg(code)
            << "on_upload_settings" << settings_error << true;
        QTest::addRow("download result %d", code)
            << int(RELAY) << QStringLiteral("fault download %1 after 2").arg(code)
            << "on_download_settings" << base_error << true;
    }
    QTest::newRow("download size mismatch") << int(RELAY) << "fault size on download after 1"
                                            << "on_download_settings" << base_error << true;
}

void tst_link_integration::faults()
{
    QFETCH(int, transport);
    QFETCH(QString, control);
    QFETCH(QString, action);
    QFETCH(QString, final_status);
    QFETCH(bool, lost);
    Sim_link link;
    QVERIFY(link.start(Transport(transport), 41));
    // These rows test the connection itself, so the control line goes out first and the test ends
    // here. The id follows the 11 characters of "connect to ", so mid(11) gives 4242.
    if (action.startsWith("connect")) {
        if (!control.isEmpty())
            QVERIFY(link.sim.send(control));
        QVERIFY(
            !link.connect(action == "connect" ? QByteArray("1001") : action.mid(11).toLatin1()));
        QCOMPARE(link.harness->statuses().last(), final_status);
        return;
    }
    QVERIFY(link.connect());
    if (action == "on_upload_settings") { // only settings read from the unit are uploaded
        link.worker().on_download_settings();
        QVERIFY(link.harness->wait_for(status("Настройки загружены")));
        // The download just made has left its own events; without this they would mix with those
        // of the upload under test.
        link.harness->clear();
    }
    // The unit's own value, taken before the local edit, which does not reach the unit unless an
    // upload succeeds.
    const QString track_before = link.sim.query("get 3101 0");
    // The edit makes the record differ from the unit. A failed download that still overwrote the
    // record would then show, and so would a failed upload that still changed the unit.
    link.record().write_setting_value(3101, 0, QByteArray::fromHex("0a000a000a")); // a local edit
    const QByteArray settings_before = link.record().build_settings_stream();
    // Sent after connecting and after the preparatory download, so that the fault strikes the
    // action under test and not the steps leading to it.
    QVERIFY(link.sim.send(control));
    if (action == "state read") {
        link.worker().on_current_state_tab_changed(0);
        link.worker().on_start_update_state();
        link.worker().on_regular_timer();
    } else {
        QVERIFY(QMetaObject::invokeMethod(&link.worker(), action.toLatin1().constData(),
                                          Qt::DirectConnection));
    }
    QVERIFY(link.harness->wait_for(QStringLiteral("status:") + final_status, 1, 30000));
    // Counts the signal instead of just waiting for it: a lost link must be reported exactly once,
    // and a link that survives not at all.
    QTRY_COMPARE_WITH_TIMEOUT(link.harness->count("device_disconnected(true)"), lost ? 1 : 0,
                              Worker_harness::scaled(3000));
    QCOMPARE(link.worker().is_connected(), !lost);
    // A transfer that fails changes no setting, here or on the unit.
    if (final_status != usb_handler::tr("Настройки загружены"))
        QCOMPARE(link.record().build_settings_stream(), settings_before);
    if (lost && link.transport == RELAY)
        QCOMPARE(link.sim.query("get 3101 0"), track_before);
}

QTEST_GUILESS_MAIN(tst_link_integration)
#include "tst_link_integration.moc"
