/*
 * Drives the connection window and the device selection dialog through their named child widgets,
 * as a user would, and checks the signals, fields and files that result. The connection window
 * reads settings.cfg from the current folder when it is constructed and writes it when a relay
 * connection is made. Tests therefore prepare the file before making a window, and open a second
 * window to see what was kept. A USB connection is announced by start_connection, a relay one by
 * sendServerParameters. The selection dialog works on a list of texts given to it and reports the
 * choice in selected_entry.
 */
#include "connection_window.h"
#include "select_device_dialog.h"
#include "server_address_file.h"

#include <QCommandLinkButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Two digits make one byte, so the rows can hold zero bytes, which a plain C string could not
// carry.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Truncating makes the file exactly these bytes. A failed check returns from this helper only: the
// test is marked as failed, but its caller goes on.
void write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

} // namespace

class tst_connection_dialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void first_run_creates_an_empty_file();
    void radio_buttons_switch_the_address_editors();
    void usb_connect_asks_for_a_usb_unit();
    void keys_on_the_connect_button_connect_data();
    void keys_on_the_connect_button_connect();
    void relay_connect_sends_and_keeps_the_address();
    void relay_connect_sends_and_keeps_the_address_data();
    void shorter_address_rewrites_the_start_only();
    void damaged_file_is_read_safely();
    void damaged_file_is_read_safely_data();

    void filter_keeps_matching_entries_in_order();
    void filter_keeps_matching_entries_in_order_data();
    void ok_without_selection_keeps_the_dialog_open();
    void ok_with_selection_accepts_it();
    void cancel_rejects();
    void down_from_the_filter_goes_into_the_list_data();
    void down_from_the_filter_goes_into_the_list();

private:
    // A missing widget ends the whole program with its name, so callers use the result without a
    // null check. The search also fails when the name exists but the type differs.
    template <typename T> static T *child(QWidget &parent, const char *name)
    {
        T *widget = parent.findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    static void connect_through_relay(connection_window &window, const QString &address, int port);

    // Shared by all tests of the class, which is why init() has to remove the file the previous
    // one left.
    QTemporaryDir dir;
    QString previous_dir;
};

void tst_connection_dialogs::init()
{
    // Remembered so that cleanup() can leave the temporary folder again; some systems refuse to
    // delete a folder that is still the current one.
    previous_dir = QDir::currentPath();
    QVERIFY(dir.isValid());
    QVERIFY(QDir::setCurrent(dir.path()));
    // init() runs before every data row too, so each row starts without a file. The result is
    // ignored because the file is often not there.
    QFile::remove(QStringLiteral("settings.cfg"));
}

void tst_connection_dialogs::cleanup()
{
    QDir::setCurrent(previous_dir);
}

void tst_connection_dialogs::connect_through_relay(connection_window &window,
                                                   const QString &address, int port)
{
    // The radio button decides which kind of connection the final click makes, so it has to be set
    // before that click.
    child<QRadioButton>(window, "radioButton_tcp_connect")->click();
    child<QLineEdit>(window, "lineEdit_address")->setText(address);
    child<QSpinBox>(window, "spinBox_port")->setValue(port);
    child<QCommandLinkButton>(window, "commandLinkButton_connect")->click();
}

void tst_connection_dialogs::first_run_creates_an_empty_file()
{
    // Constructing the window is enough to create the file; nothing is shown or clicked.
    connection_window window;
    QFile file(QStringLiteral("settings.cfg"));
    QVERIFY(file.exists());
    QCOMPARE(file.size(), qint64(0));
    QCOMPARE(child<QLineEdit>(window, "lineEdit_address")->text(), QString());
    QCOMPARE(child<QSpinBox>(window, "spinBox_port")->value(), 0);
    // A spin box stops at 99 unless told otherwise and would silently cut real ports down to that.
    QCOMPARE(child<QSpinBox>(window, "spinBox_port")->maximum(), 65535);
    QVERIFY(child<QRadioButton>(window, "radioButton_usb_connect")->isChecked());
    QVERIFY(!child<QLineEdit>(window, "lineEdit_address")->isEnabled());
    QVERIFY(!child<QSpinBox>(window, "spinBox_port")->isEnabled());
    QCOMPARE(window.windowTitle(), QStringLiteral("Выбор соединения"));
    QCOMPARE(window.connection_kind, 0);
}

