// The setting-bound widgets: what they show of a field, what an edit writes into it, and that
// showing a field never changes it except where the widget cannot hold the stored value.
#include "check_edit_widget.h"
#include "clamp_report.h"
#include "combo_widget.h"
#include "device_config.h"
#include "line_edit_widget.h"
#include "value_type.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

#include <cstring>

namespace
{

// The QByteArray constructor copies the bytes, so a result kept as "before" does not change when a
// widget later writes into the field.
QByteArray bytes_of(const uint8_t *field, int size)
{
    return QByteArray(reinterpret_cast<const char *>(field), size);
}

// Overwrites as many bytes as it is given and leaves the rest of the buffer alone, so a test that
// compares more than that has to clear the buffer first.
void set_field(uint8_t *field, const QByteArray &bytes)
{
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

// The float as it lies in memory, in the byte order of the machine that runs the test.
QByteArray float_bytes(float value)
{
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
}

// Types as a keyboard does, one character per key press, whatever the character.
void type_text(QWidget *editor, const QString &text)
{
    for (const QChar c : text) {
        // The key code is 0 and the character travels as the text of the event, which is what
        // QLineEdit inserts. A character with no key of its own, such as a Chinese one, therefore
        // arrives too.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
    }
}

} // namespace

// Qt Test runs each slot once per row of the function with the same name and the suffix _data, or
// once if there is none. The widgets are local to each slot, but the record and the field buffer
// live as long as the test object.
class tst_bound_widgets : public QObject
{
    Q_OBJECT

private slots:
    void line_edit_shows_field_data();
    void line_edit_shows_field();
    void line_edit_stores_edit_data();
    void line_edit_stores_edit();
    void line_edit_refuses_what_text_field_cannot_hold();
    void line_edit_clear_and_read_only();
    void check_edit_shapes_data();
    void check_edit_shapes();
    void check_edit_user_toggles();
    void check_edit_refresh_keeps_screen_and_field_equal();
    void combo_shows_and_stores_data();
    void combo_shows_and_stores();
    void accessible_names_follow_captions();

private:
    Device_config record; // the widgets take it for its lock
    // The widgets write straight into this buffer. Its contents survive from one test to the next,
    // so a test that compares bytes sets them first. Sixteen bytes leave room behind the longest
    // field, 12 characters and a zero, for noticing a write that goes too far.
    uint8_t field[16] = {};
};

void tst_bound_widgets::line_edit_shows_field_data()
{
    // The kinds as the rows use them: 0 is Windows-1251 text, 1 a decimal float, 2 a row of bytes
    // in hex with the last byte first, 3 a 32-bit number in hex.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");

    // The zero at index 2 does not end the text: 41 42 00 43 44 is shown as ABCD.
    QTest::newRow("text skips zeros inside")
        << 0 << 5 << QString() << QByteArray("AB\0CD", 5) << "ABCD";
    QTest::newRow("text Windows-1251")
        << 0 << 4 << QString() << QByteArray("\xCF\xE8\xED", 3) << QString::fromUtf8("Пин");
    // The size of 10 is not the width of the field: the float takes 4 bytes, and the decimal rows
    // of line_edit_stores_edit_data expect the fifth byte to stay untouched.
    QTest::newRow("decimal shortest")
        << 1 << 10 << QString() << float_bytes(55.12345f) << "55.12345";
    QTest::newRow("decimal negative") << 1 << 10 << QString() << float_bytes(-0.5f) << "-0.5";
    QTest::newRow("hex bytes reversed")
        << 2 << 8 << QString() << QByteArray::fromHex("0102030405060708") << "0807060504030201";
    QTest::newRow("hex bytes upper by mask")
        << 2 << 8 << ">HHHHHHHHHHHHHHHH" << QByteArray::fromHex("0a0b0c0d0e0f0102")
        << "02010F0E0D0C0B0A";
    // The low byte is stored first, so 78 56 34 AB reads as AB345678.
    QTest::newRow("hex 32") << 3 << 4 << ">HHHHHHHH" << QByteArray::fromHex("785634ab")
                            << "AB345678";
}

void tst_bound_widgets::line_edit_shows_field()
{
    QFETCH(int, kind);
    QFETCH(int, size);
    QFETCH(QString, mask);
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    std::memset(field, 0, sizeof field);
    set_field(field, stored);
    // Takes the whole buffer and not just the size of the field, so a stray write behind the field
    // is noticed as well.
    const QByteArray before = bytes_of(field, sizeof field);

    line_edit_widget widget({"Поле:", field, size, {}, mask, {}, kind}, record);
    QCOMPARE(widget.editor()->text(), shown);
    // The constructor has already read the field; reading it again must give the same text and
    // still write nothing.
    widget.Get_data();
    QCOMPARE(widget.editor()->text(), shown);
    QCOMPARE(bytes_of(field, sizeof field), before); // showing writes nothing
}

void tst_bound_widgets::line_edit_stores_edit_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("validator");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");

