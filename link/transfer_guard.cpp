/*
 * Decides whether a record's settings may be uploaded or saved and whether a CAN processor update
 * may go ahead, and words the reason when not. The refusal functions and the firmware reader
 * return an empty string for "go ahead" and translated text otherwise, so callers test the text.
 * Upload and save look first for a record never filled, then for settings still unfilled, then for
 * values that break a rule. Files come in through User_file with a size limit; its problems and
 * the verdicts on settings images are turned into text by the two functions at the end.
 */
#include "transfer_guard.h"

#include "device_config.h"
#include "own_setting.h"
#include "setting_rules.h"
#include "settings_catalogue.h"
#include "state_catalogue.h"
#include "tcan_boot_inf.h"

#include <QDir>

namespace
{

// Never read from a unit nor loaded from a file: the access PIN is still empty. (New settings
// with an empty PIN are filled: their PIN is named as a value that breaks its rule.)
bool never_filled(Device_config &record)
{
    // An empty array and a zero first byte both count as no PIN. The isEmpty() test has to come
    // first, because at(0) needs at least one byte.
    const QByteArray pin = record.read_setting_value(own_setting::access_pin, 0);
    return (pin.isEmpty() || pin.at(0) == 0) && !record.is_filled(own_setting::access_pin, 0);
}

} // namespace

// The result doubles as the index into a field's captions, so it must stay 0 or 1. Any translation
// other than the Russian word gives 1.
int Transfer_guard::text_language()
{
    // The English translation renders this as "English"; untranslated it stays Russian.
    return tr("Русский", "the language of the texts") == QStringLiteral("Русский") ? 0 : 1;
}

QString Transfer_guard::invalid_values(Device_config &record)
{
    const QVector<setting_rules::Invalid_field> invalid = setting_rules::invalid_fields(record);
    if (invalid.isEmpty())
        return QString();
    const int language = text_language();
    const uint8_t unit_type = record.caps_type(); // the settings' type, with a unit or without
    QStringList named;
    for (const setting_rules::Invalid_field &f : invalid) {
        // Fallback name when the catalogue has no field at this offset: id 3251, subid 0, offset 4
        // gives "3251/0+4".
        QString caption = QStringLiteral("%1/%2+%3").arg(f.id).arg(f.subid).arg(f.offset);
        // An empty caption in the chosen language falls back to the Russian one at index 0.
        for (const Catalogue_field *field :
             Settings_catalogue::embedded().fields_of(unit_type, f.id, f.subid))
            if (field->offset == f.offset)
                caption = field->caption[language].isEmpty() ? field->caption[0]
                                                             : field->caption[language];
        // Both texts go in with one arg() call, so a "%1" or "%2" inside a caption is not taken
        // for a placeholder.
        named << QStringLiteral("%1 (%2)").arg(caption,
                                               setting_rules::describe(f.problem, language));
    }
    return named.join(QStringLiteral("; "));
}

// A refusal means the file must not be used; a doubt leaves the refusal empty and lets the caller
// decide. The image bytes are not cleared on a refusal, so look at the refusal before using them.
Transfer_guard::Settings_file
Transfer_guard::read_settings_file(const QString &path, const std::optional<Signing_key> &key)
{
    Settings_file file;
    file.file_problem = User_file::read(path, settings_image::max_image_size, file.image);
    if (file.file_problem != User_file::Problem::none) {
        file.refusal = file_text(file.file_problem, path);
        return file;
    }
    const settings_image::Check check = settings_image::check(file.image, key);
    file.records = check.records;
    switch (check.verdict) {
    case settings_image::Verdict::ok:
        break;
    // These two verdicts concern only the signature, so they raise a doubt instead of a refusal.
    case settings_image::Verdict::bad_signature:
    case settings_image::Verdict::no_key:
        file.doubt = image_text(check);
        break;
    // Every other verdict refuses the file, including any added to the enum later.
    default:
        file.refusal = image_text(check);
        break;
    }
    return file;
}

// Rule-breaking values are not looked at here, so true does not mean that upload_refusal will be
// empty.
bool Transfer_guard::holds_unit_settings(Device_config &record)
{
    return !never_filled(record) && record.unfilled_settings() == 0;
}

QString Transfer_guard::upload_refusal(Device_config &record)
{
    // Comes before the count so that a record with nothing in it gets this plain text.
    if (never_filled(record))
        return tr("Попытка передачи пустых настроек");
    // The count is passed as tr()'s last argument, which replaces %n and selects the plural form.
    if (const int unfilled = record.unfilled_settings(); unfilled > 0)
        return tr("Настройки не переданы: часть настроек этого типа устройства (%n) не считана с "
                  "устройства и не загружена из файла",
                  nullptr, unfilled);
    if (const QString invalid = invalid_values(record); !invalid.isEmpty())
        return tr("Настройки не переданы: неверные значения: %1").arg(invalid);
    return QString();
}

