#include "recipe_reader.h"

#include "device_config.h"
#include "label_layout.h"
#include "lease.h"
#include "program_settings.h"
#include "settings_catalogue.h"
#include "settings_image.h"
#include "settings_records.h"
#include "settings_text.h"
#include "state_catalogue.h"
#include "store_location.h"
#include "transfer_guard.h"
#include "unit_capabilities.h"
#include "user_file.h"
#include "utf8_text.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <memory>

// Every text here is the command line's own (English), and the window shows the same lines: a
// recipe is a file people share, and its error lines are quoted between them.

namespace
{

constexpr qint64 max_template_text_size = 4 * 1024 * 1024;
constexpr int max_parallel = 64;
constexpr int max_retries = 10;
constexpr int max_can_version = 255; // the file request carries the version as one byte

QString problem_words(User_file::Problem problem)
{
    switch (problem) {
    case User_file::Problem::none:
        break;
    case User_file::Problem::not_found:
        return QStringLiteral("no such file");
    case User_file::Problem::not_regular:
        return QStringLiteral("not a regular file (a folder, device or pipe)");
    case User_file::Problem::unreadable:
        return QStringLiteral("cannot be read");
    case User_file::Problem::too_large:
        return QStringLiteral("too large");
    case User_file::Problem::no_folder:
        return QStringLiteral("its folder does not exist");
    case User_file::Problem::cannot_write:
        return QStringLiteral("cannot be written");
    }
    return QString();
}

QString file_problem_text(User_file::Problem problem, const QString &path)
{
    const QString name = QDir::toNativeSeparators(path);
    if (problem == User_file::Problem::not_found)
        return QStringLiteral("no such file: %1").arg(name);
    return QStringLiteral("%1 is %2").arg(name, problem_words(problem));
}

QString image_problem_text(const settings_image::Check &check)
{
    using settings_image::Verdict;
    switch (check.verdict) {
    case Verdict::ok:
        break;
    case Verdict::empty:
        return QStringLiteral("the settings file is empty");
    case Verdict::too_short:
        return QStringLiteral("the settings file is cut short: not even its header is there");
    case Verdict::too_large:
        return QStringLiteral("the settings file is too large");
    case Verdict::bad_header:
        return QStringLiteral("not a settings file: no SETTINGS header");
    case Verdict::bad_record:
        return QStringLiteral("the settings file is damaged: the record at offset %1 is cut "
                              "short or of a wrong length")
            .arg(check.bad_record_offset);
    case Verdict::no_records:
        return QStringLiteral("the settings file holds no setting");
    case Verdict::bad_signature:
        return QStringLiteral("the settings file is damaged or signed with another key");
    case Verdict::no_key:
        return QStringLiteral("the settings file's signature cannot be checked: signing/key is "
                              "not set in the program settings");
    }
    return QString();
}

bool is_image(const QByteArray &bytes)
{
    return bytes.size() >= settings_image::stream_offset &&
           bytes.mid(settings_image::tag_size, settings_image::header_size) ==
               settings_image::header("SETTINGS");
}

// A live parameter the unit reports as a number (its checks compare numbers).
bool is_numeric(uint16_t id)
{
    const int index = catalogue_index_of(id);
    if (index < 0)
        return false;
    const uint8_t type = catalogue_entry(index).type;
    return type != TYPE_TEXT && type != TYPE_BYTES;
}

// Without the SETTINGS header and without zero bytes a file is meant as text: a byte that is
// not UTF-8 is named by its line (`bad_line`), as settings-image names it.
std::optional<QString> settings_text_of(const QByteArray &bytes, int &bad_line)
{
    bad_line = 0;
    return is_image(bytes) || bytes.contains('\0') ? std::nullopt
                                                     : utf8_text::decode(bytes, &bad_line);
}

QString known_unit_types()
{
    QStringList types;
    for (int type = 0; type < 256; ++type) {
        Unit_capabilities caps;
        if (Unit_capabilities::for_unit_type(uint8_t(type), caps))
            types << QString::number(type);
    }
    return types.join(QStringLiteral(", "));
}

QList<int> known_label_models()
{
    QList<int> models;
    for (int model = 0; model < 256; ++model)
        if (label_layout::for_model(model, 300).template_path)
            models << model;
    return models;
}

// The settings (id << 16 | subid) a unit type enumerates.
QSet<uint32_t> settings_of(uint8_t unit_type)
{
    auto record = std::make_unique<Device_config>();
    record->set_unit_capabilities(unit_type);
    QSet<uint32_t> keys;
    for (uint16_t index = 0; index < Device_config::max_setting_index; ++index) {
        const Indexed_setting s = record->setting_by_index(index);
        if (s.result == 0)
            break;
        if (s.result > 0)
            keys.insert(uint32_t(s.id) << 16 | s.subid);
    }
    return keys;
}

// Why a settings record stream does not fit `unit_type`: the whole settings of another type,
// or settings the type lacks or has at another size. Writing it would be refused per unit.
QString foreign_settings(const QByteArray &stream, uint8_t unit_type)
{
    const settings_records::Type_fit fit = settings_records::fit_for_unit_type(stream, unit_type);
    switch (fit.verdict) {
    case settings_records::Type_fit::Verdict::fits:
        return QString();
    case settings_records::Type_fit::Verdict::damaged:
        return QStringLiteral("the settings file is damaged: a record is cut short");
    case settings_records::Type_fit::Verdict::another_type:
        return QStringLiteral("it holds the settings of unit type %1, not of unit type %2")
            .arg(fit.file_type)
            .arg(unit_type);
    case settings_records::Type_fit::Verdict::foreign_records:
        break;
    }
    return QStringLiteral("it is not for unit type %1: %2 of its settings this unit type lacks "
                          "or has at another size (%3)")
        .arg(unit_type)
        .arg(fit.foreign.count)
        .arg(fit.foreign.first_few);
}

// Settings as text begin with "unit-type N" after blank and comment lines.
bool is_settings_text(const QString &text)
{
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString content = line.trimmed();
        if (!content.isEmpty() && !content.startsWith(QLatin1Char('#')))
            return content.startsWith(QLatin1String("unit-type"));
    }
    return false;
}

