// What the worker says and does when the unit or the relay misbehaves, and when the user
// cancels: every case ends in its status text and signals within bounded waits, and a
// transfer that fails or is cancelled changes no setting.
#include "device_config.h"
#include "device_message.h"
#include "relay_fixture.h"
#include "scripted_relay.h"
#include "usb_handler.h"
#include "worker_harness.h"

#include <QTemporaryFile>
#include <QtTest>

#include <cstring>
#include <memory>

namespace dm = device_message;

namespace
{

// RESULT_1 to RESULT_4 must stay consecutive and in this order: apply_fault computes the result
// code from the distance to RESULT_1.
enum Fault {
    DROP,
    BAD_CRC,
    WRONG_TYPE,
    WRONG_UUID,
    ERROR_RESULT,
    RESULT_1,
    RESULT_2,
    RESULT_3,
    RESULT_4,
    SIZE_MISMATCH,
    LINK_CLOSED,
};
enum Cancel { BY_DISCONNECT, BY_IRQ };

// Looks the text up in usb_handler's own translation context, so that the expected status goes
// through the same translation as one the worker makes with tr().
QString status_text(const char *text)
{
    return usb_handler::tr(text);
}

// Gives the message type that on_request counts for an operation. Requests of other types do not
// advance the count, so "nth" in the tables means the nth chunk of a transfer or the nth plain
// request of a state read or command.
uint8_t request_type(Operation operation)
{
    switch (operation) {
    case BASE:
    case LOG:
        return dm::TYPE_DOWNLOAD_REQUEST;
    case SETTINGS:
    case FIRMWARE:
        return dm::TYPE_UPLOAD_CHUNK;
    default:
        return dm::TYPE_REQUEST;
    }
}

// The result byte sits at a different place in each kind of reply, so the same RESULT_n fault has
// to be written at 15, 19 or 7 depending on the reply's type byte.
int result_offset(uint8_t reply_type)
{
    switch (reply_type) {
    case dm::TYPE_UPLOAD_REPLY:
        return 15;
    case dm::TYPE_DOWNLOAD_REPLY:
        return 19;
    default:
        return 7;
    }
}

// Turns the unit's good reply into the faulty one to send in its place. An empty array means that
// no reply goes out.
QByteArray apply_fault(Fault fault, const QByteArray &reply, Scripted_relay &relay)
{
    const uint8_t type = uint8_t(reply.at(2));
    switch (fault) {
    case DROP:
        return {};
    case BAD_CRC:
        return Scripted_unit::with_bad_crc(reply);
    case WRONG_TYPE:
        // The substitute has to differ from the real type: a plain reply becomes an upload reply,
        // and anything else becomes a plain reply.
        return Scripted_unit::with_type(reply, type == dm::TYPE_REPLY ? dm::TYPE_UPLOAD_REPLY
                                                                      : dm::TYPE_REPLY);
    case WRONG_UUID:
        // Adding one changes the byte whatever it was, since 255 wraps to 0.
        return Scripted_unit::with_byte(reply, 3, uint8_t(reply.at(3) + 1));
    case ERROR_RESULT:
        return Scripted_unit::with_byte(reply, 7, 0);
    case RESULT_1:
    case RESULT_2:
    case RESULT_3:
    case RESULT_4:
        // The code follows from the enum distance: RESULT_3 gives 2 + 1 = 3, written at offset 19
        // when the reply is a download reply.
        return Scripted_unit::with_byte(reply, result_offset(type), uint8_t(fault - RESULT_1 + 1));
    case SIZE_MISMATCH:
        return Scripted_unit::with_byte(reply, 17, 0x10);
    case LINK_CLOSED:
        // The closing notice takes the place of the reply, so the worker waiting for a chunk meets
        // the end of the link instead.
        relay.send_to_client(dm::link_closed());
        return {};
    }
    // Each enumerator returns above, so this is reached only by a value outside the enum, and the
    // reply then passes unchanged.
    return reply;
}

} // namespace

// Each test connects a fresh Relay_fixture, hooks the nth request of one type, starts an operation
// and waits for its final status. The hook is installed after connecting, so requests made during
// the connection are not counted, and before starting, so that the first request of the operation
// is.
class tst_worker_faults : public QObject
{
    Q_OBJECT
private slots:
    void fault_table_data();
    void fault_table();
    void failed_restart_keeps_the_link();
    void cancellation_data();
    void cancellation();
    void interrupted_state_read_keeps_what_it_read();
};

