/*
 * Checks what a State_item gives a view for raw bytes in a unit's record. Item_fixture owns the
 * record and a validity flag and builds descriptions that point at them; a test puts bytes into
 * the value area and compares the data() of an item made from such a description. The item reads
 * through those pointers, so the fixture must outlive it.
 */
#include "device_config.h"
#include "state_item.h"

#include <QtTest>

#include <cstring>
#include <ctime>

namespace {

// A value item over a scratch area of a test record.
struct Item_fixture {
    // Must stay declared before value, whose initialiser uses it; members are initialised in order
    // of declaration. Copying a fixture would leave the copy's value pointing into the first one's
    // record.
    Device_config record;
    uint8_t *value = record.param_storage(catalogue_index_of(2)); // 50 bytes of room
    uint8_t validity = 1;

    // The description holds the addresses of value, validity and record, not copies, so a test can
    // change them after an item is built. Tests of text and hex pass a size, which limits how many
    // bytes are shown.
    State_item_desc desc(uint8_t kind, uint8_t type, uint16_t size = 0)
    {
        State_item_desc d;
        d.display_kind = kind;
        d.type = type;
        d.size = size;
        d.value = value;
        d.validity = &validity;
        d.on_text = QStringLiteral("Да");
        d.off_text = QStringLiteral("Нет");
        d.invalid_text = QStringLiteral("нет данных");
        d.record = &record;
        return d;
    }
    // Copies without a check against the 50 bytes of room, and leaves the bytes after the copied
    // ones as they were.
    void set(const QByteArray &bytes) { std::memcpy(value, bytes.constData(), size_t(bytes.size())); }
    void set_float(float f) { std::memcpy(value, &f, 4); }
    QVariant shown(const State_item_desc &d) { return State_item(d).data(Qt::DisplayRole); }
};

} // namespace

class tst_state_item : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void renders_numbers_and_flags_data();
    void renders_numbers_and_flags();
    void float_zero_is_integer_zero();
    void u32_shows_as_signed();
    void date_time_is_unit_clock_unshifted();
    void text_stops_at_nul_and_hex_reverses();
    void invalid_text_wins_over_every_kind();
    void only_display_and_edit_roles_answer();
    void repaint_shows_latest_bytes();
};

void tst_state_item::initTestCase()
{
    // A zone far from UTC shows that the unit's clock reading is not shifted.
    qputenv("TZ", "Asia/Vladivostok");
    // Makes the C library take up the new TZ; this runs once, before the first test function.
    tzset();
}

void tst_state_item::renders_numbers_and_flags_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVariant>("expected");
    auto f = [](float v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
    // 0xC8 must come out as 200; read as a signed byte it would be -56.
    QTest::newRow("u8") << 0 << int(TYPE_U8) << QByteArray("\xC8", 1) << QVariant(200);
    QTest::newRow("bit") << 0 << int(TYPE_BIT) << QByteArray("\x01", 1) << QVariant(1);
    // The low byte comes first: 34 12 reads as 0x1234.
    QTest::newRow("u16") << 0 << int(TYPE_U16) << QByteArray("\x34\x12", 2) << QVariant(0x1234);
    QTest::newRow("float 12.5") << 0 << int(TYPE_FLOAT) << f(12.5f) << QVariant(12.5);
    QTest::newRow("number of text is 0") << 0 << int(TYPE_TEXT) << QByteArray("9") << QVariant(0);
    QTest::newRow("on u8") << 2 << int(TYPE_U8) << QByteArray("\x02", 1) << QVariant("Да");
    QTest::newRow("off u16") << 2 << int(TYPE_U16) << QByteArray("\0\0", 2) << QVariant("Нет");
    // Only the highest byte is set (0x01000000), so a check of the first byte or the low half
    // alone would wrongly say "off".
    QTest::newRow("on u32 high byte") << 2 << int(TYPE_U32) << QByteArray("\0\0\0\x01", 4) << QVariant("Да");
    // A float is on only when it is above zero: -1 is off, unlike with a plain non-zero test, and
    // 0.5 is on, so the value must not be cut to an integer first.
    QTest::newRow("off float -1") << 2 << int(TYPE_FLOAT) << f(-1.0f) << QVariant("Нет");
    QTest::newRow("off float 0") << 2 << int(TYPE_FLOAT) << f(0.0f) << QVariant("Нет");
    QTest::newRow("on float 0.5") << 2 << int(TYPE_FLOAT) << f(0.5f) << QVariant("Да");
    QTest::newRow("on_off over text") << 2 << int(TYPE_TEXT) << QByteArray("\x01", 1) << QVariant("---");
    // A kind the item does not know gives an invalid QVariant, not a placeholder text such as the
    // "---" of the row above.
    QTest::newRow("unknown kind") << 9 << int(TYPE_U8) << QByteArray("\x01", 1) << QVariant();
}

