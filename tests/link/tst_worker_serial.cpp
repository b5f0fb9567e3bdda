// The worker over a real serial port (a pseudo-terminal named by the link/serial_port setting
// or for one connection): how it is found and opened, and why it could not be. What a port
// stand-in can show (replies in pieces, corrupted, late) is tst_worker_exchanges.
#include "device_config.h"
#include "device_message.h"
#include "program_settings.h"
#include "scripted_pty.h"
#include "usb_handler.h"
#include "worker_harness.h"

#include <QDir>
#include <QSerialPort>
#include <QtTest>

namespace dm = device_message;

namespace
{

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

private:
    std::unique_ptr<Scripted_pty> pty;
};

void tst_worker_serial::init()
{
    pty = std::make_unique<Scripted_pty>();
    QVERIFY(pty->ready());
    use_serial_port(pty->slave_path());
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
    QCOMPARE(pty->unit.requests.first(), dm::pin(QStringLiteral("1234")));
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
    QSerialPort holder(pty->slave_path());
    QVERIFY(holder.open(QIODevice::ReadWrite)); // takes the port's lock
    Worker_harness harness;
    QVERIFY(!harness.connect_usb());
    QCOMPARE(harness.statuses().last(),
             usb_handler::tr("Порт %1 занят другой программой").arg(pty->slave_path()) +
                 usb_handler::tr(" (порт задан настройкой link/serial_port)"));
}

QTEST_GUILESS_MAIN(tst_worker_serial)
#include "tst_worker_serial.moc"
