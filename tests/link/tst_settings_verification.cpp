// The comparison behind verify-after-write: every record sent must come back with the same
// bytes; what only the unit holds is not the write's business; cut-off streams never overrun.
#include "settings_verification.h"

#include <QtTest>

namespace
{

// Builds one record of the stream: id, subid and value size as 16-bit numbers, low byte first,
// then the value. For id 3101, subid 0 and the five-byte track value the header is 1d 0c 00 00 05
// 00.
QByteArray record(uint16_t id, uint16_t subid, const QByteArray &value)
{
    QByteArray bytes;
    // The cast gives the list one element type, which the loop needs; it also means a value over
    // 65535 bytes would wrap its size.
    for (uint16_t v : {id, subid, uint16_t(value.size())})
        bytes.append(char(v & 0xFF)).append(char(v >> 8));
    return bytes + value;
}

const QByteArray track = record(3101, 0, QByteArray::fromHex("3c00f40119"));
const QByteArray apn = record(3002, 1, QByteArray("internet"));

} // namespace

using Mismatches = QVector<Setting_mismatch>;
// addColumn and QFETCH carry the expected list in a QVariant, so the type must be declared before
// the first use of either.
Q_DECLARE_METATYPE(Mismatches)

class tst_settings_verification : public QObject
{
    Q_OBJECT
private slots:
    void compare_data();
    void compare();
    void describe_names_and_shows_both_values();
};

void tst_settings_verification::compare_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<Mismatches>("expected");
    const QByteArray other_track = record(3101, 0, QByteArray::fromHex("0a000a000a"));
    QTest::newRow("same, in another order") << track + apn << apn + track << Mismatches();
    QTest::newRow("the unit holds more") << track << apn + track << Mismatches();
    // Both records are found under the same id and subid, so the mismatch keeps the sent value
    // first and the unit's value second.
    QTest::newRow("a value not taken") << track + apn << other_track + apn
                                       << Mismatches{{3101, 0, QByteArray::fromHex("3c00f40119"),
                                                      QByteArray::fromHex("0a000a000a")}};
    QTest::newRow("a setting the unit lacks")
        << track + apn << track << Mismatches{{3002, 1, QByteArray("internet"), QByteArray()}};
    // The apn record is 6 header bytes plus 8 of value. Without its last byte the header still
    // promises 8 where 7 remain, so the record counts as absent and the unit's value is empty.
    QTest::newRow("the unit's stream cut short")
        << track + apn << track + apn.left(apn.size() - 1)
        << Mismatches{{3002, 1, QByteArray("internet"), QByteArray()}};
    QTest::newRow("nothing came back")
        << track << QByteArray()
        << Mismatches{{3101, 0, QByteArray::fromHex("3c00f40119"), QByteArray()}};
}

void tst_settings_verification::compare()
{
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, unit);
    QFETCH(Mismatches, expected);
    QCOMPARE(Settings_verification::compare(sent, unit), expected);
}

void tst_settings_verification::describe_names_and_shows_both_values()
{
    Settings_verification result;
    result.mismatches = {{3101, 0, QByteArray::fromHex("3c00"), QByteArray::fromHex("0a00")},
                         {3002, 1, QByteArray("ab"), QByteArray()}};
    // Values are printed as spaced hex, even text ("ab" gives 61 62), and an empty unit value is
    // shown as a word instead of an empty string.
    QCOMPARE(result.describe(),
             (QStringList{QStringLiteral("3101/0: передано 3c 00, в устройстве 0a 00"),
                          QStringLiteral("3002/1: передано 61 62, в устройстве нет")}));
    QVERIFY(!result.verified());
}

QTEST_APPLESS_MAIN(tst_settings_verification)
#include "tst_settings_verification.moc"
