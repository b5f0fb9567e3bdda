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

namespace
{

constexpr qint64 max_template_text_size = 4 * 1024 * 1024;
constexpr int max_parallel = 64;
constexpr int max_retries = 10;
constexpr int max_can_version = 255; // the file request carries the version as one byte

// What is wrong with the recipe or campaign file itself, after its name ("FILE: no such file").
QString problem_words(User_file::Problem problem)
{
    switch (problem) {
    case User_file::Problem::none:
        break;
    case User_file::Problem::not_found:
        return Recipe_reader::tr("нет такого файла");
    case User_file::Problem::not_regular:
        return Recipe_reader::tr("не обычный файл (папка, устройство или канал)");
    case User_file::Problem::unreadable:
        return Recipe_reader::tr("не читается");
    case User_file::Problem::too_large:
        return Recipe_reader::tr("слишком велик");
    case User_file::Problem::no_folder:
        return Recipe_reader::tr("его папки нет");
    case User_file::Problem::cannot_write:
        return Recipe_reader::tr("не записывается");
    }
    return QString();
}

QString image_problem_text(const settings_image::Check &check)
{
    using settings_image::Verdict;
    switch (check.verdict) {
    case Verdict::ok:
        break;
    case Verdict::empty:
        return Recipe_reader::tr("файл настроек пуст");
    case Verdict::too_short:
        return Recipe_reader::tr("файл настроек обрезан: в нём нет даже заголовка");
    case Verdict::too_large:
        return Recipe_reader::tr("файл настроек слишком велик");
    case Verdict::bad_header:
        return Recipe_reader::tr("это не файл настроек: нет заголовка SETTINGS");
    case Verdict::bad_record:
        return Recipe_reader::tr("файл настроек повреждён: запись по смещению %1 обрезана или "
                                 "неверной длины")
            .arg(check.bad_record_offset);
    case Verdict::no_records:
        return Recipe_reader::tr("в файле настроек нет ни одной настройки");
    case Verdict::bad_signature:
        return Recipe_reader::tr("файл настроек повреждён или подписан другим ключом");
    case Verdict::no_key:
        return Recipe_reader::tr("подпись файла настроек нельзя проверить: в настройках "
                                 "программы не задан signing/key");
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

QString no_folder(const QString &path)
{
    return Recipe_reader::tr("нет такой папки: %1").arg(QDir::toNativeSeparators(path));
}

QString not_utf8_line(int line)
{
    return Recipe_reader::tr("строка %1 текста настроек: не текст UTF-8").arg(line);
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
        return Recipe_reader::tr("файл настроек повреждён: запись обрезана");
    case settings_records::Type_fit::Verdict::another_type:
        return Recipe_reader::tr("в нём настройки устройства типа %1, а не типа %2")
            .arg(fit.file_type)
            .arg(unit_type);
    case settings_records::Type_fit::Verdict::foreign_records:
        break;
    }
    return Recipe_reader::tr("он не для устройства типа %1: настроек в нём, которых у этого типа "
                             "нет или которые у него другого размера: %2 (%3)")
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
        return Recipe_reader::tr("строка %1 текста настроек: %2")
            .arg(parsed.error_line)
            .arg(parsed.error);
    if (unit_type && parsed.unit_type != unit_type)
        return Recipe_reader::tr("текст настроек для устройства типа %1, а не типа %2")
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
        return Recipe_reader::file_problem(problem, path);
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
        return Recipe_reader::file_problem(problem, path);
    int bad_line = 0;
    const std::optional<QString> text = settings_text_of(bytes, bad_line);
    QString content_problem;
    if (bad_line > 0)
        content_problem = not_utf8_line(bad_line);
    else if (text && is_settings_text(*text))
        content_problem = read_template_text(*text, unit_type, stream);
    else if (text)
        content_problem = Recipe_reader::tr("ни файл настроек, ни настройки в виде текста "
                                            "(который начинается с «unit-type N»)");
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
        return Recipe_reader::tr("%1 больше %2 байт: столько загрузка прошивки не передаст")
            .arg(QDir::toNativeSeparators(path))
            .arg(Transfer_guard::max_firmware_size);
    if (problem != User_file::Problem::none)
        return Recipe_reader::file_problem(problem, path);
    if (bytes.isEmpty())
        return Recipe_reader::tr("%1 пуст").arg(QDir::toNativeSeparators(path));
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

QString Recipe_reader::file_problem(User_file::Problem problem, const QString &path)
{
    const QString name = QDir::toNativeSeparators(path);
    switch (problem) {
    case User_file::Problem::none:
        return QString();
    case User_file::Problem::not_found:
        return tr("нет такого файла: %1").arg(name);
    case User_file::Problem::not_regular:
        return tr("%1 — не обычный файл (папка, устройство или канал)").arg(name);
    case User_file::Problem::unreadable:
        return tr("%1 не читается").arg(name);
    case User_file::Problem::too_large:
        return tr("%1 слишком велик").arg(name);
    case User_file::Problem::no_folder:
    case User_file::Problem::cannot_write:
        break;
    }
    return QStringLiteral("%1: %2").arg(name, problem_words(problem));
}

std::optional<QByteArray> Recipe_reader::read_file(const QString &path, File_kind kind,
                                                   QString *error)
{
    QByteArray bytes;
    if (const User_file::Problem problem =
            User_file::read(path, Provision_recipe::max_file_size, bytes);
        problem != User_file::Problem::none) {
        const qint64 mib = Provision_recipe::max_file_size / (1024 * 1024);
        const QString too_large = kind == File_kind::recipe
                                      ? tr("больше %1 МиБ: это не рецепт").arg(mib)
                                      : tr("больше %1 МиБ: это не файл кампании").arg(mib);
        if (error)
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path),
                                                  problem == User_file::Problem::too_large
                                                      ? too_large
                                                      : problem_words(problem));
        return std::nullopt;
    }
    return bytes;
}

std::optional<Recipe_ini> Recipe_reader::parse_bytes(const QByteArray &file_bytes,
                                                     const QString &path, File_kind kind,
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
        return refuse(tr("%1: нулевой байт: это не текст").arg(utf8_text::line_of(bytes, zero)));
    int bad_line = 0;
    const std::optional<QString> text = utf8_text::decode(bytes, &bad_line);
    if (!text)
        return refuse(tr("%1: не текст UTF-8").arg(bad_line));
    Recipe_ini ini = Recipe_ini::parse(*text);
    if (ini.content_bytes <= Provision_recipe::max_content_size)
        return ini;
    const QString too_much =
        kind == File_kind::recipe
            ? tr("в его строках без комментариев и пустых строк %1 байт, больше %2 байт "
                 "(1 МиБ), допустимых для рецепта")
            : tr("в его строках без комментариев и пустых строк %1 байт, больше %2 байт "
                 "(1 МиБ), допустимых для файла кампании");
    return refuse(QLatin1Char(' ') + too_much.arg(ini.content_bytes)
                                         .arg(Provision_recipe::max_content_size));
}

Recipe_reader::Recipe_reader(const QString &path, const Recipe_ini &ini, const Form &form)
    : recipe_path(path), recipe_ini(ini), file_form(form), recipe_folder(QFileInfo(path).absoluteDir())
{
    result.path = QFileInfo(path).absoluteFilePath();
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
    if (errors.isEmpty())
        return true;
    std::stable_sort(errors.begin(), errors.end(),
                     [](const Error &a, const Error &b) { return a.line < b.line; });
    if (error) {
        QStringList lines;
        for (const Error &e : errors)
            lines << e.text;
        *error = lines.join(QLatin1Char('\n'));
    }
    return false;
}

const QStringList *Recipe_reader::keys_of(const QString &section) const
{
    for (const Section_keys &s : file_form)
        if (s.section == section)
            return &s.keys;
    return nullptr;
}

bool Recipe_reader::has_section(const QString &section) const
{
    return std::any_of(recipe_ini.sections.cbegin(), recipe_ini.sections.cend(),
                       [&](const Recipe_ini::Section &s) { return s.name == section; });
}

void Recipe_reader::fail(int line, const QString &section, const QString &key, const QString &what)
{
    const QString where = section.isEmpty() ? key
                          : key.isEmpty()   ? QStringLiteral("[%1]").arg(section)
                                            : QStringLiteral("[%1] %2").arg(section, key);
    errors << Error{line, QStringLiteral("%1:%2: %3: %4")
                               .arg(QDir::toNativeSeparators(recipe_path))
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
    for (const Recipe_ini::Section &s : recipe_ini.sections) {
        if (!keys_of(s.name)) {
            QStringList known;
            for (const Section_keys &k : file_form)
                known << k.section;
            fail(s.line, s.name, QString(),
                 tr("неизвестный раздел (известны: %1)")
                     .arg(known.join(QStringLiteral(", "))));
        }
        else if (first_section_line.contains(s.name))
            fail(s.line, s.name, QString(),
                 tr("задан дважды (впервые в строке %1)")
                     .arg(first_section_line.value(s.name)));
        else
            first_section_line.insert(s.name, s.line);
    }
    for (const Recipe_ini::Malformed &m : recipe_ini.malformed)
        fail(m.line, m.section, QString(),
             tr("строка не вида [раздел] и не вида ключ = значение: %1").arg(m.text));
    QHash<QString, int> first_key_line;
    for (const Recipe_ini::Entry &e : recipe_ini.entries) {
        if (e.section.isEmpty()) {
            fail(e.line, QString(), e.key, tr("вне всякого раздела"));
            continue;
        }
        const QStringList *keys = keys_of(e.section);
        if (!keys)
            continue; // the section is reported once
        if (e.section != QLatin1String("checks") && !keys->contains(e.key)) {
            fail(e, tr("неизвестный ключ (известны: %1)")
                        .arg(keys->join(QStringLiteral(", "))));
            continue;
        }
        const QString name = e.section + QLatin1Char(' ') + e.key;
        if (first_key_line.contains(name))
            fail(e, tr("задан дважды (впервые в строке %1)")
                        .arg(first_key_line.value(name)));
        else
            first_key_line.insert(name, e.line);
        if (e.value.isEmpty())
            fail(e, tr("нет значения"));
    }
}

// The first well-formed entry of a key that has a value.
const Recipe_ini::Entry *Recipe_reader::find(const QString &section, const QString &key) const
{
    for (const Recipe_ini::Entry &e : recipe_ini.entries)
        if (e.section == section && e.key == key)
            return e.value.isEmpty() ? nullptr : &e;
    return nullptr;
}
bool Recipe_reader::given(const QString &section, const QString &key) const
{
    return std::any_of(
        recipe_ini.entries.cbegin(), recipe_ini.entries.cend(),
        [&](const Recipe_ini::Entry &e) { return e.section == section && e.key == key; });
}
int Recipe_reader::section_line(const QString &section) const
{
    for (const Recipe_ini::Section &s : recipe_ini.sections)
        if (s.name == section)
            return s.line;
    return 1;
}

QString Recipe_reader::absolute(const QString &value) const
{
    return QDir::cleanPath(recipe_folder.absoluteFilePath(value));
}

// A whole number in min..max from `key`, or nothing (the mistake reported).
std::optional<int> Recipe_reader::bounded(const Recipe_ini::Entry &e, int min, int max, const QString &what)
{
    const std::optional<int> n = whole_number(e.value);
    if (!n || *n < min || *n > max) {
        fail(e, tr("%1, а не «%2»").arg(what, e.value));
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
                 tr("не задан: рецепт всегда называет тип устройства, для которого написан"));
        return;
    }
    const std::optional<int> code = whole_number(type->value);
    Unit_capabilities caps;
    if (!code || *code < 0 || *code > 255 ||
        !Unit_capabilities::for_unit_type(uint8_t(*code), caps)) {
        fail(*type, tr("неизвестный тип устройства «%1» (известны: %2)")
                        .arg(type->value, known_unit_types()));
        return;
    }
    result.unit_type = *code;
}

void Recipe_reader::read_firmware_section()
{
    const QString section = QStringLiteral("firmware");
    const Recipe_ini::Entry *file = find(section, QStringLiteral("file"));
    const Recipe_ini::Entry *version = find(section, QStringLiteral("version"));
    if (file) {
        result.firmware_file = absolute(file->value);
        if (const QString problem = read_firmware(result.firmware_file, result.firmware);
            !problem.isEmpty()) {
            fail(*file, problem);
            result.firmware.clear();
        }
        if (!version && !given(section, QStringLiteral("version")))
            fail(file->line, section, QStringLiteral("version"),
                 tr("не задан: вместе с файлом задаётся версия, которую устройство должно "
                    "сообщить после обновления"));
    }
    if (!version)
        return;
    if (!file && !given(section, QStringLiteral("file")))
        fail(*version, tr("задан без file: обновлять не на что"));
    const int size = catalogue_entry(catalogue_index_of(live_param::firmware_version)).size;
    if (version->value.size() > size)
        fail(*version,
             tr("длиннее %1 символов, которые сообщает устройство").arg(size));
    result.firmware_version = version->value;
}

void Recipe_reader::read_settings()
{
    const QString section = QStringLiteral("settings");
    const Recipe_ini::Entry *templ = find(section, QStringLiteral("template"));
    if (templ) {
        result.template_file = absolute(templ->value);
        if (const QString problem = read_template(
                result.template_file, uint8_t(result.unit_type), result.template_stream);
            !problem.isEmpty()) {
            fail(*templ, problem);
            result.template_stream.clear();
        }
    }
    if (const Recipe_ini::Entry *patch = find(section, QStringLiteral("patch")))
        read_patch(*patch);
    const Recipe_ini::Entry *keep = find(section, QStringLiteral("keep"));
    if (!keep)
        return;
    if (!templ && !given(section, QStringLiteral("template")) &&
        !given(section, QStringLiteral("patch")))
        fail(*keep, tr("задан без template и patch: не записывается ничего, что могло бы "
                       "заменить эти настройки"));
    read_keep(*keep);
}

// A patch names only the settings to change, as text: the unit keeps every other one as it
// holds it. A signed settings file holds all of a unit's settings, so it is a template.
void Recipe_reader::read_patch(const Recipe_ini::Entry &patch)
{
    result.patch_file = absolute(patch.value);
    const QString shown = QDir::toNativeSeparators(result.patch_file);
    QByteArray bytes;
    if (const User_file::Problem problem =
            User_file::read(result.patch_file, max_template_text_size, bytes);
        problem != User_file::Problem::none)
        return fail(patch, file_problem(problem, result.patch_file));
    int bad_line = 0;
    const std::optional<QString> text = settings_text_of(bytes, bad_line);
    QString problem;
    if (bad_line > 0)
        problem = not_utf8_line(bad_line);
    else if (!text || !is_settings_text(*text))
        problem = tr("patch — это настройки в виде текста, который начинается с «unit-type N» "
                     "и называет только изменяемые настройки");
    else
        problem = read_template_text(*text, uint8_t(result.unit_type), result.patch_stream);
    if (problem.isEmpty() && result.unit_type)
        problem = foreign_settings(result.patch_stream, uint8_t(result.unit_type));
    if (problem.isEmpty())
        return;
    result.patch_stream.clear();
    fail(patch, QStringLiteral("%1: %2").arg(shown, problem));
}

void Recipe_reader::read_keep(const Recipe_ini::Entry &keep)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,5})(?:/(\\d{1,5}))?$"));
    const QSet<uint32_t> known =
        result.unit_type ? settings_of(uint8_t(result.unit_type)) : QSet<uint32_t>();
    QSet<uint16_t> known_ids;
    for (uint32_t key : known)
        known_ids.insert(uint16_t(key >> 16));
    QStringList malformed, unknown;
    for (const QString &item : list_items(keep.value)) {
        const QRegularExpressionMatch m = form.match(item);
        const uint id = m.captured(1).toUInt();
        const uint subid = m.captured(2).toUInt();
        if (!m.hasMatch() || id > 0xFFFF || subid > 0xFFFF) {
            malformed << tr("«%1»").arg(item);
            continue;
        }
        Provision_recipe::Setting_key key;
        key.id = uint16_t(id);
        if (!m.captured(2).isEmpty())
            key.subid = uint16_t(subid);
        const bool exists =
            key.subid ? known.contains(uint32_t(id) << 16 | subid) : known_ids.contains(key.id);
        if (result.unit_type && !exists)
            unknown << item;
        result.keep << key;
    }
    if (!malformed.isEmpty())
        fail(keep, tr("принимает ID или ID/SUBID через запятую, а не %1")
                       .arg(malformed.join(QStringLiteral(", "))));
    if (!unknown.isEmpty())
        fail(keep, tr("у устройства типа %1 нет таких настроек: %2")
                       .arg(result.unit_type)
                       .arg(unknown.join(QStringLiteral(", "))));
}