void tst_connection_dialogs::radio_buttons_switch_the_address_editors()
{
    // Written first, since the window takes the address and port only while it is being
    // constructed.
    write_file(QStringLiteral("settings.cfg"),
               server_address_file::serialize("relay.example", 25501));
    connection_window window;
    auto *address = child<QLineEdit>(window, "lineEdit_address");
    auto *port = child<QSpinBox>(window, "spinBox_port");

    child<QRadioButton>(window, "radioButton_tcp_connect")->click();
    QVERIFY(address->isEnabled() && port->isEnabled());
    // connection_kind is 1 for the relay and 0 for USB, and follows the radio buttons at once,
    // before anything is connected.
    QCOMPARE(window.connection_kind, 1);
    child<QRadioButton>(window, "radioButton_usb_connect")->click();
    QVERIFY(!address->isEnabled() && !port->isEnabled());
    QCOMPARE(window.connection_kind, 0);
    // Going back to USB disables the editors but must not clear them.
    QCOMPARE(address->text(), QStringLiteral("relay.example"));
    QCOMPARE(port->value(), 25501);
}

void tst_connection_dialogs::usb_connect_asks_for_a_usb_unit()
{
    connection_window window;
    // A window that was never shown also counts as hidden, so without this the last check would
    // prove nothing.
    window.show();
    QSignalSpy targets(&window, &connection_window::start_connection);
    QSignalSpy servers(&window, &connection_window::sendServerParameters);
    child<QCommandLinkButton>(window, "commandLinkButton_connect")->click();
    QCOMPARE(targets.count(), 1);
    QCOMPARE(targets.at(0).at(0).value<TDeviceToConnect>().via_server, uint8_t(0));
    QCOMPARE(servers.count(), 0);
    QVERIFY(window.isHidden());
}

void tst_connection_dialogs::keys_on_the_connect_button_connect_data()
{
    QTest::addColumn<int>("key");
    // Qt reports the keypad key as Enter and the main one as Return, so both need a row.
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void tst_connection_dialogs::keys_on_the_connect_button_connect()
{
    QFETCH(int, key);
    connection_window window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *button = child<QCommandLinkButton>(window, "commandLinkButton_connect");
    // The button must have the focus as soon as the window opens, without a click or Tab, so that
    // a key press connects straight away.
    QCOMPARE(window.focusWidget(), button);
    QSignalSpy targets(&window, &connection_window::start_connection);
    QTest::keyClick(button, Qt::Key(key));
    // Exactly one: a key handled both by the button and by the window would connect twice.
    QCOMPARE(targets.count(), 1);
    QVERIFY(window.isHidden());
}

void tst_connection_dialogs::relay_connect_sends_and_keeps_the_address_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::newRow("host and port") << QStringLiteral("relay.example") << 25501;
    QTest::newRow("empty address is sent unchanged") << QString() << 0;
    // 65535 does not fit a signed 16-bit number; if the port passed through one anywhere, it would
    // come back as -1.
    QTest::newRow("port above 32767") << QStringLiteral("10.1.2.3") << 65535;
    QTest::newRow("longest address") << QString(server_address_file::max_address_length, 'r') << 1;
}

void tst_connection_dialogs::relay_connect_sends_and_keeps_the_address()
{
    QFETCH(QString, address);
    QFETCH(int, port);
    {
        // This window is destroyed at the end of the block, so what next_start shows can only have
        // come from the file.
        connection_window window;
        window.show();
        QSignalSpy servers(&window, &connection_window::sendServerParameters);
        QSignalSpy targets(&window, &connection_window::start_connection);
        connect_through_relay(window, address, port);
        QCOMPARE(servers.count(), 1);
        const auto sent = servers.at(0).at(0).value<TServerAddress>();
        QCOMPARE(sent.address, address);
        QCOMPARE(int(sent.port), port);
        // A relay connection sends the server's address only; the signal used for USB must stay
        // silent.
        QCOMPARE(targets.count(), 0);
        QVERIFY(window.isHidden());
    }
    connection_window next_start;
    QCOMPARE(child<QLineEdit>(next_start, "lineEdit_address")->text(), address);
    QCOMPARE(child<QSpinBox>(next_start, "spinBox_port")->value(), port);
    // The address is kept but the kind of connection is not: the next start offers USB even after
    // a relay connection.
    QVERIFY(child<QRadioButton>(next_start, "radioButton_usb_connect")->isChecked());
    QCOMPARE(next_start.saved_address, address);
    QCOMPARE(int(next_start.saved_port), port);
}