// What is wrong with settings as text, or with the type they are for.
QString read_template_text(const QString &text, uint8_t unit_type, QByteArray &stream)
{
    const settings_text::Parsed parsed =
        settings_text::to_stream(text, Settings_catalogue::embedded());
    if (parsed.error_line)
        return QStringLiteral("line %1 of the settings text: %2")
            .arg(parsed.error_line)
            .arg(parsed.error);
    if (unit_type && parsed.unit_type != unit_type)
        return QStringLiteral("the settings text is for unit type %1, not for unit type %2")
            .arg(parsed.unit_type)
            .arg(unit_type);
    stream = parsed.stream;
    return QString();
}

// The same guard as every settings file the program loads; a signature that is not ours is
// refused outright, as writing such a file is.
QString read_template_image(const QString &path, QByteArray &stream, User_file::Problem &problem)
{
    const std::optional<Signing_key> &key = Program_settings::instance().signing_key;
    const Transfer_guard::Settings_file file = Transfer_guard::read_settings_file(path, key);
    problem = file.file_problem;
    if (problem != User_file::Problem::none)
        return file_problem_text(problem, path);
    if (!file.refusal.isEmpty() || !file.doubt.isEmpty())
        return image_problem_text(settings_image::check(file.image, key));
    stream = file.image.mid(settings_image::stream_offset);
    return QString();
}

// The template's settings record stream, or why it cannot be laid over a unit of `unit_type`
// (0: the type is unknown, so only the file itself is judged).
QString read_template(const QString &path, uint8_t unit_type, QByteArray &stream)
{
    QByteArray bytes;
    User_file::Problem problem = User_file::read(path, max_template_text_size, bytes);
    if (problem != User_file::Problem::none)
        return file_problem_text(problem, path);
    int bad_line = 0;
    const std::optional<QString> text = settings_text_of(bytes, bad_line);
    QString content_problem;
    if (bad_line > 0)
        content_problem =
            QStringLiteral("line %1 of the settings text: not UTF-8 text").arg(bad_line);
    else if (text && is_settings_text(*text))
        content_problem = read_template_text(*text, unit_type, stream);
    else if (text)
        content_problem = QStringLiteral("neither a settings file nor settings as text (which "
                                         "begin with \"unit-type N\")");
    else if (content_problem = read_template_image(path, stream, problem);
             problem != User_file::Problem::none)
        return content_problem;
    if (content_problem.isEmpty() && unit_type)
        content_problem = foreign_settings(stream, unit_type);
    if (content_problem.isEmpty())
        return QString();
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), content_problem);
}

