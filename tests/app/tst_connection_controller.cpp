// The connection controller: the one owner of the unit session, what it offers while a unit is
// there and what of a unit gone it leaves behind.
#include "connection_controller.h"
#include "device_config.h"
#include "mainwindow.h"
#include "program_settings.h"
#include "scripted_dialogs.h"
#include "tdevicetoconfiginfo.h"
#include "unit_session.h"

#include <QCommandLinkButton>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

// Every test gets a new window and reaches the controller through it. The unit itself is imitated
// by calling the controller's report methods, so no device is needed.
class tst_connection_controller : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(QDir::setCurrent(dir.path())); }
    void init()
    {
        // The script is renewed before the dialogs are built from it, so answers and messages of
        // the previous test do not carry over.
        script = {};
        window = std::make_unique<MainWindow>();
        window->set_user_dialogs(std::make_unique<scripted_dialogs>(script));
        link = window->connection();
    }
    void cleanup() { window.reset(); }

    void the_worker_ends_once_and_stays_gone()
    {
        QVERIFY(link->session());
        QVERIFY(link->stop_worker(5000));
        QCOMPARE(link->session(), nullptr);
        // With the session already gone the call must still report success.
        QVERIFY(link->stop_worker(5000)); // the window's own end asks again
    }

    void unit_commands_only_while_a_unit_is_there()
    {
        QSignalSpy presence(link, &Connection_controller::presence_changed);
        // The second true shows that the commands come back after a disconnection, not only that
        // they work once.
        for (const bool present : {true, false, true}) {
            present ? link->unit_connected_report() : link->unit_disconnected_report(false);
            QCOMPARE(link->connected(), present);
            QCOMPARE(*link->connected_flag(), present);
            // Each round takes one signal off the spy. A doubled signal would stay behind and be
            // compared with the opposite value in the next round.
            QCOMPARE(presence.takeFirst().at(0).toBool(), present);
            for (const char *name : {"DownloadSettings", "UploadSettings", "UpdateFirmware"})
                QVERIFY2(window->findChild<QWidget *>(name)->isEnabled() == present, name);
            QCOMPARE(window->findChild<QPushButton *>("GetLOG")->isEnabled(), present);
            QCOMPARE(window->findChild<QCommandLinkButton *>("ConnectToDevice")->text(),
                     present ? QStringLiteral("Отключиться") : QStringLiteral("Соединиться"));
        }
    }

    // The next unit must not be named, asked for a PIN or labelled as the one before.
    void a_unit_gone_leaves_nothing_of_it()
    {
        TDeviceToConfigInfo unit{};
        std::strcpy(unit.id_text, "861002");
        std::strcpy(unit.name_text, "Bus");
        // The answer is set before the units arrive, because the choice is made from the script
        // while they are being handled. It has the form "id: name", built from the two texts
        // above.
        script.device_answer = QStringLiteral("861002: Bus");
        link->relay_units_received({unit});
        link->unit_connected_report();
        QCOMPARE(window->windowTitle(), QStringLiteral("Конфигуратор 1.19 - 861002: Bus"));
        Device_config &record = Device_config::shared();
        // Only the 15 digits are copied, without the terminating zero.
        record.copy_in(record.live_storage(live_param::imei), "123456789012345", 15);
        QCOMPARE(link->imei_text(), QStringLiteral("123456789012345"));

        // Created after the connection, so it counts only the PIN announced by the disconnection,
        // which must be the default one.
        QSignalSpy pins(link, &Connection_controller::device_pin);
        link->unit_disconnected_report(false);
        QCOMPARE(window->windowTitle(), QStringLiteral("Конфигуратор 1.19"));
        QCOMPARE(link->imei_text(), QString());
        QCOMPARE(pins.count(), 1);
        QCOMPARE(pins.at(0).at(0).toString(), Program_settings::instance().default_pin);

        // The next connection is a fresh USB one, not one to the relay unit gone.
        QSignalSpy connects(link->session(), &Unit_session::connecting);
        link->open_usb();
        QCOMPARE(connects.count(), 1);
        QCOMPARE(connects.at(0).at(0).value<TDeviceToConnect>().via_server, uint8_t(0));
        // No unit was chosen for this connection, so any "861002" in the title would be left over
        // from the relay unit.
        link->unit_connected_report();
        QVERIFY(!window->windowTitle().contains(QStringLiteral("861002")));
    }

private:
    QTemporaryDir dir;
    scripted_dialogs::Shared script;
    std::unique_ptr<MainWindow> window;
    // Not owned: it belongs to the window, so it is valid only between init() and cleanup().
    Connection_controller *link = nullptr;
};

QTEST_MAIN(tst_connection_controller)
#include "tst_connection_controller.moc"
