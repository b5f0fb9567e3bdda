#include "combo_widget.h"

#include "device_config.h"
#include "field_integer.h"
#include "value_type.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

combo_widget::combo_widget(const combo_descriptor &descriptor, Device_config &bound_record,
                           QWidget *parent)
    : QWidget(parent), desc(descriptor), record(bound_record)
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(5, 0, 5, 0);
    caption = new QLabel(desc.label, this);
    caption->setToolTip(desc.tooltip);
    box = new QComboBox(this);
    box->setMinimumWidth(100);
    box->setToolTip(desc.tooltip);
    caption->setBuddy(box);
    layout->addWidget(caption);
    layout->addStretch();
    layout->addWidget(box);
    set_accessible_caption(desc.label);

    box->addItems(desc.items);
    box->setCurrentIndex(0);
    // Connected only after the list is filled: filling it selects an entry, and that signal would
    // write index 0 over the stored value.
    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &combo_widget::Update_setting);
    Get_data();
}

void combo_widget::set_accessible_caption(const QString &text)
{
    box->setAccessibleName(text);
    // Screen readers on Linux hear a list's value as its name and take its caption from the
    // label it belongs to: the label says the whole caption too.
    caption->setAccessibleName(text);
}

int64_t combo_widget::field_value() const
{
    // An unreadable field becomes -1, which Get_data() shows as no current entry.
    return read_field_integer(record, desc.value, desc.value_type).value_or(-1);
}

void combo_widget::Get_data()
{
    // A value past the last entry leaves the list without a current entry and the field as
    // it is: the unit may know a choice this program does not.
    const int64_t stored = field_value();
    // With three entries, stored values 0 to 2 are listed, while 3 gives index -1.
    const bool listed = stored >= 0 && stored < box->count();
    showing = true;
    box->setCurrentIndex(listed ? int(stored) : -1);
    showing = false;
}

void combo_widget::Update_setting()
{
    const int index = box->currentIndex();
    // An index of -1 is no choice, so it must not reach the field.
    if (showing || index < 0)
        return;
    switch (desc.value_type) {
    case TYPE_U8:
    case TYPE_BIT: {
        const auto value = uint8_t(index);
        record.copy_in(desc.value, &value, sizeof value);
        break;
    }
    case TYPE_U16: {
        const auto value = uint16_t(index & 0xFF);
        record.copy_in(desc.value, &value, sizeof value);
        break;
    }
    case TYPE_U32: {
        const auto value = uint32_t(index & 0xFF);
        record.copy_in(desc.value, &value, sizeof value);
        break;
    }
    default:
        break; // floats and other types are shown, never written
    }
}