// What the firmware upload guard says of the file, in the recipe's words.
QString read_firmware(const QString &path, QByteArray &bytes)
{
    User_file::Problem problem = User_file::Problem::none;
    const QString refusal = Transfer_guard::read_firmware(path, bytes, &problem);
    if (refusal.isEmpty())
        return QString();
    if (problem == User_file::Problem::too_large)
        return QStringLiteral("%1 is larger than %2 bytes, more than an upload can describe")
            .arg(QDir::toNativeSeparators(path))
            .arg(Transfer_guard::max_firmware_size);
    if (problem != User_file::Problem::none)
        return file_problem_text(problem, path);
    if (bytes.isEmpty())
        return QStringLiteral("%1 is empty").arg(QDir::toNativeSeparators(path));
    return refusal;
}

} // namespace

std::optional<int> Recipe_reader::whole_number(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[+-]?\\d{1,9}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.toInt();
}

std::optional<double> Recipe_reader::number(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return text.toDouble();
}

QStringList Recipe_reader::list_items(const QString &value)
{
    QStringList items = value.split(QLatin1Char(','));
    for (QString &item : items)
        item = item.trimmed();
    return items;
}

Recipe_reader::Form Recipe_reader::recipe_form()
{
    return {
        {QStringLiteral("unit"), {QStringLiteral("type")}},
        {QStringLiteral("firmware"), {QStringLiteral("file"), QStringLiteral("version")}},
        {QStringLiteral("settings"),
         {QStringLiteral("template"), QStringLiteral("patch"), QStringLiteral("keep")}},
        {QStringLiteral("can"), {QStringLiteral("update")}},
        {QStringLiteral("checks"), {}}, // its keys are live parameter ids
        {QStringLiteral("label"),
         {QStringLiteral("model"), QStringLiteral("folder"), QStringLiteral("printer")}},
        {QStringLiteral("run"),
         {QStringLiteral("parallel"), QStringLiteral("retries"), QStringLiteral("deadline"),
          QStringLiteral("lease"), QStringLiteral("store")}},
        {QStringLiteral("station"),
         {QStringLiteral("serial"), QStringLiteral("relay"), QStringLiteral("units"),
          QStringLiteral("autostart")}},
    };
}

std::optional<QByteArray> Recipe_reader::read_file(const QString &path, const QString &what,
                                                   QString *error)
{
    QByteArray bytes;
    if (const User_file::Problem problem =
            User_file::read(path, Provision_recipe::max_file_size, bytes);
        problem != User_file::Problem::none) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(
                QDir::toNativeSeparators(path),
                problem == User_file::Problem::too_large
                    ? QStringLiteral("larger than %1 MiB: not %2")
                          .arg(Provision_recipe::max_file_size / (1024 * 1024))
                          .arg(what)
                    : problem_words(problem));
        return std::nullopt;
    }
    return bytes;
}

std::optional<Recipe_ini> Recipe_reader::parse_bytes(const QByteArray &file_bytes,
                                                     const QString &path, const QString &what,
                                                     QString *error)
{
    const QString shown = QDir::toNativeSeparators(path);
    auto refuse = [&](const QString &why) -> std::optional<Recipe_ini> {
        if (error)
            *error = QStringLiteral("%1:%2").arg(shown, why);
        return std::nullopt;
    };
    QByteArray bytes = file_bytes;
    if (bytes.startsWith("\xEF\xBB\xBF")) // a byte order mark some editors write
        bytes.remove(0, 3);
    if (const int zero = bytes.indexOf('\0'); zero >= 0)
        return refuse(
            QStringLiteral("%1: a zero byte: not text").arg(utf8_text::line_of(bytes, zero)));
    int bad_line = 0;
    const std::optional<QString> text = utf8_text::decode(bytes, &bad_line);
    if (!text)
        return refuse(QStringLiteral("%1: not UTF-8 text").arg(bad_line));
    Recipe_ini ini = Recipe_ini::parse(*text);
    if (ini.content_bytes > Provision_recipe::max_content_size)
        return refuse(QStringLiteral(" its lines hold %1 bytes besides comments and blank "
                                     "lines, more than the %2 bytes (1 MiB) %3 may hold")
                          .arg(ini.content_bytes)
                          .arg(Provision_recipe::max_content_size)
                          .arg(what));
    return ini;
}

Recipe_reader::Recipe_reader(const QString &path, const Recipe_ini &ini, const Form &form)
    : path_(path), ini_(ini), form_(form), folder_(QFileInfo(path).absoluteDir())
{
    recipe_.path = QFileInfo(path).absoluteFilePath();
    check_shape();
}

