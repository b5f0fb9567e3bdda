/*
 * Runs configurator-cli with real arguments and checks its exit status, its output and what the
 * simulated unit holds or counts afterwards. One relay simulator, started in initTestCase(),
 * serves the tests that go through a relay, so a parameter, counter or log size changed by one of
 * them is still changed for the next. A typical case prepares the unit with relay.send(), runs the
 * tool through run_cli(), then compares the result and asks the simulator again with
 * relay.query(). Counters are therefore compared by difference, and faults are cleared by init()
 * before each function and data row.
 */
#include "cli_runner.h"
#include "crc32.h"
#include "simulator_process.h"

#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

namespace {

// One minute for a single run of the tool, handed to the Cli_runner that run_cli() creates.
constexpr int cli_timeout_ms = 60000;

using Cli_result = Cli_runner::Text_result;

// Each call builds a new Cli_runner, so nothing set for one run carries over to the next. Standard
// error is taken as local 8-bit text, and the Russian messages expected below are compared after
// that decoding.
Cli_result run_cli(const QStringList &args)
{
    return Cli_runner(cli_timeout_ms).run_text(args, Cli_runner::Err_encoding::local_8bit);
}

} // namespace

// Every command of configurator-cli, driven end to end against the simulated units: a relay
// server hosting units of types 41, 40 and 45, and a type 45 unit on a pseudo-terminal.
class tst_cli_device_commands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void list_prints_one_line_per_unit();
    void state_prints_id_name_and_value();
    void state_over_a_serial_port();
    void settings_file_round_trip();
    void blank_settings_are_not_saved();
    void log_is_saved_as_utf8();
    void firmware_reaches_the_unit();
    void commands_reach_the_unit_data();
    void commands_reach_the_unit();
    void commands_reach_only_hardware_the_unit_has_data();
    void commands_reach_only_hardware_the_unit_has();
    void failures_end_with_their_status_data();
    void failures_end_with_their_status();

private:
    QStringList relay_unit(const QString &id) const;

    // Shared by the whole class. Unit 7 is type 41, unit 8 type 40 and unit 9 type 45, and the
    // tests pick a unit by what its type can do.
    Simulator_process relay;
    // Holds the files the tool writes and reads here; QTemporaryDir removes the folder when the
    // test object is destroyed.
    QTemporaryDir dir;
};

// Each unit is given as id, name and type, so "7:Truck:41" later appears as "7: Truck" in the
// list. Qt Test skips the other test functions when a check fails here, so they can count on a
// running relay.
void tst_cli_device_commands::initTestCase()
{
    QVERIFY2(relay.start_relay({QStringLiteral("7:Truck:41"), QStringLiteral("8:Van:40"),
                                QStringLiteral("9:Bus:45")}),
             qPrintable(relay.error_string()));
}

// Qt Test calls this before every test function and every data row, so a fault set by a row that
// failed halfway does not reach the next one.
void tst_cli_device_commands::init()
{
    QVERIFY(relay.send(QStringLiteral("fault clear")));
}

// Gives only the options that choose the unit; callers append the command and its arguments with
// <<. The port is read at call time, so the relay must have been started first.
QStringList tst_cli_device_commands::relay_unit(const QString &id) const
{
    return {QStringLiteral("--relay"), QStringLiteral("127.0.0.1:%1").arg(relay.relay_port()),
            QStringLiteral("--unit"), id};
}

void tst_cli_device_commands::list_prints_one_line_per_unit()
{
    const Cli_result r = run_cli(
        {QStringLiteral("--relay"), QStringLiteral("127.0.0.1:%1").arg(relay.relay_port()),
         QStringLiteral("list")});
    QCOMPARE(r.exit_code, 0);
    QCOMPARE(r.out, QStringLiteral("7: Truck\n8: Van\n9: Bus\n"));
}

void tst_cli_device_commands::state_prints_id_name_and_value()
{
    QVERIFY(relay.send(QStringLiteral("@7 set-param 103 12.5")));
    // 4000000000 is above 2147483647, the largest signed 32-bit value, so the counter would come
    // out negative if it were handled as a signed 32-bit number.
    QVERIFY(relay.send(QStringLiteral("@7 set-param 115 4000000000")));
    const Cli_result r = run_cli(relay_unit(QStringLiteral("7")) << QStringLiteral("state")
                                                                 << QStringLiteral("1"));
    QCOMPARE(r.exit_code, 0);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 66); // ids 101..166 but 111 is listed too: all 66 entries
    QVERIFY(lines.contains(QStringLiteral("103\tSpeed\t12.5")));
    QVERIFY(lines.contains(QStringLiteral("115\tTrip counter\t4000000000")));
    // The last id of the group, which this test leaves unset: an entry with the value 0 must still
    // be printed.
    QVERIFY(lines.contains(QStringLiteral("166\tGeozone 50\t0")));
}

