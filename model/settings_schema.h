#pragma once

#include "capability_rule.h"
#include "field_kind.h"
#include "value_type.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

class Device_config;

// What every setting a page edits is: where its bytes lie, how its editor shows them, its
// caption, tooltip and list entries (source texts, translated where they are read), which unit
// types have it and where it is shown. One table (settings_schema.cpp) says it; the settings
// pages, the settings catalogue behind the text form, the review and the command line, the
// value rules and the search all read it there.

// The settings pages, in the order of their tabs.
enum class Settings_page : uint8_t {
    connection,
    transmission,
    track,
    power_saving,
    security,
    geozones,
    inputs_outputs,
    scenarios,
    can,
    radio_tags,
};

// A titled group of fields on a page. Titles of repeated groups carry the element's number.
enum class Settings_section : uint8_t {
    none,
    server,
    sim,
    phones,
    keys,
    multi_input,
    pulse_input,
    frequency_input,
    frequency_output,
    fuel_sensor,
    temp_sensors,
    ignition,
    accelerometer,
    gps,
    alarm_button,
    authorisation,
    engine_hours,
    camera,
    digital_input,
    extension_board,
    ext_input, // inside extension_board
    scales,
    geozone,
    live_parameter, // titled by the parameter's name
    scenario_condition,
    scenario_action,
};

// A rule the value must keep beyond its editor's range (setting_rules checks it).
enum class Value_rule : uint8_t { none, latitude, longitude, server_address, pin, phone };

// How a row repeats: once, once per element of a counted setting (subid = element), once per
// consecutive id (id = first id + element), or once per live parameter a unit type offers for
// transmission (subid = parameter id).
enum class Repeat : uint8_t { once, by_subid, by_id, per_parameter };

// How a secret is shown to someone else (a support bundle): not at all, or by its last two
// characters only (a phone number, a key id, so that the owner can tell which it was).
enum class Secret_mask : uint8_t { whole, last_two_kept };

// Which offered live parameters a per-parameter row is for.
enum class Parameter_filter : uint8_t {
    all,
    number_threshold, // a value that changes by an amount
    switch_threshold, // a text: it changes or it does not
};

// List entries: source texts in the row's context, then optionally the numbers 1..count.
struct Schema_list {
    const char *const *entries = nullptr;
    uint8_t count = 0;
    uint8_t Unit_capabilities::*numbered = nullptr;
};

// One row of the schema: a field of a setting, or the same field of every element of one.
struct Setting_row {
    uint16_t id = 0;
    uint16_t subid = 0;
    uint16_t offset = 0; // first byte inside the setting's value
    uint16_t size = 0;   // bytes the editor writes (a text: at most this many)
    Field_kind kind = Field_kind::text;
    uint8_t value_type = 0; // integer kinds and lists
    int32_t min = 0;
    int32_t max = 0;
    uint8_t Unit_capabilities::*max_count = nullptr; // the range ends at the unit's count of it

    Settings_page page = Settings_page::connection;
    Settings_section section = Settings_section::none;
    const char *context = nullptr; // translation context of the texts below
    const char *label = nullptr;   // the caption beside the editor
    const char *name = nullptr;    // what it is called, when not its caption (a column's title)
    const char *tooltip = nullptr;
    const Schema_list *items = nullptr;
    const char *input_mask = nullptr;
    const char *pattern = nullptr; // what a text must match as it is typed

    Value_rule rule = Value_rule::none;
    Capability_rule when = capability::always;
    Repeat repeat = Repeat::once;
    uint8_t Unit_capabilities::*count = nullptr; // elements of a repeated row
    Parameter_filter parameters = Parameter_filter::all;

    bool secret = false;    // a PIN, a password, a phone number, a key: never shown in the clear
    Secret_mask secret_mask = Secret_mask::whole;
    bool read_only = false; // the unit learns it; it cannot be typed
    bool has_editor = true; // false: no page edits it, the text form still names it
    bool after_previous = false; // named after the row before it ("…: На время, с")