void Recipe_reader::read_can()
{
    const Recipe_ini::Entry *update = find(QStringLiteral("can"), QStringLiteral("update"));
    if (!update)
        return;
    if (update->value == QLatin1String("none"))
        result.can_update = Provision_recipe::Can_update::none;
    else if (update->value == QLatin1String("latest"))
        result.can_update = Provision_recipe::Can_update::latest;
    else if (const std::optional<int> version =
                 bounded(*update, 0, max_can_version,
                         tr("принимает none, latest или номер версии от 0 до %1")
                             .arg(max_can_version))) {
        result.can_update = Provision_recipe::Can_update::version;
        result.can_version = *version;
    }
    if (result.can_update != Provision_recipe::Can_update::none)
        check_can_update(*update);
}

// A CAN update the units cannot take, or cannot get without the service's account, is a
// mistake of the file, found before any unit is written to.
void Recipe_reader::check_can_update(const Recipe_ini::Entry &update)
{
    Unit_capabilities caps;
    if (result.unit_type && Unit_capabilities::for_unit_type(uint8_t(result.unit_type), caps) &&
        !caps.has_can)
        fail(update, tr("у устройства типа %1 нет CAN-процессора: обновлять нечего (none "
                        "пропускает этот шаг)")
                         .arg(result.unit_type));
    const Program_settings &settings = Program_settings::instance();
    QStringList missing;
    if (settings.canlog_address.isEmpty())
        missing << QStringLiteral("canlog/address");
    if (settings.canlog_login.isEmpty())
        missing << QStringLiteral("canlog/login");
    if (!missing.isEmpty())
        fail(update, tr("учётная запись CAN-LOG в настройках программы не задана (%1 в %2)")
                         .arg(missing.join(QStringLiteral(", ")),
                              QDir::toNativeSeparators(Program_settings::default_path())));
}