void Recipe_reader::read_steps()
{
    read_unit();
    read_firmware_section();
    read_settings();
    read_can();
    read_checks();
}

void Recipe_reader::read_recipe_sections()
{
    read_label();
    read_run();
    read_station();
}

bool Recipe_reader::finish(QString *error)
{
    if (errors_.isEmpty())
        return true;
    std::stable_sort(errors_.begin(), errors_.end(),
                     [](const Error &a, const Error &b) { return a.line < b.line; });
    if (error) {
        QStringList lines;
        for (const Error &e : errors_)
            lines << e.text;
        *error = lines.join(QLatin1Char('\n'));
    }
    return false;
}

const QStringList *Recipe_reader::keys_of(const QString &section) const
{
    for (const Section_keys &s : form_)
        if (s.section == section)
            return &s.keys;
    return nullptr;
}

bool Recipe_reader::has_section(const QString &section) const
{
    return std::any_of(ini_.sections.cbegin(), ini_.sections.cend(),
                       [&](const Recipe_ini::Section &s) { return s.name == section; });
}

void Recipe_reader::fail(int line, const QString &section, const QString &key, const QString &what)
{
    const QString where = section.isEmpty() ? key
                          : key.isEmpty()   ? QStringLiteral("[%1]").arg(section)
                                            : QStringLiteral("[%1] %2").arg(section, key);
    errors_ << Error{line, QStringLiteral("%1:%2: %3: %4")
                               .arg(QDir::toNativeSeparators(path_))
                               .arg(line)
                               .arg(where, what)};
}
void Recipe_reader::fail(const Recipe_ini::Entry &entry, const QString &what)
{
    fail(entry.line, entry.section, entry.key, what);
}

// Unknown sections and keys, keys outside a section, repeated sections and keys, lines
// that are none of these, and keys without a value.
void Recipe_reader::check_shape()
{
    QHash<QString, int> first_section_line;
    for (const Recipe_ini::Section &s : ini_.sections) {
        if (!keys_of(s.name)) {
            QStringList known;
            for (const Section_keys &k : form_)
                known << k.section;
            fail(s.line, s.name, QString(),
                 QStringLiteral("unknown section (known: %1)")
                     .arg(known.join(QStringLiteral(", "))));
        }
        else if (first_section_line.contains(s.name))
            fail(s.line, s.name, QString(),
                 QStringLiteral("given twice (first on line %1)")
                     .arg(first_section_line.value(s.name)));
        else
            first_section_line.insert(s.name, s.line);
    }
    for (const Recipe_ini::Malformed &m : ini_.malformed)
        fail(m.line, m.section, QString(),
             QStringLiteral("not a [section] nor a key = value line: %1").arg(m.text));
    QHash<QString, int> first_key_line;
    for (const Recipe_ini::Entry &e : ini_.entries) {
        if (e.section.isEmpty()) {
            fail(e.line, QString(), e.key, QStringLiteral("outside any section"));
            continue;
        }
        const QStringList *keys = keys_of(e.section);
        if (!keys)
            continue; // the section is reported once
        if (e.section != QLatin1String("checks") && !keys->contains(e.key)) {
            fail(e, QStringLiteral("unknown key (known: %1)")
                        .arg(keys->join(QStringLiteral(", "))));
            continue;
        }
        const QString name = e.section + QLatin1Char(' ') + e.key;
        if (first_key_line.contains(name))
            fail(e, QStringLiteral("given twice (first on line %1)")
                        .arg(first_key_line.value(name)));
        else
            first_key_line.insert(name, e.line);
        if (e.value.isEmpty())
            fail(e, QStringLiteral("no value"));
    }
}

// The first well-formed entry of a key that has a value.
const Recipe_ini::Entry *Recipe_reader::find(const QString &section, const QString &key) const
{
    for (const Recipe_ini::Entry &e : ini_.entries)
        if (e.section == section && e.key == key)
            return e.value.isEmpty() ? nullptr : &e;
    return nullptr;
}
bool Recipe_reader::given(const QString &section, const QString &key) const
{
    return std::any_of(
        ini_.entries.cbegin(), ini_.entries.cend(),
        [&](const Recipe_ini::Entry &e) { return e.section == section && e.key == key; });
}
int Recipe_reader::section_line(const QString &section) const
{
    for (const Recipe_ini::Section &s : ini_.sections)
        if (s.name == section)
            return s.line;
    return 1;
}

QString Recipe_reader::absolute(const QString &value) const
{
    return QDir::cleanPath(folder_.absoluteFilePath(value));
}