// Makes the same checks in the same order as upload_refusal; a rule changed in one has to be
// changed in the other to keep them in step.
QString Transfer_guard::save_refusal(Device_config &record)
{
    if (never_filled(record))
        return tr("Попытка сохранения пустых настроек");
    if (const int unfilled = record.unfilled_settings(); unfilled > 0)
        return tr("Настройки не сохранены: часть настроек этого типа устройства (%n) не считана "
                  "с устройства и не загружена из файла",
                  nullptr, unfilled);
    if (const QString invalid = invalid_values(record); !invalid.isEmpty())
        return tr("Настройки не сохранены: неверные значения: %1").arg(invalid);
    return QString();
}

QString Transfer_guard::can_update_refusal(Device_config &record)
{
    // Held to the end so that the read mark and the copied bytes belong to the same moment.
    std::lock_guard<std::recursive_mutex> guard(record.lock());
    if (!record.caps().has_can)
        return tr("У этого устройства нет CAN-процессора");
    const uint8_t *storage = record.live_storage(live_param::can_info);
    TCan_boot_inf info;
    record.copy_out(storage, &info, sizeof info);
    // Both conditions are needed: the mark tells that the value was read, while the valid byte
    // (offset 22 of the 36) tells whether it holds information. A block that was read but has 0
    // there is still refused.
    if (!*record.read_mark(storage) || !info.valid)
        return tr("Информация о CAN-процессоре не считана с устройства: обновление ПО "
                  "CAN-процессора невозможно");
    return QString();
}

// file_problem may be null. An empty file gives a refusal text while *file_problem is none, so
// success is judged by the returned text.
QString Transfer_guard::read_firmware(const QString &path, QByteArray &bytes,
                                      User_file::Problem *file_problem)
{
    const User_file::Problem problem = User_file::read(path, max_firmware_size, bytes);
    if (file_problem)
        *file_problem = problem;
    // Handled ahead of the general texts because this one names the size limit.
    if (problem == User_file::Problem::too_large)
        return tr("Файл прошивки слишком велик: больше %1 байт").arg(max_firmware_size);
    if (problem != User_file::Problem::none)
        return file_text(problem, path);
    if (bytes.isEmpty())
        return tr("Файл прошивки пуст: %1").arg(QDir::toNativeSeparators(path));
    return QString();
}

QString Transfer_guard::file_text(User_file::Problem problem, const QString &path)
{
    const QString name = QDir::toNativeSeparators(path);
    switch (problem) {
    // Leaves the switch and gives the empty string, as Verdict::ok does in image_text.
    case User_file::Problem::none:
        break;
    case User_file::Problem::not_found:
        return tr("Файл не найден: %1").arg(name);
    case User_file::Problem::not_regular:
        return tr("%1 не является обычным файлом (папка, устройство или канал): он не "
                  "используется")
            .arg(name);
    case User_file::Problem::unreadable:
        return tr("Не удается прочитать файл: %1").arg(name);
    case User_file::Problem::too_large:
        return tr("Файл слишком велик: %1").arg(name);
    case User_file::Problem::no_folder:
        return tr("Папка не существует: %1").arg(name);
    case User_file::Problem::cannot_write:
        return tr("Не удается записать файл: %1").arg(name);
    }
    return QString();
}

QString Transfer_guard::image_text(const settings_image::Check &check)
{
    using settings_image::Verdict;
    switch (check.verdict) {
    case Verdict::ok:
        break;
    case Verdict::empty:
        return tr("Файл настроек пуст");
    case Verdict::too_short:
        return tr("Файл настроек обрезан: в нем нет даже заголовка");
    case Verdict::too_large:
        return tr("Файл настроек слишком велик");
    case Verdict::bad_header:
        return tr("Это не файл настроек: нет заголовка SETTINGS");
    case Verdict::bad_record:
        return tr("Файл настроек поврежден: запись на смещении %1 обрезана или неверной длины")
            .arg(check.bad_record_offset);
    case Verdict::no_records:
        return tr("В файле настроек нет ни одной настройки");
    case Verdict::bad_signature:
        return tr("Файл настроек поврежден или подписан другим ключом");
    case Verdict::no_key:
        return tr("Подпись файла настроек нельзя проверить: не задан ключ подписи "
                  "(signing/key)");
    }
    return QString();
}