void Recipe_reader::read_checks()
{
    for (const Recipe_ini::Entry &e : recipe_ini.entries) {
        if (e.section != QLatin1String("checks") || e.value.isEmpty())
            continue;
        const std::optional<int> id = whole_number(e.key);
        if (!id || *id < 0 || *id > 0xFFFF || catalogue_index_of(uint16_t(*id)) < 0) {
            fail(e, tr("нет такого параметра состояния"));
            continue;
        }
        Provision_recipe::Check check;
        check.id = uint16_t(*id);
        check.expected = e.value;
        if (read_expected(e, check))
            result.checks << check;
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
            fail(e, tr("параметр состояния %1 — число: принимает MIN..MAX или число с "
                       "десятичной точкой, а не «%2»")
                        .arg(check.id)
                        .arg(e.value));
            return false;
        }
        check.text = e.value;
        return true;
    }
    const std::optional<double> min = number(low), max = number(high);
    if (!min || !max) {
        fail(e, tr("MIN..MAX — это два числа, а не «%1»").arg(e.value));
        return false;
    }
    if (*min > *max) {
        fail(e, tr("MIN больше MAX в «%1»").arg(e.value));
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
        fail(*printer, tr("задайте folder или printer, но не оба"));
        return;
    }
    if (!folder && !printer) {
        if (!given(section, QStringLiteral("folder")) &&
            !given(section, QStringLiteral("printer")))
            fail(section_line(section), section, QString(),
                 tr("нужен folder = ПАПКА или printer = ИМЯ"));
        return;
    }
    if (printer) {
        result.label_printer = printer->value;
        return;
    }
    result.label_folder = absolute(folder->value);
    const QFileInfo info(result.label_folder);
    if (!info.exists())
        fail(*folder, no_folder(result.label_folder));
    else if (!info.isDir())
        fail(*folder, tr("%1 — не папка").arg(QDir::toNativeSeparators(result.label_folder)));
}