void tst_cli_device_commands::state_over_a_serial_port()
{
    Simulator_process unit;
    QVERIFY2(unit.start_pty(45), qPrintable(unit.error_string()));
    const Cli_result r = run_cli({QStringLiteral("--serial"), unit.pty_path(),
                                  QStringLiteral("state"), QStringLiteral("0")});
    QCOMPARE(r.exit_code, 0);
    // The simulator answers in hex. Passing constData() without a length makes fromLatin1() stop
    // at the first zero byte, which drops any zero padding: "383600" becomes the bytes 38 36 00
    // and then the text "86".
    const QString imei = QString::fromLatin1(
        QByteArray::fromHex(unit.query(QStringLiteral("get 5 0")).toLatin1()).constData());
    QVERIFY(r.out.contains(QStringLiteral("5\tIMEI\t%1\n").arg(imei)));
    QVERIFY(!r.out.contains(QStringLiteral("\n12\t"))); // proto_ver is never read
}

void tst_cli_device_commands::settings_file_round_trip()
{
    const QString file = dir.filePath(QStringLiteral("unit7.zsf"));
    // Taken before anything is changed, as the value the unit must hold again at the end.
    const QString original = relay.query(QStringLiteral("@7 get 3201 0"));
    const Cli_result read =
        run_cli(relay_unit(QStringLiteral("7")) << QStringLiteral("read-settings") << file);
    QCOMPARE(read.exit_code, 0);
    // The progress rises to 100 once, with the last chunk, and never beyond.
    const QStringList progress =
        read.err_lines.filter(QRegularExpression(QStringLiteral("^\\d+%$")));
    // last() below needs a list that is not empty.
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last(), QStringLiteral("100%"));
    QCOMPARE(progress.count(QStringLiteral("100%")), 1);
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The first 24 bytes are 8 bytes that are not compared here, then the 8 letters of SETTINGS,
    // then 8 zero bytes.
    QCOMPARE(saved.read(24).mid(8), QByteArray("SETTINGS") + QByteArray(8, '\0'));

    // Changes the setting after the file was saved. Without this step the last comparison would
    // hold even if write-settings sent nothing.
    QVERIFY(relay.send(QStringLiteral("@7 set 3201 0 010203040506070809")));
    const Cli_result r =
        run_cli(relay_unit(QStringLiteral("7")) << QStringLiteral("write-settings") << file);
    QCOMPARE(r.exit_code, 0);
    QVERIFY(r.err_lines.contains(QStringLiteral("Настройки переданы")));
    QCOMPARE(relay.query(QStringLiteral("@7 get 3201 0")), original);
}

// A unit whose settings carry no access PIN gives no file: it would later upload blanks. The
// settings were read, so the refusal names the PIN rather than calling them empty.
void tst_cli_device_commands::blank_settings_are_not_saved()
{
    const QString file = dir.filePath(QStringLiteral("blank8.zsf"));
    const QString pin = relay.query(QStringLiteral("@8 get 3251 0"));
    // The value is exchanged as hex text, so a string of '0' of the same length blanks every byte
    // and keeps the size: 8 digits stand for 4 zero bytes.
    QVERIFY(relay.send(QStringLiteral("@8 set 3251 0 %1").arg(QString(pin.size(), '0'))));
    const Cli_result r =
        run_cli(relay_unit(QStringLiteral("8")) << QStringLiteral("read-settings") << file);
    // Put back before the first check on the result, because a failing check leaves the function
    // at once and later tests use unit 8 too.
    QVERIFY(relay.send(QStringLiteral("@8 set 3251 0 %1").arg(pin)));
    QCOMPARE(r.exit_code, 1);
    QVERIFY2(r.last_err().startsWith(QStringLiteral(
                 "configurator-cli read-settings: Настройки не сохранены: неверные значения: ")),
             qPrintable(r.last_err()));
    QVERIFY2(r.last_err().contains(QStringLiteral("Пин-код доступа к устройству")),
             qPrintable(r.last_err()));
    QVERIFY(!QFile::exists(file));
}

