/*
 * Turns a settings record stream into editable text and back. from_stream() settles on a unit
 * type, writes it as the first line that is not a comment, and then writes each record field by
 * field, falling back to hex where no editor can show the bytes. to_stream() needs that unit-type
 * line before any setting, because it decides which sizes and fields are valid. Record_builder
 * then collects the bytes line by line and checks the finished records, and to_image() adds header
 * and signature to the result.
 */
#include "settings_text.h"

#include "field_value_text.h"
#include "setting_rules.h"
#include "settings_image.h"
#include "settings_records.h"

#include <QBitArray>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace settings_text
{

namespace
{

QString setting_name(uint16_t id, uint16_t subid, int offset = -1)
{
    // Gives 2/1 without an offset and 2/1+4 with offset 4; an offset of 0 is written out as +0.
    QString name = QStringLiteral("%1/%2").arg(id).arg(subid);
    if (offset >= 0)
        name += QStringLiteral("+%1").arg(offset);
    return name;
}

QString line(const QString &left, const QString &value, const QString &comment)
{
    // The three texts go in with a single arg() call, so a %1 inside a value is not taken for a
    // place marker.
    return QStringLiteral("%1 = %2  # %3\n").arg(left, value, comment);
}

QString field_comment(const Catalogue_field &f, int language)
{
    // Page and caption fall back to language 0 together, so a comment does not mix two languages.
    const int l = f.caption[language].isEmpty() ? 0 : language;
    return QStringLiteral("%1: %2").arg(f.page[l], f.caption[l]);
}

// Bytes between two fields that no editor covers: written only when they hold something.
void add_gap(QString &out, const Stream_record &r, int from, int to)
{
    // A zero gap can be left out because place() starts each record filled with zeros. The test of
    // `to` against `from` also rules out a field that begins before the previous one ended.
    const QByteArray gap = r.value.mid(from, to - from);
    if (to > from && gap.count('\0') != gap.size())
        out += line(setting_name(r.id, r.subid, from), field_value_text::raw(gap),
                    QStringLiteral("not edited on any page"));
}

void add_record(QString &out, const Stream_record &r, uint8_t unit_type, int language,
                const Settings_catalogue &catalogue)
{
    const QString name = setting_name(r.id, r.subid);
    // A record whose size differs from the registry's cannot be split into this type's fields, so
    // it is written whole as hex.
    if (settings_records::registry_size(unit_type, r.id, r.subid) != r.value.size()) {
        out += line(name, field_value_text::raw(r.value),
                    QStringLiteral("not a setting of unit type %1").arg(unit_type));
        return;
    }
    const QVector<const Catalogue_field *> fields = catalogue.fields_of(unit_type, r.id, r.subid);
    if (fields.isEmpty()) {
        out += line(name, field_value_text::raw(r.value), QStringLiteral("not on any page"));
        return;
    }
    // `done` is the end of the last field written. With fields at 0 to 3 and 6 to 7, the second
    // pass looks at bytes 4 and 5 as a gap. This relies on the fields coming in ascending offset.
    int done = 0;
    for (const Catalogue_field *f : fields) {
        add_gap(out, r, done, f->offset);
        const QByteArray bytes = r.value.mid(f->offset, f->size);
        const std::optional<QString> value = field_value_text::format(*f, bytes, language);
        // An editor value at offset 0 goes without +0, which take() reads as offset 0. The raw
        // form below keeps its +0, because hex: without an offset stands for the entire setting.
        if (value)
            out += line(setting_name(r.id, r.subid, f->offset ? f->offset : -1), *value,
                        field_comment(*f, language));
        else // the editor would show something else than the unit holds
            out += line(setting_name(r.id, r.subid, f->offset), field_value_text::raw(bytes),
                        field_comment(*f, language));
        done = f->offset + f->size;
    }
    // The bytes behind the last field are a gap as well.
    add_gap(out, r, done, r.value.size());
}

// A comment starts at a '#' outside double quotes.
QString without_comment(const QString &text)
{
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        if (quoted && text[i] == QLatin1Char('\\'))
            ++i;
        else if (text[i] == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && text[i] == QLatin1Char('#'))
            return text.left(i).trimmed();
    }
    return text.trimmed();
}

QString caption_of(const Catalogue_field &f)
{
    // Error texts use language 1, as broken_rule() does, and language 0 where that caption is
    // empty.
    return f.caption[1].isEmpty() ? f.caption[0] : f.caption[1];
}

// The records of a text being read, in the order they are first named.
class Record_builder
{
public:
    Record_builder(uint8_t type, const Settings_catalogue &c) : unit_type(type), catalogue(c) {}

    // An error text, empty when the line was taken.
    QString take(uint16_t id, uint16_t subid, int offset, const QString &value, int line_number)
    {
        // Size 0 means the unit type lacks the setting. Otherwise it fixes the record's length,
        // however few bytes this line gives.
        const uint16_t size = settings_records::registry_size(unit_type, id, subid);
        if (size == 0)
            return QStringLiteral("unit type %1 has no setting %2")
                .arg(unit_type)
                .arg(setting_name(id, subid));
        QString error;
        std::optional<QByteArray> bytes;
        const bool raw = value.startsWith(QLatin1String("hex:"));
        // Hex without an offset has to fill the setting, so its full size is passed as the
        // expected length.
        if (raw && offset < 0) {
            bytes = field_value_text::parse_raw(value, size, error);
            offset = 0;
        } else if (raw) {
            // With an offset the length is left open here and bounded next: 3 bytes at offset 6 of
            // an 8-byte setting would end at 9 and are refused. A failed parse skips that test and
            // returns its own error further down.
            bytes = field_value_text::parse_raw(value, -1, error);
            if (bytes && offset + bytes->size() > size)
                return QStringLiteral("wrong length: setting %1 has %2 bytes")
                    .arg(setting_name(id, subid))
                    .arg(size);
        } else {
            offset = std::max(offset, 0);
            // The offset must be exactly where a field starts; one inside a field finds no editor.
            const Catalogue_field *field = field_at(id, subid, offset);
            if (!field)
                return QStringLiteral("no editor of setting %1 starts at byte %2")
                    .arg(setting_name(id, subid))
                    .arg(offset);
            bytes = field_value_text::parse(*field, value, error);
        }
        if (!bytes)
            return error;
        return place(id, subid, size, offset, *bytes, line_number);
    }

    // The first setting named but not given whole, or whose value breaks a setting rule, with
    // the line to blame; an empty text when every record is whole and right.
    QString check_records(int &line_number) const
    {
        // Missing bytes are looked for first, because the rules judge the assembled value and
        // would otherwise see the zeros standing in for them. line_number may change even when
        // nothing is wrong, so it counts only together with a returned text.
        for (int r = 0; r < records.size(); ++r) {
            if (const QString missing = missing_field(r, line_number); !missing.isEmpty())
                return missing;
            if (const QString broken = broken_rule(r, line_number); !broken.isEmpty())
                return broken;
        }
        return QString();
    }

    // Runs parallel to `given`: the same position in both belongs to the same setting.
    QVector<Stream_record> records;

private:
    // Tracks which bytes the text has supplied, since a zero in the record alone could be either
    // given or left out.
    struct Given {
        QBitArray bytes;
        QVector<int> line_of_byte; // the line that gave each byte
        // Blamed when a field is missing, as no line gave its bytes.
        int first_line = 0;
    };

    const Catalogue_field *field_at(uint16_t id, uint16_t subid, int offset) const
    {
        for (const Catalogue_field *f : catalogue.fields_of(unit_type, id, subid))
            if (f->offset == offset)
                return f;
        return nullptr;
    }

    QString place(uint16_t id, uint16_t subid, uint16_t size, int offset, const QByteArray &bytes,
                  int line_number)
    {
        const uint32_t key = uint32_t(id) << 16 | subid;
        auto found = index.find(key);
        // The first mention of a setting creates its zero-filled record; later lines for it fill
        // in the same one, even with other settings in between.
        if (found == index.end()) {
            found = index.insert(key, records.size());
            records.append({id, subid, QByteArray(size, '\0')});
            given.append({QBitArray(size), QVector<int>(size, 0), line_number});
        }
        Stream_record &record = records[*found];
        Given &g = given[*found];
        for (int i = 0; i < bytes.size(); ++i) {
            // A byte may come from one line only, so a hex: line for the full setting and a field
            // line for part of it clash instead of the later one winning. Bytes placed before the
            // clash stay, but to_stream() discards everything on an error.
            if (g.bytes.testBit(offset + i))
                return QStringLiteral("byte %1 of setting %2 is given twice")
                    .arg(offset + i)
                    .arg(setting_name(id, subid));
            g.bytes.setBit(offset + i);
            g.line_of_byte[offset + i] = line_number;
            record.value[offset + i] = bytes[i];
        }
        return {};
    }

    // Bytes the pages edit must all be given: a field left out would reach the unit as zeros.
    // Bytes between fields, which the text leaves out while they are zero, may stay out; a
    // setting no page edits is given whole.
    QString missing_field(int r, int &line_number) const
    {
        const Stream_record &record = records[r];
        const Given &g = given[r];
        const QVector<const Catalogue_field *> fields =
            catalogue.fields_of(unit_type, record.id, record.subid);
        line_number = g.first_line;
        // The second bound keeps testBit() within the record should a field reach past its end.
        for (const Catalogue_field *f : fields)
            for (int i = f->offset; i < f->offset + f->size && i < g.bytes.size(); ++i)
                if (!g.bytes.testBit(i))
                    return QStringLiteral("setting %1 lacks its field %2 (%3)")
                        .arg(setting_name(record.id, record.subid),
                             setting_name(record.id, record.subid, f->offset), caption_of(*f));
        // With no fields to check against, each byte must be given, be it in one hex: line or
        // several with offsets.
        if (fields.isEmpty() && g.bytes.count(true) != g.bytes.size())
            return QStringLiteral("setting %1 is not given whole: no page edits it, so all its "
                                  "%2 bytes are written as hex:")
                .arg(setting_name(record.id, record.subid))
                .arg(g.bytes.size());
        return QString();
    }

    // The rules the window's editors keep, applied to the assembled value whatever form its
    // lines used: "hex:" must not be a way around them.
    QString broken_rule(int r, int &line_number) const
    {
        const Stream_record &record = records[r];
        const QVector<setting_rules::Field_problem> problems =
            setting_rules::check_setting(record.id, record.value);
        if (problems.isEmpty())
            return QString();
        // One problem is reported at a time, at the line that gave the offending byte; value()
        // falls back to the setting's first line if the offset lies outside the record.
        const setting_rules::Field_problem &p = problems.first();
        line_number = given[r].line_of_byte.value(p.offset, given[r].first_line);
        return QStringLiteral("setting %1: %2")
            .arg(setting_name(record.id, record.subid, p.offset ? p.offset : -1),
                 setting_rules::describe(p.problem, 1));
    }

    const uint8_t unit_type;
    // Held by reference, so the catalogue must outlive the builder.
    const Settings_catalogue &catalogue;
    // Maps id and subid, packed into one key, to the position in `records` and `given`.
    QHash<uint32_t, int> index;
    QVector<Given> given;
};

} // namespace

