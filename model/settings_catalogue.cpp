/*
 * Lays the settings schema out as lists of fields per unit type, finds fields in them, and writes
 * and reads them as tab-separated text. of_schema() turns schema fields into catalogue fields
 * through catalogue_field() and add(), and embedded() gathers the result for the known types once.
 * serialize() writes the lines that parse() reads back, both using the same escapes. The lists are
 * kept in (id, subid, offset) order, by add() as it inserts and by parse() through sort() at its
 * end; the binary search in fields_of() depends on that order.
 */
#include "settings_catalogue.h"

#include "settings_schema.h"
#include "unit_capabilities.h"
#include "value_type.h"

#include <algorithm>
#include <iterator>
#include <tuple>

namespace
{

// Columns of the data file, tab-separated, one field per line.
enum Column {
    // The order is the file format: field_columns() writes the columns from col_id on in this
    // order, serialize() puts the types in front, and parse() picks them by these names. A change
    // here needs the same change there.
    col_types,
    col_id,
    col_subid,
    col_offset,
    col_size,
    col_kind,
    col_value_type,
    col_min,
    col_max,
    col_upper,
    col_validator,
    col_page_ru,
    col_caption_ru,
    col_items_ru,
    col_page_en,
    col_caption_en,
    col_items_en,
    // 17 now; parse() refuses a line with any other number of columns.
    column_count
};

// The lines start with "#", which makes parse() pass over them.
const char header_line[] =
    "# Fields of the settings pages per unit type, as the settings schema lays them out.\n"
    "# Made from model/settings_schema.cpp; edit that instead.\n";

// fields() returns a reference to this list for a type it does not have, so it has to outlive the
// call.
const QVector<Catalogue_field> no_fields;

// Texts may hold tabs, line breaks and the list separator: they are written escaped.
QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // The backslash is escaped too; otherwise a text holding a backslash and a "t" would come
        // back as a tab.
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('|'))
            out += QLatin1String("\\p");
        else
            out += c;
    }
    return out;
}

QString unescaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != QLatin1Char('\\') || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        // Any other character after a backslash stands for itself, which is also how a doubled
        // backslash becomes one again.
        out += next == QLatin1Char('t')   ? QLatin1Char('\t')
               : next == QLatin1Char('n') ? QLatin1Char('\n')
               : next == QLatin1Char('p') ? QLatin1Char('|')
                                          : next;
    }
    return out;
}

QString joined_items(const QStringList &items)
{
    // No items give an empty column, one empty item gives "|", and the items a and b give "|a|b".
    QStringList parts;
    for (const QString &item : items)
        parts << escaped(item);
    // An empty list and a list of one empty entry must differ.
    return items.isEmpty() ? QString() : QLatin1Char('|') + parts.join(QLatin1Char('|'));
}

QStringList split_items(const QString &column)
{
    if (column.isEmpty())
        return {};
    // mid(1) drops the leading bar, so "|" comes back as one empty item. The escapes are undone
    // after the split, or a bar inside an item would cut it in two.
    QStringList items = column.mid(1).split(QLatin1Char('|'));
    for (QString &item : items)
        item = unescaped(item);
    return items;
}

// The line of a field without its unit types.
QString field_columns(const Catalogue_field &f)
{
    // This text is also a field's identity: operator== compares it and serialize() merges fields
    // by it. A new member of Catalogue_field that is not added here would be ignored by both.
    QStringList columns;
    columns << QString::number(f.id) << QString::number(f.subid) << QString::number(f.offset)
            << QString::number(f.size) << Settings_catalogue::kind_name(f.kind)
            << QString::number(f.value_type) << QString::number(f.min) << QString::number(f.max)
            << QString::number(f.upper_case ? 1 : 0) << escaped(f.validator);
    for (int language = 0; language < 2; ++language)
        columns << escaped(f.page[language]) << escaped(f.caption[language])
                << joined_items(f.items[language]);
    return columns.join(QLatin1Char('\t'));
}

auto position(const Catalogue_field &f)
{
    // The sort key of the lists. add(), sort() and fields_of() must share it, or the search would
    // miss fields.
    return std::make_tuple(f.id, f.subid, f.offset);
}

