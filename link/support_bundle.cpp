/*
 * Gathers a unit's state, settings, log and the program's own settings into one set of files for
 * support, with secrets masked, and packs them as a zip. compose() drives it: each step adds a
 * file or records why it was left out, and registers the secrets it meets with one shared
 * Secret_scrubber. Only when all of them are known does scrub() go over every collected file, and
 * the manifest is written last from the results. Known secret fields are thus masked where they
 * stand, and the scrubber looks for the same values elsewhere, such as in the log.
 */
#include "support_bundle.h"

#include "cp1251_codec.h"
#include "device_config.h"
#include "field_value_text.h"
#include "live_snapshot.h"
#include "live_value_text.h"
#include "masked_ini.h"
#include "peer_text.h"
#include "program_settings.h"
#include "secret_scrubber.h"
#include "secret_settings.h"
#include "settings_catalogue.h"
#include "settings_diff.h"
#include "settings_history.h"
#include "settings_image.h"
#include "settings_records.h"
#include "settings_text.h"
#include "state_catalogue.h"
#include "user_file.h"

#include <KZip>

#include <QBuffer>
#include <QFileInfo>
#include <QSysInfo>
#include <QTextCodec>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace
{

// 1 MiB, the limit given to the read of the program settings file. When that read fails, the file
// is left out of the bundle.
constexpr qint64 max_program_settings_size = 1024 * 1024;
const QString summary_name = QStringLiteral("summary.txt");
const QString settings_name = QStringLiteral("settings.txt");
const QString diff_name = QStringLiteral("settings-history-diff.txt");
const QString log_name = QStringLiteral("log.txt");
const QString status_name = QStringLiteral("status-history.txt");
const QString program_settings_name = QStringLiteral("configurator.ini");
const QString manifest_name = QStringLiteral("manifest.txt");

using Field = secret_settings::Field;

// Gives "3101/0" for offset 0 and "3101/0+2" for offset 2. with_masked_lines() searches the
// settings text for these names, so they have to match the form settings_text writes.
QString setting_name(uint16_t id, uint16_t subid, uint16_t offset)
{
    QString name = QStringLiteral("%1/%2").arg(id).arg(subid);
    if (offset)
        name += QStringLiteral("+%1").arg(offset);
    return name;
}

// A secret field's value as its editor shows it: the text, or the id's hex digits most
// significant first.
QString shown_value(const Field &field, const QByteArray &bytes)
{
    if (field.kind == Field_kind::hex) {
        // The bytes lie least significant first, so they are turned round before printing: 34 12
        // becomes "1234".
        QByteArray reversed(bytes.size(), '\0');
        std::reverse_copy(bytes.cbegin(), bytes.cend(), reversed.begin());
        return QString::fromLatin1(reversed.toHex().toUpper());
    }
    // A text that fills its field has no terminating NUL, so the search for one is bounded by the
    // field's size.
    return cp1251_codec()->toUnicode(bytes.left(int(qstrnlen(bytes.constData(), uint(bytes.size())))));
}

// True for all zeros and for no bytes at all. Such a field counts as empty: there is nothing to
// mask or to search for.
bool holds_nothing(const QByteArray &bytes)
{
    return bytes.count('\0') == bytes.size();
}

// `field` points into the table that secret_settings::fields() gives, so that table has to outlive
// these values. `record` and `bytes` are copies of their own.
struct Secret_value {
    const Field *field;
    Stream_record record;
    QByteArray bytes;
};

// Every secret field a stream holds whole, in stream order.
QVector<Secret_value> secret_values(const QByteArray &stream)
{
    // A stream that cannot be parsed gives an empty list, the same answer as a stream without
    // secrets.
    QVector<Secret_value> found;
    const std::optional<QVector<Stream_record>> records = settings_records::parse(stream);
    if (!records)
        return found;
    for (const Stream_record &record : *records)
        for (const Field &field : secret_settings::fields())
            if (field.id == record.id && field.offset + field.size <= record.value.size())
                found.append({&field, record, record.value.mid(field.offset, field.size)});
    return found;
}

// The stream with every secret field's bytes cleared: nothing of them survives in any form
// (text, "hex:") that is made of it.
QByteArray cleared_stream(const QByteArray &stream)
{
    // Only bytes inside existing records are zeroed, so ids, lengths and order stay as they were
    // and the text made of the result has its settings in the same places. An unparsable stream
    // gives an empty one, not the original bytes.
    std::optional<QVector<Stream_record>> records = settings_records::parse(stream);
    if (!records)
        return {};
    for (Stream_record &record : *records)
        for (const Field &field : secret_settings::fields())
            if (field.id == record.id)
                for (int i = field.offset; i < field.offset + field.size && i < record.value.size(); ++i)
                    record.value[i] = '\0';
    return settings_records::build(*records);
}

QString field_label(const Secret_value &value, uint8_t unit_type, int language,
                    const Settings_catalogue &catalogue)
{
    const QString name = setting_name(value.record.id, value.record.subid, value.field->offset);
    for (const Catalogue_field *f :
         catalogue.fields_of(unit_type, value.record.id, value.record.subid))
        if (f->offset == value.field->offset) {
            // Without a caption in the wanted language, page and caption are both taken from
            // language 0, so that one label does not mix two languages.
            const int l = f->caption[language].isEmpty() ? 0 : language;
            return QStringLiteral("%1: %2 (%3)").arg(f->page[l], f->caption[l], name);
        }
    return QStringLiteral("%1 (%2)").arg(Support_bundle::tr("Настройка"), name);
}

// The masked value in the form its line of the text shows it.
QString masked_shown(const Field &field, const QString &shown)
{
    const QString masked = secret_settings::masked(field.mask, shown);
    // Text fields stand in quotes on their line and hex ids do not, so only the former are quoted
    // again after masking.
    return field.kind == Field_kind::text ? field_value_text::quoted(masked) : masked;
}

// Puts the masked value on the line of each secret field that held one.
QString with_masked_lines(QString text, const QVector<Secret_value> &values)
{
    // The text comes from the cleared stream, so its lines hold no secret. This puts back the
    // masked form, which shows support that a value was set and, for some fields, its last two
    // characters.
    for (const Secret_value &value : values) {
        if (holds_nothing(value.bytes))
            continue;
        // The leading newline ties the match to the start of a line, so "101/0" is not found
        // inside "3101/0". The " = " at the end keeps "3101/0" from matching "3101/0+2".
        const QString start = QLatin1Char('\n') +
                              setting_name(value.record.id, value.record.subid,
                                           value.field->offset) +
                              QStringLiteral(" = ");
        const int at = text.indexOf(start);
        if (at < 0)
            continue; // the whole setting is a "hex:" line, cleared already
        const int from = at + start.size();
        // The value ends at the newline or at the "  # " comment, whichever comes first, so the
        // page and caption behind it survive. A comment found beyond the newline belongs to a
        // later line and is ignored.
        int to = text.indexOf(QLatin1Char('\n'), from);
        const int comment = text.indexOf(QStringLiteral("  # "), from);
        if (comment >= 0 && (to < 0 || comment < to))
            to = comment;
        text.replace(from, (to < 0 ? text.size() : to) - from,
                     masked_shown(*value.field, shown_value(*value.field, value.bytes)));
    }
    return text;
}

// A row of the difference that shows secret bytes: both sides masked.
void mask_row(Settings_difference &row)
{
    // The row covers the bytes from its offset up to `end`, exclusive. A secret field counts as
    // touched when the two ranges overlap: for a row of bytes 0 to 7, a field at offset 4 is
    // touched and one at offset 8 is not.
    const int end = row.offset + row.file_bytes.size();
    for (const Field &field : secret_settings::fields()) {
        if (field.id != row.id || field.offset >= end || field.offset + field.size <= row.offset)
            continue;
        // The field's own mask is applied only when the row is exactly this field. A row of 8
        // bytes around a 4-byte secret, or one shown as "hex:", becomes "***", since its last two
        // characters need not be those the mask may reveal.
        const bool exact = field.offset == row.offset && field.size == row.file_bytes.size();
        const auto mask = [&](const QString &shown) {
            if (!exact || shown.startsWith(QLatin1String("hex:")))
                return QStringLiteral("***");
            // The quotes come off before masking. Otherwise the closing quote would count as one
            // of the characters kept, and masked_shown() would add a second pair.
            bool quoted = shown.startsWith(QLatin1Char('"'));
            int after = 0;
            const QString plain =
                quoted ? field_value_text::unquoted(shown, 0, after).value_or(QString()) : shown;
            return masked_shown(field, plain);
        };
        row.unit_value = mask(row.unit_value);
        row.file_value = mask(row.file_value);
        // One field is enough, because both sides of the row have now been replaced.
        return;
    }
}

std::optional<QString> read_live_text(Device_config &record, uint16_t id)
{
    // Held over both the mark and the text, so that no other holder of this lock can change the
    // parameter between the two reads.
    std::lock_guard<std::recursive_mutex> guard(record.lock());
    const uint8_t *mark = record.read_mark(record.live_storage(id));
    // The mark tells a parameter that was read from one that was not. Without this test a text
    // never read would look like one the unit reported as empty.
    if (!mark || !*mark)
        return std::nullopt;
    return peer_text::escaped(record.live_text(id));
}

QString or_unread(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("--- (not read)");
}

QString summary(Device_config &record, const Support_bundle::Input &input)
{
    QStringList lines;
    const auto add = [&lines](const char *label, const QString &value) {
        // Both values go into one arg() call, which fills the places at once, so a "%1" or "%2"
        // inside a value is not taken for a place to fill.
        lines << QStringLiteral("%1: %2").arg(QLatin1String(label), value);
    };
    lines << QStringLiteral("Support bundle of the configurator");
    add("Made", input.at.toString(Qt::ISODate) + QStringLiteral(" (UTC ") +
                    input.at.toUTC().toString(Qt::ISODate) + QLatin1Char(')'));
    add("Program", QStringLiteral("configurator %1 (%2)")
                       .arg(QStringLiteral(CONFIGURATOR_VERSION), input.program));
    add("Qt", QStringLiteral("%1 (built with %2)").arg(QLatin1String(qVersion()),
                                                       QStringLiteral(QT_VERSION_STR)));
    add("Operating system", QStringLiteral("%1, %2 %3, %4")
                                .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(),
                                     QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture()));
    add("Language", input.language == 0 ? QStringLiteral("Russian") : QStringLiteral("English"));
    lines << QString();
    // Texts that come from the unit or the connection pass through peer_text::escaped() here and
    // below, as the summary is one line per item and a foreign control character could upset that.
    add("Unit", input.connection.isEmpty() ? QStringLiteral("none connected")
                                           : peer_text::escaped(input.connection));
    add("Unit type", or_unread(live_value_text::read(record, live_param::unit_type)));
    add("IMEI", or_unread(read_live_text(record, live_param::imei)));
    add("Serial number", or_unread(live_value_text::read(record, 6)));
    add("Firmware", or_unread(read_live_text(record, live_param::firmware_version)));
    add("Modem firmware", or_unread(read_live_text(record, 3)));
    add("GNSS receiver firmware", or_unread(read_live_text(record, 4)));
    // The first test separates a unit type that has no CAN processor from one whose CAN
    // information was simply not fetched, so support does not ask for something that cannot exist.
    if (!record.caps().has_can)
        add("CAN processor", QStringLiteral("none on this unit type"));
    else if (!input.can_info)
        add("CAN processor", QStringLiteral("--- (not read)"));
    else {
        // Split before escaping, so that the line breaks of the text remain breaks. Each line is
        // indented by two spaces to show that it belongs to this item, and empty lines are
        // dropped.
        lines << QStringLiteral("CAN processor:");
        for (const QString &line : input.can_info->split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            lines << QStringLiteral("  ") + peer_text::escaped(line);
    }
    switch (input.settings_from) {
    case Support_bundle::Settings_from::none:
        add("Settings", QStringLiteral("not read from the unit nor loaded from a file"));
        break;
    case Support_bundle::Settings_from::unit:
    case Support_bundle::Settings_from::file:
    case Support_bundle::Settings_from::new_settings:
        add("Settings", peer_text::escaped(input.settings_origin));
        break;
    }
    add("Settings changed on the pages, not written", QString::number(input.unwritten_edits));
    add("LOG", input.log ? QStringLiteral("read") : QStringLiteral("not read"));
    for (const QString &part : input.unread_parts)
        add("Not read", peer_text::escaped(part));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString live_page_text(const Live_snapshot::Page &page)
{
    // All three parts are filled in by a single arg() call. With chained calls, a "%2" within a
    // live value would be replaced as well.
    return QStringLiteral("# %1 (%2)\n# id\tname\tvalue (--- not read from the unit)\n%3")
        .arg(page.title, page.name, page.text);
}

void add_record_secrets(Secret_scrubber &scrubber, const Secret_value &value, const QString &label)
{
    // A zeroed field must not be registered: as an id it would be shown as a row of zeros, which
    // would then be hunted for in every file.
    if (holds_nothing(value.bytes))
        return;
    const QString shown = shown_value(*value.field, value.bytes);
    // Registers each form in which the value may turn up. An id with the bytes 34 12 is searched
    // for as "1234" and as "3412", and a value "+712345" whose last two characters are kept also
    // as "712345".
    scrubber.add(label, shown);
    if (value.field->kind == Field_kind::hex) // the bytes in memory order, as "hex:" gives them
        scrubber.add(label, QString::fromLatin1(value.bytes.toHex()));
    else if (value.field->mask == secret_settings::Mask::last_two_kept && shown.startsWith('+'))
        scrubber.add(label, shown.mid(1)); // a phone number also travels without its "+"
}

QString how_in_manifest(Support_bundle::How how)
{
    return how == Support_bundle::How::whole ? QStringLiteral("hidden whole")
                                             : QStringLiteral("all but the last 2 characters hidden");
}

QString part_in_manifest(Support_bundle::Part part)
{
    using Part = Support_bundle::Part;
    switch (part) {
    case Part::summary: return QStringLiteral("program, unit, versions, time");
    case Part::settings: return QStringLiteral("the settings as text");
    case Part::settings_diff:
        return QStringLiteral("the settings against the unit's latest settings history entry");
    case Part::live_values: return QStringLiteral("live values of one state page");
    case Part::log: return QStringLiteral("the unit's LOG");
    case Part::status_history: return QStringLiteral("the recent status texts");
    case Part::program_settings: return QStringLiteral("the program settings");
    case Part::manifest: return QStringLiteral("this list");
    }
    return {};
}

} // namespace

// The order matters. Files may be collected before all secrets are known, because nothing is
// scrubbed until the last add step is over. A new file or secret has to come in before the scrub()
// call, or it escapes the search.
Support_bundle Support_bundle::compose(Device_config &record, const Input &input)
{
    Support_bundle bundle;
    bundle.made_at = input.at;
    const Settings_catalogue &catalogue = Settings_catalogue::embedded();
    Secret_scrubber scrubber;
    // These values belong to no setting or program key that the later steps look at, so the caller
    // has to hand them over.
    for (const QString &value : input.more_secrets)
        scrubber.add(QStringLiteral("PIN"), value);

    bundle.add(summary_name, Part::summary, summary(record, input).toUtf8());
    bundle.add_settings(record, input, catalogue, scrubber);

    // An empty connection text means that no unit is connected, and the live pages are then left
    // out with a reason, even if the record still holds values.
    if (input.connection.isEmpty()) {
        bundle.leave_out(Part::live_values, QStringLiteral("no unit connected"));
    } else {
        for (const Live_snapshot::Page &page : Live_snapshot::pages(record, input.language))
            bundle.add(QStringLiteral("live/%1.txt").arg(page.name), Part::live_values,
                       live_page_text(page).toUtf8());
    }

    // Lines::kept is passed because the LOG is a text of many lines, unlike the single values
    // escaped in the summary.
    if (input.log)
        bundle.add(log_name, Part::log,
                   peer_text::escaped(*input.log, peer_text::Lines::kept).toUtf8());
    else
        bundle.leave_out(Part::log, input.log_missing_reason.isEmpty()
                                        ? QStringLiteral("the LOG was not read")
                                        : input.log_missing_reason);
    bundle.add(status_name, Part::status_history,
               (input.status_history.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    bundle.add_program_settings(input, scrubber);

    bundle.scrub(scrubber);
    // Built after the scrubbing, so that it lists the final file sizes and the replacements made.
    // It was not among the files scrub() went over, hence its own pass on the next line;
    // replacements in it are not counted.
    const QByteArray list = bundle.manifest(scrubber);
    bundle.add(manifest_name, Part::manifest, scrubber.scrub(list).bytes);
    return bundle;
}

void Support_bundle::add(const QString &name, Part part, const QByteArray &bytes)
{
    collected.append({name, part, bytes});
}

void Support_bundle::leave_out(Part part, const QString &why)
{
    files_left_out.append({part, why});
}

void Support_bundle::add_settings(Device_config &record, const Input &input,
                                  const Settings_catalogue &catalogue, Secret_scrubber &scrubber)
{
    // Both parts that depend on settings get a reason of their own, so the manifest accounts for
    // each of them.
    if (input.settings_from == Settings_from::none) {
        leave_out(Part::settings, QStringLiteral("not read from the unit nor loaded from a file"));
        leave_out(Part::settings_diff, QStringLiteral("no settings to compare"));
        return;
    }
    const QByteArray stream = record.build_settings_stream();
    const std::optional<QVector<Stream_record>> records = settings_records::parse(stream);
    // The type the unit reported wins. It is 0 when unknown, for instance with settings loaded
    // from a file, and the type is then inferred from the records.
    const uint8_t unit_type =
        record.live_unit_type() ? record.live_unit_type()
                                : settings_records::infer_unit_type(records.value_or(QVector<Stream_record>()),
                                                                    catalogue.unit_types());
    // Taken from the original stream, while the text below is made from the cleared one. Swapping
    // the two would find no secrets, or print them.
    const QVector<Secret_value> values = secret_values(stream);
    for (const Secret_value &value : values) {
        const QString label = field_label(value, unit_type, input.language, catalogue);
        const bool last_two = value.field->mask == secret_settings::Mask::last_two_kept;
        // Empty fields are recorded too, so the manifest can say "empty" instead of suggesting
        // that a value was hidden.
        fields_masked.append({label, last_two ? How::last_two_kept : How::whole,
                               holds_nothing(value.bytes)});
        add_record_secrets(scrubber, value, label);
    }
    const std::optional<QString> text =
        settings_text::from_stream(cleared_stream(stream), input.language, catalogue, unit_type);
    if (text)
        add(settings_name, Part::settings, with_masked_lines(*text, values).toUtf8());
    else
        leave_out(Part::settings, QStringLiteral("the settings could not be written as text"));
    // Does not depend on the text above: the comparison uses the raw stream and is attempted even
    // when the text could not be made.
    add_history_diff(record, stream, input, catalogue, scrubber);
}

void Support_bundle::add_history_diff(Device_config &record, const QByteArray &stream,
                                      const Input &input, const Settings_catalogue &catalogue,
                                      Secret_scrubber &scrubber)
{
    const QString imei = record.live_text(live_param::imei);
    const Program_settings &settings = Program_settings::instance();
    // The limit is passed along because the constructor wants it. Only entries() is called here,
    // and that removes nothing.
    const Settings_history history(
        input.data_folder.isEmpty() ? settings.data_folder() : input.data_folder,
        settings.history_keep);
    const QVector<Settings_history::Entry> entries =
        Settings_history::is_imei(imei) ? history.entries(imei) : QVector<Settings_history::Entry>();
    if (entries.isEmpty()) {
        leave_out(Part::settings_diff, QStringLiteral("the unit has no settings history entry"));
        return;
    }
    const Settings_history::Entry &latest = entries.first();
    QByteArray image;
    // A failed read is mapped to the verdict `empty`, so that unreadable and malformed entries
    // take the same way out below.
    const settings_image::Verdict verdict =
        User_file::read(latest.path, settings_image::max_image_size, image) ==
                User_file::Problem::none
            ? settings_image::check(image, settings.signing_key).verdict
            : settings_image::Verdict::empty;
    // Without a signing key the image was still found well formed, which is enough for a
    // comparison. A signature that does not match is refused.
    if (verdict != settings_image::Verdict::ok && verdict != settings_image::Verdict::no_key) {
        leave_out(Part::settings_diff,
                  QStringLiteral("the latest settings history entry cannot be read"));
        return;
    }
    // Drops the 8-byte tag and the 16-byte header, leaving the bare record stream from byte 24 on.
    const QByteArray kept = image.mid(settings_image::stream_offset);
    // The values of that time may differ from the present ones, and an old PIN can still stand in
    // the log, so they are registered as well. The label's suffix tells the two apart in the
    // manifest.
    for (const Secret_value &value : secret_values(kept))
        add_record_secrets(scrubber, value,
                           field_label(value, latest.unit_type, input.language, catalogue) +
                               QStringLiteral(", settings history"));
    QVector<Settings_difference> rows =
        settings_diff::compare(kept, stream, latest.unit_type, input.language, catalogue);
    QString text = QStringLiteral("# The settings against the settings history entry %1\n"
                                  "setting\tpage\tcaption\thistory\tnow\n")
                       .arg(QFileInfo(latest.path).fileName());
    for (Settings_difference &row : rows) {
        mask_row(row);
        // In this table unit_value stands under "history" and file_value under "now", whatever the
        // names suggest, since the history entry is the first stream given to compare(). Changing
        // the order of those arguments would swap the columns.
        text += QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                    .arg(setting_name(row.id, row.subid, row.offset), row.page, row.caption,
                         row.unit_value, row.file_value);
    }
    add(diff_name, Part::settings_diff, text.toUtf8());
}

void Support_bundle::add_program_settings(const Input &input, Secret_scrubber &scrubber)
{
    const Program_settings &settings = Program_settings::instance();
    const QString path = input.program_settings_path.isEmpty() ? Program_settings::default_path()
                                                               : input.program_settings_path;
    // What the program holds, also when it came from elsewhere than the file.
    scrubber.add(QStringLiteral("link/default_pin"), settings.default_pin);
    // Registered before the file is read, because the function returns early when it cannot be,
    // and the other files still have to be searched for these values.
    scrubber.add(QStringLiteral("canlog/login"), settings.canlog_login);
    scrubber.add(QStringLiteral("canlog/password"), settings.canlog_password);
    scrubber.add(QStringLiteral("canlog/cookie_mailplan"), settings.canlog_cookie_mailplan);
    scrubber.add(QStringLiteral("canlog/cookie_phpsessid"), settings.canlog_cookie_phpsessid);
    // Each 32-bit word is a secret of its own, in eight lower-case hex digits with leading zeros:
    // 0x1a2b is searched for as "00001a2b". A single word of the key is thus found without the
    // rest.
    if (settings.signing_key)
        for (const uint32_t word : *settings.signing_key)
            scrubber.add(QStringLiteral("signing/key"),
                         QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0')));

    QByteArray ini;
    if (User_file::read(path, max_program_settings_size, ini) != User_file::Problem::none) {
        leave_out(Part::program_settings,
                  QStringLiteral("no program settings file could be read at %1").arg(path));
        return;
    }
    const masked_ini::Result masked = masked_ini::mask(ini);
    // The file may hold other values than the program does at this moment, so those masked in it
    // are searched for in the other files too.
    for (const auto &[key, value] : masked.secrets)
        scrubber.add(key, value);
    keys_masked = masked.masked_keys;
    add(program_settings_name, Part::program_settings, masked.text);
}

void Support_bundle::scrub(const Secret_scrubber &scrubber)
{
    // Replaces the bytes in place and notes one line per file and secret: file name, number of
    // occurrences and the secret's label, not its value. The manifest prints these lines as they
    // are.
    for (File &file : collected) {
        Secret_scrubber::Result result = scrubber.scrub(file.bytes);
        file.bytes = result.bytes;
        for (auto it = result.replaced.cbegin(); it != result.replaced.cend(); ++it)
            replacements_made << QStringLiteral("%1\t%2\t%3").arg(file.name).arg(it.value()).arg(it.key());
    }
}

QByteArray Support_bundle::manifest(const Secret_scrubber &scrubber) const
{
    QStringList lines{QStringLiteral("Support bundle, made %1").arg(made_at.toString(Qt::ISODate)),
                      QString(), QStringLiteral("Files:")};
    for (const File &file : collected)
        lines << QStringLiteral("%1\t%2 bytes\t%3")
                     .arg(file.name)
                     .arg(file.bytes.size())
                     .arg(part_in_manifest(file.part));
    // Written by hand because the manifest is not in `collected` yet. The size column stays empty,
    // as the size would depend on this very text.
    lines << QStringLiteral("%1\t\t%2").arg(manifest_name, part_in_manifest(Part::manifest));
    if (!files_left_out.isEmpty()) {
        lines << QString() << QStringLiteral("Left out:");
        for (const Left_out &part : files_left_out)
            lines << QStringLiteral("%1: %2").arg(part_in_manifest(part.part), part.why);
    }
    lines << QString() << QStringLiteral("Settings fields masked:");
    if (fields_masked.isEmpty())
        lines << QStringLiteral("(none: no settings in the bundle)");
    for (const Masked &field : fields_masked)
        lines << QStringLiteral("%1\t%2").arg(field.what, field.empty ? QStringLiteral("empty")
                                                                       : how_in_manifest(field.how));
    lines << QString() << QStringLiteral("Program settings masked:");
    if (keys_masked.isEmpty())
        lines << QStringLiteral("(none)");
    for (const QString &key : keys_masked)
        lines << QStringLiteral("%1\t%2").arg(key, how_in_manifest(How::whole));
    lines << QString()
          << QStringLiteral("Secrets found and replaced with *** elsewhere in the files (file, "
                            "occurrences, what):");
    if (replacements_made.isEmpty())
        lines << QStringLiteral("(none)");
    // Appends the whole list, and nothing when it is empty, in which case "(none)" stands there
    // instead.
    lines << replacements_made;
    if (!scrubber.too_short().isEmpty())
        lines << QString()
              << QStringLiteral("Too short to be searched for elsewhere (fewer than %1 characters):")
                     .arg(Secret_scrubber::min_length)
              << scrubber.too_short();
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// Packs the files in the order they were collected, the manifest last, entirely in memory. Any
// failure gives an empty array, so callers need to test for that before saving.
QByteArray Support_bundle::zip() const
{
    QBuffer buffer;
    KZip archive(&buffer);
    if (!archive.open(QIODevice::WriteOnly))
        return {};
    archive.setCompression(KZip::DeflateCompression);
    // 0100644 is octal for a regular file that its owner may write and others may read. The
    // bundle's own time serves as access, modification and creation time, so packing later does
    // not change the entries.
    for (const File &file : collected)
        if (!archive.writeFile(file.name, file.bytes, 0100644, QString(), QString(), made_at, made_at, made_at))
            return {};
    // Closing writes the zip's central directory, so the buffer is a complete archive only after
    // this has succeeded.
    if (!archive.close())
        return {};
    return buffer.data();
}

// The translated counterpart of part_in_manifest() for the user interface, while the manifest
// stays in English. A new Part needs a case in both, or its description comes out empty.
QString Support_bundle::part_text(Part part)
{
    switch (part) {
    case Part::summary: return tr("Программа, устройство, версии, время");
    case Part::settings: return tr("Настройки в виде текста");
    case Part::settings_diff: return tr("Отличия настроек от последней записи «Истории»");
    case Part::live_values: return tr("Текущие значения одной страницы состояния");
    case Part::log: return tr("LOG устройства");
    case Part::status_history: return tr("Последние сообщения строки состояния");
    case Part::program_settings: return tr("Настройки программы");
    case Part::manifest: return tr("Список файлов и скрытых значений");
    }
    return {};
}

QString Support_bundle::how_text(How how)
{
    return how == How::whole ? tr("скрыто полностью") : tr("видны 2 последних знака");
}

QString Support_bundle::suggested_name(const QString &imei, const QDate &day)
{
    const QString date = day.toString(Qt::ISODate);
    // Without a usable IMEI the name carries only the date. The test also keeps separators and
    // other characters that do not belong in a file name out of it, and the ISO form of a date has
    // no colons.
    return Settings_history::is_imei(imei) ? QStringLiteral("%1_%2_support.zip").arg(imei, date)
                                           : QStringLiteral("%1_support.zip").arg(date);
}