void tst_connection_dialogs::shorter_address_rewrites_the_start_only()
{
    connection_window window;
    connect_through_relay(window, QStringLiteral("long.relay.example.org"), 25501);
    const qint64 first_size = QFileInfo(QStringLiteral("settings.cfg")).size();
    // The second address is written over the first in the same file. With a 4-byte length, 2 bytes
    // a character and a 2-byte port, the first record takes 4 + 44 + 2 = 50 bytes and the second 4
    // + 16 + 2 = 22, so 28 old bytes remain.
    connect_through_relay(window, QStringLiteral("10.0.0.1"), 4000);

    QFile file(QStringLiteral("settings.cfg"));
    QCOMPARE(file.size(), first_size);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray expected_start =
        server_address_file::serialize(QStringLiteral("10.0.0.1"), 4000);
    // Only the new record is compared, as the bytes after it are leftovers. They do no harm on
    // reading, because the length field says where the address ends and the port follows directly.
    QCOMPARE(file.read(expected_start.size()), expected_start);
    file.close();

    connection_window next_start;
    QCOMPARE(next_start.saved_address, QStringLiteral("10.0.0.1"));
    QCOMPARE(int(next_start.saved_port), 4000);
}

// A record is a 4-byte length in bytes, the address in UTF-16 and a 2-byte port, high byte first.
// 00000002 0041 3009 is thus the address "A" and port 12297. An address that cannot be read drops
// the port as well, while a missing port leaves the address standing and counts as 0.
void tst_connection_dialogs::damaged_file_is_read_safely_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::newRow("shorter than the length field") << hex("0000") << QString() << 0;
    // The length promises 8 bytes but 4 follow; the two characters present are not used.
    QTest::newRow("address cut short") << hex("0000000800410042") << QString() << 0;
    QTest::newRow("address without port") << hex("000000020041") << QStringLiteral("A") << 0;
    // The length ffffffff marks a null string with no bytes of its own, so the port is read right
    // behind it: 61a9 is 25001.
    QTest::newRow("null address, then port") << hex("ffffffff61a9") << QString() << 25001;
    QTest::newRow("port read as its bit pattern") << hex("00000000ffff") << QString() << 65535;
    QTest::newRow("bytes after the port ignored")
        << hex("000000020041300900ff00ff") << QStringLiteral("A") << 12297;
    // Three bytes cannot be whole 2-byte characters, so the record is refused although enough
    // bytes follow.
    QTest::newRow("odd length") << hex("00000003004100420043") << QString() << 0;
    // This length is even, so only comparing it with the bytes really present, or with the cap,
    // can refuse it.
    QTest::newRow("huge length") << hex("7ffffffe0041") << QString() << 0;
    // A length just beyond what the editor accepts, with every byte present.
    QByteArray over_cap = hex("00000200") + QByteArray(512, 'A') + hex("0001");
    // The length 0x200 is 512 bytes, or 256 characters. Port 1 is there in the file, yet it is
    // dropped together with the address.
    QTest::newRow("address over the cap") << over_cap << QString() << 0;
}

void tst_connection_dialogs::damaged_file_is_read_safely()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, address);
    QFETCH(int, port);
    write_file(QStringLiteral("settings.cfg"), bytes);
    connection_window window;
    QCOMPARE(child<QLineEdit>(window, "lineEdit_address")->text(), address);
    QCOMPARE(child<QSpinBox>(window, "spinBox_port")->value(), port);
}

// ---- device selection

void tst_connection_dialogs::filter_keeps_matching_entries_in_order_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");
    // The text may stand anywhere in an entry, not only at its start: "ab" also finds "x: cab".
    QTest::newRow("lower case finds both cases")
        << QStringLiteral("ab") << QStringList{"AB01: truck", "x: cab", "Ab: van"};
    QTest::newRow("empty shows all")
        << QString() << QStringList{"AB01: truck", "x: cab", "Ab: van", "Z9: bus"};
    QTest::newRow("no match") << QStringLiteral("qq") << QStringList();
}