std::optional<QString> from_stream(const QByteArray &stream, int language,
                                   const Settings_catalogue &catalogue,
                                   std::optional<uint8_t> unit_type)
{
    // A stream that cannot be split into records is the one case that gives no text.
    const std::optional<QVector<Stream_record>> records = settings_records::parse(stream);
    if (!records)
        return std::nullopt;
    const QVector<uint8_t> types = catalogue.unit_types();
    bool exact = false;
    // A type passed by the caller is used as it is, without testing that the records fit it.
    const uint8_t type =
        unit_type ? *unit_type : settings_records::infer_unit_type(*records, types, &exact);
    const QVector<uint8_t> fitting = settings_records::fitting_unit_types(*records, types);
    QString out = QStringLiteral(
        "# Settings as text: ID/SUBID[+BYTE] = VALUE, one line per field; lines starting\n"
        "# with # are comments. configurator-cli settings-image turns it into a settings file.\n");
    // A note is written for an inferred type that is not exact: one wording when several types
    // fit, another when none does. If a single type fits, there is no doubt to report.
    if (!unit_type && !exact && fitting.size() > 1) {
        QStringList names;
        for (const uint8_t t : fitting)
            names << QString::number(t);
        out += QStringLiteral("# Not every setting of a unit type: unit types %1 have all of "
                              "them; read as %2, the one with the fewest other settings "
                              "(--unit-type N reads them as another).\n")
                   .arg(names.join(QStringLiteral(", ")))
                   .arg(type);
    } else if (!unit_type && !exact && fitting.isEmpty()) {
        out += QStringLiteral("# The settings match no unit type exactly; the closest is %1.\n")
                   .arg(type);
    }
    out += QStringLiteral("unit-type %1\n").arg(type);
    for (const Stream_record &r : *records)
        add_record(out, r, type, language, catalogue);
    return out;
}