void Recipe_reader::read_label_model()
{
    const QString section = QStringLiteral("label");
    const Recipe_ini::Entry *model = find(section, QStringLiteral("model"));
    if (!model) {
        if (!given(section, QStringLiteral("model")))
            fail(section_line(section), section, QStringLiteral("model"),
                 tr("не задан: модель этикетки для печати"));
        return;
    }
    const QList<int> models = known_label_models();
    const std::optional<int> code = whole_number(model->value);
    if (!code || !models.contains(*code)) {
        QStringList names;
        for (int m : models)
            names << QString::number(m);
        fail(*model, tr("неизвестная модель этикетки «%1» (известны: %2)")
                         .arg(model->value, names.join(QStringLiteral(", "))));
        return;
    }
    result.label_model = *code;
}

void Recipe_reader::read_run()
{
    const QString section = QStringLiteral("run");
    if (const Recipe_ini::Entry *e = find(section, QStringLiteral("parallel")))
        if (const std::optional<int> n = bounded(
                *e, 1, max_parallel,
                tr("принимает число устройств от 1 до %1").arg(max_parallel)))
            result.parallel = *n;
    if (const Recipe_ini::Entry *e = find(section, QStringLiteral("retries")))
        if (const std::optional<int> n =
                bounded(*e, 0, max_retries,
                        tr("принимает число от 0 до %1").arg(max_retries)))
            result.retries = *n;
    if (const Recipe_ini::Entry *e = find(section, QStringLiteral("deadline")))
        if (const std::optional<int> n =
                bounded(*e, 1, 999999999,
                        tr("принимает целое число секунд больше 0")))
            result.deadline_s = *n;
    if (const Recipe_ini::Entry *e = find(section, QStringLiteral("lease")))
        if (const std::optional<int> n =
                bounded(*e, 1, Lease::max_term_s,
                        tr("принимает целое число секунд от 1 до %1")
                            .arg(Lease::max_term_s)))
            result.lease_s = *n;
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
            fail(e, tr("не адрес вида postgresql://[USER@]HOST[:PORT]/DATABASE"));
        else if (!Store_location::parse(e.value, location, problem))
            fail(e, problem);
        result.store = e.value;
        return;
    }
    if (e.value.contains(QLatin1String("://"))) {
        fail(e, tr("принимает адрес postgresql:// или путь к файлу"));
        return;
    }
    result.store = absolute(e.value);
    const QFileInfo info(result.store);
    if (info.exists() && !info.isFile())
        fail(e, file_problem(User_file::Problem::not_regular, result.store));
    else if (!info.exists() && !info.absoluteDir().exists())
        fail(e, no_folder(info.absolutePath()));
}

