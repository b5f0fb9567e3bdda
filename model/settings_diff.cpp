/*
 * Lists the byte ranges in which a settings file would change a unit. compare splits both streams
 * into records, keeps the last file record of each id and subid if its length matches the
 * registry, and hands it with the unit's value to a single Comparer. That walks the catalogue's
 * fields by offset, looks at the bytes between them as well, and gathers rows in the order of the
 * kept records. Settings found only in the unit's stream give no row.
 */
#include "settings_diff.h"

#include "field_value_text.h"
#include "little_endian.h"
#include "settings_records.h"

#include <QHash>

namespace settings_diff
{

namespace
{

// The whole records of a stream, keyed by (id, subid); a later record wins, as when applied.
QVector<Stream_record> whole_records(const QByteArray &stream)
{
    QVector<Stream_record> records;
    int at = 0;
    // A cut tail ends the loop and the records before it still count. Repeated keys stay in the
    // list; compare resolves them.
    while (stream.size() - at >= 6) {
        const auto u16 = [&](int i) { return little_endian::read_u16(stream, at + i); };
        const uint16_t length = u16(4);
        if (stream.size() - at - 6 < length)
            break;
        records.append({u16(0), u16(2), stream.mid(at + 6, length)});
        at += 6 + length;
    }
    return records;
}

uint32_t key_of(const Stream_record &r)
{
    // Id 1 with subid 2 gives 0x00010002, so two different pairs cannot share a key.
    return uint32_t(r.id) << 16 | r.subid;
}

QString shown(const Catalogue_field *f, const QByteArray &bytes, int language)
{
    if (f)
        if (const std::optional<QString> text = field_value_text::format(*f, bytes, language))
            return *text;
    return field_value_text::raw(bytes);
}

class Comparer
{
public:
    Comparer(uint8_t type, int lang, const Settings_catalogue &c)
        : unit_type(type), language(lang), catalogue(c)
    {
    }

    void compare_record(const QByteArray &unit, const Stream_record &file)
    {
        const QVector<const Catalogue_field *> fields =
            catalogue.fields_of(unit_type, file.id, file.subid);
        // End of the bytes handled so far. With one field at offset 2, size 2, in a 6-byte value,
        // the calls cover bytes 0-1 raw, 2-3 as the field and 4-5 raw.
        int done = 0;
        for (const Catalogue_field *f : fields) {
            compare_bytes(unit, file, done, f->offset - done, nullptr);
            compare_bytes(unit, file, f->offset, f->size, f);
            done = f->offset + f->size;
        }
        compare_bytes(unit, file, done, file.value.size() - done, nullptr);
    }

    QVector<Settings_difference> rows;

private:
    void compare_bytes(const QByteArray &unit, const Stream_record &file, int offset, int size,
                       const Catalogue_field *f)
    {
        // Adjoining fields leave a gap of 0, which must not become a row.
        if (size <= 0)
            return;
        const QByteArray ours = unit.mid(offset, size);
        const QByteArray theirs = file.value.mid(offset, size);
        if (ours == theirs)
            return;
        Settings_difference row;
        row.id = file.id;
        row.subid = file.subid;
        row.offset = uint16_t(offset);
        if (f) {
            // Page and caption fall back to Russian together, so a row never mixes the two
            // languages.
            const int l = f->caption[language].isEmpty() ? 0 : language;
            row.page = f->page[l];
            row.caption = f->caption[l];
        } else {
            // Uncatalogued bytes are named by key: 12/3 for a whole value, 12/3+4 for a part
            // starting at byte 4.
            row.caption = offset == 0 && size == file.value.size()
                              ? QStringLiteral("%1/%2").arg(file.id).arg(file.subid)
                              : QStringLiteral("%1/%2+%3").arg(file.id).arg(file.subid).arg(offset);
        }
        // The dash marks a unit value that is absent or ends before this range does.
        row.unit_value = ours.size() == size ? shown(f, ours, language) : QStringLiteral("—");
        row.file_value = shown(f, theirs, language);
        row.file_bytes = theirs;
        rows.append(row);
    }

    const uint8_t unit_type;
    const int language;
    const Settings_catalogue &catalogue;
};

} // namespace

QVector<Settings_difference> compare(const QByteArray &unit_stream, const QByteArray &file_stream,
                                     uint8_t unit_type, int language,
                                     const Settings_catalogue &catalogue)
{
    QHash<uint32_t, QByteArray> unit_values;
    for (const Stream_record &r : whole_records(unit_stream))
        unit_values.insert(key_of(r), r.value);

    // The file's records in its order, each once: the last one wins, as when it is applied.
    const QVector<Stream_record> file_records = whole_records(file_stream);
    // For file records A, B, A this holds A at 2 and B at 1, so the loop below skips index 0 and
    // compares B, then A.
    QHash<uint32_t, int> last_of;
    for (int i = 0; i < file_records.size(); ++i)
        last_of.insert(key_of(file_records[i]), i);

    Comparer comparer(unit_type, language, catalogue);
    for (int i = 0; i < file_records.size(); ++i) {
        const Stream_record &file = file_records[i];
        if (last_of.value(key_of(file)) != i ||
            settings_records::registry_size(unit_type, file.id, file.subid) != file.value.size())
            continue; // the unit would not take it
        comparer.compare_record(unit_values.value(key_of(file)), file);
    }
    return comparer.rows;
}

} // namespace settings_diff
