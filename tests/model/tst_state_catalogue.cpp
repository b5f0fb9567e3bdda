/*
 * Pins down the catalogue of state parameters: the position of ids, the size, type and names of
 * entries, and where their values are kept in a Device_config. Lookups run both ways, from
 * position to entry and from id to position, and find_param() joins an entry with its storage in a
 * given record. Names are checked byte for byte, so even a corrected spelling in the catalogue
 * fails a test here.
 */
#include "device_config.h"
#include "state_catalogue.h"

#include <QTextCodec>
#include <QtTest>

#include <set>

class tst_state_catalogue : public QObject
{
    Q_OBJECT

private slots:
    void group_boundaries_sit_at_their_positions_data();
    void group_boundaries_sit_at_their_positions();
    void find_param_data();
    void find_param();
    void names_are_stored_in_windows_1251_data();
    void names_are_stored_in_windows_1251();
    void every_entry_has_its_own_storage();
    void proto_ver_is_constant_one();
};

// The parameter groups read by the worker are runs of catalogue positions; these positions
// pin the order down.
void tst_state_catalogue::group_boundaries_sit_at_their_positions_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("id");
    // Within a run ids go up with the position, as from position 1 (id 2) to 19 (id 20), and then
    // jump, here to 101 at position 20. Ids are not sorted overall: position 309 holds 2301, 310
    // holds 2253 and 355 goes back to 1650. A lookup by id therefore can't rely on ascending
    // order.
    const QList<QPair<int, int>> rows = {
        {0, 1},      {1, 2},      {19, 20},    {20, 101},   {35, 116},   {36, 117},
        {85, 166},   {86, 1001},  {133, 1258}, {134, 1261}, {208, 1355}, {209, 2001},
        {223, 2015}, {224, 2101}, {257, 2134}, {258, 2151}, {279, 2173}, {280, 2201},
        {299, 2220}, {300, 2251}, {301, 2252}, {302, 2294}, {309, 2301}, {310, 2253},
        {352, 2303}, {353, 2998}, {354, 2999}, {355, 1650}, {362, 1657}, {365, 1672},
    };
    for (const auto &[position, id] : rows)
        QTest::addRow("%d", position) << position << id;
}

void tst_state_catalogue::group_boundaries_sit_at_their_positions()
{
    QFETCH(int, position);
    QFETCH(int, id);
    QCOMPARE(int(catalogue_entry(position).id), id);
    QCOMPARE(catalogue_index_of(uint16_t(id)), position);
}

void tst_state_catalogue::find_param_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("english");
    // Id 21 falls in the gap between 20 and 101. An id the catalogue lacks is recognised by size
    // 0, and the other columns are then not compared.
    QTest::newRow("not in catalogue") << 21 << 0 << 0 << QString();
    QTest::newRow("CAN update percent") << 2999 << 4 << int(TYPE_FLOAT) << "CAN FW updating percent";
    QTest::newRow("IMEI") << 5 << 16 << int(TYPE_TEXT) << "IMEI";
    QTest::newRow("misspelt name kept") << 1041 << 1 << int(TYPE_BIT) << "Dihgital input 1";
    QTest::newRow("CAN boot info") << 2998 << 36 << int(TYPE_BYTES) << "CAN bootloader info";
    QTest::newRow("last black box") << 16 << 4 << int(TYPE_U32) << "Black box 4 message count";
    QTest::newRow("out of order") << 2294 << 1 << int(TYPE_BIT) << "CAN first front hydraulics is on";
}

void tst_state_catalogue::find_param()
{
    QFETCH(int, id);
    QFETCH(int, size);
    QFETCH(int, type);
    QFETCH(QString, english);
    Device_config record;
    // The leading :: is needed because the test slot of the same name hides the function. The
    // second argument picks the language of the name: 1 gives English here, 0 gives Russian in the
    // names test below.
    const Param_lookup found = ::find_param(uint16_t(id), 1, record);
    QCOMPARE(int(found.size), size);
    if (size == 0)
        return;
    QCOMPARE(int(found.type), type);
    QCOMPARE(QString::fromLatin1(found.name), english);
    // The storage must point into the record passed in, at the place param_storage() gives for the
    // same catalogue position.
    QCOMPARE(found.storage, record.param_storage(catalogue_index_of(uint16_t(id))));
}

void tst_state_catalogue::names_are_stored_in_windows_1251_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("russian");
    // The rows pick characters that are easily lost: a blank at the end, and «, » and ё, whose
    // Windows-1251 codes lie outside the unbroken run of the other Russian letters.
    QTest::newRow("unit type") << 1 << QStringLiteral("Тип устройства");
    QTest::newRow("trailing blank") << 2201 << QStringLiteral("CAN: Ключ в замке зажигания ");
    QTest::newRow("guillemets") << 2220 << QStringLiteral("CAN: CAN-модуль вошел в режим «sleep»");
    QTest::newRow("yo") << 2302 << QStringLiteral("CAN: Включёна передняя трехточечная система подвески");
    QTest::newRow("numbered") << 2015 << QStringLiteral("Принято байт от сервера 4");
}

void tst_state_catalogue::names_are_stored_in_windows_1251()
{
    QFETCH(int, id);
    QFETCH(QString, russian);
    QTextCodec *cp1251 = QTextCodec::codecForName("Windows-1251");
    const QByteArray stored(::find_param(uint16_t(id), 0).name);
    // The expected text is converted to Windows-1251 and compared as bytes, so a name stored as
    // UTF-8 would fail.
    QCOMPARE(stored, cp1251->fromUnicode(russian));
}

// Collects the address of every byte of every entry in a set, which keeps an address once. The set
// is as large as the sum of sizes only if no two entries overlap: two 4-byte entries sharing one
// byte would give 7 addresses against a total of 8.
void tst_state_catalogue::every_entry_has_its_own_storage()
{
    Device_config record;
    std::set<const uint8_t *> bytes;
    size_t total = 0;
    for (int i = 0; i < catalogue_size; ++i) {
        const State_param_entry &entry = catalogue_entry(i);
        QVERIFY(entry.size >= 1 && entry.size <= 50);
        for (int b = 0; b < entry.size; ++b)
            bytes.insert(record.param_storage(i) + b);
        total += entry.size;
    }
    QCOMPARE(bytes.size(), total);
}

// Nothing is written to the record, so the 1 has to be there as soon as a Device_config is made.
void tst_state_catalogue::proto_ver_is_constant_one()
{
    Device_config record;
    const Param_lookup proto = ::find_param(12, 1, record);
    QCOMPARE(int(proto.size), 1);
    QCOMPARE(int(*proto.storage), 1);
}

QTEST_APPLESS_MAIN(tst_state_catalogue)
#include "tst_state_catalogue.moc"
