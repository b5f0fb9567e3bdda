/*
 * Checks the parts of the CAN-LOG update that need neither a network nor a unit: the request
 * bytes, the authorization key, the reading of chunked replies, the parsing of the firmware list,
 * the information label and the watch of the update percentage. Expected values come from a
 * reference file, from a second SHA-1 implementation or from literals. Helpers at the top build
 * the fixed inputs, and each test compares the product's result with them exactly. The tests share
 * no changing state, so they may run alone or in any order.
 */
#include "can_info_text.h"
#include "can_loader.h"
#include "can_update_watch.h"
#include "canlog_request.h"
#include "http_reply_reader.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <cstring>

namespace
{

// SHA-1 written out here, so that the product's use of Qt's hash is checked against something
// that does not share it.
QByteArray reference_sha1(const QByteArray &message)
{
    uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    QByteArray m = message;
    // The length is taken before padding and in bits, because the last eight bytes of the padded
    // message must state the size of the original one.
    const quint64 bit_length = quint64(message.size()) * 8;
    // One 0x80 byte, zeros up to 56 modulo 64 and the eight length bytes make whole 64-byte
    // blocks. 50 bytes grow to 51, 56 and then 64, one block; 104 bytes grow to 105, 120 and then
    // 128, two blocks.
    m += char(0x80);
    while (m.size() % 64 != 56)
        m += char(0);
    // Highest byte first; the cast to char keeps only the low eight bits of each shifted value.
    for (int i = 7; i >= 0; --i)
        m += char(bit_length >> (8 * i));
    auto rotl = [](uint32_t x, int n) { return (x << n) | (x >> (32 - n)); };
    for (int block = 0; block < m.size(); block += 64) {
        uint32_t w[80];
        // Each byte goes through uint8_t first. Where char is signed, a byte such as 0xE4 would
        // otherwise be widened with its sign and spoil the upper bits of the word.
        for (int t = 0; t < 16; ++t)
            w[t] = uint32_t(uint8_t(m[block + 4 * t])) << 24 |
                   uint32_t(uint8_t(m[block + 4 * t + 1])) << 16 |
                   uint32_t(uint8_t(m[block + 4 * t + 2])) << 8 | uint8_t(m[block + 4 * t + 3]);
        for (int t = 16; t < 80; ++t)
            w[t] = rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int t = 0; t < 80; ++t) {
            // The mixing function and the constant change every 20 rounds; the second and the
            // fourth group share the function but not the constant.
            uint32_t f, k;
            if (t < 20)
                f = (b & c) | (~b & d), k = 0x5A827999;
            else if (t < 40)
                f = b ^ c ^ d, k = 0x6ED9EBA1;
            else if (t < 60)
                f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
            else
                f = b ^ c ^ d, k = 0xCA62C1D6;
            // Computed before the variables move along, since it needs the old values of all five.
            const uint32_t next = rotl(a, 5) + f + e + k + w[t];
            e = d, d = c, c = rotl(b, 30), b = a, a = next;
        }
        // The block's result is added to the running state, wrapping at 32 bits, so that each
        // block depends on the ones before it.
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
    }
    QByteArray digest;
    // Five words of four bytes, highest byte first, give 20 bytes and so 40 lower-case hex digits,
    // the form that auth() is compared in.
    for (uint32_t word : h)
        for (int i = 3; i >= 0; --i)
            digest += char(word >> (8 * i));
    return digest.toHex();
}

struct Vector {
    QByteArray bytes;
    int stated_size = 0;
    QByteArray stated_sha256;
};

