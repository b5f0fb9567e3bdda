#pragma once

#include "value_type.h"

#include <QString>

#include <cstdint>

class Device_config;

// How a State_item renders its value.
enum Display_kind : uint8_t {
    DISPLAY_NUMBER = 0,
    DISPLAY_DATE_TIME = 1,
    DISPLAY_ON_OFF = 2,
    DISPLAY_TEXT = 3,
    DISPLAY_HEX = 4,
};

// The record from which a value item is built. Page builders fill one, create an item, change
// a field or two and create the next. The references point into `record`'s storage.
struct State_item_desc {
    uint8_t display_kind = DISPLAY_NUMBER;
    const uint8_t *value = nullptr;
    const uint8_t *validity = nullptr; // while it reads 0 the item shows invalid_text
    const uint8_t *read_mark = nullptr; // likewise, while the value was never read from the unit
    QString on_text;
    QString off_text;
    QString invalid_text;
    uint16_t size = 0;
    uint8_t type = TYPE_U8;
    Device_config *record = nullptr; // whose lock guards the bytes; nullptr: the shared record
};
