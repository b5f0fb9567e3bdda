/*
 * Runs Can_loader against a local server process and checks the result code, the detail, the
 * requests the server received and the file that comes back. A full download takes five requests,
 * and the tests find a particular one by adding its number to the count taken beforehand. The
 * table in results_data() feeds control lines to results(), which first undoes what the previous
 * row set up. One server process lives through all the tests, so each test clears the faults
 * before it fetches and must not leave its own setup behind.
 */
#include "can_loader.h"
#include "canlog_process.h"
#include "crc32.h"

#include <QtTest>

#include <cstring>

namespace
{

// What the demo unit reports: hardware 3, option 0x0A, software 0x1F, a serial, valid.
TCan_boot_inf unit_info()
{
    // The six bytes go in by offset and so depend on the layout of the structure: hardware 3 lands
    // at byte 11, the option at 12 and the software 0x1F at 13. The last one shows up later as
    // soft=1F in the file request.
    TCan_boot_inf info;
    const uint8_t bytes_8_to_13[] = {0x24, 0x03, 0x14, 3, 0x0A, 0x1F};
    std::memcpy(reinterpret_cast<uint8_t *>(&info) + 8, bytes_8_to_13, 6);
    info.serial = 0x00C0FFEE0001E241ull;
    info.valid = 1;
    return info;
}

// Quick waits, so that faults that make the client wait end within a test's patience.
Canlog_timing short_timing(int read_ms = 400)
{
    Canlog_timing timing;
    timing.connect_ms = 2000;
    timing.write_ms = 2000;
    timing.read_ms = read_ms;
    // The overall limit leaves room for several slow reads: 400 ms gives max(3000, 1600) = 3000,
    // and 5000 ms gives 20000.
    timing.overall_ms = std::max(3000, 4 * read_ms);
    return timing;
}

QString crc_of(const QByteArray &bytes)
{
    // Size and checksum are joined in the form of the server's own answer, with eight lower-case
    // hex digits padded by zeros, because the two are compared as text.
    const uint32_t crc =
        crc32(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    return QStringLiteral("%1 %2").arg(bytes.size()).arg(crc, 8, 16, QLatin1Char('0'));
}

// A Qt message handler is a plain function that cannot capture anything, so the lines are gathered
// in a variable at namespace scope.
QStringList captured_debug;
void capture_debug(QtMsgType, const QMessageLogContext &, const QString &message)
{
    captured_debug << message;
}

} // namespace

class tst_can_loader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void results_data();
    void results();
    void chosen_version_is_sent_as_bcd();
    void secrets_stay_out_of_debug_lines();

private:
    Canlog_service service() const;

    Canlog_process canlog{30000}; // making the largest file takes a while under the sanitizers
};

void tst_can_loader::initTestCase()
{
    // The login and password must match those the tests hand to the client as the right ones.
    QVERIFY2(canlog.start({QStringLiteral("--login"), QStringLiteral("tech"),
                           QStringLiteral("--password"), QStringLiteral("secret")}),
             qPrintable(canlog.error_string()));
}

Canlog_service tst_can_loader::service() const
{
    // The connection goes to the loopback address and port, while the host is only a name to send.
    // The cookie values are repeated in secrets_stay_out_of_debug_lines(), which searches the log
    // for them, so change both together.
    Canlog_service s;
    s.address = QStringLiteral("127.0.0.1");
    s.port = canlog.port();
    s.host = QStringLiteral("canlog.example");
    s.cookie_mailplan = QStringLiteral("R0123456789");
    s.cookie_phpsessid = QStringLiteral("0123456789abcdefghijklmnop");
    return s;
}

