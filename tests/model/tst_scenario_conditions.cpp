#include "scenario_conditions.h"

#include <QTest>

// The condition bytes of a scenario element, read and written by the editor and by the text
// form of settings: both must agree with the unit's layout and keep what they do not know.
class tst_scenario_conditions : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
};

void tst_scenario_conditions::layout_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<uint>("first_param");
    QTest::addColumn<float>("first_value");
    QTest::addColumn<uint>("first_code");
    QTest::addColumn<uint>("both");
    QTest::addColumn<uint>("second_param");
    QTest::addColumn<uint>("second_value_bits");
    QTest::addColumn<uint>("second_code");

    // 1045 > 12.5 and 1046 changed 0
    QTest::newRow("two conditions") << QByteArray::fromHex("1504"
                                                           "00004841"
                                                           "01"
                                                           "01"
                                                           "1604"
                                                           "00000000"
                                                           "02")
                                    << 1045u << 12.5f << 1u << 1u << 1046u << 0u << 2u;
    QTest::newRow("one condition") << QByteArray::fromHex("6700"
                                                          "0000803f"
                                                          "03"
                                                          "00"
                                                          "0000"
                                                          "00000000"
                                                          "00")
                                   << 103u << 1.0f << 3u << 0u << 0u << 0u << 0u;
    // What the unit may hold and the program does not know: an unknown code, a join flag of 2,
    // a second condition left behind while unused, a NaN with a payload.
    QTest::newRow("unknown values kept")
        << QByteArray::fromHex("3412"
                               "000020c1"
                               "09"
                               "02"
                               "ffff"
                               "0100c07f"
                               "fe")
        << 0x1234u << -10.0f << 9u << 2u << 0xFFFFu << 0x7FC00001u << 0xFEu;
}

void tst_scenario_conditions::layout()
{
    QFETCH(QByteArray, bytes);
    QFETCH(uint, first_param);
    QFETCH(float, first_value);
    QFETCH(uint, first_code);
    QFETCH(uint, both);
    QFETCH(uint, second_param);
    QFETCH(uint, second_value_bits);
    QFETCH(uint, second_code);
    QCOMPARE(bytes.size(), Scenario_conditions::size);

    const Scenario_conditions read =
        Scenario_conditions::read(reinterpret_cast<const uint8_t *>(bytes.constData()));
    QCOMPARE(uint(read.first.param), first_param);
    QCOMPARE(read.first.value(), first_value);
    QCOMPARE(uint(read.first.code), first_code);
    QCOMPARE(uint(read.both), both);
    QCOMPARE(uint(read[1].param), second_param);
    QCOMPARE(uint(read[1].value_bits), second_value_bits);
    QCOMPARE(uint(read[1].code), second_code);

    Scenario_conditions built;
    built.first = {uint16_t(first_param), 0, uint8_t(first_code)};
    built.first.set_value(first_value);
    built.second = {uint16_t(second_param), second_value_bits, uint8_t(second_code)};
    built.both = uint8_t(both);
    for (const Scenario_conditions &conditions : {read, built}) {
        QByteArray written(Scenario_conditions::size, char(0x5A));
        conditions.write(reinterpret_cast<uint8_t *>(written.data()));
        QCOMPARE(written.toHex(), bytes.toHex());
    }
}

QTEST_APPLESS_MAIN(tst_scenario_conditions)
#include "tst_scenario_conditions.moc"
