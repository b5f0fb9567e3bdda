/*
 * Keeps a line editor and one fixed-width record field in step, converting between the field's
 * bytes and text, decimal or hexadecimal form. Get_data() goes from record to editor,
 * Update_setting() from editor to record on each text change; `accept_edits` stops the first from
 * setting off the second. Both end in show_problem(), which judges the bytes stored in the record
 * against the rule given to follow_rule(), so the warning concerns what was saved and not merely
 * what was typed.
 */
#include "line_edit_widget.h"

#include "cp1251_codec.h"
#include "device_config.h"
#include "field_text_validator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTextCodec>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace
{

// The shortest decimal text that reads back as the same single-precision value.
QString shortest_decimal(float value)
{
    // to_chars writes no terminating zero, so the length comes from its end pointer. 0.1f gives
    // "0.1", not 0.100000001.
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    return QString::fromLatin1(text, int(end.ptr - text));
}

int hex_digit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

line_edit_widget::line_edit_widget(const line_edit_descriptor &descriptor,
                                   Device_config &bound_record, QWidget *parent)
    : QWidget(parent), desc(descriptor), record(bound_record)
{
    if (desc.kind == LINE_DECIMAL || desc.kind == LINE_HEX32)
        desc.size = 4; // the width of the float or the 32-bit integer, whatever was given
    // A negative size would turn into a huge count in the casts to size_t.
    desc.size = std::max(desc.size, 0);

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(2);
    layout->setContentsMargins(5, 0, 5, 0);
    caption = new QLabel(desc.label, this);
    caption->setToolTip(desc.tooltip);
    edit = new QLineEdit(this);
    edit->setMinimumWidth(100);
    edit->setToolTip(desc.tooltip);
    caption->setBuddy(edit);
    layout->addWidget(caption);
    layout->addStretch();
    layout->addWidget(edit);
    set_accessible_caption(desc.label);

    if (desc.kind == LINE_TEXT)
        edit->setValidator(new field_text_validator(desc.size, desc.validator, edit));
    else if (!desc.validator.isEmpty())
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(desc.validator), edit));
    if (!desc.input_mask.isEmpty())
        edit->setInputMask(desc.input_mask);
    connect(edit, &QLineEdit::textChanged, this, &line_edit_widget::Update_setting);
    // The first load runs with the connection already made but is held back from writing by
    // `accept_edits`.
    Get_data();
}

void line_edit_widget::set_editable(bool editable)
{
    edit->setReadOnly(!editable);
}

void line_edit_widget::set_accessible_caption(const QString &text)
{
    edit->setAccessibleName(text);
}

QString line_edit_widget::field_text() const
{
    QByteArray bytes(desc.size, '\0');
    record.copy_out(desc.value, bytes.data(), size_t(desc.size));
    switch (desc.kind) {
    case LINE_TEXT:
        // Unused bytes are stored as zeros, which must not show up as characters.
        return cp1251_codec()->toUnicode(bytes).remove(QChar(0));
    case LINE_DECIMAL: {
        float value = 0;
        std::memcpy(&value, bytes.constData(), sizeof value);
        return shortest_decimal(value);
    }
    case LINE_HEX:
    case LINE_HEX32:
        // The lowest byte is stored first but shown last: 78 56 34 12 reads "12345678".
        std::reverse(bytes.begin(), bytes.end());
        return QString::fromLatin1(bytes.toHex());
    }
    return {};
}

void line_edit_widget::Get_data()
{
    const QString text = field_text();
    accept_edits = false;
    if (text.isEmpty())
        edit->clear();
    else
        edit->setText(text);
    accept_edits = true;
    // Update_setting() left early, if it ran at all, so the check is made here.
    show_problem();
}

void line_edit_widget::Clear()
{
    const QByteArray zeros(desc.size, '\0');
    record.copy_in(desc.value, zeros.constData(), size_t(desc.size));
    Get_data();
}

void line_edit_widget::Update_setting()
{
    if (!accept_edits)
        return;
    const QString text = edit->text();
    switch (desc.kind) {
    case LINE_TEXT:
        store_text(text);
        break;
    case LINE_DECIMAL: {
        const float value = text.toFloat(); // 0 when it does not parse
        record.copy_in(desc.value, &value, sizeof value);
        break;
    }
    case LINE_HEX:
        store_hex_bytes(text);
        break;
    case LINE_HEX32: {
        // A short entry fills the low bytes here: "1234" is stored as 0x1234, unlike LINE_HEX.
        const uint32_t value = text.toUInt(nullptr, 16); // 0 when it does not parse
        record.copy_in(desc.value, &value, sizeof value);
        break;
    }
    }
    show_problem();
}

void line_edit_widget::follow_rule(uint16_t id, uint16_t offset, int language)
{
    rule = Rule{id, offset, language};
    // A later call replaces the rule and keeps the mark already made.
    if (!mark) {
        // A warning sign, not a colour: it reads the same to every eye and on every palette.
        mark = new QLabel(this);
        const int side = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
        mark->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side));
        QSizePolicy keep_place = mark->sizePolicy();
        keep_place.setRetainSizeWhenHidden(true); // the editor does not jump as the mark comes
        mark->setSizePolicy(keep_place);
        layout()->addWidget(mark);
    }
    show_problem();
}

void line_edit_widget::show_problem()
{
    // `mark` exists only once a rule is set, so this return also guards the pointer below.
    if (!rule)
        return;
    QByteArray bytes(desc.size, '\0');
    record.copy_out(desc.value, bytes.data(), size_t(desc.size));
    shown_problem = setting_rules::check_field(rule->id, rule->offset, bytes);
    QString reason = setting_rules::describe(shown_problem, rule->language);
    if (!reason.isEmpty())
        reason[0] = reason.at(0).toUpper();
    mark->setVisible(!reason.isEmpty());
    mark->setToolTip(reason);
    mark->setAccessibleName(reason);
    edit->setAccessibleDescription(reason);
    // A blank line separates the two texts only when both are present.
    edit->setToolTip(reason.isEmpty() || desc.tooltip.isEmpty()
                         ? reason + desc.tooltip
                         : reason + QStringLiteral("\n\n") + desc.tooltip);
}

void line_edit_widget::store_text(const QString &text)
{
    QByteArray bytes(desc.size, '\0');
    const QByteArray encoded = cp1251_codec()->fromUnicode(text);
    // Text that fills the field leaves no terminating zero; shorter text is padded with zeros,
    // wiping the rest of the old value.
    std::copy_n(encoded.constData(), std::min(encoded.size(), bytes.size()), bytes.data());
    record.copy_in(desc.value, bytes.constData(), size_t(desc.size));
}

void line_edit_widget::store_hex_bytes(const QString &text)
{
    // Read left-aligned, most significant byte first: a short text fills the high bytes.
    QByteArray bytes(desc.size, '\0');
    for (int i = 0; i < desc.size; ++i) {
        // With size 4 and "12345678", byte 0 takes position 6 (78) and byte 3 takes position 0
        // (12). "1234" is stored as 00 00 34 12.
        const int position = 2 * (desc.size - 1 - i);
        if (position + 1 >= text.size())
            continue; // missing or incomplete pair
        const int high = hex_digit(text.at(position));
        const int low = hex_digit(text.at(position + 1));
        // A pair with a non-hexadecimal character leaves its byte zero.
        if (high >= 0 && low >= 0)
            bytes[i] = char(high << 4 | low);
    }
    record.copy_in(desc.value, bytes.constData(), size_t(desc.size));
}