void tst_cli_device_commands::log_is_saved_as_utf8()
{
    QVERIFY(relay.send(QStringLiteral("@8 log-size 1000")));
    const QString file = dir.filePath(QStringLiteral("unit8.log"));
    QCOMPARE(run_cli(relay_unit(QStringLiteral("8")) << QStringLiteral("log") << file).exit_code,
             0);
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray utf8 = saved.readAll();
    QTextCodec::ConverterState state;
    // The converter state counts byte sequences that are not valid UTF-8, so zero invalid
    // characters shows that the whole file decodes.
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(utf8.constData(),
                                                                      utf8.size(), &state);
    QCOMPARE(state.invalidChars, 0);
    // Windows-1251 uses one byte per character, so converting back must give the 1000 bytes the
    // log was set to. A log of 900 Latin and 100 Cyrillic letters would be 1100 bytes in the file
    // and 1000 again here.
    QCOMPARE(QTextCodec::codecForName("Windows-1251")->fromUnicode(text).size(), 1000);
    QVERIFY(utf8.size() > 1000); // Cyrillic takes two bytes in UTF-8
}

void tst_cli_device_commands::firmware_reaches_the_unit()
{
    QByteArray firmware(1000, '\0');
    // Byte i is (i * 31 + 7) modulo 256: 7, 38, 69 and so on. As 31 is odd, any 256 bytes in a row
    // are all different, so bytes lost or shifted on the way show up in the CRC.
    for (int i = 0; i < firmware.size(); ++i)
        firmware[i] = char(i * 31 + 7);
    const QString file = dir.filePath(QStringLiteral("new.zbf"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(firmware) == firmware.size());
    // Flushes the buffered bytes to disk before the tool opens the file.
    out.close();

    // Unit 8 stays on the list for the rows after this one.
    QVERIFY(relay.send(QStringLiteral("@8 firmware-return stay")));
    const Cli_result r =
        run_cli(relay_unit(QStringLiteral("8")) << QStringLiteral("firmware") << file);
    QCOMPARE(r.exit_code, 0);
    const uint32_t crc = crc32(reinterpret_cast<const uint8_t *>(firmware.constData()), 1000);
    // The simulator reports the received size and the CRC. The expected CRC is padded to eight hex
    // digits, so 0x1a2b is written "00001a2b", and toLower() makes the case of the reply
    // irrelevant.
    QCOMPARE(relay.query(QStringLiteral("@8 firmware")).toLower(),
             QStringLiteral("1000 %1").arg(crc, 8, 16, QLatin1Char('0')));
}

void tst_cli_device_commands::commands_reach_the_unit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("status");
    // The code is the number under which the simulator counts the command; the name is what the
    // user types. Qt Test turns plain literals in a row into QString from UTF-8, which fits the
    // QString columns.
    QTest::newRow("photo") << "photo" << 8 << "Отправлена команда \"Сделать фото\"";
    QTest::newRow("restart")
        << "restart" << 1 << "Отправлена команда на перезагрузку устройства - устройство отключено";
}

void tst_cli_device_commands::commands_reach_the_unit()
{
    QFETCH(QString, name);
    QFETCH(int, code);
    QFETCH(QString, status);
    const QString count = QStringLiteral("@7 count command %1").arg(code);
    // Other tests may have sent the same command to this unit, so only the increase by one is
    // meaningful.
    const int before = relay.query(count).toInt();
    const Cli_result r =
        run_cli(relay_unit(QStringLiteral("7")) << QStringLiteral("command") << name);
    QVERIFY2(r.exit_code == 0, qPrintable(r.err_lines.join('\n')));
    QVERIFY(r.err_lines.contains(status));
    QCOMPARE(relay.query(count).toInt(), before + 1);
}

// The rows cover the combinations of hardware: type 41 accepts both CAN commands tried, type 40 is
// refused the photo and all four CAN commands, and type 45 is refused the photo but closes the
// doors.
void tst_cli_device_commands::commands_reach_only_hardware_the_unit_has_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("last_line"); // empty: sent
    const QString no_camera =
        QStringLiteral("Команда \"Сделать фото\" не отправлена: у устройства нет фотокамеры");
    const auto no_can = [](const char *command) {
        return QStringLiteral("Команда \"%1\" не отправлена: у устройства нет CAN-шины")
            .arg(QString::fromUtf8(command));
    };
    QTest::newRow("41 blink") << "7"
                              << "blink" << 9 << QString();
    QTest::newRow("41 open-driver-door") << "7"
                                         << "open-driver-door" << 12 << QString();
    QTest::newRow("40 photo") << "8"
                              << "photo" << 8 << no_camera;
    QTest::newRow("40 blink") << "8"
                              << "blink" << 9 << no_can("Моргнуть поворотниками");
    QTest::newRow("40 open-doors") << "8"
                                   << "open-doors" << 11 << no_can("Открыть двери");
    QTest::newRow("40 close-doors") << "8"
                                    << "close-doors" << 10 << no_can("Закрыть двери");
    QTest::newRow("40 open-driver-door")
        << "8"
        << "open-driver-door" << 12 << no_can("Открыть дверь водителя");
    QTest::newRow("45 photo") << "9"
                              << "photo" << 8 << no_camera;
    QTest::newRow("45 close-doors") << "9"
                                    << "close-doors" << 10 << QString();
}