void tst_connection_dialogs::filter_keeps_matching_entries_in_order()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    select_device_dialog dialog({"AB01: truck", "x: cab", "Ab: van", "Z9: bus"});
    auto *list = child<QListWidget>(dialog, "device_list");
    // Filtering by "z" first leaves only "Z9: bus", so the second filter has to bring hidden
    // entries back, and in their original order.
    child<QLineEdit>(dialog, "filter_edit")->setText(QStringLiteral("z"));
    child<QLineEdit>(dialog, "filter_edit")->setText(filter);
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    QCOMPARE(texts, shown);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Выберите устройство"));
}

void tst_connection_dialogs::ok_without_selection_keeps_the_dialog_open()
{
    select_device_dialog dialog({"AB01: truck", "Z9: bus"});
    dialog.show();
    // Counts every way the dialog can end, so zero means that OK neither accepted nor rejected it.
    QSignalSpy finished(&dialog, &QDialog::finished);
    auto *ok = child<QPushButton>(dialog, "ok_button");
    ok->click();
    QCOMPARE(finished.count(), 0);

    // A selection that the filter then hides is no selection.
    child<QListWidget>(dialog, "device_list")->setCurrentRow(1);
    QCOMPARE(dialog.selected_entry, QStringLiteral("Z9: bus"));
    child<QLineEdit>(dialog, "filter_edit")->setText(QStringLiteral("nothing"));
    QCOMPARE(dialog.selected_entry, QString());
    ok->click();
    QCOMPARE(finished.count(), 0);
    QVERIFY(dialog.isVisible());
}

void tst_connection_dialogs::ok_with_selection_accepts_it()
{
    // The same entry appears twice and both pass the filter. The choice is reported as text, so
    // the two give the same result.
    select_device_dialog dialog({"AB01: truck", "Z9: bus", "Z9: bus"});
    dialog.show();
    child<QLineEdit>(dialog, "filter_edit")->setText(QStringLiteral("z9"));
    // Row 0 is counted in the filtered list, where it is "Z9: bus"; in the full list it would be
    // the truck.
    child<QListWidget>(dialog, "device_list")->setCurrentRow(0);
    child<QPushButton>(dialog, "ok_button")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.selected_entry, QStringLiteral("Z9: bus"));
}

void tst_connection_dialogs::cancel_rejects()
{
    select_device_dialog dialog({"AB01: truck"});
    dialog.show();
    // Something is selected on purpose: cancelling must reject the dialog even when there is an
    // entry to accept.
    child<QListWidget>(dialog, "device_list")->setCurrentRow(0);
    QSignalSpy finished(&dialog, &QDialog::finished);
    child<QPushButton>(dialog, "cancel_button")->click();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void tst_connection_dialogs::down_from_the_filter_goes_into_the_list_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("after_each_down");
    // Both expected texts follow the list as shown: the first Down selects the top entry, the
    // second moves one further.
    QTest::newRow("no filter") << QString() << QStringList{"AB01: truck", "Z9: bus"};
    // All three entries contain a "b", so this filter hides nothing and the result equals that of
    // the row above.
    QTest::newRow("filtered") << QStringLiteral("b") << QStringList{"AB01: truck", "Z9: bus"};
    // With a single entry left, the second Down has nowhere to go and the selection stays.
    QTest::newRow("one left") << QStringLiteral("z") << QStringList{"Z9: bus", "Z9: bus"};
}

void tst_connection_dialogs::down_from_the_filter_goes_into_the_list()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, after_each_down);
    select_device_dialog dialog({"AB01: truck", "Z9: bus", "x: cab"});
    dialog.show();
    // Waits until the dialog is active, since the test goes on to check where the keyboard focus
    // is.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *filter_edit = child<QLineEdit>(dialog, "filter_edit");
    auto *list = child<QListWidget>(dialog, "device_list");
    // Typed as key presses rather than set as text, so the focus stays in the filter as it would
    // for a user. An empty filter types nothing.
    QTest::keyClicks(filter_edit, filter);
    QTest::keyClick(filter_edit, Qt::Key_Down);
    QCOMPARE(dialog.focusWidget(), list);
    QCOMPARE(dialog.selected_entry, after_each_down[0]);
    // Sent to the list, which took over the focus with the first Down.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(dialog.selected_entry, after_each_down[1]);
}

QTEST_MAIN(tst_connection_dialogs)
#include "tst_connection_dialogs.moc"