// A schema field as the text form reads and writes it: the bytes its editor writes, how it
// shows them, and its page, caption and list entries in both languages.
Catalogue_field catalogue_field(const Schema_field &f)
{
    const Setting_row &row = *f.row;
    Catalogue_field c;
    c.id = f.id;
    c.subid = f.subid;
    c.offset = row.offset;
    c.size = row.size;
    c.kind = row.kind;
    if (f.integer() || row.kind == Field_kind::list || row.kind == Field_kind::use_switch) {
        // For these kinds the width of the value type replaces the row's size; the other kinds
        // keep the row's size and a value type of 0.
        c.value_type = row.value_type;
        c.size = uint16_t(integer_value_width(row.value_type));
    }
    if (f.integer()) {
        // The least value comes from the schema row, the greatest from the field as laid out for
        // the unit type's capabilities.
        c.min = row.min;
        c.max = f.max;
    }
    if (row.kind == Field_kind::text && row.pattern)
        c.validator = QString::fromLatin1(row.pattern);
    if (row.kind == Field_kind::hex || row.kind == Field_kind::hex32)
        c.upper_case = row.input_mask && row.input_mask[0] == '>';
    for (int language = 0; language < 2; ++language) {
        c.page[language] = settings_schema::page_title(row.page, language);
        c.caption[language] = f.caption(language);
        c.items[language] = f.items(language);
    }
    return c;
}

} // namespace

bool Catalogue_field::operator==(const Catalogue_field &o) const
{
    return field_columns(*this) == field_columns(o);
}

Settings_catalogue Settings_catalogue::of_schema(uint8_t unit_type, const Unit_capabilities &caps)
{
    Settings_catalogue catalogue;
    // add() puts each field in its place, so the schema may list them in any order.
    for (const Schema_field &f : settings_schema::fields(caps))
        catalogue.add(unit_type, catalogue_field(f));
    return catalogue;
}

QByteArray Settings_catalogue::embedded_data()
{
    return embedded().serialize();
}

const Settings_catalogue &Settings_catalogue::embedded()
{
    // Built on the first call and kept until the program ends, so references to its lists stay
    // good; C++ lets one thread run the initialiser while others wait.
    static const Settings_catalogue catalogue = [] {
        Settings_catalogue all;
        for (const uint8_t type : Unit_capabilities::known_types()) {
            Unit_capabilities caps;
            Unit_capabilities::for_unit_type(type, caps);
            // of_schema() returns a temporary catalogue holding this one type; its list is copied
            // before the temporary goes.
            all.fields_by_type[type] = of_schema(type, caps).fields(type);
        }
        return all;
    }();
    return catalogue;
}

bool Settings_catalogue::parse(const QByteArray &data, QString *error)
{
    // The old contents go first, and a damaged line clears what was read so far: after a failure
    // the catalogue is empty, not as it was before.
    fields_by_type.clear();
    const QList<QByteArray> lines = data.split('\n');
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = QString::fromUtf8(lines[n]);
        // serialize() ends its last line with a line break, so the split leaves an empty piece at
        // the end, which is skipped here.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList c = line.split(QLatin1Char('\t'));
        Catalogue_field f;
        if (c.size() != column_count || !kind_from_name(c[col_kind], f.kind)) {
            // Lines are counted from 1, with comments and empty lines included.
            if (error)
                *error = QStringLiteral("line %1: not a catalogue field").arg(n + 1);
            fields_by_type.clear();
            return false;
        }
        f.id = uint16_t(c[col_id].toUInt());
        f.subid = uint16_t(c[col_subid].toUInt());
        f.offset = uint16_t(c[col_offset].toUInt());
        f.size = uint16_t(c[col_size].toUInt());
        f.value_type = uint8_t(c[col_value_type].toUInt());
        f.min = c[col_min].toLongLong();
        f.max = c[col_max].toLongLong();
        f.upper_case = c[col_upper] == QLatin1String("1");
        f.validator = unescaped(c[col_validator]);
        f.page[0] = unescaped(c[col_page_ru]);
        f.caption[0] = unescaped(c[col_caption_ru]);
        f.items[0] = split_items(c[col_items_ru]);
        f.page[1] = unescaped(c[col_page_en]);
        f.caption[1] = unescaped(c[col_caption_en]);
        f.items[1] = split_items(c[col_items_en]);
        // A line whose first column is "1,3" gives the same field to types 1 and 3.
        for (const QString &type : c[col_types].split(QLatin1Char(',')))
            fields_by_type[uint8_t(type.toUInt())].append(f);
    }
    // The lines may stand in any order in the file, but fields_of() needs them sorted.
    sort();
    return true;
}

