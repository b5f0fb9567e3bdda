/*
 * Finds the settings a unit did not take by walking two record streams, the one sent and the one
 * read back, and words the differences for the user. The unit's stream is first indexed by id and
 * subid together, then each sent record is looked up there, so the order of records does not
 * matter. compare() is static and only returns its list; describe() works from the mismatches and
 * unit type stored in the object, so these must be filled in first.
 */
#include "settings_verification.h"

#include "little_endian.h"
#include "settings_catalogue.h"

#include <QHash>

namespace
{

// Id, subid and value length, 16 bits each; the length does not count the header itself.
constexpr int record_header_size = 6;

uint32_t key_of(uint16_t id, uint16_t subid)
{
    // Widening before the shift keeps the id's top bit out of a signed int. Each pair gets its own
    // key: 1/2 becomes 65538.
    return uint32_t(id) << 16 | subid;
}

// Calls `take(id, subid, value)` for every whole record of a settings record stream.
template <typename Take> void for_each_record(const QByteArray &stream, Take take)
{
    for (int at = 0; stream.size() - at >= record_header_size;) {
        const int length = little_endian::read_u16(stream, at + 4);
        // A length running past the end stops the walk silently, after the earlier records were
        // already handed over. With 10 bytes left, a length of 4 fits and 5 does not.
        if (stream.size() - at - record_header_size < length)
            return;
        take(little_endian::read_u16(stream, at), little_endian::read_u16(stream, at + 2),
             stream.mid(at + record_header_size, length));
        at += record_header_size + length;
    }
}

// The page and caption the settings editor shows the setting under, in the language the
// program speaks now (its only translation is the English one); empty for a setting no page
// edits.
QString caption_of(uint8_t unit_type, uint16_t id, uint16_t subid)
{
    const bool english = Settings_verification::tr("нет") != QStringLiteral("нет");
    const int language = english ? 1 : 0;
    QString page;
    QStringList captions;
    for (const Catalogue_field *field :
         Settings_catalogue::embedded().fields_of(unit_type, id, subid)) {
        page = field->page[language];
        // Fields sharing one caption count once, so such a setting can still be named in full.
        if (!captions.contains(field->caption[language]))
            captions << field->caption[language];
    }
    // With no fields at all, page is still empty here, which setting_name() takes as "no caption".
    if (captions.size() != 1)
        return page; // a setting of several fields is named by its page alone
    return QStringLiteral("%1: %2").arg(page, captions.first());
}

QString hex_or_none(const QByteArray &bytes)
{
    return bytes.isEmpty() ? Settings_verification::tr("нет")
                           : QString::fromLatin1(bytes.toHex(' '));
}

} // namespace

QVector<Setting_mismatch> Settings_verification::compare(const QByteArray &sent_stream,
                                                         const QByteArray &unit_stream)
{
    QHash<uint32_t, QByteArray> unit_values;
    for_each_record(unit_stream, [&](uint16_t id, uint16_t subid, const QByteArray &value) {
        // A repeated setting overwrites the earlier value, so the last one in the unit's stream
        // counts.
        unit_values.insert(key_of(id, subid), value);
    });
    QVector<Setting_mismatch> mismatches;
    for_each_record(sent_stream, [&](uint16_t id, uint16_t subid, const QByteArray &value) {
        const QByteArray unit_value = unit_values.value(key_of(id, subid));
        if (unit_value != value)
            mismatches.append({id, subid, value, unit_value});
    });
    return mismatches;
}

QString Settings_verification::setting_name(uint8_t unit_type, uint16_t id, uint16_t subid)
{
    const QString number = QStringLiteral("%1/%2").arg(id).arg(subid);
    const QString caption = caption_of(unit_type, id, subid);
    return caption.isEmpty() ? number : QStringLiteral("%1 (%2)").arg(caption, number);
}

QStringList Settings_verification::describe() const
{
    QStringList lines;
    // The three-argument arg() substitutes in one pass, so a percent sign inside a caption is not
    // taken for a placeholder.
    for (const Setting_mismatch &m : mismatches)
        lines << tr("%1: передано %2, в устройстве %3")
                     .arg(setting_name(unit_type, m.id, m.subid), hex_or_none(m.sent),
                          hex_or_none(m.unit));
    return lines;
}