// A whole number in min..max from `key`, or nothing (the mistake reported).
std::optional<int> Recipe_reader::bounded(const Recipe_ini::Entry &e, int min, int max, const QString &what)
{
    const std::optional<int> n = whole_number(e.value);
    if (!n || *n < min || *n > max) {
        fail(e, QStringLiteral("%1, not \"%2\"").arg(what, e.value));
        return std::nullopt;
    }
    return n;
}

void Recipe_reader::read_unit()
{
    const Recipe_ini::Entry *type = find(QStringLiteral("unit"), QStringLiteral("type"));
    if (!type) {
        if (!given(QStringLiteral("unit"), QStringLiteral("type")))
            fail(section_line(QStringLiteral("unit")), QStringLiteral("unit"),
                 QStringLiteral("type"),
                 QStringLiteral("missing: every recipe names the unit type it is for"));
        return;
    }
    const std::optional<int> code = whole_number(type->value);
    Unit_capabilities caps;
    if (!code || *code < 0 || *code > 255 ||
        !Unit_capabilities::for_unit_type(uint8_t(*code), caps)) {
        fail(*type, QStringLiteral("unknown unit type \"%1\" (known: %2)")
                        .arg(type->value, known_unit_types()));
        return;
    }
    recipe_.unit_type = *code;
}

void Recipe_reader::read_firmware_section()
{
    const QString section = QStringLiteral("firmware");
    const Recipe_ini::Entry *file = find(section, QStringLiteral("file"));
    const Recipe_ini::Entry *version = find(section, QStringLiteral("version"));
    if (file) {
        recipe_.firmware_file = absolute(file->value);
        if (const QString problem = read_firmware(recipe_.firmware_file, recipe_.firmware);
            !problem.isEmpty()) {
            fail(*file, problem);
            recipe_.firmware.clear();
        }
        if (!version && !given(section, QStringLiteral("version")))
            fail(file->line, section, QStringLiteral("version"),
                 QStringLiteral("missing: the version the unit must report after the "
                                "update goes with the file"));
    }
    if (!version)
        return;
    if (!file && !given(section, QStringLiteral("file")))
        fail(*version, QStringLiteral("given without file: there is nothing to update to"));
    const int size = catalogue_entry(catalogue_index_of(live_param::firmware_version)).size;
    if (version->value.size() > size)
        fail(*version,
             QStringLiteral("longer than the %1 characters a unit reports").arg(size));
    recipe_.firmware_version = version->value;
}

void Recipe_reader::read_settings()
{
    const QString section = QStringLiteral("settings");
    const Recipe_ini::Entry *templ = find(section, QStringLiteral("template"));
    if (templ) {
        recipe_.template_file = absolute(templ->value);
        if (const QString problem = read_template(
                recipe_.template_file, uint8_t(recipe_.unit_type), recipe_.template_stream);
            !problem.isEmpty()) {
            fail(*templ, problem);
            recipe_.template_stream.clear();
        }
    }
    if (const Recipe_ini::Entry *patch = find(section, QStringLiteral("patch")))
        read_patch(*patch);
    const Recipe_ini::Entry *keep = find(section, QStringLiteral("keep"));
    if (!keep)
        return;
    if (!templ && !given(section, QStringLiteral("template")) &&
        !given(section, QStringLiteral("patch")))
        fail(*keep, QStringLiteral("given without template or patch: nothing is written that "
                                   "could replace these settings"));
    read_keep(*keep);
}

// A patch names only the settings to change, as text: the unit keeps every other one as it
// holds it. A signed settings file holds all of a unit's settings, so it is a template.
void Recipe_reader::read_patch(const Recipe_ini::Entry &patch)
{
    recipe_.patch_file = absolute(patch.value);
    const QString shown = QDir::toNativeSeparators(recipe_.patch_file);
    QByteArray bytes;
    if (const User_file::Problem problem =
            User_file::read(recipe_.patch_file, max_template_text_size, bytes);
        problem != User_file::Problem::none)
        return fail(patch, file_problem_text(problem, recipe_.patch_file));
    int bad_line = 0;
    const std::optional<QString> text = settings_text_of(bytes, bad_line);
    QString problem;
    if (bad_line > 0)
        problem = QStringLiteral("line %1 of the settings text: not UTF-8 text").arg(bad_line);
    else if (!text || !is_settings_text(*text))
        problem = QStringLiteral("a patch is settings as text, which begins with \"unit-type N\" "
                                 "and names only the settings to change");
    else
        problem = read_template_text(*text, uint8_t(recipe_.unit_type), recipe_.patch_stream);
    if (problem.isEmpty() && recipe_.unit_type)
        problem = foreign_settings(recipe_.patch_stream, uint8_t(recipe_.unit_type));
    if (problem.isEmpty())
        return;
    recipe_.patch_stream.clear();
    fail(patch, QStringLiteral("%1: %2").arg(shown, problem));
}

