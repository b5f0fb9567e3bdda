#include "check_edit_widget.h"

#include "clamp_report.h"
#include "device_config.h"
#include "field_integer.h"
#include "value_type.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <cstring>

check_edit_widget::check_edit_widget(const check_edit_descriptor &descriptor,
                                     Device_config &bound_record, QWidget *parent)
    : QWidget(parent), desc(descriptor), record(bound_record)
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(5, 0, 5, 0);
    if (desc.has_check_box) {
        check = new QCheckBox(this);
        check->setToolTip(desc.tooltip);
        layout->addWidget(check);
    }
    if (!desc.label.isEmpty()) {
        caption = new QLabel(desc.label, this);
        caption->setToolTip(desc.tooltip);
        layout->addWidget(caption);
        layout->addStretch();
    }
    if (desc.has_spin_box) {
        spin = new QSpinBox(this);
        spin->setMinimumWidth(50);
        spin->setRange(desc.min, desc.max);
        spin->setToolTip(desc.tooltip);
        layout->addWidget(spin);
        if (!caption)
            layout->addStretch();
    }
    if (caption)
        caption->setBuddy(spin ? static_cast<QWidget *>(spin) : check);
    set_accessible_caption(desc.label);

    if (check)
        connect(check, &QCheckBox::stateChanged, this, &check_edit_widget::Set_checked);
    if (spin)
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this,
                &check_edit_widget::Update_setting);
    Get_data(); // also brings a stored value outside min..max into it
}

void check_edit_widget::set_accessible_caption(const QString &text)
{
    caption_override = text;
    if (check)
        check->setAccessibleName(text);
    if (spin)
        spin->setAccessibleName(text);
}

QString check_edit_widget::accessible_caption() const
{
    return caption_override.isEmpty() ? desc.label : caption_override;
}

bool check_edit_widget::writable() const
{
    return desc.value_type == TYPE_U8 || desc.value_type == TYPE_BIT ||
           desc.value_type == TYPE_U16 || desc.value_type == TYPE_U32;
}

int64_t check_edit_widget::field_value() const
{
    return read_field_integer(record, desc.value, desc.value_type).value_or(0);
}

void check_edit_widget::write_field(int64_t val)
{
    switch (desc.value_type) {
    case TYPE_U8:
    case TYPE_BIT: {
        const auto value = uint8_t(val);
        record.copy_in(desc.value, &value, sizeof value);
        break;
    }
    case TYPE_U16: {
        const auto value = uint16_t(val);
        record.copy_in(desc.value, &value, sizeof value);
        break;
    }
    case TYPE_U32: {
        const auto value = uint32_t(val);
        record.copy_in(desc.value, &value, sizeof value);
        break;
    }
    default:
        break; // floats and other types are shown, never written
    }
}

// The value this widget can hold nearest to `stored`: the spin box's range. A bare switch
// shows any value but 0 as on and keeps it: the unit reads it so too.
int64_t check_edit_widget::value_in_range(int64_t stored) const
{
    return spin ? std::clamp<int64_t>(stored, desc.min, desc.max) : stored;
}

void check_edit_widget::Get_data()
{
    const int64_t stored = field_value();
    showing = true;
    Set_checked(stored != 0 ? 1 : 0);
    showing = false;

    // What is shown is what is stored: a value the widget cannot show is replaced by the one
    // it shows, and the replacement is reported. An unchecked switch stores 0 already.
    const bool shown_as_value = !check || stored != 0;
    const int64_t shown = value_in_range(stored);
    if (shown_as_value && shown != stored && writable()) {
        Update_setting(int(shown));
        Clamp_report::note(accessible_caption());
    }
}

void check_edit_widget::Set_checked(int checked)
{
    const int64_t stored = field_value();
    if (spin) {
        // Set with the field's value, not the clamp: no write here (nothing changed yet).
        const QSignalBlocker quiet(showing ? spin : nullptr);
        spin->setValue(int(value_in_range(stored)));
    }
    if (!check)
        return;
    {
        const QSignalBlocker quiet(check);
        check->setChecked(checked != 0);
    }
    if (checked != 0) {
        if (spin)
            spin->setEnabled(true);
        Update_setting(spin ? spin->value() : 1);
    } else {
        if (spin) {
            spin->setEnabled(false);
            spin->clear(); // shows nothing while unchecked
        }
        Update_setting(0);
    }
}

void check_edit_widget::Update_setting(int val)
{
    last_value = val;
    if (!showing)
        write_field(val);
}