void tst_state_item::renders_numbers_and_flags()
{
    QFETCH(int, kind);
    QFETCH(int, type);
    QFETCH(QByteArray, bytes);
    QFETCH(QVariant, expected);
    Item_fixture fx;
    fx.set(bytes);
    const QVariant shown = fx.shown(fx.desc(uint8_t(kind), uint8_t(type), uint16_t(bytes.size())));
    QCOMPARE(shown, expected);
}

void tst_state_item::float_zero_is_integer_zero()
{
    Item_fixture fx;
    fx.set_float(0.0f);
    const QVariant shown = fx.shown(fx.desc(DISPLAY_NUMBER, TYPE_FLOAT));
    // The type matters as well as the text: 12.5 comes back as a floating-point value, but exactly
    // zero comes back as an int.
    QCOMPARE(shown.userType(), int(QMetaType::Int));
    QCOMPARE(shown.toString(), QStringLiteral("0"));
}

// Four 0xFF bytes are 4294967295 unsigned, but the item shows them as a signed 32-bit number, -1.
void tst_state_item::u32_shows_as_signed()
{
    Item_fixture fx;
    fx.set(QByteArray(4, '\xFF'));
    QCOMPARE(fx.shown(fx.desc(DISPLAY_NUMBER, TYPE_U32)).toString(), QStringLiteral("-1"));
}

void tst_state_item::date_time_is_unit_clock_unshifted()
{
    Item_fixture fx;
    const uint32_t seconds = 1262304000; // 2010-01-01 00:00:00 UTC
    fx.set(QByteArray(reinterpret_cast<const char *>(&seconds), 4));
    // Vladivostok was 10 hours ahead of UTC on that date, so a conversion to local time would show
    // 10:00 instead of midnight.
    const QDateTime shown = fx.shown(fx.desc(DISPLAY_DATE_TIME, TYPE_U32)).toDateTime();
    QCOMPARE(shown.date(), QDate(2010, 1, 1));
    QCOMPARE(shown.time(), QTime(0, 0, 0));
}

void tst_state_item::text_stops_at_nul_and_hex_reverses()
{
    Item_fixture fx;
    // The explicit length carries the bytes after the NUL into the record; they must not show,
    // although the size of 16 covers them.
    fx.set(QByteArray("12345\0xyz", 9));
    QCOMPARE(fx.shown(fx.desc(DISPLAY_TEXT, TYPE_TEXT, 16)).toString(), QStringLiteral("12345"));
    // Hex is written from the last byte to the first, so 28, first in memory, ends the text.
    fx.set(QByteArray::fromHex("28FF4B62A016037E"));
    QCOMPARE(fx.shown(fx.desc(DISPLAY_HEX, TYPE_BYTES, 8)).toString(),
             QStringLiteral("7E0316A0624BFF28"));
    // Five bytes of the previous value still follow these three, so the size of 3 has to stop the
    // output. Each byte takes two digits: 01 does not shrink to 1.
    fx.set(QByteArray::fromHex("01020A"));
    QCOMPARE(fx.shown(fx.desc(DISPLAY_HEX, TYPE_BYTES, 3)).toString(), QStringLiteral("0A0201"));
}

// The flag alone decides: with validity 0 each kind gives the same text, whatever bytes the value
// holds.
void tst_state_item::invalid_text_wins_over_every_kind()
{
    Item_fixture fx;
    fx.validity = 0;
    for (uint8_t kind : {DISPLAY_NUMBER, DISPLAY_DATE_TIME, DISPLAY_ON_OFF, DISPLAY_TEXT, DISPLAY_HEX})
        QCOMPARE(fx.shown(fx.desc(kind, TYPE_U8, 1)).toString(), QStringLiteral("нет данных"));
}

void tst_state_item::only_display_and_edit_roles_answer()
{
    Item_fixture fx;
    // An item built from a text alone is a fixed label, with no value or validity behind it.
    State_item label(QStringLiteral("Скорость"));
    QCOMPARE(label.data(Qt::DisplayRole).toString(), QStringLiteral("Скорость"));
    QCOMPARE(label.data(Qt::EditRole).toString(), QStringLiteral("Скорость"));
    State_item value(fx.desc(DISPLAY_NUMBER, TYPE_U8));
    for (int role : {int(Qt::ToolTipRole), int(Qt::DecorationRole), int(Qt::FontRole),
                     int(Qt::TextAlignmentRole)}) {
        QVERIFY(!label.data(role).isValid());
        QVERIFY(!value.data(role).isValid());
    }
}

void tst_state_item::repaint_shows_latest_bytes()
{
    Item_fixture fx;
    // The item is made before any value is set and then read twice. Both reads must give the
    // current bytes, so the item can't keep a value from its construction or from an earlier call.
    State_item item(fx.desc(DISPLAY_NUMBER, TYPE_U8));
    fx.set(QByteArray("\x05", 1));
    QCOMPARE(item.data(Qt::DisplayRole), QVariant(5));
    fx.set(QByteArray("\x07", 1));
    QCOMPARE(item.data(Qt::DisplayRole), QVariant(7));
}

QTEST_APPLESS_MAIN(tst_state_item)
#include "tst_state_item.moc"