// The link refuses what the unit has no hardware for, whichever front end asks: nothing is
// sent, and the tool fails naming why.
void tst_cli_device_commands::commands_reach_only_hardware_the_unit_has()
{
    QFETCH(QString, unit);
    QFETCH(QString, name);
    QFETCH(int, code);
    QFETCH(QString, last_line);
    const QString count = QStringLiteral("@%1 count command %2").arg(unit).arg(code);
    const int before = relay.query(count).toInt();
    const Cli_result r = run_cli(relay_unit(unit) << QStringLiteral("command") << name);
    // An empty last_line marks a row whose command must go out, and here the counter has to rise
    // by exactly one.
    if (last_line.isEmpty()) {
        QCOMPARE(r.exit_code, 0);
        QCOMPARE(relay.query(count).toInt(), before + 1);
        return;
    }
    QCOMPARE(r.exit_code, 1);
    QCOMPARE(r.err_lines.last(), last_line);
    // An unchanged counter shows that the refusal came before anything reached the unit.
    QCOMPARE(relay.query(count).toInt(), before);
}

void tst_cli_device_commands::failures_end_with_their_status_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QString>("last_line");
    const QStringList unit7 = {QStringLiteral("--unit"), QStringLiteral("7")};
    // In this table exit status 1 goes with a request that failed and 2 with a command line that
    // could not be accepted. An empty last_line leaves the message unchecked.
    QTest::newRow("wrong PIN") << QString() << (unit7 + QStringList{"--pin", "9999", "state", "0"})
                               << 1 << "Ошибка авторизации";
    QTest::newRow("wrong PIN, in English")
        << QString() << (unit7 + QStringList{"--lang", "en", "--pin", "9999", "state", "0"}) << 1
        << "Authorization error";
    QTest::newRow("unit busy") << "@7 busy" << (unit7 + QStringList{"state", "0"}) << 1
                               << "Устройство занято другим конфигуратором";
    QTest::newRow("command refused") << "fault result 3 on command"
                                     << (unit7 + QStringList{"command", "photo"}) << 1
                                     << "Ошибка выполнения команды \"Сделать фото\"";
    // The file only has to exist and be readable: the failure comes from the fault set on the
    // relay, not from the contents.
    QTest::newRow("upload refused") << "fault upload 2"
                                    << (unit7 + QStringList{"firmware", TEST_DATA_DIR "/link-vectors.md"})
                                    << 1 << "Ошибка загрузки прошивки";
    QTest::newRow("unknown unit") << QString() << QStringList{"--unit", "99", "state", "0"} << 1
                                  << "configurator-cli: unit 99 is not on the relay server";
    QTest::newRow("no group") << QString() << (unit7 + QStringList{"state"}) << 2 << QString();
    QTest::newRow("relay without unit") << QString() << QStringList{"log", "x.log"} << 2 << QString();
    QTest::newRow("unknown command name") << QString() << (unit7 + QStringList{"command", "fly"})
                                          << 2 << QString();
}

void tst_cli_device_commands::failures_end_with_their_status()
{
    QFETCH(QString, fault);
    QFETCH(QStringList, args);
    QFETCH(int, exit_code);
    QFETCH(QString, last_line);
    if (!fault.isEmpty())
        QVERIFY(relay.send(fault));
    const Cli_result r = run_cli(QStringList{QStringLiteral("--relay"),
                                             QStringLiteral("127.0.0.1:%1").arg(relay.relay_port())}
                                 + args);
    // A fault that starts with "@" changes the state of one unit, and init() sends only "fault
    // clear". The first word is kept, so "@7 busy" is undone by "@7 online", ahead of the checks
    // that could leave the function early.
    if (fault.startsWith(QLatin1Char('@')))
        QVERIFY(relay.send(fault.section(QLatin1Char(' '), 0, 0) + QStringLiteral(" online")));
    QCOMPARE(r.exit_code, exit_code);
    if (!last_line.isEmpty())
        QCOMPARE(r.last_err(), last_line);
}

// Runs without a GUI application object, so no display is needed.
QTEST_GUILESS_MAIN(tst_cli_device_commands)
#include "tst_cli_device_commands.moc"