void tst_can_loader::results_data()
{
    QTest::addColumn<QStringList>("setup"); // stand-in control lines
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("detail");
    QTest::addColumn<int>("requests"); // how many the stand-in got; -1: not checked

    // The number that starts a row's name is the expected result. The request count tells how far
    // the client got: 1 is the challenge, 2 the login, 4 the list and 5 the file.
    const int none = int(Can_loader::Detail::none);
    const QString right = QStringLiteral("secret");
    QTest::newRow("1 downloaded") << QStringList{} << right << 1 << none << 5;
    // With the row of 2047 bytes below, this pins the smallest accepted file at exactly 2048
    // bytes.
    QTest::newRow("1 file of 2048 bytes")
        << QStringList{"firmware-size 2048"} << right << 1 << none << 5;
    // A challenge one character short or one too long must stop the client before it sends the
    // login, so one request is expected.
    QTest::newRow("2 challenge of 39")
        << QStringList{"fault challenge-length 39"} << right << 2 << none << 1;
    QTest::newRow("2 challenge of 41")
        << QStringList{"fault challenge-length 41"} << right << 2 << none << 1;
    QTest::newRow("2 file of 2047 bytes")
        << QStringList{"firmware-size 2047"} << right << 2 << none << 5;
    QTest::newRow("3 no session") << QStringList{"fault no-session"} << right << 3 << none << 2;
    QTest::newRow("3 wrong password") << QStringList{} << QStringLiteral("wrong") << 3 << none << 2;
    QTest::newRow("4 status 404") << QStringList{"fault status 404 on 3"} << right << 4 << none
                                  << 3;
    QTest::newRow("4 not chunked")
        << QStringList{"fault not-chunked on 1"} << right << 4 << none << 1;
    QTest::newRow("4 short reply in two chunks")
        << QStringList{"fault split-reply on 4"} << right << 4 << none << 4;
    QTest::newRow("4 closed after request 2")
        << QStringList{"fault close-after 2"} << right << 4 << none << 3;
    QTest::newRow("4 stall") << QStringList{"fault stall-after 700"} << right << 4 << none << -1;
    // Here bytes keep coming, so it is the overall limit that ends the fetch and the detail says
    // so. In the stall row above the detail stays at none.
    QTest::newRow("4 drip past the overall limit")
        << QStringList{"fault drip 2"} << right << 4 << int(Can_loader::Detail::time_limit) << -1;
    // One byte above the limit. The larger chunks keep the number of pieces down for a file of
    // this size.
    QTest::newRow("4 file beyond one upload")
        << QStringList{QStringLiteral("chunk-size 65536"),
                       QStringLiteral("firmware-size %1").arg(Can_loader::max_file_size + 1)}
        << right << 4 << int(Can_loader::Detail::file_too_large) << 5;
    QTest::newRow("5 empty list") << QStringList{"fault empty-list"} << right << 5 << none << 4;
    // The words host and cancel are not control lines for the server: results() handles them
    // itself. This request is refused before anything is sent, hence the count of 0.
    QTest::newRow("6 request too large") << QStringList{"host"} << right << 6 << none << 0;
    QTest::newRow("7 cancelled") << QStringList{"cancel"} << right << 7 << none << 2;
    QTest::newRow("2 password beyond its field")
        << QStringList{} << QString(100, QLatin1Char('p')) << 2
        << int(Can_loader::Detail::credentials_too_long) << 0;
}

void tst_can_loader::results()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, password);
    QFETCH(int, result);
    QFETCH(int, detail);
    QFETCH(int, requests);

    // Brings the server back to known values, since a previous row may have left a fault, another
    // file size or another chunk size.
    QVERIFY(canlog.send(QStringLiteral("fault clear")));
    QVERIFY(canlog.send(QStringLiteral("firmware-size 40000")));
    QVERIFY(canlog.send(QStringLiteral("chunk-size 4096")));
    Canlog_service s = service();
    // Tens of megabytes take the stand-in a while to put together.
    const int read_ms =
        QByteArray(QTest::currentDataTag()).contains("beyond one upload") ? 5000 : 400;
    Can_loader loader(s, short_timing(read_ms));
    for (const QString &line : setup) {
        if (line == QLatin1String("host")) // a Host value that cannot fit any request
            s.host = QString(Can_loader::max_file_size / 30, QLatin1Char('h'));
        else if (line == QLatin1String("cancel")) // the user cancels while request 3 goes out
            connect(
                &loader, &Can_loader::request_started, &loader,
                [&loader](int n) {
                    if (n == 3)
                        loader.cancel();
                },
                Qt::DirectConnection);
        else
            QVERIFY2(canlog.send(line), qPrintable(canlog.error_string()));
    }
    QVERIFY(canlog.query(QStringLiteral("firmware")).size() >
            0); // the file made before the clock runs
    // The first loader was built before the loop could change the host, so the row with the
    // oversized host needs a client made from the altered service.
    Can_loader configured(s, short_timing());
    Can_loader &client = setup.contains(QStringLiteral("host")) ? configured : loader;
    client.set_credentials(QStringLiteral("tech"), password);
    // The server's count runs on from test to test, so only the difference from this value is
    // meaningful.
    const int before = canlog.query(QStringLiteral("count requests")).toInt();

    QByteArray file;
    QCOMPARE(client.fetch_can_firmware(unit_info(), file, false), result);
    QCOMPARE(int(client.detail()), detail);
    if (requests >= 0)
        QCOMPARE(canlog.query(QStringLiteral("count requests")).toInt() - before, requests);
    if (result == Can_loader::DOWNLOADED) {
        QCOMPARE(crc_of(file), canlog.query(QStringLiteral("firmware")));
        // The server returns a recorded request as hex. The fifth after the starting count is the
        // one that asks for the file.
        const QByteArray last = QByteArray::fromHex(
            canlog.query(QStringLiteral("request %1").arg(before + 5)).toLatin1());
        QVERIFY2(last.contains("&soft=1F&mode=8&"),
                 last.constData()); // current version, mode 7 + 1
    } else {
        // After a connection error no partial data may be left in the file; the other failures are
        // not checked for that.
        QVERIFY(file.isEmpty() || result != Can_loader::CONNECTION_ERROR);
    }
}