    // The expected bytes of these rows end in EE, the first byte behind the field, which the edit
    // must leave alone.
    QTest::newRow("text zero-padded")
        << 0 << 5 << QString() << "x" << QByteArray("x\0\0\0\0\xEE", 6);
    QTest::newRow("text Cyrillic")
        << 0 << 5 << QString() << QString::fromUtf8("Ёж") << QByteArray("\xA8\xE6\0\0\0\xEE", 6);
    // Pairs of digits are taken from the left and fill the field from its last byte down: 0A lands
    // in byte 7 and the bytes without digits become 0.
    QTest::newRow("hex short text fills high bytes")
        << 2 << 8 << QString() << "0A" << QByteArray::fromHex("000000000000000aee");
    // The single digit after 0A is no complete pair, so byte 6 becomes 0.
    QTest::newRow("hex odd digit gives 0")
        << 2 << 8 << QString() << "0A0" << QByteArray::fromHex("000000000000000aee");
    // The pair zz goes to byte 1 and counts as 0, while 01 goes to byte 0 as usual.
    QTest::newRow("hex not a digit gives 0")
        << 2 << 2 << QString() << "zz01" << QByteArray::fromHex("0100ee");
    QTest::newRow("hex 32") << 3 << 4 << QString() << "1a2b3c4d"
                            << QByteArray::fromHex("4d3c2b1aee");
    QTest::newRow("decimal") << 1 << 10 << "[-]?\\d*[\\.]?\\d{0,5}"
                             << "55.12345" << float_bytes(55.12345f) + QByteArray("\xEE", 1);
    // A minus alone is no number yet; it is stored as 0.0, whose four bytes are zero.
    QTest::newRow("decimal lone minus")
        << 1 << 10 << QString() << "-" << QByteArray::fromHex("00000000ee");
    QTest::newRow("decimal empty")
        << 1 << 10 << QString() << "" << QByteArray::fromHex("00000000ee");
}

void tst_bound_widgets::line_edit_stores_edit()
{
    QFETCH(int, kind);
    QFETCH(int, size);
    QFETCH(QString, validator);
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);
    std::memset(field, 0xEE, sizeof field); // the byte after the field must stay
    // The field itself starts as 0x11, so a byte that the edit should have zeroed but skipped
    // shows up in the comparison. The last byte of the expected value is the EE behind the field,
    // hence the minus one.
    std::memset(field, 0x11, size_t(stored.size() - 1));

    line_edit_widget widget({"Поле:", field, size, {}, {}, validator, kind}, record);
    // setText emits textChanged but not textEdited, so the write into the field must not wait for
    // the latter.
    widget.editor()->setText(typed);
    QCOMPARE(bytes_of(field, stored.size()), stored);
}

