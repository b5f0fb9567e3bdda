#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// What a page builder tells a bound widget: the caption, the field it edits and how.
// The widget copies the descriptor; `value` must point into the long-lived record.

// Kinds of line_edit_descriptor::kind.
enum Line_edit_kind : int32_t {
    LINE_TEXT = 0,    // Windows-1251 text, zero-padded; size = most encoded bytes
    LINE_DECIMAL = 1, // 32-bit float
    LINE_HEX = 2,     // size bytes, least significant first, shown most significant first
    LINE_HEX32 = 3,   // unsigned 32-bit integer shown as hexadecimal
};

struct line_edit_descriptor {
    QString label;
    uint8_t *value = nullptr;
    int32_t size = 0;
    QString tooltip;
    QString input_mask;
    QString validator; // regular expression the input must match; none when empty
    int32_t kind = LINE_TEXT;
};

struct check_edit_descriptor {
    QString label;
    uint8_t *value = nullptr;
    uint8_t value_type = 0;
    int32_t min = 0;
    int32_t max = 0;
    QString tooltip;
    bool has_check_box = false;
    bool has_spin_box = false;
};

struct combo_descriptor {
    QString label;
    uint8_t *value = nullptr;
    uint8_t value_type = 0;
    QString tooltip;
    QStringList items; // entry i stands for the stored value i
};
