#pragma once

#include "setting_descriptors.h"
#include "value_type.h"

// The three shapes of check_edit_widget that the pages use.

// An on/off field: unchecked 0, checked 1.
inline check_edit_descriptor check_box_only(const QString &label, uint8_t *value,
                                            const QString &tooltip = {})
{
    return {label, value, TYPE_U8, 0, 1, tooltip, true, false};
}

// A plain integer, clamped into min..max.
inline check_edit_descriptor spin_box_only(const QString &label, uint8_t *value, uint8_t value_type,
                                           int32_t min, int32_t max, const QString &tooltip = {})
{
    return {label, value, value_type, min, max, tooltip, false, true};
}

// An integer that can be switched off: unchecked stores 0, checked the spin box's value.
inline check_edit_descriptor check_and_spin_box(const QString &label, uint8_t *value,
                                                uint8_t value_type, int32_t min, int32_t max,
                                                const QString &tooltip = {})
{
    return {label, value, value_type, min, max, tooltip, true, true};
}
