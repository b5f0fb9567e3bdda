/*
 * Parses a list of setting ids and copies the matching records out of a settings record stream. A
 * record is a six-byte header of three little-endian 16-bit numbers (id, subid, payload length)
 * followed by the payload. parse turns the list into items, and pick walks the stream once,
 * testing each record against them.
 */
#include "record_selection.h"

#include "little_endian.h"
#include "settings_image.h"

#include <QRegularExpression>

namespace
{

constexpr int record_header_size = 6;

bool parse_u16(const QString &text, uint16_t &value)
{
    bool ok = false;
    // toUInt fails on a number beyond 32 bits and the next test on one beyond 16, so 65536 is
    // refused and not wrapped to 0.
    const uint number = text.toUInt(&ok, 10);
    if (!ok || number > 0xFFFF)
        return false;
    value = uint16_t(number);
    return true;
}

} // namespace

Record_selection Record_selection::parse(const QString &list, QStringList &malformed)
{
    static const QRegularExpression entry(QStringLiteral("^([0-9]+)(?:/([0-9]+))?$"));
    Record_selection selection;
    for (const QString &raw : list.split(QLatin1Char(','))) {
        const QString text = raw.trimmed();
        const QRegularExpressionMatch match = entry.match(text);
        Item item;
        item.text = text;
        uint16_t subid = 0;
        // Group 2 is captured only when "/SUB" is present: "12/3" gives id 12 and subid 3, while
        // "12" leaves the item's subid unset.
        if (!match.hasMatch() || !parse_u16(match.captured(1), item.id) ||
            (match.lastCapturedIndex() == 2 && !parse_u16(match.captured(2), subid))) {
            malformed << (text.isEmpty() ? QStringLiteral("(empty entry)") : text);
            continue;
        }
        if (match.lastCapturedIndex() == 2)
            item.subid = subid;
        selection.items.append(item);
    }
    return selection;
}

Record_selection::Picked Record_selection::pick(const QByteArray &stream) const
{
    Picked picked;
    QVector<bool> matched(items.size(), false);
    for (int at = 0; stream.size() - at >= record_header_size;) {
        const int length = little_endian::read_u16(stream, at + 4);
        // A record that claims more bytes than remain ends the walk; those picked before it are
        // kept.
        if (stream.size() - at - record_header_size < length)
            break;
        const uint16_t id = little_endian::read_u16(stream, at);
        const uint16_t subid = little_endian::read_u16(stream, at + 2);
        bool wanted = false;
        // The loop runs on after a match: with "5,5/1" the record 5/1 must mark both entries, yet
        // it is copied once.
        for (int i = 0; i < items.size(); ++i) {
            if (items[i].id == id && (!items[i].subid || *items[i].subid == subid)) {
                matched[i] = true;
                wanted = true;
            }
        }
        if (wanted) {
            picked.stream += stream.mid(at, record_header_size + length);
            ++picked.records;
        }
        at += record_header_size + length;
    }
    for (int i = 0; i < items.size(); ++i) {
        if (matched[i])
            continue;
        const Item &item = items[i];
        picked.refused
            << (settings_image::is_known_setting(item.id, item.subid)
                    ? QStringLiteral("%1 (not in the file)").arg(item.text)
                    : QStringLiteral("%1 (no unit type has this setting)").arg(item.text));
    }
    return picked;
}
