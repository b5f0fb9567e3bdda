// The worker over a serial port (a real pseudo-terminal named by the link/serial_port
// setting): replies that arrive in pieces, corrupted or cut short, and late.
#include "debug_capture.h"
#include "device_config.h"
#include "device_message.h"
#include "program_settings.h"
#include "scripted_pty.h"
#include "usb_handler.h"
#include "worker_harness.h"

#include <QDir>
#include <QSerialPort>
#include <QTimer>
#include <QtTest>

namespace dm = device_message;

namespace
{

QString status(const char *text)
{
    return QStringLiteral("status:") + usb_handler::tr(text);
}

void use_serial_port(const QString &name)
{
    Program_settings settings = Program_settings::instance();
    settings.serial_port = name;
    Program_settings::set_instance(settings);
}

} // namespace

class tst_worker_serial : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void connects_through_the_configured_port();
    void port_not_opened_data();
    void port_not_opened();
    void busy_port_is_named();
    void replies_split_at_every_byte();
    void corrupted_replies_data();
    void corrupted_replies();
    void late_reply_is_not_taken_for_the_next_one();
    void disconnect_closes_the_port_and_drops_requests();

private:
    std::unique_ptr<Scripted_pty> pty_;
};

void tst_worker_serial::init()
{
    pty_ = std::make_unique<Scripted_pty>();
    QVERIFY(pty_->ready());
    use_serial_port(pty_->slave_path());
}

void tst_worker_serial::connects_through_the_configured_port()
{
    Worker_harness harness;
    QVERIFY(harness.connect_usb());
    QCOMPARE(harness.statuses(), QStringList({usb_handler::tr("Поиск устройства"),
                                              usb_handler::tr("Устройство найдено, авторизация"),
                                              usb_handler::tr("Чтение параметра ") +
                                                  QString::fromUtf8("Тип устройства"),
                                              usb_handler::tr("Устройство подключено")}));
    QCOMPARE(pty_->unit.requests.first(), dm::pin(QStringLiteral("1234")));
    QCOMPARE(harness.record().param_storage(0)[0], uint8_t(41)); // the unit type, as answered
    QCOMPARE(harness.percentages(), QList<int>({0, 0}));
}

// A port that cannot be opened is named with the reason, after the usual text.
void tst_worker_serial::port_not_opened_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("chosen"); // named for this connection, as --serial does
    QTest::addColumn<QString>("reason");
    QTest::newRow("no USB unit")
        << QString() << QString()
        << usb_handler::tr("Устройство не найдено на USB: нет порта с USB-идентификаторами "
                           "0483:5740 (другой порт можно задать настройкой link/serial_port)");
    const QString origin = usb_handler::tr(" (порт задан настройкой link/serial_port)");
    const QString missing = QDir::temp().filePath(QStringLiteral("no-such-tty-here"));
    QTest::newRow("missing port") << missing << QString()
                                  << usb_handler::tr("Порт %1 не найден").arg(missing) + origin;
    const QString plain = QStringLiteral(TEST_DATA_DIR "/link-vectors.md");
    QTest::newRow("not a serial port")
        << plain << QString()
        << usb_handler::tr("%1 не является последовательным портом").arg(plain) + origin;
    // The setting names a port, but this connection chose another: the setting is not blamed.
    QTest::newRow("missing port chosen over the setting")
        << plain << missing << usb_handler::tr("Порт %1 не найден").arg(missing);
}

void tst_worker_serial::port_not_opened()
{
    QFETCH(QString, port);
    QFETCH(QString, chosen);
    QFETCH(QString, reason);
    use_serial_port(port); // empty: search by USB id, and there is no such unit on a test machine
    Worker_harness harness;
    if (!chosen.isEmpty())
        harness.run_on_worker([&] { harness.worker().set_serial_port(chosen); });
    QVERIFY(!harness.connect_usb());
    QCOMPARE(harness.statuses().mid(harness.statuses().size() - 2),
             QStringList({usb_handler::tr("Ошибка подключения"), reason}));
}

// A port held by another program is told apart from a missing permission.
void tst_worker_serial::busy_port_is_named()
{
    QSerialPort holder(pty_->slave_path());
    QVERIFY(holder.open(QIODevice::ReadWrite)); // takes the port's lock
    Worker_harness harness;
    QVERIFY(!harness.connect_usb());
    QCOMPARE(harness.statuses().last(),
             usb_handler::tr("Порт %1 занят другой программой").arg(pty_->slave_path()) +
                 usb_handler::tr(" (порт задан настройкой link/serial_port)"));
}

