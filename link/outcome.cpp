#include "outcome.h"

#include <QCoreApplication>

// The texts are the worker's status texts and keep its translation context.
namespace
{

// Translates a literal that comes from the table at run time. The extraction tool can't see
// through the variable, so the table marks its literals with QT_TRANSLATE_NOOP, and the context
// there must be the same as here.
QString text(const char *source)
{
    return QCoreApplication::translate("usb_handler", source);
}

// One row of texts per command, kept as untranslated pointers because the table is static and may
// exist before a translator is installed. A null pointer means the command has no wording for that
// case, and unit_command_text() then uses the general text.
struct Command_texts {
    Unit_command_kind command;
    const char *sent;
    const char *failed;
    const char *no_hardware;
};

// The commands that end the link have no failure text of their own and need no hardware.
const Command_texts command_texts[] = {
    {Unit_command_kind::restart,
     QT_TRANSLATE_NOOP("usb_handler",
                       "Отправлена команда на перезагрузку устройства - устройство отключено"),
     nullptr, nullptr},
    {Unit_command_kind::clear_black_box,
     QT_TRANSLATE_NOOP("usb_handler",
                       "Отправлена команда на очистку черного ящика - устройство отключено"),
     nullptr, nullptr},
    {Unit_command_kind::factory_reset,
     QT_TRANSLATE_NOOP("usb_handler",
                       "Отправлена команда на сброс к заводским настройкам - устройство отключено"),
     nullptr, nullptr},
    {Unit_command_kind::take_photo,
     QT_TRANSLATE_NOOP("usb_handler", "Отправлена команда \"Сделать фото\""),
     QT_TRANSLATE_NOOP("usb_handler", "Ошибка выполнения команды \"Сделать фото\""),
     QT_TRANSLATE_NOOP("usb_handler",
                       "Команда \"Сделать фото\" не отправлена: у устройства нет фотокамеры")},
    {Unit_command_kind::flash_turn_signals,
     QT_TRANSLATE_NOOP("usb_handler", "Отправлена команда \"Моргнуть поворотниками\""),
     QT_TRANSLATE_NOOP("usb_handler", "Ошибка выполнения команды \"Моргнуть поворотниками\""),
     QT_TRANSLATE_NOOP(
         "usb_handler",
         "Команда \"Моргнуть поворотниками\" не отправлена: у устройства нет CAN-шины")},
    {Unit_command_kind::open_doors,
     QT_TRANSLATE_NOOP("usb_handler", "Отправлена команда \"Открыть двери\""),
     QT_TRANSLATE_NOOP("usb_handler", "Ошибка выполнения команды \"Открыть двери\""),
     QT_TRANSLATE_NOOP("usb_handler",
                       "Команда \"Открыть двери\" не отправлена: у устройства нет CAN-шины")},
    {Unit_command_kind::close_doors,
     QT_TRANSLATE_NOOP("usb_handler", "Отправлена команда \"Закрыть двери\""),
     QT_TRANSLATE_NOOP("usb_handler", "Ошибка выполнения команды \"Закрыть двери\""),
     QT_TRANSLATE_NOOP("usb_handler",
                       "Команда \"Закрыть двери\" не отправлена: у устройства нет CAN-шины")},
    {Unit_command_kind::open_driver_door,
     QT_TRANSLATE_NOOP("usb_handler", "Отправлена команда \"Открыть дверь водителя\""),
     QT_TRANSLATE_NOOP("usb_handler", "Ошибка выполнения команды \"Открыть дверь водителя\""),
     QT_TRANSLATE_NOOP(
         "usb_handler",
         "Команда \"Открыть дверь водителя\" не отправлена: у устройства нет CAN-шины")},
};

// What any request says when its kind has no word of its own for how it ended.
QString general_text(const Outcome &outcome)
{
    using R = Outcome_result;
    // The results listed here have fixed texts, and a reason in the outcome is ignored for them.
    // Only a result that reaches the default can show its reason.
    switch (outcome.result) {
    case R::done:
        return QCoreApplication::translate("usb_handler", "Запрос выполнен");
    case R::refused_by_unit:
        return QCoreApplication::translate("usb_handler", "Устройство отклонило запрос");
    case R::no_reply:
        return QCoreApplication::translate("usb_handler", "Устройство не отвечает");
    case R::damaged_reply:
        return QCoreApplication::translate("usb_handler", "Ответ устройства повреждён");
    case R::link_lost:
        return QCoreApplication::translate("usb_handler", "Связь с устройством потеряна");
    case R::cancelled:
        return QCoreApplication::translate("usb_handler", "Запрос отменён");
    case R::not_connected:
        return QCoreApplication::translate("usb_handler", "Устройство не подключено");
    case R::no_hardware:
        return QCoreApplication::translate("usb_handler",
                                           "У устройства нет оборудования для этого запроса");
    case R::transfer_failed:
        return QCoreApplication::translate("usb_handler", "Ошибка передачи данных");
    default:
        break;
    }
    // Reached, for example, by link_failed in a request other than connect or unit_list: the
    // reason is shown if there is one, otherwise a generic failure, so the text is not left empty
    // for want of a reason.
    return outcome.reason.isEmpty()
               ? QCoreApplication::translate("usb_handler", "Ошибка выполнения запроса")
               : outcome.reason;
}

QString connect_text(const Outcome &outcome)
{
    using R = Outcome_result;
    // While connecting, no_reply counts as a failed authorisation, and link_lost takes the "does
    // not answer" wording that general_text() gives to no_reply. Letting either fall through to
    // the default would change what the user is told.
    switch (outcome.result) {
    case R::done:
        return QCoreApplication::translate("usb_handler", "Устройство подключено");
    case R::unit_not_found:
        return QCoreApplication::translate("usb_handler", "Устройство не найдено");
    case R::unit_busy:
        return QCoreApplication::translate("usb_handler",
                                           "Устройство занято другим конфигуратором");
    case R::link_failed:
        // The reason replaces the generic text rather than being added to it, so it has to read as
        // a complete message.
        return outcome.reason.isEmpty()
                   ? QCoreApplication::translate("usb_handler", "Ошибка подключения")
                   : outcome.reason;
    // The step's own word ("Пин-код не задан", ...) comes just before.
    case R::pin_missing:
    case R::pin_refused:
    case R::no_reply:
        return QCoreApplication::translate("usb_handler", "Ошибка авторизации");
    case R::link_lost: // while the unit's type was read
        return QCoreApplication::translate("usb_handler", "Устройство не отвечает");
    case R::damaged_reply:
        return QCoreApplication::translate("usb_handler", "Не удалось прочитать тип устройства");
    case R::unknown_unit_type:
        // The number is substituted after translation, so a translated string must keep its %1 or
        // the type number is lost.
        return QCoreApplication::translate("usb_handler", "Неизвестный тип устройства: %1")
            .arg(outcome.number);
    default:
        return general_text(outcome);
    }
}

QString unit_list_text(const Outcome &outcome)
{
    switch (outcome.result) {
    case Outcome_result::link_failed: // the reason names the server tried
        return outcome.reason.isEmpty()
                   ? QCoreApplication::translate("usb_handler", "Невозможно соединиться с сервером")
                   : outcome.reason;
    case Outcome_result::no_reply:
        return QCoreApplication::translate("usb_handler", "Сервер не прислал список устройств");
    default:
        return general_text(outcome);
    }
}

QString read_settings_text(const Outcome &outcome)
{
    // Only the results whose text should name the settings are worded here; a missing or damaged
    // reply, for instance, reads the same as for other requests.
    switch (outcome.result) {
    case Outcome_result::done:
        return QCoreApplication::translate("usb_handler", "Настройки загружены");
    case Outcome_result::cancelled:
        return QCoreApplication::translate("usb_handler", "Загрузка настроек отменена");
    case Outcome_result::transfer_failed:
        return QCoreApplication::translate("usb_handler", "Ошибка загрузки настроек");
    default:
        return general_text(outcome);
    }
}

QString write_settings_text(const Outcome &outcome)
{
    using R = Outcome_result;
    switch (outcome.result) {
    case R::done:
        return outcome.verification
                   ? QCoreApplication::translate("usb_handler", "Настройки переданы и проверены")
                   : QCoreApplication::translate("usb_handler", "Настройки переданы");
    case R::not_taken: {
        const int not_taken = outcome.verification ? outcome.verification->mismatches.size() : 0;
        return QCoreApplication::translate("usb_handler",
                                           "Устройство приняло не все настройки (не принято: %n)",
                                           nullptr, not_taken);
    }
    case R::not_verified: // the reason says when the link went before the read-back began
        return !outcome.reason.isEmpty()
                   ? outcome.reason
                   : QCoreApplication::translate(
                         "usb_handler",
                         "Настройки переданы, но не проверены: ошибка чтения настроек");
    case R::verify_cancelled:
        return QCoreApplication::translate("usb_handler", "Проверка настроек отменена");
    case R::cancelled:
        return QCoreApplication::translate("usb_handler", "Передача настроек отменена");
    case R::transfer_failed:
        return QCoreApplication::translate("usb_handler", "Ошибка передачи настроек");
    default:
        return general_text(outcome);
    }
}

QString firmware_text(const Outcome &outcome)
{
    switch (outcome.result) {
    case Outcome_result::done:
        return QCoreApplication::translate("usb_handler",
                                           "Прошивка успешно загружена - устройство отключено");
    case Outcome_result::cancelled:
        return QCoreApplication::translate("usb_handler", "Передача прошивки отменена");
    case Outcome_result::transfer_failed:
        return QCoreApplication::translate("usb_handler", "Ошибка загрузки прошивки");
    // Firmware_round_trip gives this result when its return bound runs out. It copies the upload's
    // outcome and changes only the result, so the kind is still firmware and describe() arrives
    // here.
    case Outcome_result::unit_not_back:
        return QCoreApplication::translate("usb_handler",
                                           "Устройство не вернулось после обновления прошивки");
    default:
        return general_text(outcome);
    }
}

QString log_text(const Outcome &outcome)
{
    // Worded apart from the other downloads so that the text names the LOG file; a lost link or a
    // missing reply still gets the general wording.
    switch (outcome.result) {
    case Outcome_result::done:
        return QCoreApplication::translate("usb_handler", "LOG файл успешно загружен");
    case Outcome_result::cancelled:
        return QCoreApplication::translate("usb_handler", "Загрузка LOG-файла отменена");
    case Outcome_result::transfer_failed:
        return QCoreApplication::translate("usb_handler", "Ошибка загрузки LOG-файла");
    default:
        return general_text(outcome);
    }
}

// Looks up the command's row and picks a column by result. For no_reply, take_photo gives its own
// failure text, while restart has a null there and ends with the general "Устройство не отвечает".
QString unit_command_text(const Outcome &outcome)
{
    for (const Command_texts &texts : command_texts) {
        if (texts.command != outcome.command)
            continue;
        const char *source = nullptr;
        switch (outcome.result) {
        case Outcome_result::done:
            source = texts.sent;
            break;
        // These three results share one text: for a command the user learns that it failed, not
        // whether the unit was silent, refused or sent a damaged reply.
        case Outcome_result::no_reply:
        case Outcome_result::refused_by_unit:
        case Outcome_result::damaged_reply:
            source = texts.failed;
            break;
        case Outcome_result::no_hardware:
            source = texts.no_hardware;
            break;
        default:
            break;
        }
        // With no text chosen the loop runs on, but each command has a single row, so nothing else
        // matches and general_text() answers. A command missing from the table ends the same way.
        if (source)
            return text(source);
    }
    return general_text(outcome);
}

QString can_info_text(const Outcome &outcome)
{
    // Only a damaged reply is worded specially; even success gets the general text.
    if (outcome.result == Outcome_result::damaged_reply)
        return QCoreApplication::translate("usb_handler",
                                           "Ошибка получения информации о CAN процессоре");
    return general_text(outcome);
}

QString can_firmware_text(const Outcome &outcome)
{
    // Unlike firmware_text(), the success text here does not say that the unit was disconnected.
    switch (outcome.result) {
    case Outcome_result::done:
        return QCoreApplication::translate("usb_handler",
                                           "ПО CAN-процессора передано на устройство");
    case Outcome_result::cancelled:
        return QCoreApplication::translate("usb_handler", "Передача ПО отменена");
    case Outcome_result::transfer_failed:
        return QCoreApplication::translate("usb_handler", "Ошибка передачи ПО на устройство");
    default:
        return general_text(outcome);
    }
}

} // namespace

QString describe(const Outcome &outcome)
{
    // A guard's refusal or a file problem is explained by its reason whatever the request, so this
    // test comes before the choice by kind. With an empty reason the outcome goes on through its
    // kind to general_text() and ends as the generic error.
    if (!outcome.reason.isEmpty() && (outcome.result == Outcome_result::refused_by_guard ||
                                      outcome.result == Outcome_result::file_problem))
        return outcome.reason;
    switch (outcome.kind) {
    case Request_kind::connect:
        return connect_text(outcome);
    case Request_kind::unit_list:
        return unit_list_text(outcome);
    case Request_kind::read_settings:
        return read_settings_text(outcome);
    case Request_kind::write_settings:
        return write_settings_text(outcome);
    case Request_kind::firmware:
        return firmware_text(outcome);
    case Request_kind::log:
        return log_text(outcome);
    case Request_kind::unit_command:
        return unit_command_text(outcome);
    case Request_kind::can_info:
        return can_info_text(outcome);
    case Request_kind::can_firmware:
        return can_firmware_text(outcome);
    // Kinds without a function of their own, such as imei, are described by the result alone.
    default:
        return general_text(outcome);
    }
}