void tst_bound_widgets::line_edit_refuses_what_text_field_cannot_hold()
{
    // A phone number field: 12 bytes of text and the terminating zero.
    std::memset(field, 0, sizeof field);
    line_edit_widget widget({"Телефон 1:", field, 12, {}, {}, {}, 0}, record);
    // Fourteen characters are typed and twelve are kept; the thirteenth byte has to remain the
    // terminating zero.
    QTest::keyClicks(widget.editor(), QStringLiteral("+7912345678901"));
    QCOMPARE(widget.editor()->text(), QStringLiteral("+79123456789"));
    QCOMPARE(bytes_of(field, 13), QByteArray("+79123456789\0", 13));

    // Characters outside Windows-1251 are refused, not stored as '?'.
    widget.editor()->clear();
    // Just the Chinese character is dropped; the b typed after it is still accepted.
    type_text(widget.editor(), QString::fromUtf8("aЖ中b"));
    QCOMPARE(widget.editor()->text(), QString::fromUtf8("aЖb"));
    // The literal is split because b is a hex digit: written together, it would become part of the
    // escape that starts with C6.
    QCOMPARE(bytes_of(field, 4), QByteArray("a\xC6"
                                            "b\0",
                                            4));

    // A pattern still applies on top: a PIN takes digits only.
    std::memset(field, 0, sizeof field);
    // The phone widget is still bound to the same bytes, but it is neither edited nor refreshed
    // from here on, so it does not disturb this one.
    line_edit_widget pin({"PIN:", field, 4, {}, {}, "[0-9]{1,4}", 0}, record);
    // The a is refused by the pattern and the 5 because four characters are already there, which
    // leaves 1234.
    QTest::keyClicks(pin.editor(), QStringLiteral("12a345"));
    QCOMPARE(pin.editor()->text(), QStringLiteral("1234"));
    QCOMPARE(bytes_of(field, 5), QByteArray("1234\0", 5));
}

void tst_bound_widgets::line_edit_clear_and_read_only()
{
    set_field(field, QByteArray::fromHex("0102030405060708"));
    line_edit_widget widget({"Ключ 1", field, 8, {}, ">HHHHHHHHHHHHHHHH", {}, 2}, record);
    // Clearing writes zeros and shows them as sixteen digits; the editor does not become empty.
    widget.Clear();
    QCOMPARE(bytes_of(field, 8), QByteArray(8, '\0'));
    QCOMPARE(widget.editor()->text(), QStringLiteral("0000000000000000"));

    widget.set_editable(false);
    QVERIFY(widget.editor()->isReadOnly());
    widget.set_editable(true);
    QVERIFY(!widget.editor()->isReadOnly());
}

void tst_bound_widgets::check_edit_shapes_data()
{
    QTest::addColumn<bool>("has_check");
    QTest::addColumn<bool>("has_spin");
    // The types as the rows use them: 1 is one byte, 2 two bytes, 3 four bytes, 4 a float, 7 a
    // flag byte, and 9 is a type the widget does not know.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("spin_text");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("reported");

    const QByteArray f200 = float_bytes(200.7f);
    // With a check box, 0 means switched off. It is therefore not raised to the minimum of 1, and
    // the spin box shows no text.
    QTest::newRow("switch off") << true << true << 1 << 1 << 255 << QByteArray(1, 0) << false << ""
                                << QByteArray(1, 0) << false;
    QTest::newRow("switch on") << true << true << 2 << 1 << 65535 << QByteArray::fromHex("3412")
                               << true << "4660" << QByteArray::fromHex("3412") << false;
    QTest::newRow("switch on above max")
        << true << true << 1 << 1 << 100 << QByteArray(1, char(200)) << true << "100"
        << QByteArray(1, char(100)) << true;
    // Without a check box there is no off state, so 0 is out of range: it is raised to 1, written
    // back and reported.
    QTest::newRow("spin below min")
        << false << true << 2 << 1 << 65535 << QByteArray::fromHex("0000") << false << "1"
        << QByteArray::fromHex("0100") << true;
    QTest::newRow("spin in range")
        << false << true << 2 << 1 << 65535 << QByteArray::fromHex("0a00") << false << "10"
        << QByteArray::fromHex("0a00") << false;
    // The stored 77359401 hex is 2000000001, one above the maximum, so the low byte changes from
    // 01 to 00.
    QTest::newRow("terminal id above max")
        << false << true << 3 << 0 << 2000000000 << QByteArray::fromHex("01943577") << false
        << "2000000000" << QByteArray::fromHex("00943577") << true;
    // The value has to be compared as unsigned. Taken as an int it would be -1 and end up at the
    // minimum 0 instead of 65535.
    QTest::newRow("u32 above int range")
        << false << true << 3 << 0 << 65535 << QByteArray::fromHex("ffffffff") << false << "65535"
        << QByteArray::fromHex("ffff0000") << true;
    // A lone check box is ticked for 5 as for 1, and showing it does not normalise the byte,
    // although 5 is above the maximum.
    QTest::newRow("check only holding 5 keeps it")
        << true << false << 1 << 0 << 1 << QByteArray(1, 5) << true << "" << QByteArray(1, 5)
        << false;
    QTest::newRow("flag byte holding 1") << true << false << 7 << 0 << 1 << QByteArray(1, 1) << true
                                         << "" << QByteArray(1, 1) << false;
    // The one row where screen and field may differ: the box shows its maximum of 100 while the
    // field keeps 200.7, and nothing is reported.
    QTest::newRow("float never written")
        << false << true << 4 << 0 << 100 << f200 << false << "100" << f200 << false;
    QTest::newRow("unknown type reads 0") << true << true << 9 << 1 << 10 << QByteArray(1, 5)
                                          << false << "" << QByteArray(1, 5) << false;
}