// Each reply comes in two pieces, split at a different byte each time, the second piece
// a moment later: the worker waits for the rest within the same time-out.
void tst_worker_serial::replies_split_at_every_byte()
{
    Worker_harness harness;
    QVERIFY(harness.connect_usb());
    harness.record().set_unit_capabilities(41);
    for (uint16_t slot = 0; slot < 10; ++slot)
        pty_->unit.values[Scripted_unit::key(3254, slot)] = QByteArray(8, char(slot + 1));
    constexpr int read_reply_size = 24;
    QMap<int, int> replies_of_size;
    QSet<int> splits_of_read_replies;
    pty_->write_reply = [&](Scripted_pty &pty, const QByteArray &reply) {
        const int split = 1 + replies_of_size[reply.size()]++ % (reply.size() - 1);
        if (reply.size() == read_reply_size)
            splits_of_read_replies.insert(split);
        pty.write(reply.left(split));
        QTimer::singleShot(15, &pty, [&pty, rest = reply.mid(split)] { pty.write(rest); });
    };
    Debug_capture debug;
    for (int round = 1; round <= 3; ++round) {
        harness.worker().on_stop_add_keys(); // one write, then ten reads of 24-byte replies
        QVERIFY(harness.wait_for("settings_updated", round));
    }
    QCOMPARE(splits_of_read_replies.size(), read_reply_size - 1); // every boundary
    QCOMPARE(debug.count(QStringLiteral("Setting successfully received 3254")), 30);
    QCOMPARE(debug.count(QStringLiteral("Setting successfully sent 3369")), 3);
    for (uint16_t slot = 0; slot < 10; ++slot)
        QCOMPARE(harness.record().read_setting_value(3254, slot), QByteArray(8, char(slot + 1)));
    QVERIFY(harness.worker().is_connected());
}

void tst_worker_serial::corrupted_replies_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("debug_line");
    QTest::newRow("bad CRC") << 0 << "Recv wrong CRC";
    QTest::newRow("cut short") << 1 << "Recv incomplete message 9";
    QTest::newRow("length field only") << 2 << "Recv truncated message 7";
}

// In serial mode the worker checks the CRC itself; a reply it cannot use is a failed check:
// the command reports its failure and the link stays.
void tst_worker_serial::corrupted_replies()
{
    QFETCH(int, kind);
    QFETCH(QString, debug_line);
    Worker_harness harness;
    QVERIFY(harness.connect_usb());
    pty_->unit.fault = [kind](const QByteArray &request, const QByteArray &reply) {
        if (uint8_t(request.at(7)) != dm::CMD_TAKE_PHOTO)
            return reply;
        if (kind == 0)
            return Scripted_unit::with_bad_crc(reply);
        if (kind == 1)
            return reply.left(9);
        return dm::build(dm::TYPE_REPLY, {});
    };
    Debug_capture debug;
    harness.worker().on_take_photo();
    QVERIFY(harness.wait_for(status("Ошибка выполнения команды \"Сделать фото\"")));
    QVERIFY2(debug.contains(debug_line), qPrintable(debug.lines().join('\n')));
    QVERIFY(harness.worker().is_connected());
    QCOMPARE(harness.count("device_disconnected(true)"), 0);
}

// A reply that comes after its time-out is dropped before the next request goes out.
void tst_worker_serial::late_reply_is_not_taken_for_the_next_one()
{
    Worker_harness harness;
    QVERIFY(harness.connect_usb());
    QByteArray held_back;
    pty_->unit.fault = [&](const QByteArray &request, const QByteArray &reply) {
        if (uint8_t(request.at(7)) != dm::CMD_FLASH_LIGHTS)
            return reply;
        held_back = Scripted_unit::with_byte(reply, 7, 0); // would fail the next command
        return QByteArray();
    };
    harness.worker().on_blinker_flash();
    QVERIFY(harness.wait_for(status("Ошибка выполнения команды \"Моргнуть поворотниками\"")));
    pty_->write(held_back);
    harness.worker().on_take_photo();
    QVERIFY(harness.wait_for(status("Отправлена команда \"Сделать фото\"")));
}

void tst_worker_serial::disconnect_closes_the_port_and_drops_requests()
{
    Worker_harness harness;
    QVERIFY(harness.connect_usb());
    harness.worker().stop_connection();
    QVERIFY(harness.wait_for("device_disconnected(false)"));
    QVERIFY(harness.wait_for(status("Устройство отключено")));
    // Requests raised without a unit are never carried out on the next one.
    harness.worker().on_take_photo();
    harness.worker().on_tofactory();
    harness.worker().on_reset_odo();
    harness.worker().on_download_log();
    harness.worker().on_download_settings();
    harness.clear();
    pty_->unit.requests.clear();
    QVERIFY(harness.connect_usb());
    harness.worker().on_blinker_flash(); // served after anything still pending
    QVERIFY(harness.wait_for(status("Отправлена команда \"Моргнуть поворотниками\"")));
    QVERIFY(harness.statuses().filter(QStringLiteral("Сделать фото")).isEmpty());
    QVERIFY(pty_->unit.requests_of_type(dm::TYPE_DOWNLOAD_REQUEST).isEmpty());
    // Besides the flash: only the connection's own reads (unit type, IMEI, state).
    for (const QByteArray &request : pty_->unit.requests_of_type(dm::TYPE_REQUEST)) {
        const uint8_t command = uint8_t(request.at(7));
        QVERIFY2(command == dm::CMD_READ || command == dm::CMD_FLASH_LIGHTS,
                 qPrintable(QString::number(command)));
    }
}

QTEST_GUILESS_MAIN(tst_worker_serial)
#include "tst_worker_serial.moc"
