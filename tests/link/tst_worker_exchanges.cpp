// The worker's exchanges over an in-memory port (no real port needed): replies that arrive in
// pieces, corrupted or cut short, late, and requests raised after the link ended.
#include "debug_capture.h"
#include "device_config.h"
#include "device_message.h"
#include "scripted_line.h"
#include "usb_handler.h"
#include "worker_harness.h"

#include <QTimer>
#include <QtTest>

#include <memory>

namespace dm = device_message;

namespace
{

QString status(const char *text)
{
    return QStringLiteral("status:") + usb_handler::tr(text);
}

} // namespace

class tst_worker_exchanges : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void replies_split_at_every_byte();
    void corrupted_replies_data();
    void corrupted_replies();
    void late_reply_is_not_taken_for_the_next_one();
    void disconnect_closes_the_port_and_drops_requests();

private:
    std::unique_ptr<Scripted_line> line;
    std::unique_ptr<Worker_harness> harness;
};

void tst_worker_exchanges::init()
{
    harness.reset(); // the worker's port goes before its far end
    line = std::make_unique<Scripted_line>();
    harness = std::make_unique<Worker_harness>(Worker_harness::fast_timing(), line->port_maker());
}

// Each reply comes in two pieces, split at a different byte each time, the second piece
// a moment later: the worker waits for the rest within the same time-out.
void tst_worker_exchanges::replies_split_at_every_byte()
{
    QVERIFY(harness->connect_usb());
    harness->record().set_unit_capabilities(41);
    for (uint16_t slot = 0; slot < 10; ++slot)
        line->unit.values[Scripted_unit::key(3254, slot)] = QByteArray(8, char(slot + 1));
    constexpr int read_reply_size = 24;
    QMap<int, int> replies_of_size;
    QSet<int> splits_of_read_replies;
    line->write_reply = [&](Scripted_line &far_end, const QByteArray &reply) {
        const int split = 1 + replies_of_size[reply.size()]++ % (reply.size() - 1);
        if (reply.size() == read_reply_size)
            splits_of_read_replies.insert(split);
        far_end.write(reply.left(split));
        QTimer::singleShot(15, &far_end,
                           [&far_end, rest = reply.mid(split)] { far_end.write(rest); });
    };
    Debug_capture debug;
    for (int round = 1; round <= 3; ++round) {
        harness->worker().on_stop_add_keys(); // one write, then ten reads of 24-byte replies
        QVERIFY(harness->wait_for("settings_updated", round));
    }
    QCOMPARE(splits_of_read_replies.size(), read_reply_size - 1); // every boundary
    QCOMPARE(debug.count(QStringLiteral("Setting successfully received 3254")), 30);
    QCOMPARE(debug.count(QStringLiteral("Setting successfully sent 3369")), 3);
    for (uint16_t slot = 0; slot < 10; ++slot)
        QCOMPARE(harness->record().read_setting_value(3254, slot), QByteArray(8, char(slot + 1)));
    QVERIFY(harness->worker().is_connected());
}

void tst_worker_exchanges::corrupted_replies_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("debug_line");
    QTest::newRow("bad CRC") << 0 << "Recv wrong CRC";
    QTest::newRow("cut short") << 1 << "Recv incomplete message 9";
    QTest::newRow("length field only") << 2 << "Recv truncated message 7";
}

// The worker checks the CRC itself; a reply it cannot use is a failed check: the command
// reports its failure and the link stays.
void tst_worker_exchanges::corrupted_replies()
{
    QFETCH(int, kind);
    QFETCH(QString, debug_line);
    QVERIFY(harness->connect_usb());
    line->unit.fault = [kind](const QByteArray &request, const QByteArray &reply) {
        if (uint8_t(request.at(7)) != dm::CMD_TAKE_PHOTO)
            return reply;
        if (kind == 0)
            return Scripted_unit::with_bad_crc(reply);
        if (kind == 1)
            return reply.left(9);
        return dm::build(dm::TYPE_REPLY, {});
    };
    Debug_capture debug;
    harness->worker().on_take_photo();
    QVERIFY(harness->wait_for(status("Ошибка выполнения команды \"Сделать фото\"")));
    QVERIFY2(debug.contains(debug_line), qPrintable(debug.lines().join('\n')));
    QVERIFY(harness->worker().is_connected());
    QCOMPARE(harness->count("device_disconnected(true)"), 0);
}

// A reply that comes after its time-out is dropped before the next request goes out.
void tst_worker_exchanges::late_reply_is_not_taken_for_the_next_one()
{
    QVERIFY(harness->connect_usb());
    QByteArray held_back;
    line->unit.fault = [&](const QByteArray &request, const QByteArray &reply) {
        if (uint8_t(request.at(7)) != dm::CMD_FLASH_LIGHTS)
            return reply;
        held_back = Scripted_unit::with_byte(reply, 7, 0); // would fail the next command
        return QByteArray();
    };
    harness->worker().on_blinker_flash();
    QVERIFY(harness->wait_for(status("Ошибка выполнения команды \"Моргнуть поворотниками\"")));
    line->write(held_back);
    harness->worker().on_take_photo();
    QVERIFY(harness->wait_for(status("Отправлена команда \"Сделать фото\"")));
}

void tst_worker_exchanges::disconnect_closes_the_port_and_drops_requests()
{
    QVERIFY(harness->connect_usb());
    harness->worker().stop_connection();
    QVERIFY(harness->wait_for("device_disconnected(false)"));
    QVERIFY(harness->wait_for(status("Устройство отключено")));
    // Requests raised without a unit are never carried out on the next one.
    harness->worker().on_take_photo();
    harness->worker().on_tofactory();
    harness->worker().on_reset_odo();
    harness->worker().on_download_log();
    harness->worker().on_download_settings();
    harness->clear();
    line->unit.requests.clear();
    QVERIFY(harness->connect_usb());
    harness->worker().on_blinker_flash(); // served after anything still pending
    QVERIFY(harness->wait_for(status("Отправлена команда \"Моргнуть поворотниками\"")));
    QVERIFY(harness->statuses().filter(QStringLiteral("Сделать фото")).isEmpty());
    QVERIFY(line->unit.requests_of_type(dm::TYPE_DOWNLOAD_REQUEST).isEmpty());
    // Besides the flash: only the connection's own reads (unit type, IMEI, state).
    for (const QByteArray &request : line->unit.requests_of_type(dm::TYPE_REQUEST)) {
        const uint8_t command = uint8_t(request.at(7));
        QVERIFY2(command == dm::CMD_READ || command == dm::CMD_FLASH_LIGHTS,
                 qPrintable(QString::number(command)));
    }
}

QTEST_GUILESS_MAIN(tst_worker_exchanges)
#include "tst_worker_exchanges.moc"