    // Built up in the table one fact at a time.
    constexpr Setting_row at(Settings_page p, Settings_section s = Settings_section::none) const
    {
        Setting_row r = *this;
        r.page = p;
        r.section = s;
        return r;
    }
    constexpr Setting_row texts(const char *ctx, const char *caption,
                                const char *tip = nullptr) const
    {
        Setting_row r = *this;
        r.context = ctx;
        r.label = caption;
        r.tooltip = tip;
        return r;
    }
    constexpr Setting_row column(const char *ctx, const char *column_name,
                                 const char *tip = nullptr) const
    {
        Setting_row r = *this;
        r.context = ctx;
        r.name = column_name;
        r.tooltip = tip;
        return r;
    }
    constexpr Setting_row named(const char *editor_name) const
    {
        Setting_row r = *this;
        r.name = editor_name;
        return r;
    }
    constexpr Setting_row entries(const Schema_list &list) const
    {
        Setting_row r = *this;
        r.items = &list;
        return r;
    }
    constexpr Setting_row mask(const char *m) const
    {
        Setting_row r = *this;
        r.input_mask = m;
        return r;
    }
    constexpr Setting_row typed_as(const char *p) const
    {
        Setting_row r = *this;
        r.pattern = p;
        return r;
    }
    constexpr Setting_row ruled(Value_rule v) const
    {
        Setting_row r = *this;
        r.rule = v;
        return r;
    }
    constexpr Setting_row only(Capability_rule c) const
    {
        Setting_row r = *this;
        r.when = c;
        return r;
    }
    constexpr Setting_row each(uint8_t Unit_capabilities::*elements,
                               Repeat how = Repeat::by_subid) const
    {
        Setting_row r = *this;
        r.repeat = how;
        r.count = elements;
        return r;
    }
    constexpr Setting_row per_parameter(Parameter_filter filter) const
    {
        Setting_row r = *this;
        r.repeat = Repeat::per_parameter;
        r.parameters = filter;
        return r;
    }
    constexpr Setting_row up_to(uint8_t Unit_capabilities::*limit) const
    {
        Setting_row r = *this;
        r.max_count = limit;
        return r;
    }
    constexpr Setting_row secret_value(Secret_mask mask = Secret_mask::whole) const
    {
        Setting_row r = *this;
        r.secret = true;
        r.secret_mask = mask;
        return r;
    }
    constexpr Setting_row learnt() const
    {
        Setting_row r = *this;
        r.read_only = true;
        return r;
    }
    constexpr Setting_row not_edited() const
    {
        Setting_row r = *this;
        r.has_editor = false;
        return r;
    }
    constexpr Setting_row after() const
    {
        Setting_row r = *this;
        r.after_previous = true;
        return r;
    }
};

// The texts of a field's editor.
struct Schema_texts {
    QString label;
    QString tooltip;
    QString accessible_name;
};

// Where the settings search lists a field, "page › section › caption": the section it stands in
// (empty outside one) and its caption alone.
struct Search_place {
    QString section;
    QString caption;
};

// One field of a unit type's settings: a row of the schema at one of its elements.
struct Schema_field {
    const Setting_row *row = nullptr;
    uint16_t id = 0;
    uint16_t subid = 0;
    uint16_t number = 0;      // 1-based element number of a repeated row; 0 for a single one
    uint16_t param_id = 0;    // per-parameter rows: the live parameter
    int16_t param_index = -1; // and its place in the state catalogue
    int32_t max = 0;
    uint8_t numbered_entries = 0; // list entries 1..n after the row's own
    uint8_t section_repeats = 0;  // how many times its section stands on the page

    uint16_t offset() const { return row->offset; }
    uint16_t size() const { return row->size; }
    Field_kind kind() const { return row->kind; }
    int32_t min() const { return row->min; }
    bool integer() const; // a check box or spin box: value type, min and max apply

    // Texts in `language` (0 Russian, 1 English; the window's wording: text_language.h).
    QString label(int language) const;
    QString tooltip(int language) const;
    QStringList items(int language) const;
    QString section_title(int language) const;
    // What a screen reader announces: the caption (or the name), with its section in front where
    // captions repeat from section to section ("Настройки сервера 2: Адрес сервера").
    QString accessible_name(int language) const;
    // The caption the text form, the review and the command line show: the accessible name.
    QString caption(int language) const;
    // The texts of its editor at once.
    Schema_texts texts(int language) const;
    Search_place search_place(int language) const;

    // The field's first byte in `record`; nullptr when the record's unit type lacks it.
    uint8_t *storage(Device_config &record) const;

private:
    QString own_caption(int language) const; // its label, or the name of a caption-less one
    QString name_from(const QString &own, int language) const;
};

Q_DECLARE_TYPEINFO(Schema_field, Q_PRIMITIVE_TYPE);

// A field that holds a secret, in every element of its setting.
struct Secret_field {
    uint16_t id = 0;
    uint16_t offset = 0; // first byte inside the setting, for every subid
    uint16_t size = 0;
    Secret_mask mask = Secret_mask::whole;
    Field_kind kind = Field_kind::text; // text, or a hexadecimal id
};

namespace settings_schema
{

// Every row, in the order the pages show them.
const Setting_row *rows_begin();
const Setting_row *rows_end();

// The fields of `page` that a unit type with `caps` has, in page order.
QVector<Schema_field> fields(const Unit_capabilities &caps, Settings_page page);
// The fields of every page.
QVector<Schema_field> fields(const Unit_capabilities &caps);
// The fields of element `number` of `section` on `page` (a scenario's actions).
QVector<Schema_field> element_fields(const Unit_capabilities &caps, Settings_page page,
                                     Settings_section section, uint16_t number);

// The tab title of a page.
QString page_title(Settings_page page, int language);
// The title of `section` at element `number` (0 for a single section).
QString section_title(Settings_section section, uint16_t number, int language);
Settings_section parent_section(Settings_section section);
// Whether each element of `section` stands under a title of its own ("Датчик уровня топлива 2"),
// rather than all of them under one ("Авторизованные ключи").
bool numbered_section(Settings_section section);

// A field whose value a rule covers, in every element of its setting.
struct Ruled_field {
    uint16_t id;
    uint16_t offset;
    uint16_t size;
    Value_rule rule;
};
// Every such field, in the schema's order.
const QVector<Ruled_field> &ruled_fields();

// Every field that holds a secret, in the schema's order.
const QVector<Secret_field> &secret_fields();

} // namespace settings_schema