void tst_can_loader::chosen_version_is_sent_as_bcd()
{
    QVERIFY(canlog.send(QStringLiteral("fault clear")));
    QVERIFY(canlog.send(QStringLiteral("list 3;10;14,3;10;15")));
    Can_loader loader(service(), short_timing());
    loader.set_credentials(QStringLiteral("tech"), QStringLiteral("secret"));
    QStringList offered;
    // Index 1 picks the second of the two names offered.
    loader.set_chooser([&offered](const QStringList &names) -> std::optional<int> {
        offered = names;
        return 1;
    });
    const int before = canlog.query(QStringLiteral("count requests")).toInt();
    QByteArray file;
    QCOMPARE(loader.fetch_can_firmware(unit_info(), file, true), 1);
    QCOMPARE(offered, (QStringList{"X3-10-14", "X3-10-15"}));
    const QByteArray last =
        QByteArray::fromHex(canlog.query(QStringLiteral("request %1").arg(before + 5)).toLatin1());
    // The chosen 15 goes out as the digits 15 and is not converted to hex, which would give 0F.
    QVERIFY2(last.contains("&soft=15&"), last.constData());

    // A cancelled choice sends no file request.
    loader.set_chooser([](const QStringList &) { return std::nullopt; });
    QCOMPARE(loader.fetch_can_firmware(unit_info(), file, true), 7);
    // The first fetch made five requests. The cancelled one made four, ending with the list that
    // the choice is made from.
    QCOMPARE(canlog.query(QStringLiteral("count requests")).toInt(), before + 5 + 4);
    // The list stays in the server after this test, so the one with two entries is replaced.
    QVERIFY(canlog.send(QStringLiteral("list 3;10;32")));
}

void tst_can_loader::secrets_stay_out_of_debug_lines()
{
    QVERIFY(canlog.send(QStringLiteral("fault clear")));
    Can_loader loader(service(), short_timing());
    loader.set_credentials(QStringLiteral("tech"), QStringLiteral("secret"));
    const int before = canlog.query(QStringLiteral("count requests")).toInt();
    captured_debug.clear();
    // The handler is in force for the whole process, so it is put back right after the fetch and
    // before the first check, since a failed check returns from the test at once.
    const QtMessageHandler previous = qInstallMessageHandler(capture_debug);
    QByteArray file;
    const int result = loader.fetch_can_firmware(unit_info(), file, false);
    qInstallMessageHandler(previous);
    QCOMPARE(result, 1);

    // Searching with the leading ? or & keeps a name from matching the tail of a longer one. The 2
    // covers that sign and the equals sign: for ?auth=AB& found at 0, the value starts at 0 + 4 +
    // 2 = 6.
    auto parameter = [](const QByteArray &request, const QByteArray &name) {
        const int at = request.indexOf("?" + name + "=") >= 0 ? request.indexOf("?" + name + "=")
                                                              : request.indexOf("&" + name + "=");
        const int start = at + name.size() + 2;
        return request.mid(start, request.indexOf('&', start) - start);
    };
    const QByteArray second =
        QByteArray::fromHex(canlog.query(QStringLiteral("request %1").arg(before + 2)).toLatin1());
    const QByteArray third =
        QByteArray::fromHex(canlog.query(QStringLiteral("request %1").arg(before + 3)).toLatin1());
    const QByteArray auth = parameter(second, "auth");
    const QByteArray session = parameter(third, "id");
    // The sizes prove that the real values were cut out. A wrong piece of text would be absent
    // from the log as well, and the search below would pass without testing anything.
    QCOMPARE(auth.size(), 40);
    QCOMPARE(session.size(), 26);
    const QString all = captured_debug.join(QLatin1Char('\n'));
    // These two lines also show that the capture worked; an empty log would pass the search for
    // secrets.
    QVERIFY(all.contains(QLatin1String("got auth_key:"))); // the challenge is no secret
    QVERIFY(all.contains(QLatin1String("file downloading success, file_size: 40000 bytes")));
    for (const QByteArray &secret : {QByteArray("secret"), auth, session, QByteArray("R0123456789"),
                                     QByteArray("0123456789abcdefghijklmnop")})
        QVERIFY2(!all.contains(QString::fromLatin1(secret)), secret.constData());
}

QTEST_GUILESS_MAIN(tst_can_loader)
#include "tst_can_loader.moc"
