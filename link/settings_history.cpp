/*
 * Stores a unit's settings stream as a signed image in a folder per IMEI and lists what is stored
 * there. keep() checks limit, IMEI and key, writes the file and then calls prune(), which deletes
 * what entries() lists beyond the limit. No index is held in memory: entries() reads the folder
 * anew and entry_of() rebuilds time, event and unit type from each name. The stamp format, the
 * event table and the name pattern must therefore change together, or stored files drop out of
 * both the list and the pruning.
 */
#include "settings_history.h"

#include "settings_image.h"
#include "user_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace
{

// Indexed by the numeric value of Event, both when keep() builds a name and when event_named()
// reads one, so the order has to be that of the enum. A changed spelling makes files already
// stored under the old one unrecognisable.
const char *const event_names[] = {
    "read", "written", "written-partly", "written-unverified", "before-firmware", "after-firmware"};
constexpr int event_count = int(sizeof event_names / sizeof *event_names);
// Fixed-width fields from year down to millisecond make the order of names the order of time,
// which entries() builds on. The quoted Z is plain text to Qt, not a time zone.
const QString stamp_format = QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'");

std::optional<Settings_history::Event> event_named(const QString &name)
{
    for (int i = 0; i < event_count; ++i)
        if (name == QLatin1String(event_names[i]))
            return Settings_history::Event(i);
    return std::nullopt;
}

std::optional<Settings_history::Entry> entry_of(const QFileInfo &file)
{
    // The captures are time stamp, event and unit type. The optional "_2" that keep() appends when
    // a name is taken is matched but not captured.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{8}T\\d{6}\\.\\d{3}Z)_([a-z-]+)_(\\d{1,3})(?:_\\d+)?\\.zsf$"));
    const QRegularExpressionMatch m = pattern.match(file.fileName());
    if (!m.hasMatch() || !file.isFile())
        return std::nullopt;
    const std::optional<Settings_history::Event> event = event_named(m.captured(2));
    QDateTime at = QDateTime::fromString(m.captured(1), stamp_format);
    // fromString() yields local time, as the Z is a literal. This relabels the same digits as UTC
    // without shifting the hour.
    at.setTimeSpec(Qt::UTC);
    // Three digits reach 999, but the type has to fit uint8_t: 300 would otherwise turn into 44.
    if (!event || !at.isValid() || m.captured(3).toUInt() > 255)
        return std::nullopt;
    return Settings_history::Entry{file.absoluteFilePath(), at, *event,
                                   uint8_t(m.captured(3).toUInt())};
}

} // namespace

Settings_history::Settings_history(const QString &data_folder, int keep)
    : root(QDir(data_folder).filePath(QStringLiteral("history"))), limit(keep)
{
}

Settings_history Settings_history::from_program_settings()
{
    const Program_settings &settings = Program_settings::instance();
    return Settings_history(settings.data_folder(), settings.history_keep);
}

bool Settings_history::is_imei(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,20}$"));
    return digits.match(text).hasMatch();
}

QString Settings_history::folder_of(const QString &imei) const
{
    return QDir(root).filePath(imei);
}

Settings_history::Kept Settings_history::keep(const QString &imei, const QByteArray &stream,
                                              Event event, uint8_t unit_type,
                                              const std::optional<Signing_key> &key,
                                              const QDateTime &at) const
{
    if (limit <= 0)
        return {Result::off, QString()};
    // Has to come before folder_of(), which joins the text to the root as it stands.
    if (!is_imei(imei))
        return {Result::not_an_imei, QString()};
    if (!key)
        return {Result::no_signing_key, QString()};
    const QDir folder(folder_of(imei));
    if (!QDir().mkpath(folder.path()))
        return {Result::cannot_write, folder.path()};
    const QString stem = at.toUTC().toString(stamp_format) + QLatin1Char('_') +
                         QLatin1String(event_names[int(event)]) + QLatin1Char('_') +
                         QString::number(unit_type);
    QString path = folder.filePath(stem + QStringLiteral(".zsf"));
    // Tries "stem.zsf", then "stem_2.zsf", "stem_3.zsf" and so on until a name is free, so an
    // existing entry is not overwritten.
    for (int n = 2; QFileInfo::exists(path); ++n) // two in the same millisecond
        path = folder.filePath(stem + QStringLiteral("_%1.zsf").arg(n));
    const QByteArray image =
        settings_image::sign(settings_image::header("SETTINGS") + stream, *key);
    if (User_file::write(path, image) != User_file::Problem::none)
        return {Result::cannot_write, path};
    // Runs only after a successful write, so a failed one costs no older entry.
    prune(imei);
    return {Result::kept, path};
}

void Settings_history::prune(const QString &imei) const
{
    const QVector<Entry> all = entries(imei);
    // The list is newest first, so the indexes from `limit` on are the oldest: with a limit of 3
    // and 5 entries, 3 and 4 go. A file that could not be removed is tried again at the next
    // keep().
    for (int i = limit; i < all.size(); ++i)
        QFile::remove(all[i].path);
}

QVector<Settings_history::Entry> Settings_history::entries(const QString &imei) const
{
    QVector<Entry> found;
    if (!is_imei(imei))
        return found;
    const QFileInfoList files =
        QDir(folder_of(imei)).entryInfoList({QStringLiteral("*.zsf")}, QDir::Files, QDir::Name);
    // Names arrive in ascending order and prepending turns them newest first. Files whose names do
    // not parse are passed over, so they are not pruned either.
    for (const QFileInfo &file : files)
        if (const std::optional<Entry> entry = entry_of(file))
            found.prepend(*entry);
    return found;
}

QStringList Settings_history::imeis() const
{
    QStringList found;
    for (const QString &name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (is_imei(name))
            found << name;
    return found;
}

QString Settings_history::event_text(Event event)
{
    switch (event) {
    case Event::read:
        return tr("Считаны с устройства");
    case Event::written:
        return tr("Записаны и проверены");
    case Event::written_partly:
        return tr("Записаны, устройство приняло не все");
    case Event::written_unverified:
        return tr("Записаны без проверки");
    case Event::before_firmware:
        return tr("Перед обновлением ПО");
    case Event::after_firmware:
        return tr("После обновления ПО");
    }
    return QString();
}

QString Settings_history::outcome_text(const Kept &kept)
{
    switch (kept.result) {
    case Result::kept:
    case Result::off:
        return QString();
    case Result::no_signing_key:
        return tr("История настроек не сохранена: не задан ключ подписи");
    case Result::not_an_imei:
        return tr("История настроек не сохранена: IMEI устройства не считан или не из цифр");
    case Result::cannot_write:
        return tr("История настроек не сохранена: не удается записать %1")
            .arg(QDir::toNativeSeparators(kept.path));
    }
    return QString();
}