void tst_bound_widgets::check_edit_shapes()
{
    QFETCH(bool, has_check);
    QFETCH(bool, has_spin);
    QFETCH(int, type);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(QByteArray, stored);
    QFETCH(bool, checked);
    QFETCH(QString, spin_text);
    QFETCH(QByteArray, after);
    QFETCH(bool, reported);
    std::memset(field, 0, sizeof field);
    set_field(field, stored);

    // Built over a record read a moment ago: the same as a refresh.
    check_edit_widget widget({"Значение:", field, uint8_t(type), min, max, {}, has_check, has_spin},
                             record);
    QCOMPARE(bytes_of(field, after.size()), after);
    if (has_check)
        QCOMPARE(widget.check_box()->isChecked(), checked);
    if (has_spin) {
        QCOMPARE(widget.spin_box()->text(), spin_text);
        // A spin box that has a check box beside it can be used only while that box is ticked.
        QCOMPARE(widget.spin_box()->isEnabled(), !has_check || checked);
    }

    // A refresh after a read reports what it had to change, by caption.
    set_field(field, stored);
    // The report is not handed to the widget: it collects the captions of fields corrected while
    // it exists. Made after the widget, it does not contain what the constructor corrected.
    Clamp_report report;
    widget.Get_data();
    QCOMPARE(bytes_of(field, after.size()), after);
    QCOMPARE(report.captions(), reported ? QStringList{"Значение:"} : QStringList{});
}

void tst_bound_widgets::check_edit_user_toggles()
{
    std::memset(field, 0, sizeof field);
    check_edit_widget widget({"Курс:", field, TYPE_U8, 1, 255, {}, true, true}, record);
    widget.check_box()->setChecked(true); // the box's value: its minimum, since the field held 0
    QCOMPARE(field[0], uint8_t(1));
    QVERIFY(widget.spin_box()->isEnabled());
    widget.spin_box()->setValue(45);
    QCOMPARE(field[0], uint8_t(45));
    // Switching off writes 0 although the minimum is 1, and the 45 disappears from the spin box.
    widget.check_box()->setChecked(false);
    QCOMPARE(field[0], uint8_t(0));
    QCOMPARE(widget.spin_box()->text(), QString());

    // Bound to the next byte so that the two widgets do not write over each other.
    check_edit_widget bare({"Фильтр", field + 1, TYPE_U8, 0, 1, {}, true, false}, record);
    bare.check_box()->setChecked(true);
    QCOMPARE(field[1], uint8_t(1));
    bare.check_box()->setChecked(false);
    QCOMPARE(field[1], uint8_t(0));
}