// The five requests of the reference file: each fenced block is one request, its lines ending
// with CR LF.
QList<Vector> reference_requests()
{
    // TEST_DATA_DIR has to be a string literal set by the build, as it is joined to the file name
    // at compile time. A file that can't be opened gives an empty list, which the caller's check
    // for five vectors reports.
    QFile file(QStringLiteral(TEST_DATA_DIR "/canlog-vectors.md"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    QList<Vector> vectors;
    // The lazy (.*?) stops at the nearest closing fence. With a greedy match, the first request
    // would swallow all those after it, because the dot matches line breaks here too.
    const QRegularExpression block(
        QStringLiteral(
            "## Request \\d \\((\\d+) bytes, SHA-256 ([0-9a-f]{64})\\)\\n\\n```\\n(.*?)```"),
        QRegularExpression::DotMatchesEverythingOption);
    for (auto it = block.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        Vector vector;
        vector.stated_size = match.captured(1).toInt();
        vector.stated_sha256 = match.captured(2).toLatin1();
        QStringList lines = match.captured(3).split(QLatin1Char('\n'));
        // The block ends with a line break, so split() leaves an empty last piece: "a\nb\n" gives
        // "a", "b" and "". Kept, it would add a CR LF the request does not have. Blank lines
        // inside the block stay and become a lone CR LF.
        lines.removeLast(); // after the last line break
        for (const QString &line : lines)
            vector.bytes += line.toUtf8() + "\r\n";
        vectors << vector;
    }
    return vectors;
}

TCan_boot_inf counting_info()
{
    // The bytes hold 1 to 36 in order, so a field taken from the wrong offset shows as a wrong
    // number: offset 0 holds 0x01, offset 13 holds 0x0E and offset 35 holds 0x24.
    TCan_boot_inf info;
    auto *bytes = reinterpret_cast<uint8_t *>(&info);
    for (int i = 0; i < 36; ++i)
        bytes[i] = uint8_t(i + 1);
    return info;
}

Canlog_service reference_service()
{
    // These values also stand in the reference file; changing one here without the other makes the
    // byte comparison of the requests fail.
    Canlog_service service;
    service.host = QStringLiteral("canlog.example");
    service.cookie_mailplan = QStringLiteral("R0123456789");
    service.cookie_phpsessid = QStringLiteral("0123456789abcdefghijklmnop");
    return service;
}

// Feeds the reader from a fixed text in pieces of `piece` bytes; then nothing more comes.
Http_reply_reader::Fill pieces_of(const QByteArray &text, int piece)
{
    // The offset is shared through a pointer, so copies of the returned function go on from the
    // same place, and the lambda can advance it without being mutable.
    auto offset = std::make_shared<int>(0);
    return [text, piece, offset](QByteArray &pending) {
        // False means that no more bytes will come. The offset may have passed the end, so the
        // test is >= and not ==.
        if (*offset >= text.size())
            return false;
        // mid() cuts the last piece to what is left: with pieces of 3 and 2 bytes remaining, 2 are
        // added.
        pending += text.mid(*offset, piece);
        *offset += piece;
        return true;
    };
}

const QByteArray ok_header = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

} // namespace

// QtTest calls each slot ending in _data first and then runs the slot of the same name once for
// each row it added.
class tst_canlog_requests : public QObject
{
    Q_OBJECT
private slots:
    void requests_match_reference_vectors();
    void derived_values();
    void auth_matches_independent_sha1_data();
    void auth_matches_independent_sha1();
    void reply_reader_data();
    void reply_reader();
    void firmware_list_parse();
    void info_label_and_progress();
    void update_watch_ends_at_100_data();
    void update_watch_ends_at_100();
};

void tst_canlog_requests::requests_match_reference_vectors()
{
    const QList<Vector> vectors = reference_requests();
    // A failed QCOMPARE leaves the function, so this also guards the indexes 0 to 4 used below.
    QCOMPARE(vectors.size(), 5);
    for (const Vector &vector : vectors) { // the file itself read right
        QCOMPARE(vector.bytes.size(), vector.stated_size);
        QCOMPARE(QCryptographicHash::hash(vector.bytes, QCryptographicHash::Sha256).toHex(),
                 vector.stated_sha256);
    }
    const Canlog_request requests(reference_service(), "tech", counting_info());
    // The same login and password as in the requests, so that the key computed here can go
    // straight into the login request.
    const QByteArray auth =
        Canlog_request::auth("tech", "0123456789abcdef0123456789abcdef01234567", "secret");
    QCOMPARE(auth, QByteArray("e9cdff0cdd7703432352d181e7fc892b4242fa55"));
    QCOMPARE(requests.challenge_request(), vectors[0].bytes);
    QCOMPARE(requests.login_request(auth), vectors[1].bytes);
    QCOMPARE(requests.firmware_date_request("s3ss10n"), vectors[2].bytes);
    QCOMPARE(requests.firmware_list_request("s3ss10n"), vectors[3].bytes);
    // 0x0E is what counting_info() puts at offset 13, the byte that the label shows as the last
    // part of the processor's version.
    QCOMPARE(requests.firmware_file_request("s3ss10n", 0x0E, 7 + 1), vectors[4].bytes);
}

void tst_canlog_requests::derived_values()
{
    // Two hex digits for each of the 36 bytes make 72. The last byte is 36, so the text ends with
    // "24".
    const QByteArray c5 = Canlog_request::c5(counting_info());
    QCOMPARE(c5.size(), 72);
    QVERIFY(c5.startsWith("0102"));
    QVERIFY(c5.endsWith("24"));
    TCan_boot_inf info;
    std::memset(reinterpret_cast<uint8_t *>(&info), 0xAB, sizeof info);
    // 36 letters A, each replaced by "AB", give the 72 expected characters; this also pins the hex
    // digits to upper case.
    QCOMPARE(Canlog_request::c5(info), QByteArray(72 / 2, 'A').replace("A", "AB"));
    QCOMPARE(Canlog_request::hex_byte(0x15), QByteArray("15")); // version 15 as BCD
    QCOMPARE(Canlog_request::hex_byte(0xab), QByteArray("AB"));
    // The longest request that fits is one byte shorter than the buffer.
    QVERIFY(Canlog_request::fits(QByteArray(Canlog_request::buffer_size - 1, 'x')));
    QVERIFY(!Canlog_request::fits(QByteArray(Canlog_request::buffer_size, 'x')));
}

void tst_canlog_requests::auth_matches_independent_sha1_data()
{
    QTest::addColumn<QByteArray>("login");
    QTest::addColumn<QByteArray>("challenge");
    QTest::addColumn<QByteArray>("password");
    QTest::newRow("reference") << QByteArray("tech")
                               << QByteArray("0123456789abcdef0123456789abcdef01234567")
                               << QByteArray("secret");
    QTest::newRow("empty password") << QByteArray("demo") << QByteArray(40, 'f') << QByteArray();
    // 60 + 40 + 4 = 104 bytes, too long for one SHA-1 block. The password holds a byte above 0x7F,
    // which must be hashed as it is and not converted to another encoding.
    QTest::newRow("two blocks") << QByteArray(60, 'L') << QByteArray(40, '9')
                                << QByteArray("p\xe4ss", 4);
}

void tst_canlog_requests::auth_matches_independent_sha1()
{
    QFETCH(QByteArray, login);
    QFETCH(QByteArray, challenge);
    QFETCH(QByteArray, password);
    QCOMPARE(Canlog_request::auth(login, challenge, password),
             reference_sha1(login + challenge + password));
}

void tst_canlog_requests::reply_reader_data()
{
    // The header column is the result of read_http_header(), 0 for success. The body is all chunks
    // joined, and stays empty where reading fails.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("header");
    QTest::addColumn<QList<int>>("chunks"); // sizes, then the failing status if any
    QTest::addColumn<QByteArray>("body");

    const QByteArray body_1 = "5\r\nhello\r\n0\r\n\r\n";
    QTest::newRow("one chunk") << ok_header + body_1 << 0 << QList<int>{5, 0}
                               << QByteArray("hello");
    QTest::newRow("lower-case encoding")
        << "HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\n\r\n" + body_1 << 0 << QList<int>{5, 0}
        << QByteArray("hello");
    // The size A is hexadecimal, 10 bytes; what follows the semicolon is not part of it.
    QTest::newRow("size with extension and upper-case hex")
        << ok_header + "A;x=y\r\n0123456789\r\n0\r\n\r\n"
        << 0 << QList<int>{10, 0} << QByteArray("0123456789");
    // A refused header ends the row: its chunk list is empty, so no chunk is read after it.
    QTest::newRow("404") << "HTTP/1.1 404 Not Found\r\nTransfer-Encoding: chunked\r\n\r\n" + body_1
                         << int(Http_reply_reader::BAD_HEADER) << QList<int>{} << QByteArray();
    QTest::newRow("content length")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello")
        << int(Http_reply_reader::BAD_HEADER) << QList<int>{} << QByteArray();
    QTest::newRow("header cut short")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer") << int(Http_reply_reader::READ_FAILED)
        << QList<int>{} << QByteArray();
    // The size line promises 0x10 = 16 bytes and only 5 come. The empty body shows that the
    // partial data is not handed out.
    QTest::newRow("chunk cut short") << ok_header + "10\r\nshort" << 0
                                     << QList<int>{Http_reply_reader::READ_FAILED} << QByteArray();
    // 0x100000 is 1048576, exactly the 1 << 20 given to the reader, so a chunk as large as the
    // limit is already refused. No data follows the size line: the verdict must come from the size
    // alone, not from a failed read.
    QTest::newRow("chunk beyond the buffer")
        << ok_header + "100000\r\n"
        << 0 << QList<int>{Http_reply_reader::CHUNK_TOO_LARGE} << QByteArray();
    // Twenty hex digits need 80 bits, more than a 64-bit integer holds; the size must be refused
    // and not wrap to a small number.
    QTest::newRow("absurd size") << ok_header + "ffffffffffffffffffff\r\n"
                                 << 0 << QList<int>{Http_reply_reader::CHUNK_TOO_LARGE}
                                 << QByteArray();
}

void tst_canlog_requests::reply_reader()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, header);
    QFETCH(QList<int>, chunks);
    QFETCH(QByteArray, body);
    // Single bytes and threes split size lines, CR LF pairs and data at awkward places, while the
    // last piece size delivers all at once. The results must not differ.
    for (int piece : {1, 3, int(reply.size())}) { // however the bytes arrive
        Http_reply_reader reader(pieces_of(reply, piece), 1 << 20);
        QCOMPARE(reader.read_http_header(), header);
        QByteArray received;
        for (int expected : chunks) {
            QByteArray data;
            QCOMPARE(reader.read_chunk(data), expected);
            received += data;
        }
        QCOMPARE(received, body);
    }
}

