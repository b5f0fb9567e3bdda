// The connection window opens on the way the last unit was reached: over USB one click on its
// connect button reaches the unit again; through the relay it offers the server of
// "settings.cfg" and starts the unit list on the unit chosen last, while that unit is on it.
#include "connection_controller.h"
#include "connection_window.h"
#include "last_connection.h"
#include "mainwindow.h"
#include "named_child.h"
#include "program_settings.h"
#include "relay_window_connection.h"
#include "scripted_dialogs.h"
#include "server_address_file.h"
#include "simulator_process.h"
#include "tsan_queued_calls.h"
#include "window_outcomes.h"

#include <QCommandLinkButton>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{

constexpr int link_wait_ms = 20000;

struct Window {
    scripted_dialogs::Shared script;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<Window_outcomes> outcomes;

    Window()
    {
        window = std::make_unique<MainWindow>();
        window->set_user_dialogs(std::make_unique<scripted_dialogs>(script));
        outcomes = std::make_unique<Window_outcomes>(window->connection());
        window->show();
    }
    ~Window() { window->stop_worker(5000); }
    connection_window *dialog() { return Relay_window_connection(*window).open_dialog(); }
    // The link is up and the unit type read before the connection's outcome, which is what
    // the window remembers the connection by: wait for all of them.
    bool connected()
    {
        return outcomes->wait_for(Request_kind::connect, link_wait_ms) &&
               QTest::qWaitFor(
                   [&] {
                       return Relay_window_connection(*window).link_up() &&
                              Relay_window_connection::unit_type() != 0;
                   },
                   link_wait_ms);
    }
};

} // namespace

class tst_last_connection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        model_queued_calls_for_tsan();
        QVERIFY(QDir::setCurrent(dir.path()));
        saved = Program_settings::instance();
    }
    void init()
    {
        Program_settings settings = saved;
        settings.history_folder = data.path();
        Program_settings::set_instance(settings);
        // Each test and data row starts with nothing remembered; a file left by the previous one
        // would decide how the dialog opens.
        QFile::remove(Last_connection::default_path());
    }
    void cleanup() { Program_settings::set_instance(saved); }

    void usb_again_in_one_click();
    void relay_unit_preselected_data();
    void relay_unit_preselected();

private:
    QTemporaryDir dir;
    QTemporaryDir data;
    Program_settings saved;
};

void tst_last_connection::usb_again_in_one_click()
{
    Simulator_process unit;
    QVERIFY2(unit.start_pty(41), qPrintable(unit.error_string()));
    Program_settings settings = Program_settings::instance();
    settings.serial_port = unit.pty_path();
    Program_settings::set_instance(settings);
    // The last connection went through a relay: the next one starts there.
    Last_connection relay;
    relay.via = Last_connection::Via::relay;
    QVERIFY(relay.save(Last_connection::default_path()));
    {
        Window first;
        connection_window *dialog = first.dialog();
        QVERIFY(child<QRadioButton>(dialog, "radioButton_tcp_connect")->isChecked());
        child<QRadioButton>(dialog, "radioButton_usb_connect")->click();
        Relay_window_connection::confirm(*dialog);
        QVERIFY(first.connected());
    }
    QCOMPARE(Last_connection::load(Last_connection::default_path()), Last_connection());

    Window next;
    connection_window *dialog = next.dialog();
    QVERIFY(child<QRadioButton>(dialog, "radioButton_usb_connect")->isChecked());
    auto *connect_button = child<QCommandLinkButton>(dialog, "commandLinkButton_connect");
    QCOMPARE(dialog->focusWidget(), connect_button); // the keyboard starts there too
    connect_button->click();
    QVERIFY(next.connected());
}

// The relay's list is written "id:name:type-like number", while the dialog offers "id: name":
// "3011:Bus:40" is offered as "3011: Bus".
void tst_last_connection::relay_unit_preselected_data()
{
    QTest::addColumn<QString>("chosen_first");
    QTest::addColumn<QStringList>("units_next"); // the relay's list at the next connection
    QTest::addColumn<QString>("preselected");

    const QStringList both{QStringLiteral("3010:Unit:41"), QStringLiteral("3011:Bus:40")};
    QTest::newRow("unit on the list")
        << QStringLiteral("3011: Bus") << both << QStringLiteral("3011: Bus");
    // The remembered unit 3011 is not on the new list, so nothing may be preselected, not even the
    // only unit offered.
    QTest::newRow("unit gone from the list")
        << QStringLiteral("3011: Bus") << QStringList{QStringLiteral("3010:Unit:41")} << QString();
}

void tst_last_connection::relay_unit_preselected()
{
    QFETCH(QString, chosen_first);
    QFETCH(QStringList, units_next);
    QFETCH(QString, preselected);

    quint16 port = 0;
    {
        Simulator_process relay;
        QVERIFY2(relay.start_relay({QStringLiteral("3010:Unit:41"), QStringLiteral("3011:Bus:40")}),
                 qPrintable(relay.error_string()));
        port = relay.relay_port();
        Window first;
        first.script.device_answer = chosen_first;
        QVERIFY(Relay_window_connection(*first.window).start(port));
        QVERIFY(first.connected());
        QCOMPARE(first.script.preselected_device, QString()); // nothing remembered yet
    }
    Last_connection remembered = Last_connection::load(Last_connection::default_path());
    QCOMPARE(remembered.via, Last_connection::Via::relay);
    QCOMPARE(remembered.unit_id, chosen_first.section(QLatin1Char(':'), 0, 0));

    // The next relay runs on a port of its own, which "settings.cfg" names (as the run command
    // writes it); the remembered connection still holds the old port, as older versions kept it.
    Simulator_process relay;
    QVERIFY2(relay.start_relay(units_next), qPrintable(relay.error_string()));
    {
        QSettings old_style(Last_connection::default_path(), QSettings::IniFormat);
        old_style.setValue(QStringLiteral("connection/relay_address"), QStringLiteral("127.0.0.1"));
        old_style.setValue(QStringLiteral("connection/relay_port"), port);
    }
    QVERIFY(server_address_file::store(connection_window::settings_file,
                                       QStringLiteral("127.0.0.1"), relay.relay_port()));

    Window next;
    connection_window *dialog = next.dialog();
    QVERIFY(child<QRadioButton>(dialog, "radioButton_tcp_connect")->isChecked());
    QCOMPARE(child<QLineEdit>(dialog, "lineEdit_address")->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(child<QSpinBox>(dialog, "spinBox_port")->value(), int(relay.relay_port()));
    next.script.device_answer = units_next.first().section(QLatin1Char(':'), 0, 0) +
                                QStringLiteral(": ") +
                                units_next.first().section(QLatin1Char(':'), 1, 1);
    Relay_window_connection::confirm(*dialog);
    QTRY_VERIFY_WITH_TIMEOUT(!next.script.offered_devices.isEmpty(), link_wait_ms);
    QCOMPARE(next.script.preselected_device, preselected);
    QVERIFY(next.connected());
    // The try left "settings.cfg" as it was, and the remembered connection holds no port.
    const server_address_file::Contents stored =
        server_address_file::load(connection_window::settings_file);
    QCOMPARE(stored.port, relay.relay_port());
    QVERIFY(!QSettings(Last_connection::default_path(), QSettings::IniFormat)
                 .contains(QStringLiteral("connection/relay_port")));
}

QTEST_MAIN(tst_last_connection)
#include "tst_last_connection.moc"