void Recipe_reader::read_station()
{
    const QString section = QStringLiteral("station");
    const Recipe_ini::Entry *serial = find(section, QStringLiteral("serial"));
    const Recipe_ini::Entry *relay = find(section, QStringLiteral("relay"));
    const Recipe_ini::Entry *units = find(section, QStringLiteral("units"));
    if (serial && relay)
        fail(*relay, tr("задайте serial или relay, но не оба"));
    if (serial)
        read_station_serial(*serial);
    if (relay)
        read_station_relay(*relay);
    if (units && !relay && !given(section, QStringLiteral("relay")))
        fail(*units, tr("задан без relay"));
    else if (units)
        read_station_units(*units);
    if (const Recipe_ini::Entry *e = find(section, QStringLiteral("autostart"))) {
        if (e->value == QLatin1String("true") || e->value == QLatin1String("false"))
            result.station_autostart = e->value == QLatin1String("true");
        else
            fail(*e, tr("принимает true или false, а не «%1»").arg(e->value));
    }
}

// Port names stay as written: they name ports (a stable /dev/serial/by-path/... path or a
// port name), not files beside the recipe.
void Recipe_reader::read_station_serial(const Recipe_ini::Entry &e)
{
    QStringList ports;
    for (const QString &port : list_items(e.value)) {
        if (port.isEmpty()) {
            fail(e, tr("пустой порт в списке"));
            return;
        }
        if (ports.contains(port)) {
            fail(e, tr("%1 назван дважды").arg(port));
            return;
        }
        ports << port;
    }
    result.station_serial = ports;
}

void Recipe_reader::read_station_relay(const Recipe_ini::Entry &e)
{
    const int colon = e.value.lastIndexOf(QLatin1Char(':'));
    const QString host = colon < 0 ? QString() : e.value.left(colon).trimmed();
    const std::optional<int> port =
        colon < 0 ? std::nullopt : whole_number(e.value.mid(colon + 1).trimmed());
    if (host.isEmpty() || !port || *port < 1 || *port > 65535) {
        fail(e, tr("принимает HOST:PORT (порт от 1 до 65535), а не «%1»").arg(e.value));
        return;
    }
    result.station_relay = e.value;
}

void Recipe_reader::read_station_units(const Recipe_ini::Entry &e)
{
    if (e.value == QLatin1String("all"))
        return;
    QStringList ids;
    for (const QString &id : list_items(e.value)) {
        if (id.isEmpty() || id == QLatin1String("all")) {
            fail(e, tr("принимает all или номера устройств на сервере через запятую"));
            return;
        }
        if (!ids.contains(id))
            ids << id;
    }
    result.station_units = ids;
}