void tst_canlog_requests::firmware_list_parse()
{
    // The second line has no entry and is skipped, and the first ends with CR LF. The line ";;"
    // still counts as an entry, with its empty fields read as 0.
    const QVector<Can_firmware_entry> entries =
        Can_loader::parse_firmware_list("3;10;31\r\nnothing here\n12;1;15\n;;\n");
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0].name, QStringLiteral("X3-10-31"));
    // The third field is read as a decimal number: 15, not the 0x15 = 21 of a BCD byte.
    QCOMPARE(int(entries[1].version_byte), 15);
    QCOMPARE(entries[2].name, QStringLiteral("X0-0-0"));
    QVERIFY(Can_loader::parse_firmware_list("no entries\n").isEmpty());
}

void tst_canlog_requests::info_label_and_progress()
{
    TCan_boot_inf info;
    // The version is read upwards from offset 11 (03, 0a, 1f), the date downwards from offset 10
    // (11, 0c, 05). All of them are shown as hex digits.
    const uint8_t bytes_8_to_13[] = {0x05, 0x0C, 0x11, 0x03, 0x0A, 0x1F};
    std::memcpy(reinterpret_cast<uint8_t *>(&info) + 8, bytes_8_to_13, 6);
    const QStringList lines = Can_info_text::label(info, 99.9f).split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("Информация о CAN-процессоре:"));
    QVERIFY2(lines.value(1).endsWith(QLatin1String("X03-0a-1f")), qPrintable(lines.value(1)));
    QVERIFY2(lines.value(2).endsWith(QLatin1String("11.0c.05")), qPrintable(lines.value(2)));
    // 99.9 is cut to 99 and not rounded, so the label does not claim 100 before the processor
    // reaches it.
    QCOMPARE(lines.value(3), QStringLiteral("Процент обновления ПО CAN процессора: 99"));
}

