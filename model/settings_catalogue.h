#pragma once

#include "field_kind.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

struct Unit_capabilities;

// One field that a widget of the settings pages edits: where it lies in its setting, how the
// editor shows it, and the page and caption it stands under, in Russian (0) and English (1).
struct Catalogue_field {
    uint16_t id = 0;
    uint16_t subid = 0;
    uint16_t offset = 0; // first byte inside the setting's value
    uint16_t size = 0;   // bytes the widget writes
    Field_kind kind = Field_kind::text;
    uint8_t value_type = 0; // widget value type code (check, spin, list)
    int64_t min = 0;
    int64_t max = 0;
    bool upper_case = false; // hexadecimal shown in capitals
    QString validator;       // text fields: what the input must match; none when empty
    QString page[2];
    QString caption[2];
    QStringList items[2]; // list entries

    bool operator==(const Catalogue_field &other) const;
    bool operator!=(const Catalogue_field &other) const { return !(*this == other); }
};

// Every field the settings pages edit, per unit type and in both languages: the settings
// schema laid out for each unit type, as the text form, the review and the command line look
// fields up (the command line has no widgets).
class Settings_catalogue
{
public:
    // The catalogue of the settings schema, for every unit type the program knows.
    static const Settings_catalogue &embedded();
    // The same in its data-file form.
    static QByteArray embedded_data();
    // The catalogue of one unit type (with capabilities `caps`) from the settings schema.
    static Settings_catalogue of_schema(uint8_t unit_type, const Unit_capabilities &caps);

    // Reads the data file; false with a reason when it is damaged.
    bool parse(const QByteArray &data, QString *error = nullptr);
    // The data file: fields the unit types share are written once, sorted, so that a change
    // of the schema shows as a small difference of the file.
    QByteArray serialize() const;

    void add(uint8_t unit_type, const Catalogue_field &field);
    QVector<uint8_t> unit_types() const { return fields_by_type.keys().toVector(); }
    bool has_unit_type(uint8_t unit_type) const { return fields_by_type.contains(unit_type); }
    // Fields of a unit type in (id, subid, offset) order.
    const QVector<Catalogue_field> &fields(uint8_t unit_type) const;
    // The fields of one setting of a unit type, by offset.
    QVector<const Catalogue_field *> fields_of(uint8_t unit_type, uint16_t id,
                                               uint16_t subid) const;

    static QString kind_name(Field_kind kind);
    static bool kind_from_name(const QString &name, Field_kind &kind);

private:
    void sort();

    QMap<uint8_t, QVector<Catalogue_field>> fields_by_type;
};