// "nth" picks the reply to spoil, and "lost" tells whether the worker must give up the link
// afterwards. Rows with a later nth let earlier chunks through first, so the failure comes in the
// middle of a transfer.
void tst_worker_faults::fault_table_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("nth");
    QTest::addColumn<QString>("final_status");
    QTest::addColumn<bool>("lost");

    const QString photo_error = status_text("Ошибка выполнения команды \"Сделать фото\"");
    const QString base_error = status_text("Ошибка загрузки настроек");
    const QString settings_error = status_text("Ошибка передачи настроек");
    const QString log_error = status_text("Ошибка загрузки LOG-файла");

    QTest::newRow("state read: no reply")
        << int(STATE_READ) << int(DROP) << 2 << status_text("Устройство не отвечает") << true;
    // Unlike a missing reply, a reply with a foreign UUID costs a state read just that one
    // parameter: the read goes on and ends with the normal connected status.
    QTest::newRow("state read: wrong UUID skips one parameter")
        << int(STATE_READ) << int(WRONG_UUID) << 2 << status_text("Устройство подключено") << false;
    // A failed command reports its error and keeps the link, whichever way the reply is spoiled.
    QTest::newRow("command: no reply") << int(PHOTO) << int(DROP) << 1 << photo_error << false;
    QTest::newRow("command: bad CRC") << int(PHOTO) << int(BAD_CRC) << 1 << photo_error << false;
    QTest::newRow("command: wrong type")
        << int(PHOTO) << int(WRONG_TYPE) << 1 << photo_error << false;
    QTest::newRow("command: wrong UUID")
        << int(PHOTO) << int(WRONG_UUID) << 1 << photo_error << false;
    QTest::newRow("command: error result")
        << int(PHOTO) << int(ERROR_RESULT) << 1 << photo_error << false;
    // A BASE transfer that fails ends the link in each of these rows, even when the unit did
    // answer with a result code.
    QTest::newRow("BASE: no reply") << int(BASE) << int(DROP) << 2 << base_error << true;
    QTest::newRow("BASE: bad CRC") << int(BASE) << int(BAD_CRC) << 3 << base_error << true;
    QTest::newRow("BASE: wrong type") << int(BASE) << int(WRONG_TYPE) << 2 << base_error << true;
    QTest::newRow("BASE: busy") << int(BASE) << int(RESULT_1) << 1 << base_error << true;
    QTest::newRow("BASE: out of data") << int(BASE) << int(RESULT_2) << 2 << base_error << true;
    QTest::newRow("BASE: memory error 3") << int(BASE) << int(RESULT_3) << 3 << base_error << true;
    QTest::newRow("BASE: memory error 4") << int(BASE) << int(RESULT_4) << 4 << base_error << true;
    QTest::newRow("BASE: size mismatch")
        << int(BASE) << int(SIZE_MISMATCH) << 3 << base_error << true;
    QTest::newRow("BASE: link closed by the server")
        << int(BASE) << int(LINK_CLOSED) << 3 << base_error << true;
    QTest::newRow("SETTINGS: no reply")
        << int(SETTINGS) << int(DROP) << 2 << settings_error << true;
    QTest::newRow("SETTINGS: wrong result")
        << int(SETTINGS) << int(RESULT_1) << 1 << settings_error << true;
    QTest::newRow("SETTINGS: signature error")
        << int(SETTINGS) << int(RESULT_2) << 1 << settings_error << true;
    QTest::newRow("SETTINGS: file name error")
        << int(SETTINGS) << int(RESULT_3) << 2 << settings_error << true;
    QTest::newRow("SETTINGS: chunk sequence error")
        << int(SETTINGS) << int(RESULT_4) << 3 << settings_error << true;
    // The same result code ends the link in the SETTINGS row above, but a refused firmware leaves
    // it open.
    QTest::newRow("FIRMWARE: signature error keeps the link")
        << int(FIRMWARE) << int(RESULT_2) << 2 << status_text("Ошибка загрузки прошивки") << false;
    QTest::newRow("LOG: no reply") << int(LOG) << int(DROP) << 2 << log_error << true;
    QTest::newRow("LOG: busy") << int(LOG) << int(RESULT_1) << 1 << log_error << true;
}