void Recipe_reader::read_keep(const Recipe_ini::Entry &keep)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,5})(?:/(\\d{1,5}))?$"));
    const QSet<uint32_t> known =
        recipe_.unit_type ? settings_of(uint8_t(recipe_.unit_type)) : QSet<uint32_t>();
    QSet<uint16_t> known_ids;
    for (uint32_t key : known)
        known_ids.insert(uint16_t(key >> 16));
    QStringList malformed, unknown;
    for (const QString &item : list_items(keep.value)) {
        const QRegularExpressionMatch m = form.match(item);
        const uint id = m.captured(1).toUInt();
        const uint subid = m.captured(2).toUInt();
        if (!m.hasMatch() || id > 0xFFFF || subid > 0xFFFF) {
            malformed << QStringLiteral("\"%1\"").arg(item);
            continue;
        }
        Provision_recipe::Setting_key key;
        key.id = uint16_t(id);
        if (!m.captured(2).isEmpty())
            key.subid = uint16_t(subid);
        const bool exists =
            key.subid ? known.contains(uint32_t(id) << 16 | subid) : known_ids.contains(key.id);
        if (recipe_.unit_type && !exists)
            unknown << item;
        recipe_.keep << key;
    }
    if (!malformed.isEmpty())
        fail(keep, QStringLiteral("takes ID or ID/SUBID, separated by commas, not %1")
                       .arg(malformed.join(QStringLiteral(", "))));
    if (!unknown.isEmpty())
        fail(keep, QStringLiteral("unit type %1 has no such setting: %2")
                       .arg(recipe_.unit_type)
                       .arg(unknown.join(QStringLiteral(", "))));
}

void Recipe_reader::read_can()
{
    const Recipe_ini::Entry *update = find(QStringLiteral("can"), QStringLiteral("update"));
    if (!update)
        return;
    if (update->value == QLatin1String("none"))
        recipe_.can_update = Provision_recipe::Can_update::none;
    else if (update->value == QLatin1String("latest"))
        recipe_.can_update = Provision_recipe::Can_update::latest;
    else if (const std::optional<int> version =
                 bounded(*update, 0, max_can_version,
                         QStringLiteral("takes none, latest or a version number from 0 "
                                        "to %1")
                             .arg(max_can_version))) {
        recipe_.can_update = Provision_recipe::Can_update::version;
        recipe_.can_version = *version;
    }
    if (recipe_.can_update != Provision_recipe::Can_update::none)
        check_can_update(*update);
}

// A CAN update the units cannot take, or cannot get without the service's account, is a
// mistake of the file, found before any unit is written to.
void Recipe_reader::check_can_update(const Recipe_ini::Entry &update)
{
    Unit_capabilities caps;
    if (recipe_.unit_type && Unit_capabilities::for_unit_type(uint8_t(recipe_.unit_type), caps) &&
        !caps.has_can)
        fail(update, QStringLiteral("unit type %1 has no CAN processor: there is nothing to "
                                    "update (none leaves the step out)")
                         .arg(recipe_.unit_type));
    const Program_settings &settings = Program_settings::instance();
    QStringList missing;
    if (settings.canlog_address.isEmpty())
        missing << QStringLiteral("canlog/address");
    if (settings.canlog_login.isEmpty())
        missing << QStringLiteral("canlog/login");
    if (!missing.isEmpty())
        fail(update, QStringLiteral("the CAN-LOG account of the program settings is not set "
                                    "(%1 in %2)")
                         .arg(missing.join(QStringLiteral(", ")),
                              QDir::toNativeSeparators(Program_settings::default_path())));
}

void Recipe_reader::read_checks()
{
    for (const Recipe_ini::Entry &e : ini_.entries) {
        if (e.section != QLatin1String("checks") || e.value.isEmpty())
            continue;
        const std::optional<int> id = whole_number(e.key);
        if (!id || *id < 0 || *id > 0xFFFF || catalogue_index_of(uint16_t(*id)) < 0) {
            fail(e, QStringLiteral("no such live parameter"));
            continue;
        }
        Provision_recipe::Check check;
        check.id = uint16_t(*id);
        check.expected = e.value;
        if (read_expected(e, check))
            recipe_.checks << check;
    }
}