// The watch of the processor's percentage after an upload (window and command line): 100 is the end
// however it was reached; only the 100 left from before the upload, unchanged, is not.
void tst_canlog_requests::update_watch_ends_at_100_data()
{
    // finishing_index is the position of the reading that ends the watch, or -1 if none does;
    // stale is the state after the last reading taken.
    QTest::addColumn<float>("before");
    QTest::addColumn<QVector<float>>("percentages");
    QTest::addColumn<int>("finishing_index");
    QTest::addColumn<bool>("stale");
    QTest::newRow("steps") << 0.0f << QVector<float>{0.0f, 37.4f, 88.0f, 100.0f} << 3 << false;
    QTest::newRow("0 to 100") << 0.0f << QVector<float>{0.0f, 100.0f} << 1 << false;
    QTest::newRow("0, 50, 100") << 0.0f << QVector<float>{0.0f, 50.0f, 100.0f} << 2 << false;
    QTest::newRow("100 at the first reading") << 37.0f << QVector<float>{100.0f} << 0 << false;
    QTest::newRow("stale 100 stays") << 100.0f << QVector<float>{100.0f, 100.0f} << -1 << true;
    QTest::newRow("stale 100, then a new run")
        << 100.0f << QVector<float>{100.0f, 0.0f, 100.0f} << 2 << false;
    // Neither NaN nor 300 is a percentage, yet they break the run of unchanged 100s, so the 100
    // after them counts as the end.
    QTest::newRow("nonsense, then 100")
        << 100.0f << QVector<float>{std::nanf(""), 300.0f, 100.0f} << 2 << false;
}

void tst_canlog_requests::update_watch_ends_at_100()
{
    QFETCH(float, before);
    QFETCH(QVector<float>, percentages);
    QFETCH(int, finishing_index);
    QFETCH(bool, stale);
    Can_update_watch watch(before);
    int finished_at = -1;
    Can_update_watch::State last = Can_update_watch::State::running;
    // Stops at the first finished state, so finished_at is the earliest index and later readings
    // can't overwrite the last state.
    for (int i = 0; i < percentages.size() && finished_at < 0; ++i)
        if ((last = watch.take(percentages[i])) == Can_update_watch::State::finished)
            finished_at = i;
    QCOMPARE(finished_at, finishing_index);
    QCOMPARE(last == Can_update_watch::State::stale, stale);
}

// The guiless main creates a QCoreApplication, so no display is needed. The .moc include has to
// follow because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_canlog_requests)
#include "tst_canlog_requests.moc"
