/*
 * Splits a settings stream into records, joins records into a stream, and tells which unit type
 * records belong to by comparing them with the settings the types enumerate. One registry, shared
 * by the whole program, keeps a record and a table of sizes per unit type, both made when first
 * asked for. Its mutex is taken inside registry_size, setting_count and enumeration_matches, and
 * the other functions reach the registry through these without holding it. fit_for_unit_type joins
 * the steps: parse, the exact test, the search for another type, then the list of foreign records.
 */
#include "settings_records.h"

#include "device_config.h"
#include "little_endian.h"
#include "settings_catalogue.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace settings_records
{

namespace
{

// Id, subid and value length, two little-endian bytes each; the value follows.
constexpr int header_size = 6;

// A record of its own per unit type, so that asking never changes the program's record.
struct Type_registry {
    // Must be held for of() and sizes_of(). It is not recursive: code that holds it must not call
    // registry_size or setting_count, which lock it again.
    std::mutex mutex;
    std::map<uint8_t, std::unique_ptr<Device_config>> records;

    // Filled once per type and not refreshed afterwards.
    std::map<uint8_t, QHash<uint32_t, uint16_t>> sizes;

    Device_config &of(uint8_t unit_type)
    {
        // A type asked for the first time gets an empty pointer here, which is then filled.
        // Records are not removed, so the returned reference stays good.
        std::unique_ptr<Device_config> &record = records[unit_type];
        if (!record) {
            record = std::make_unique<Device_config>();
            record->set_unit_capabilities(unit_type);
        }
        return *record;
    }

    // The sizes of the settings the type enumerates, by id << 16 | subid: its record alone
    // would also find rows the type does not use.
    const QHash<uint32_t, uint16_t> &sizes_of(uint8_t unit_type)
    {
        // The returned reference survives the adding of other types, because a std::map does not
        // move its entries.
        auto found = sizes.find(unit_type);
        if (found != sizes.end())
            return found->second;
        QHash<uint32_t, uint16_t> &by_key = sizes[unit_type];
        Device_config &record = of(unit_type);
        for (uint16_t index = 0; index < Device_config::max_setting_index; ++index) {
            const Indexed_setting s = record.setting_by_index(index);
            if (s.result == 0)
                break;
            // Negative results are indexes to step over. Id 3 with subid 2 gets the key
            // 0x00030002.
            if (s.result > 0)
                by_key.insert(uint32_t(s.id) << 16 | s.subid, uint16_t(s.result));
        }
        return by_key;
    }
};

Type_registry &registries()
{
    static Type_registry registry;
    return registry;
}

// Walks the enumeration and the records side by side: ids, subids, lengths, order and number must
// all agree. The values themselves are not compared.
bool enumeration_matches(uint8_t unit_type, const QVector<Stream_record> &records)
{
    std::lock_guard<std::mutex> hold(registries().mutex);
    Device_config &record = registries().of(unit_type);
    int next = 0;
    for (uint16_t index = 0; index < Device_config::max_setting_index; ++index) {
        const Indexed_setting s = record.setting_by_index(index);
        if (s.result == 0)
            break;
        if (s.result < 0)
            continue;
        if (next >= records.size() || records[next].id != s.id || records[next].subid != s.subid ||
            records[next].value.size() != s.result)
            return false;
        ++next;
    }
    // Records left over after the type's last setting mean no match.
    return next == records.size();
}

} // namespace

std::optional<QVector<Stream_record>> parse(const QByteArray &stream)
{
    QVector<Stream_record> records;
    // The bytes 01 00 02 00 01 00 07 give id 1, subid 2 and the one-byte value 07; `at` moves to 7
    // and the loop ends. An empty stream gives an empty list, not nullopt.
    for (int at = 0; at < stream.size();) {
        if (stream.size() - at < header_size)
            return std::nullopt;
        const uint16_t length = little_endian::read_u16(stream, at + 4);
        // The length is compared with what remains after the header, so a value cut short is
        // caught before mid() would quietly return fewer bytes.
        if (stream.size() - at - header_size < length)
            return std::nullopt;
        records.append({little_endian::read_u16(stream, at),
                        little_endian::read_u16(stream, at + 2),
                        stream.mid(at + header_size, length)});
        at += header_size + length;
    }
    return records;
}

QByteArray build(const QVector<Stream_record> &records)
{
    QByteArray out;
    for (const Stream_record &r : records) {
        little_endian::append_u16(out, r.id);
        little_endian::append_u16(out, r.subid);
        // The length has 16 bits, so a value must not exceed 65535 bytes, or parse() would lose
        // its place.
        little_endian::append_u16(out, uint16_t(r.value.size()));
        out += r.value;
    }
    return out;
}

uint16_t registry_size(uint8_t unit_type, uint16_t id, uint16_t subid)
{
    std::lock_guard<std::mutex> hold(registries().mutex);
    // 0 says that the type has no such setting: sizes in the table are above 0.
    return registries().sizes_of(unit_type).value(uint32_t(id) << 16 | subid, 0);
}

int setting_count(uint8_t unit_type)
{
    std::lock_guard<std::mutex> hold(registries().mutex);
    return registries().sizes_of(unit_type).size();
}

bool holds_exactly(uint8_t unit_type, const QVector<Stream_record> &records)
{
    return enumeration_matches(unit_type, records);
}

Foreign_records foreign_records(uint8_t unit_type, const QVector<Stream_record> &records)
{
    // The count covers all foreign records, the text names the first eight: nine give eight names
    // and ", ...".
    constexpr int shown = 8;
    QStringList foreign;
    for (const Stream_record &r : records)
        if (registry_size(unit_type, r.id, r.subid) != r.value.size())
            foreign << QStringLiteral("%1/%2").arg(r.id).arg(r.subid);
    QString first_few = foreign.mid(0, shown).join(QStringLiteral(", "));
    if (foreign.size() > shown)
        first_few += QStringLiteral(", ...");
    return {int(foreign.size()), first_few};
}

QVector<uint8_t> fitting_unit_types(const QVector<Stream_record> &records,
                                    const QVector<uint8_t> &candidates)
{
    QVector<uint8_t> fitting;
    for (const uint8_t type : candidates)
        if (std::all_of(records.cbegin(), records.cend(), [type](const Stream_record &r) {
                return registry_size(type, r.id, r.subid) == r.value.size();
            }))
            fitting.append(type);
    return fitting;
}

uint8_t infer_unit_type(const QVector<Stream_record> &records, const QVector<uint8_t> &candidates,
                        bool *exact)
{
    if (exact)
        *exact = false;
    // Of several types with the same enumeration the first candidate is taken, so the order of the
    // candidates matters.
    for (const uint8_t type : candidates)
        if (enumeration_matches(type, records)) {
            if (exact)
                *exact = true;
            return type;
        }
    // Of the types that have every record, the one with the fewest settings besides them: a
    // text of one type with some settings left out still fits that type most closely.
    const QVector<uint8_t> fitting = fitting_unit_types(records, candidates);
    // Among equally small types min_element returns the earliest candidate.
    if (!fitting.isEmpty())
        return *std::min_element(fitting.cbegin(), fitting.cend(), [](uint8_t a, uint8_t b) {
            return setting_count(a) < setting_count(b);
        });
    // Reached when no candidate fits all the records: the type that knows the most of them is
    // taken, and 0 when there are no candidates.
    uint8_t best = candidates.isEmpty() ? 0 : candidates.first();
    // Starting below 0 lets the first candidate win even if it knows no record; the strict
    // comparison below keeps the earlier one on a tie.
    int best_known = -1;
    for (const uint8_t type : candidates) {
        int known = 0;
        for (const Stream_record &r : records)
            known += registry_size(type, r.id, r.subid) == r.value.size() ? 1 : 0;
        if (known > best_known) {
            best_known = known;
            best = type;
        }
    }
    return best;
}

Type_fit fit_for_unit_type(const QByteArray &stream, uint8_t unit_type)
{
    Type_fit fit;
    const std::optional<QVector<Stream_record>> records = parse(stream);
    if (!records) {
        fit.verdict = Type_fit::Verdict::damaged;
        return fit;
    }
    // Two unit types may enumerate the same settings: a stream that is exactly the unit
    // type's fits it, whichever candidate it would be taken for first.
    if (holds_exactly(unit_type, *records))
        return fit;
    bool whole = false;
    const uint8_t file_type =
        infer_unit_type(*records, Settings_catalogue::embedded().unit_types(), &whole);
    // The inferred type counts only when it matches exactly; a closest guess is not reported as
    // another type.
    if (whole) {
        fit.verdict = Type_fit::Verdict::another_type;
        fit.file_type = file_type;
        return fit;
    }
    fit.foreign = foreign_records(unit_type, *records);
    // A stream that merely lacks some of the type's settings has no foreign records, and its
    // verdict stays as Type_fit starts out, the same as for an exact match.
    if (fit.foreign.count > 0)
        fit.verdict = Type_fit::Verdict::foreign_records;
    return fit;
}

} // namespace settings_records