// MIN..MAX when either side is a number, else a text the value must equal. A number the unit
// reports is never equal to a text that is not a number: that is a mistake, most often a
// decimal comma.
bool Recipe_reader::read_expected(const Recipe_ini::Entry &e, Provision_recipe::Check &check)
{
    const int dots = e.value.indexOf(QStringLiteral(".."));
    const QString low = dots < 0 ? QString() : e.value.left(dots).trimmed();
    const QString high = dots < 0 ? QString() : e.value.mid(dots + 2).trimmed();
    if (dots < 0 || (!number(low) && !number(high))) {
        if (is_numeric(check.id) && !number(e.value)) {
            fail(e, QStringLiteral("live parameter %1 is a number: takes MIN..MAX or a number, "
                                   "with a decimal point, not \"%2\"")
                        .arg(check.id)
                        .arg(e.value));
            return false;
        }
        check.text = e.value;
        return true;
    }
    const std::optional<double> min = number(low), max = number(high);
    if (!min || !max) {
        fail(e, QStringLiteral("MIN..MAX takes two numbers, not \"%1\"").arg(e.value));
        return false;
    }
    if (*min > *max) {
        fail(e, QStringLiteral("MIN is greater than MAX in \"%1\"").arg(e.value));
        return false;
    }
    check.range = true;
    check.min = *min;
    check.max = *max;
    return true;
}

void Recipe_reader::read_label()
{
    const QString section = QStringLiteral("label");
    if (!has_section(section))
        return;
    read_label_model();
    const Recipe_ini::Entry *folder = find(section, QStringLiteral("folder"));
    const Recipe_ini::Entry *printer = find(section, QStringLiteral("printer"));
    if (folder && printer) {
        fail(*printer, QStringLiteral("give folder or printer, not both"));
        return;
    }
    if (!folder && !printer) {
        if (!given(section, QStringLiteral("folder")) &&
            !given(section, QStringLiteral("printer")))
            fail(section_line(section), section, QString(),
                 QStringLiteral("needs folder = FOLDER or printer = NAME"));
        return;
    }
    if (printer) {
        recipe_.label_printer = printer->value;
        return;
    }
    recipe_.label_folder = absolute(folder->value);
    const QFileInfo info(recipe_.label_folder);
    if (!info.exists())
        fail(*folder, QStringLiteral("no such folder: %1")
                          .arg(QDir::toNativeSeparators(recipe_.label_folder)));
    else if (!info.isDir())
        fail(*folder, QStringLiteral("%1 is not a folder")
                          .arg(QDir::toNativeSeparators(recipe_.label_folder)));
}

void Recipe_reader::read_label_model()
{
    const QString section = QStringLiteral("label");
    const Recipe_ini::Entry *model = find(section, QStringLiteral("model"));
    if (!model) {
        if (!given(section, QStringLiteral("model")))
            fail(section_line(section), section, QStringLiteral("model"),
                 QStringLiteral("missing: the label model to print"));
        return;
    }
    const QList<int> models = known_label_models();
    const std::optional<int> code = whole_number(model->value);
    if (!code || !models.contains(*code)) {
        QStringList names;
        for (int m : models)
            names << QString::number(m);
        fail(*model, QStringLiteral("unknown label model \"%1\" (known: %2)")
                         .arg(model->value, names.join(QStringLiteral(", "))));
        return;
    }
    recipe_.label_model = *code;
}

void Recipe_reader::read_run()
{
    const QString section = QStringLiteral("run");
    if (const Recipe_ini::Entry *e = find(section, QStringLiteral("parallel")))
        if (const std::optional<int> n = bounded(
                *e, 1, max_parallel,
                QStringLiteral("takes a number of units from 1 to %1").arg(max_parallel)))
            recipe_.parallel = *n;
    if (const Recipe_ini::Entry *e = find(section, QStringLiteral("retries")))
        if (const std::optional<int> n =
                bounded(*e, 0, max_retries,
                        QStringLiteral("takes a number from 0 to %1").arg(max_retries)))
            recipe_.retries = *n;
    if (const Recipe_ini::Entry *e = find(section, QStringLiteral("deadline")))
        if (const std::optional<int> n =
                bounded(*e, 1, 999999999,
                        QStringLiteral("takes a whole number of seconds greater than 0")))
            recipe_.deadline_s = *n;
    if (const Recipe_ini::Entry *e = find(section, QStringLiteral("lease")))
        if (const std::optional<int> n =
                bounded(*e, 1, Lease::max_term_s,
                        QStringLiteral("takes a whole number of seconds from 1 to %1")
                            .arg(Lease::max_term_s)))
            recipe_.lease_s = *n;
    if (const Recipe_ini::Entry *e = find(section, QStringLiteral("store")))
        read_store(*e);
}