void tst_worker_faults::fault_table()
{
    QFETCH(int, operation);
    QFETCH(int, fault);
    QFETCH(int, nth);
    QFETCH(QString, final_status);
    QFETCH(bool, lost);

    Relay_fixture fixture;
    QVERIFY(fixture.connect());
    // Taken after connecting and before the operation, so that a later difference can come only
    // from the failed operation.
    const QByteArray settings_before = fixture.harness.record().build_settings_stream();
    // This constructor copies the 50 bytes, so the snapshot stays as it was while the record's
    // storage changes.
    const QByteArray parameters_before(
        reinterpret_cast<const char *>(fixture.harness.record().param_storage(209)), 50);
    // The lambda holds references to locals of this test; they stay valid because the waiting is
    // done further down in the same function.
    fixture.on_request(request_type(Operation(operation)), nth, [&](const QByteArray &reply) {
        return apply_fault(Fault(fault), reply, fixture.relay);
    });
    fixture.start(Operation(operation));

    QVERIFY(fixture.harness.wait_for(QStringLiteral("status:") + final_status));
    // The awaited status must also be the last one, so a failure text followed by some other
    // status does not pass.
    QCOMPARE(fixture.harness.statuses().last(), final_status);
    // The argument true marks a link lost through a fault; the cancellation test expects false for
    // a close that was asked for. The signal may come after the status text, hence the retry.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.harness.count("device_disconnected(true)"), lost ? 1 : 0,
                              Worker_harness::scaled(5000));
    QCOMPARE(fixture.harness.worker().is_connected(), !lost);
    QCOMPARE(fixture.harness.count("settings_updated"), 0);
    QCOMPARE(fixture.harness.record().build_settings_stream(), settings_before);
    QVERIFY(!fixture.relay.unit.uploads.contains("SETTINGS"));
    // With nth = 2 the spoiled reply belongs to catalogue entry 210, the second one read. Its old
    // first byte is taken from offset 1 of the snapshot, which relies on entry 209 taking one byte
    // with 210 right behind it. Entry 209 was read normally and holds the low byte of 2001, which
    // is 0xD1.
    if (operation == STATE_READ && !lost) {
        // Only the parameter whose reply failed keeps its old value.
        QCOMPARE(fixture.harness.record().param_storage(210)[0], uint8_t(parameters_before.at(1)));
        QCOMPARE(fixture.harness.record().param_storage(209)[0], uint8_t(2001 & 0xFF));
    }
    // Progress has to fall back to 0 after a failure. Operations that reported no percentage are
    // passed over, since last() needs a list that is not empty.
    if (!fixture.harness.percentages().isEmpty())
        QCOMPARE(fixture.harness.percentages().last(), 0);
}

// Restart, factory reset and black-box clearing end the link only when the unit took them.
void tst_worker_faults::failed_restart_keeps_the_link()
{
    Relay_fixture fixture;
    QVERIFY(fixture.connect());
    // Only the first plain reply is altered, so the restart gets result 3 while the photo command
    // after it gets a good reply.
    fixture.on_request(dm::TYPE_REQUEST, 1, [](const QByteArray &reply) {
        return Scripted_unit::with_byte(reply, 7, 3);
    });
    fixture.start(RESTART);
    fixture.start(PHOTO); // served later in the same pass: marks that the restart is done
    QVERIFY(fixture.harness.wait_for(QStringLiteral("status:") +
                                     status_text("Отправлена команда \"Сделать фото\"")));
    QVERIFY(fixture.harness.worker().is_connected());
    // No status at any point may announce a restart, so the whole history is searched and not just
    // the last text.
    QVERIFY(!fixture.harness.statuses().join('\n').contains(status_text("перезагрузку")));
    QCOMPARE(fixture.harness.count("device_disconnected(false)"), 0);
}

void tst_worker_faults::cancellation_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("cancel");
    QTest::addColumn<QString>("final_status");
    QTest::newRow("BASE by disconnect")
        << int(BASE) << int(BY_DISCONNECT) << status_text("Загрузка настроек отменена");
    // The one row where the request to stop has no effect: an interrupt leaves a BASE transfer
    // running until it completes.
    QTest::newRow("BASE is not interrupted")
        << int(BASE) << int(BY_IRQ) << status_text("Настройки загружены");
    QTest::newRow("SETTINGS by disconnect")
        << int(SETTINGS) << int(BY_DISCONNECT) << status_text("Передача настроек отменена");
    QTest::newRow("FIRMWARE by disconnect")
        << int(FIRMWARE) << int(BY_DISCONNECT) << status_text("Передача прошивки отменена");
    QTest::newRow("LOG by disconnect")
        << int(LOG) << int(BY_DISCONNECT) << status_text("Загрузка LOG-файла отменена");
    QTest::newRow("LOG by interrupt")
        << int(LOG) << int(BY_IRQ) << status_text("Загрузка LOG-файла отменена");
}

