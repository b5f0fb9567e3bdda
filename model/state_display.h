#pragma once

#include "capability_rule.h"
#include "state_item_desc.h"

#include <QString>
#include <QVector>

#include <cstdint>

// How the state pages show the live parameters: which parameters each page lists for a unit
// type, in what order and under which section titles, each row's name, how its value reads
// (a number, a date, on/off with its two words, a text) and its unit. What a parameter is (its
// type, its size) is the state catalogue's; this table only says how it is shown. Texts are
// source texts of the window's translation context; a text not marked for translation ("IMEI:",
// "UTC") reads the same in every language.

enum class State_page : uint8_t { system, navigation, inputs, network, extension };

// How a row's name is made.
enum class State_name : uint8_t {
    plain, // the name as it stands ("Широта:")
    numbered, // the name, the element's number, a colon and two spaces ("Цифровой вход 2:  ")
    counted, // the name and the element's number ("Сервер 2")
};

struct State_display_row {
    State_page page;
    uint16_t param_id; // counted rows: the base, the element n showing parameter base + n
    uint8_t Unit_capabilities::*count = nullptr; // counted rows: n = 1 .. the unit's count
    Capability_rule when = capability::always;
    const char *section = nullptr;   // the title of the section it stands in; %1: the element
    bool section_when_empty = false; // the section shows even when the unit has none of it
    const char *name = nullptr;
    State_name name_form = State_name::plain;
    uint8_t display = DISPLAY_NUMBER;
    const char *on_text = nullptr;
    const char *off_text = nullptr;
    const char *unit = nullptr;
};

// One row of a state page for a unit type: a display row at one element.
struct State_line {
    const State_display_row *row = nullptr;
    uint16_t param_id = 0; // 0: a section the unit has nothing of, shown empty
    uint16_t number = 0;   // the element of a counted row; 0 otherwise

    QString name() const;
    QString section() const; // empty outside a section
    QString unit() const;
    QString on_text() const;
    QString off_text() const;
    // The parameter's value type and size, as the catalogue gives them (one byte for the
    // outputs beyond it).
    uint8_t type() const;
    uint16_t size() const;
};

namespace state_display
{

// The rows of `page` for a unit type with `caps`, in order.
QVector<State_line> lines(const Unit_capabilities &caps, State_page page);

// The parameters of a CAN group page (1 numbers, 2 instruments, 3 security, 4 special
// machinery), ascending; the catalogue lists some of them.
struct Id_range {
    uint16_t first;
    uint16_t last;
};
Id_range can_group(int group);

} // namespace state_display
