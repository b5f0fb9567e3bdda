#include "unit_actions_controller.h"

#include "connection_controller.h"
#include "transfer_guard.h"
#include "user_dialogs.h"

#include <QFileInfo>
#include <QMainWindow>

// The main window is both the parent of the dialogs and the QObject parent, so it deletes this
// controller with itself.
Unit_actions_controller::Unit_actions_controller(QMainWindow *main_window,
                                                 Connection_controller *unit_connection,
                                                 Dialogs dialogs_of)
    : QObject(main_window), window(main_window), connection(unit_connection),
      dialogs(std::move(dialogs_of))
{
}

void Unit_actions_controller::update_firmware()
{
    if (!connection->connected()) {
        dialogs().warning(window, tr("Загрузка невозможна"),
                          tr("Для загрузки ПО необходимо подключить устройство"));
        return;
    }
    const QString file_name = dialogs().open_file_name(window, tr("Выберите файл прошивки"),
                                                       tr("Файлы прошивок Zorv (*.zbf)"));
    if (file_name.isEmpty())
        return;
    QByteArray firmware; // checked here so that the user hears why, before anything is sent
    if (const QString refusal = Transfer_guard::read_firmware(file_name, firmware);
        !refusal.isEmpty()) {
        dialogs().critical(window, tr("Ошибка"), refusal);
        return;
    }
    const QString action =
        tr("Загрузить прошивку %1 (размер в байтах: %n)", nullptr, firmware.size())
            .arg(QFileInfo(file_name).fileName());
    if (!connection->confirm_unit_action(action))
        return;
    connection->update_firmware(file_name);
}

void Unit_actions_controller::add_one_wire_devices(bool keys)
{
    if (!connection->connected()) {
        dialogs().critical(window, tr("Добавление невозможно"),
                           keys ? tr("Для добавления ключей необходимо подключить устройство")
                                : tr("Для добавления датчиков необходимо подключить устройство"));
        return;
    }
    connection->learn_one_wire_devices(keys, true);
    // The unit stays in adding mode while the box is open.
    if (keys)
        dialogs().information(window, tr("Режим добавления ключей"),
                              tr("Включен режим добавления. Подключите новые ключи к устройству по "
                                 "одному, затем нажмите ок. Ключи будут добавлены автоматически."));
    else
        dialogs().information(window, tr("Режим добавления датчиков"),
                              tr("Включен режим добавления. Подключите новые датчики к устройству, "
                                 "затем нажмите ок. Датчики будут добавлены автоматически."));
    // Has to come after the box is closed and with the same `keys` value that switched the mode
    // on.
    connection->learn_one_wire_devices(keys, false);
    // Emitted whether or not a device was actually added, as nothing here learns the result.
    emit devices_added();
}