void tst_worker_faults::cancellation()
{
    QFETCH(int, operation);
    QFETCH(int, cancel);
    QFETCH(QString, final_status);
    Relay_fixture fixture;
    QVERIFY(fixture.connect());
    const QByteArray settings_before = fixture.harness.record().build_settings_stream();
    usb_handler &worker = fixture.harness.worker();
    // The request arrives from the GUI while the second chunk is on its way.
    fixture.on_request(request_type(Operation(operation)), 2, [&](const QByteArray &reply) {
        // The call is made from inside the reply hook, which fixes the moment: the second request
        // is out and its answer has not been sent yet.
        if (cancel == BY_DISCONNECT)
            worker.stop_connection();
        else
            worker.on_irq();
        // The reply goes out untouched, so the worker can stop because of the cancellation and not
        // because of a missing answer.
        return reply;
    });
    fixture.start(Operation(operation));
    QVERIFY(fixture.harness.wait_for(QStringLiteral("status:") + final_status));

    const int requests =
        fixture.relay.unit.requests_of_type(request_type(Operation(operation))).size();
    // False for BASE with BY_IRQ alone; that transfer goes on past the second chunk, so neither
    // the request count nor the unchanged settings apply to it.
    const bool cancelled = !(operation == BASE && cancel == BY_IRQ);
    if (cancelled)
        QCOMPARE(requests, 2); // nothing more after the chunk in flight
    if (cancel == BY_DISCONNECT) {
        // The next pass closes the link, as asked.
        QVERIFY(fixture.harness.wait_for("device_disconnected(false)"));
        QVERIFY(fixture.harness.wait_for(QStringLiteral("status:") +
                                         status_text("Устройство отключено")));
        // The relay counts the closing notice on its own side, possibly after the worker has
        // already reported the disconnect.
        QTRY_COMPARE_WITH_TIMEOUT(fixture.relay.link_closed_notices, 1,
                                  Worker_harness::scaled(5000));
    } else {
        // An interrupt stops the operation at most; the link stays up.
        QVERIFY(worker.is_connected());
    }
    // The chunks that did arrive must be dropped as a whole, leaving the settings stream byte for
    // byte as before.
    if (operation == BASE && cancelled)
        QCOMPARE(fixture.harness.record().build_settings_stream(), settings_before);
    if (operation == SETTINGS)
        QVERIFY(!fixture.relay.unit.uploads.contains("SETTINGS"));
    if (operation == LOG)
        QCOMPARE(fixture.harness.log_chunks().size(), 1); // the chunk that came before
}

// An interrupt during a state read leaves exactly the parameters read before it.
void tst_worker_faults::interrupted_state_read_keeps_what_it_read()
{
    Relay_fixture fixture;
    QVERIFY(fixture.connect());
    usb_handler &worker = fixture.harness.worker();
    // The third request counted from here is the one for id 2003, entry 211. Its reply is still
    // returned, so that value is stored before the read stops.
    fixture.on_request(dm::TYPE_REQUEST, 3, [&](const QByteArray &reply) {
        worker.on_irq();
        return reply;
    });
    fixture.start(STATE_READ); // network group: catalogue entries 209 to 223
    QVERIFY(
        fixture.harness.wait_for(QStringLiteral("status:") + status_text("Устройство подключено")));
    // Id 1 was read before the hook was set, while connecting. The list ending at 2003 shows that
    // no request followed the interrupt.
    QCOMPARE(fixture.relay.unit.read_ids(), (QList<uint16_t>{1, 2001, 2002, 2003}));
    // The simulated unit's value for each of these entries starts with the low byte of its id, for
    // example 0xD1 for 2001, so a value stored under the wrong entry would show.
    for (int i = 209; i <= 211; ++i)
        QCOMPARE(fixture.harness.record().param_storage(i)[0],
                 uint8_t(catalogue_entry(i).id & 0xFF));
    // The first entry after the interrupt still holds its initial zero.
    QCOMPARE(fixture.harness.record().param_storage(212)[0], uint8_t(0));
    // The interrupt must be used up by the read it stopped; left pending, it could cut short the
    // next operation too.
    QVERIFY(!worker.irq_pending());
    QCOMPARE(fixture.harness.percentages().last(), 0);
    QVERIFY(worker.is_connected());
}

QTEST_GUILESS_MAIN(tst_worker_faults)
#include "tst_worker_faults.moc"