Parsed to_stream(const QString &text, const Settings_catalogue &catalogue)
{
    // Five digits admit numbers up to 99999, so the 16-bit limit is tested after the match. In
    // 2/1+4 = 10 the captures are 2, 1, 4 and 10.
    static const QRegularExpression setting_line(
        QStringLiteral("^(\\d{1,5})/(\\d{1,5})(?:\\+(\\d{1,5}))?\\s*=\\s*(.*)$"));
    static const QRegularExpression type_line(QStringLiteral("^unit-type\\s+(\\d{1,3})$"));
    Parsed parsed;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Empty until the unit-type line is read, which is also how the loop knows what kind of line
    // it expects.
    std::optional<Record_builder> builder;
    // Clears the stream, so a caller never gets part of a result along with an error. Line numbers
    // count from 1, leaving error_line 0 to mean success.
    const auto refuse = [&](int number, const QString &error) {
        parsed.error_line = number;
        parsed.error = error;
        parsed.stream.clear();
        return parsed;
    };
    for (int n = 0; n < lines.size(); ++n) {
        if (lines[n].contains(QChar(0))) // a NUL byte would end the value early
            return refuse(n + 1, QStringLiteral("the line holds a zero byte (NUL), which no "
                                                "setting's text may contain"));
        // Carriage returns are dropped so that text with Windows line ends reads the same.
        const QString content = without_comment(QString(lines[n]).remove(QLatin1Char('\r')));
        if (content.isEmpty())
            continue;
        if (!builder) {
            const QRegularExpressionMatch m = type_line.match(content);
            const uint type = m.hasMatch() ? m.captured(1).toUInt() : 0;
            if (!m.hasMatch())
                return refuse(n + 1, QStringLiteral("the text must begin with \"unit-type N\""));
            // The range is tested before narrowing: 300 cast to uint8_t would be 44 and might pass
            // as a real type.
            if (type > 255 || !catalogue.has_unit_type(uint8_t(type)))
                return refuse(n + 1, QStringLiteral("unknown unit type %1").arg(type));
            parsed.unit_type = uint8_t(type);
            builder.emplace(parsed.unit_type, catalogue);
            continue;
        }
        const QRegularExpressionMatch m = setting_line.match(content);
        // Without a match the captures are empty and convert to 0, so reading them ahead of the
        // hasMatch() test does no harm.
        const uint id = m.captured(1).toUInt(), subid = m.captured(2).toUInt();
        if (!m.hasMatch() || id > 0xFFFF || subid > 0xFFFF)
            return refuse(n + 1, QStringLiteral("not a setting line: %1").arg(content));
        // -1 marks a missing +BYTE, which take() treats differently from +0 for hex values.
        const int offset = m.captured(3).isEmpty() ? -1 : m.captured(3).toInt();
        const QString error =
            builder->take(uint16_t(id), uint16_t(subid), offset, m.captured(4), n + 1);
        if (!error.isEmpty())
            return refuse(n + 1, error);
    }
    // An error about the text as a whole is put on the last line. split() returns at least one
    // element, so the number is not 0.
    if (!builder)
        return refuse(lines.size(), QStringLiteral("the text must begin with \"unit-type N\""));
    if (builder->records.isEmpty())
        return refuse(lines.size(), QStringLiteral("the text names no setting"));
    int blamed = 0;
    // Can run only after the last line, since the fields of a setting may be spread over the text.
    if (const QString error = builder->check_records(blamed); !error.isEmpty())
        return refuse(blamed, error);
    parsed.stream = settings_records::build(builder->records);
    return parsed;
}

QByteArray to_image(const QString &text, const Signing_key &key,
                    const Settings_catalogue &catalogue, QString &error)
{
    const Parsed parsed = to_stream(text, catalogue);
    // A nonzero error_line is the failure signal; `error` is left untouched on success.
    if (parsed.error_line) {
        error = QStringLiteral("line %1: %2").arg(parsed.error_line).arg(parsed.error);
        return {};
    }
    // The tag covers header and stream, the same layout that settings_image::build() produces from
    // a record.
    return settings_image::sign(settings_image::header("SETTINGS") + parsed.stream, key);
}

} // namespace settings_text