void tst_bound_widgets::check_edit_refresh_keeps_screen_and_field_equal()
{
    // The field is set to 0 again while the box already shows 1: what is shown is written.
    std::memset(field, 0, sizeof field);
    check_edit_widget widget({"Период:", field, TYPE_U16, 1, 65535, {}, false, true}, record);
    QCOMPARE(bytes_of(field, 2), QByteArray::fromHex("0100"));
    field[0] = 0;
    // Setting a spin box to the value it already has emits no valueChanged, so the refresh has to
    // write the 1 itself and cannot rely on that signal.
    widget.Get_data();
    QCOMPARE(widget.spin_box()->value(), 1);
    QCOMPARE(bytes_of(field, 2), QByteArray::fromHex("0100"));
}

void tst_bound_widgets::combo_shows_and_stores_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("shown");
    // The entry picked after showing; -1 leaves the list as it is.
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("u8") << 1 << QByteArray(1, 2) << 2 << 1 << QByteArray(1, 1);
    QTest::newRow("u16 entry 3") << 2 << QByteArray::fromHex("0000") << 0 << 3
                                 << QByteArray::fromHex("0300");
    QTest::newRow("u32") << 3 << QByteArray::fromHex("01000000") << 1 << 4
                         << QByteArray::fromHex("04000000");
    // A choice this program does not list stays as the unit has it.
    QTest::newRow("past the last entry") << 1 << QByteArray(1, 9) << -1 << -1 << QByteArray(1, 9);
    // The stored number is 0103 hex, or 259. Reading just its low byte would wrongly show entry 3.
    QTest::newRow("u16 past the last entry")
        << 2 << QByteArray::fromHex("0301") << -1 << -1 << QByteArray::fromHex("0301");
    // The fraction is cut off, not rounded: 2.9 shows entry 2. Picking entry 4 afterwards leaves
    // the float as it was.
    QTest::newRow("float shown, never written")
        << 4 << float_bytes(2.9f) << 2 << 4 << float_bytes(2.9f);
}

void tst_bound_widgets::combo_shows_and_stores()
{
    QFETCH(int, type);
    QFETCH(QByteArray, stored);
    QFETCH(int, shown);
    QFETCH(int, chosen);
    QFETCH(QByteArray, after);
    std::memset(field, 0, sizeof field);
    set_field(field, stored);

    combo_widget widget({"Протокол", field, uint8_t(type), {}, {"0", "1", "2", "3", "4", "5"}},
                        record);
    QCOMPARE(widget.list()->currentIndex(), shown);
    QCOMPARE(bytes_of(field, stored.size()), stored);
    widget.Get_data();
    QCOMPARE(bytes_of(field, stored.size()), stored);
    if (chosen >= 0)
        widget.list()->setCurrentIndex(chosen);
    QCOMPARE(bytes_of(field, after.size()), after);
}

void tst_bound_widgets::accessible_names_follow_captions()
{
    line_edit_widget line({"APN:", field, 4, {}, {}, {}, 0}, record);
    QCOMPARE(line.editor()->accessibleName(), QStringLiteral("APN:"));
    check_edit_widget radius({{}, field, TYPE_U32, 0, 65535, {}, false, true}, record);
    // The widget is built without a caption, as a row whose title stands elsewhere would be; the
    // name set here reaches the spin box inside it.
    radius.set_accessible_caption(QStringLiteral("Геозона 3: Радиус, м."));
    QCOMPARE(radius.spin_box()->accessibleName(), QStringLiteral("Геозона 3: Радиус, м."));
    combo_widget list({"Протокол", field, TYPE_U8, {}, {"a"}}, record);
    QCOMPARE(list.list()->accessibleName(), QStringLiteral("Протокол"));
}

QTEST_MAIN(tst_bound_widgets)
#include "tst_bound_widgets.moc"