QByteArray Settings_catalogue::serialize() const
{
    // Identical fields of several unit types share one line.
    QMap<QString, QStringList> types_by_line;
    // Holds each distinct line once, with its numeric position. Sorting the lines as text alone
    // would put id 10 before id 9.
    QVector<std::pair<std::tuple<uint16_t, uint16_t, uint16_t>, QString>> order;
    for (auto type = fields_by_type.cbegin(); type != fields_by_type.cend(); ++type)
        for (const Catalogue_field &f : type.value()) {
            const QString line = field_columns(f);
            if (!types_by_line.contains(line))
                order.append({position(f), line});
            // The map is walked by ascending type, so the types of a line come out ascending too.
            types_by_line[line] << QString::number(type.key());
        }
    // Fields at the same position are ordered by their text, so the output does not depend on the
    // order they were added in.
    std::sort(order.begin(), order.end());
    QByteArray out(header_line);
    for (const auto &entry : order)
        out += (types_by_line[entry.second].join(QLatin1Char(',')) + QLatin1Char('\t') +
                entry.second + QLatin1Char('\n'))
                   .toUtf8();
    return out;
}

void Settings_catalogue::add(uint8_t unit_type, const Catalogue_field &field)
{
    QVector<Catalogue_field> &list = fields_by_type[unit_type];
    // upper_bound places a field after those at the same position, so equals keep the order they
    // were added in.
    const auto at = std::upper_bound(list.begin(), list.end(), field,
                                     [](const Catalogue_field &a, const Catalogue_field &b) {
                                         return position(a) < position(b);
                                     });
    list.insert(at, field);
}

const QVector<Catalogue_field> &Settings_catalogue::fields(uint8_t unit_type) const
{
    const auto found = fields_by_type.constFind(unit_type);
    return found == fields_by_type.cend() ? no_fields : found.value();
}

// The pointers lead into the catalogue's own list: they hold until add() or parse() changes it or
// the catalogue is destroyed.
QVector<const Catalogue_field *> Settings_catalogue::fields_of(uint8_t unit_type, uint16_t id,
                                                               uint16_t subid) const
{
    const QVector<Catalogue_field> &all = fields(unit_type);
    // The probe's offset stays 0, the least there is, so the search lands on the setting's first
    // field; the loop then runs on until the id or subid changes.
    Catalogue_field probe;
    probe.id = id;
    probe.subid = subid;
    auto it = std::lower_bound(all.cbegin(), all.cend(), probe,
                               [](const Catalogue_field &a, const Catalogue_field &b) {
                                   return position(a) < position(b);
                               });
    QVector<const Catalogue_field *> out;
    for (; it != all.cend() && it->id == id && it->subid == subid; ++it)
        out.append(&*it);
    return out;
}

void Settings_catalogue::sort()
{
    // A stable sort keeps fields at the same position in file order, as add() does.
    for (QVector<Catalogue_field> &list : fields_by_type)
        std::stable_sort(list.begin(), list.end(),
                         [](const Catalogue_field &a, const Catalogue_field &b) {
                             return position(a) < position(b);
                         });
}

namespace
{
// Indexed by the value of Field_kind, so the order must follow the enum. The assertion below
// notices a missing name but not two swapped ones. The names are written to the data file, so
// renaming one makes parse() refuse older files.
const char *const kind_names[] = {"text", "decimal",    "hex",  "hex32",    "check",
                                  "spin", "check_spin", "list", "scenario", "use_switch"};
static_assert(std::size(kind_names) == size_t(Field_kind::use_switch) + 1,
              "a name for every kind of field");
}

QString Settings_catalogue::kind_name(Field_kind kind)
{
    return QString::fromLatin1(kind_names[int(kind)]);
}

// Names are compared with case; for an unknown one `kind` is left untouched.
bool Settings_catalogue::kind_from_name(const QString &name, Field_kind &kind)
{
    for (int i = 0; i < int(std::size(kind_names)); ++i)
        if (name == QLatin1String(kind_names[i])) {
            kind = Field_kind(i);
            return true;
        }
    return false;
}