void Recipe_reader::read_store(const Recipe_ini::Entry &e)
{
    if (e.value.startsWith(QLatin1String("postgresql://"))) {
        const QUrl url(e.value, QUrl::StrictMode);
        Store_location location;
        QString problem;
        if (!url.isValid() || url.host().isEmpty())
            fail(e, QStringLiteral("not a postgresql://[USER@]HOST[:PORT]/DATABASE address"));
        else if (!Store_location::parse(e.value, location, problem))
            fail(e, problem);
        recipe_.store = e.value;
        return;
    }
    if (e.value.contains(QLatin1String("://"))) {
        fail(e, QStringLiteral("takes a postgresql:// address or a file path"));
        return;
    }
    recipe_.store = absolute(e.value);
    const QFileInfo info(recipe_.store);
    if (info.exists() && !info.isFile())
        fail(e, QStringLiteral("%1 is not a regular file (a folder, device or pipe)")
                    .arg(QDir::toNativeSeparators(recipe_.store)));
    else if (!info.exists() && !info.absoluteDir().exists())
        fail(e, QStringLiteral("no such folder: %1")
                    .arg(QDir::toNativeSeparators(info.absolutePath())));
}

void Recipe_reader::read_station()
{
    const QString section = QStringLiteral("station");
    const Recipe_ini::Entry *serial = find(section, QStringLiteral("serial"));
    const Recipe_ini::Entry *relay = find(section, QStringLiteral("relay"));
    const Recipe_ini::Entry *units = find(section, QStringLiteral("units"));
    if (serial && relay)
        fail(*relay, QStringLiteral("give serial or relay, not both"));
    if (serial)
        read_station_serial(*serial);
    if (relay)
        read_station_relay(*relay);
    if (units && !relay && !given(section, QStringLiteral("relay")))
        fail(*units, QStringLiteral("given without relay"));
    else if (units)
        read_station_units(*units);
    if (const Recipe_ini::Entry *e = find(section, QStringLiteral("autostart"))) {
        if (e->value == QLatin1String("true") || e->value == QLatin1String("false"))
            recipe_.station_autostart = e->value == QLatin1String("true");
        else
            fail(*e, QStringLiteral("takes true or false, not \"%1\"").arg(e->value));
    }
}

// Port names stay as written: they name ports (a stable /dev/serial/by-path/... path or a
// port name), not files beside the recipe.
void Recipe_reader::read_station_serial(const Recipe_ini::Entry &e)
{
    QStringList ports;
    for (const QString &port : list_items(e.value)) {
        if (port.isEmpty()) {
            fail(e, QStringLiteral("an empty port in the list"));
            return;
        }
        if (ports.contains(port)) {
            fail(e, QStringLiteral("%1 is named twice").arg(port));
            return;
        }
        ports << port;
    }
    recipe_.station_serial = ports;
}

void Recipe_reader::read_station_relay(const Recipe_ini::Entry &e)
{
    const int colon = e.value.lastIndexOf(QLatin1Char(':'));
    const QString host = colon < 0 ? QString() : e.value.left(colon).trimmed();
    const std::optional<int> port =
        colon < 0 ? std::nullopt : whole_number(e.value.mid(colon + 1).trimmed());
    if (host.isEmpty() || !port || *port < 1 || *port > 65535) {
        fail(e, QStringLiteral("takes HOST:PORT (port 1 to 65535), not \"%1\"").arg(e.value));
        return;
    }
    recipe_.station_relay = e.value;
}

void Recipe_reader::read_station_units(const Recipe_ini::Entry &e)
{
    if (e.value == QLatin1String("all"))
        return;
    QStringList ids;
    for (const QString &id : list_items(e.value)) {
        if (id.isEmpty() || id == QLatin1String("all")) {
            fail(e, QStringLiteral("takes all, or unit ids separated by commas"));
            return;
        }
        if (!ids.contains(id))
            ids << id;
    }
    recipe_.station_units = ids;
}
