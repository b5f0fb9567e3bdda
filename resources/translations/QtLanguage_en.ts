<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>CConfiguratorHandlerPort</name>
    <message>
        <source>Сокет для сервера IP [%1] порт [%2] успешно открыт!</source>
        <translation>Socket for server IP [%1] port [%2] opened successfully!</translation>
    </message>
    <message>
        <source>ERROR: Сокет для сервера IP [%1] порт [%2] не открыт!</source>
        <translation>ERROR: Socket for server IP [%1] port [%2] is not open!</translation>
    </message>
</context>
<context>
    <name>Campaign_reader</name>
    <message>
        <source>не задан: у каждой кампании своё имя</source>
        <translation>missing: every campaign has a name of its own</translation>
    </message>
    <message>
        <source>принимает до %1 букв, цифр, пробелов и . _ - :, а не «%2»</source>
        <translation>takes up to %1 letters, digits, blanks and . _ - :, not &quot;%2&quot;</translation>
    </message>
    <message>
        <source>принимает дату и время (YYYY-MM-DD[THH:MM[:SS]], местное время, если в конце нет Z или +HH:MM) или длительность (30m, 36h, 14d), а не «%1»</source>
        <translation>takes a date-time (YYYY-MM-DD[THH:MM[:SS]], local time unless it ends in Z or +HH:MM) or a duration (30m, 36h, 14d), not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>не задан: all, номера устройств на сервере или IMEI через запятую или @ФАЙЛ, по одному в строке</source>
        <translation>missing: all, unit ids or IMEIs separated by commas, or @FILE with one a line</translation>
    </message>
    <message>
        <source>%1 не называет ни одного устройства</source>
        <translation>%1 names no unit</translation>
    </message>
    <message>
        <source>%1«%2» — не номер устройства на сервере (от 1 до 15 печатных символов, без пробелов и запятых) и не IMEI</source>
        <translation>%1&quot;%2&quot; is neither a relay unit id (1 to 15 printable characters, no blanks or commas) nor an IMEI</translation>
    </message>
    <message>
        <source>%1%2 назван дважды</source>
        <translation>%1%2 is named twice</translation>
    </message>
    <message>
        <source>больше %1 устройств</source>
        <translation>more than %1 units</translation>
    </message>
    <message>
        <source>принимает доли целей по волнам нарастающим итогом, каждую числом устройств или в процентах, через запятую (1, 5%, 25%, 100%), а не «%1»</source>
        <translation>takes the waves&apos; cumulative shares of the targets, each a number of units or a percentage, separated by commas (1, 5%, 25%, 100%), not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>последняя волна — 100%: у каждой цели есть волна</source>
        <translation>the last wave is 100%: every target has a wave</translation>
    </message>
    <message>
        <source>волна %1 (%2) берёт не больше устройств, чем волна %3 (%4): доли считаются нарастающим итогом</source>
        <translation>wave %1 (%2) takes no more units than wave %3 (%4): the shares are cumulative</translation>
    </message>
    <message>
        <source>принимает число отказов (3) или долю завершённых заданий, когда их завершилось не меньше заданного числа (20% after 10), а не «%1»</source>
        <translation>takes a number of failures (3) or a share of the jobs ended once some have (20% after 10), not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>принимает число заданий от 1 до %1</source>
        <translation>takes a number of jobs from 1 to %1</translation>
    </message>
    <message>
        <source>принимает число секунд от 1 до %1</source>
        <translation>takes a number of seconds from 1 to %1</translation>
    </message>
    <message>
        <source>принимает FIRST..LONGEST, две длительности (60..3600, 30s..1h), FIRST больше 0 и не длиннее LONGEST, а не «%1»</source>
        <translation>takes FIRST..LONGEST, two durations (60..3600, 30s..1h) with FIRST more than 0 and not longer than LONGEST, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>%1 уже в прошлом</source>
        <translation>%1 has passed already</translation>
    </message>
</context>
<context>
    <name>Can_info_text</name>
    <message>
        <source>Информация о CAN-процессоре:
</source>
        <translation>CAN mcu info:
</translation>
    </message>
    <message>
        <source>Версия процессора: X0%1-%2-%3
</source>
        <translation>Mcu version: X0%1-%2-%3
</translation>
    </message>
    <message>
        <source>Дата прошивки: %1.%2.%3
</source>
        <translation>Firmware date: %1.%2.%3
</translation>
    </message>
    <message>
        <source>Процент обновления ПО CAN процессора: %1
</source>
        <translation>CAN mcu firmware update percent: %1
</translation>
    </message>
</context>
<context>
    <name>Can_update_controller</name>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Отменить загрузку ПО CAN-процессора</source>
        <translation>Cancel the CAN mcu firmware download</translation>
    </message>
    <message numerus="yes">
        <source>Записать в CAN-процессор (версия %1) ПО с сервера CAN-LOG (размер в байтах: %n)</source>
        <translation>
            <numerusform>Write the firmware from the CAN-LOG server (%n byte) to the CAN mcu (version %1)</numerusform>
            <numerusform>Write the firmware from the CAN-LOG server (%n bytes) to the CAN mcu (version %1)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Can_update_flow</name>
    <message>
        <source>Логин или пароль CAN-LOG (canlog/login, canlog/password) слишком длинный</source>
        <translation>CAN-LOG login or password (canlog/login, canlog/password) is too long</translation>
    </message>
    <message>
        <source>Файл ПО CAN-процессора больше, чем может принять устройство</source>
        <translation>CAN mcu firmware file is larger than the unit can take</translation>
    </message>
    <message>
        <source>Сервер CAN-LOG не завершил обмен за отведённое время</source>
        <translation>CAN-LOG server did not finish the exchange in the time allowed</translation>
    </message>
    <message>
        <source>Не заданы адрес или логин сервера CAN-LOG (canlog/address, canlog/login)</source>
        <translation>CAN-LOG server address or login not set (canlog/address, canlog/login)</translation>
    </message>
    <message>
        <source>Обновление ПО CAN-процессора загружено</source>
        <translation>CAN mcu firmware downloaded</translation>
    </message>
    <message>
        <source>Ошибка подключения к серверу CAN-LOG</source>
        <translation>CAN-LOG server connection error</translation>
    </message>
    <message>
        <source>Для данного процессора обновления отсутствуют</source>
        <translation>It&apos;s no updates for this mcu on server</translation>
    </message>
    <message>
        <source>Ошибка памяти во время обновления</source>
        <translation>Memory error </translation>
    </message>
    <message>
        <source>Обновление ПО CAN-процессора отменено</source>
        <translation>CAN mcu firmware update cancelled</translation>
    </message>
    <message>
        <source>Сервер CAN-LOG: запрос %1 из %2</source>
        <translation>CAN-LOG server: request %1 of %2</translation>
    </message>
    <message>
        <source>Загрузка ПО CAN-процессора с сервера CAN-LOG: %1 байт</source>
        <translation>Downloading CAN mcu firmware from CAN-LOG server: %1 bytes</translation>
    </message>
    <message>
        <source>Ошибка авторизации на сервере CAN-LOG или загрузки ПО: сервер не выдал ключ авторизации либо прислал файл ПО меньше 2048 байт</source>
        <translation>CAN-LOG authorisation or firmware download failed: the server gave no authorisation key, or sent a firmware file smaller than 2048 bytes</translation>
    </message>
    <message>
        <source>Сервер CAN-LOG не открыл сеанс: неправильный логин или пароль CAN-LOG либо неизвестный серверу ID CAN-процессора</source>
        <translation>The CAN-LOG server opened no session: wrong CAN-LOG login or password, or a CAN processor ID the server does not know</translation>
    </message>
</context>
<context>
    <name>Can_update_outcome</name>
    <message>
        <source>Обновление ПО CAN-процессора завершено</source>
        <translation>CAN mcu firmware update finished</translation>
    </message>
    <message>
        <source>Список ПО CAN-процессора получен с сервера CAN-LOG</source>
        <translation>CAN mcu firmware list received from the CAN-LOG server</translation>
    </message>
    <message>
        <source>Версии %1 нет в списке ПО сервера CAN-LOG для этого CAN-процессора (%2)</source>
        <translation>Version %1 is not on the CAN-LOG server&apos;s firmware list for this CAN mcu (%2)</translation>
    </message>
    <message>
        <source>CAN-процессор показывает 100 % прошлого обновления: принял ли он новое ПО, неизвестно</source>
        <translation>The CAN mcu still shows the 100 % of an earlier update: whether it took the new firmware is unknown</translation>
    </message>
    <message>
        <source>CAN-процессор не сообщает о ходе обновления</source>
        <translation>The CAN mcu reports no progress of its update</translation>
    </message>
    <message>
        <source>CAN-процессор не завершил обновление за %1 мин</source>
        <translation>The CAN mcu did not finish its update within %1 min</translation>
    </message>
    <message>
        <source>Обновление ПО CAN-процессора не завершилось за %1 мин</source>
        <translation>The CAN mcu firmware update did not end within %1 min</translation>
    </message>
    <message>
        <source>ПО CAN-процессора передано на устройство, его обновление не отслежено</source>
        <translation>CAN mcu firmware uploaded to device; its update was not followed</translation>
    </message>
</context>
<context>
    <name>Changed_settings_controller</name>
    <message>
        <source>Изменено, не записано. </source>
        <translation>Changed, not written. </translation>
    </message>
    <message>
        <source>Отменить изменения</source>
        <translation>Undo changes</translation>
    </message>
    <message>
        <source>Отменить изменения на странице</source>
        <translation>Undo changes on this page</translation>
    </message>
    <message>
        <source>Отменить все изменения</source>
        <translation>Undo all changes</translation>
    </message>
    <message numerus="yes">
        <source>Изменено настроек: %n</source>
        <translation>
            <numerusform>%n setting changed</numerusform>
            <numerusform>%n settings changed</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Connection_controller</name>
    <message>
        <source>Соединение не установлено</source>
        <translation>No connection</translation>
    </message>
    <message>
        <source>Устройство отключено</source>
        <translation>Device disconnected</translation>
    </message>
    <message>
        <source>Конфигуратор </source>
        <translation>Configurator </translation>
    </message>
    <message>
        <source>USB, тип %1, IMEI %2</source>
        <translation>USB, type %1, IMEI %2</translation>
    </message>
    <message>
        <source>USB, IMEI %1</source>
        <translation>USB, IMEI %1</translation>
    </message>
    <message>
        <source>Отключиться</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Соединиться</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>подключенное по USB (IMEI еще не считан)</source>
        <translation>connected through USB (IMEI not read yet)</translation>
    </message>
    <message>
        <source>Подтверждение</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>%1?

Устройство: %2
Это действие нельзя отменить.</source>
        <translation>%1?

Device: %2
This cannot be undone.</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Потеряно соединение с устройством, проверьте подключение</source>
        <translation>Device connection lost, please check connection</translation>
    </message>
    <message>
        <source>Устройство отклонило пин-код. Введите верный пин-код.</source>
        <translation>The device refused the PIN. Enter the right PIN.</translation>
    </message>
    <message>
        <source>Устройства не найдены</source>
        <translation>Devices not found</translation>
    </message>
    <message>
        <source>В данный момент к серверу не подключено ни одно устройство</source>
        <translation>No one device is not connected to server</translation>
    </message>
    <message>
        <source>Идет обновление ПО: дождитесь устройства или отмените ожидание</source>
        <translation>A firmware update is under way: wait for the unit or cancel the wait</translation>
    </message>
</context>
<context>
    <name>Firmware_update_controller</name>
    <message>
        <source>Обновление ПО: чтение настроек устройства перед загрузкой</source>
        <translation>Firmware update: reading the unit&apos;s settings before the upload</translation>
    </message>
    <message>
        <source>Обновление ПО не начато: настройки устройства не считаны (%1)</source>
        <translation>Firmware update not started: the unit&apos;s settings were not read (%1)</translation>
    </message>
    <message>
        <source>Обновление ПО: загрузка прошивки</source>
        <translation>Firmware update: uploading the firmware</translation>
    </message>
    <message>
        <source>неизвестно</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>Устройство не вернулось после обновления ПО за %1 с.</source>
        <translation>The unit did not come back within %1 s of the firmware update.</translation>
    </message>
    <message>
        <source>Обновление ПО не завершено: %1</source>
        <translation>Firmware update not completed: %1</translation>
    </message>
    <message>
        <source>Настройки после обновления ПО</source>
        <translation>Settings after the firmware update</translation>
    </message>
    <message>
        <source>После обновления</source>
        <translation>After the update</translation>
    </message>
    <message>
        <source>До обновления</source>
        <translation>Before the update</translation>
    </message>
    <message>
        <source>Восстановить выбранные</source>
        <translation>Restore selected</translation>
    </message>
    <message>
        <source>Копия настроек в историю не сохранена.</source>
        <translation>The copy of the settings was not kept in the history.</translation>
    </message>
    <message>
        <source>Копия настроек сохранена в «Истории», запись от %1.</source>
        <translation>The copy of the settings is kept in the History, entry of %1.</translation>
    </message>
    <message>
        <source>ожидание возвращения устройства</source>
        <translation>waiting for the unit to come back</translation>
    </message>
    <message>
        <source>повторное соединение с устройством</source>
        <translation>connecting to the unit again</translation>
    </message>
    <message>
        <source>чтение версии ПО</source>
        <translation>reading the firmware version</translation>
    </message>
    <message>
        <source>ПО обновлено: было «%1», стало «%2»</source>
        <translation>Firmware updated: was “%1”, now “%2”</translation>
    </message>
    <message>
        <source>Новое ПО не подтверждено: устройство вернулось с прежней версией ПО (было «%1», стало «%2»)</source>
        <translation>New firmware not confirmed: the unit came back with the firmware version it had (was “%1”, now “%2”)</translation>
    </message>
    <message>
        <source>Новое ПО не подтверждено: версия ПО после обновления не считана (было «%1», стало «%2»)</source>
        <translation>New firmware not confirmed: the firmware version after the update was not read (was “%1”, now “%2”)</translation>
    </message>
    <message>
        <source>Чтобы вернуть настройки: «Соединиться», затем «История», запись «%1», «Сравнить с устройством».</source>
        <translation>To put the settings back: “Connect”, then “History”, the entry “%1”, “Compare with unit”.</translation>
    </message>
    <message>
        <source>Устройство вернулось после обновления ПО, но соединение с ним не установлено: %1.</source>
        <translation>The unit came back after the firmware update, but no connection could be made to it: %1.</translation>
    </message>
    <message>
        <source>Ожидание устройства после обновления ПО отменено.</source>
        <translation>Waiting for the unit after the firmware update was cancelled.</translation>
    </message>
    <message>
        <source>%1. Чтение настроек после обновления</source>
        <translation>%1. Reading the settings after the update</translation>
    </message>
    <message>
        <source>%1. Настройки после обновления не считаны (%2).</source>
        <translation>%1. The settings after the update were not read (%2).</translation>
    </message>
    <message>
        <source>%1. Настройки устройства сохранились</source>
        <translation>%1. The unit&apos;s settings are unchanged</translation>
    </message>
    <message numerus="yes">
        <source>%1. Изменилось настроек: %n</source>
        <translation>
            <numerusform>%1. %n setting changed</numerusform>
            <numerusform>%1. %n settings changed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1.
После обновления изменилось настроек: %n. Отмеченные будут восстановлены из копии, считанной перед обновлением.</source>
        <translation>
            <numerusform>%1.
%n setting changed with the update. The ticked ones are restored from the copy read before the update.</numerusform>
            <numerusform>%1.
%n settings changed with the update. The ticked ones are restored from the copy read before the update.</numerusform>
        </translation>
    </message>
    <message>
        <source>Обновление ПО</source>
        <translation>Firmware update</translation>
    </message>
</context>
<context>
    <name>Firmware_wait_panel</name>
    <message>
        <source>Отменить ожидание</source>
        <translation>Cancel the wait</translation>
    </message>
    <message>
        <source>%1 из %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <source>Обновление ПО: %1, %2</source>
        <translation>Firmware update: %1, %2</translation>
    </message>
</context>
<context>
    <name>Fleet_controller</name>
    <message>
        <source>Парк</source>
        <translation>Fleet</translation>
    </message>
    <message>
        <source>Показать парк</source>
        <translation>Show fleet</translation>
    </message>
    <message>
        <source>Открыть хранилище…</source>
        <translation>Open store…</translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Продолжить</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>Отменить кампанию</source>
        <translation>Cancel campaign</translation>
    </message>
    <message>
        <source>Ошибки по причинам</source>
        <translation>Failures by reason</translation>
    </message>
    <message>
        <source>Устройства кампании (история — по щелчку)</source>
        <translation>Campaign&apos;s units (click for the history)</translation>
    </message>
    <message>
        <source>Кампании</source>
        <translation>Campaigns</translation>
    </message>
    <message>
        <source>Устройства кампании</source>
        <translation>Campaign&apos;s units</translation>
    </message>
    <message>
        <source>Кампания</source>
        <translation>Campaign</translation>
    </message>
    <message>
        <source>Состояние</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Волна</source>
        <translation>Wave</translation>
    </message>
    <message>
        <source>Готово</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Пропущено</source>
        <translation>Skipped</translation>
    </message>
    <message>
        <source>Ожидают</source>
        <translation>Pending</translation>
    </message>
    <message>
        <source>Идут</source>
        <translation>Running</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>Истекло</source>
        <translation>Expired</translation>
    </message>
    <message>
        <source>Отменено</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>Истекает</source>
        <translation>Expires</translation>
    </message>
    <message>
        <source>Устройство</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>IMEI</source>
        <translation>IMEI</translation>
    </message>
    <message>
        <source>Попытки</source>
        <translation>Attempts</translation>
    </message>
    <message>
        <source>Работник</source>
        <translation>Worker</translation>
    </message>
    <message>
        <source>Шаг</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>Причина</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>Хранилища %1 нет: кампании добавляет команда configurator-cli fleet add.</source>
        <translation>There is no store %1: configurator-cli fleet add adds campaigns.</translation>
    </message>
    <message>
        <source>Хранилище недоступно: %1</source>
        <translation>The store cannot be reached: %1</translation>
    </message>
    <message>
        <source>Файл SQLite или адрес postgresql://пользователь@сервер:порт/база (пароль лучше держать в ~/.pgpass):</source>
        <translation>A SQLite file or a postgresql://user@host:port/database address (keep the password in ~/.pgpass):</translation>
    </message>
    <message>
        <source>Хранилище: %1</source>
        <translation>Store: %1</translation>
    </message>
    <message>
        <source>Хранилище не открыто</source>
        <translation>No store open</translation>
    </message>
    <message>
        <source>Хранилище недоступно (показано прочитанное в %1): %2</source>
        <translation>The store cannot be reached (shown: as read at %1): %2</translation>
    </message>
    <message>
        <source>Прочитано в %1</source>
        <translation>Read at %1</translation>
    </message>
    <message>
        <source>идёт</source>
        <translation>running</translation>
    </message>
    <message>
        <source>приостановлена</source>
        <translation>paused</translation>
    </message>
    <message>
        <source>отменена</source>
        <translation>cancelled</translation>
    </message>
    <message>
        <source>истекла</source>
        <translation>expired</translation>
    </message>
    <message>
        <source>завершена</source>
        <translation>finished</translation>
    </message>
    <message>
        <source>%1 из %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <source>нет</source>
        <translation>never</translation>
    </message>
    <message>
        <source>В хранилище нет кампаний.</source>
        <translation>The store holds no campaign.</translation>
    </message>
    <message>
        <source>%1 (%2): готово %3 из %4, ошибок %5</source>
        <translation>%1 (%2): %3 of %4 done, %5 failed</translation>
    </message>
    <message>
        <source>Тип устройства %1; %2; %3.</source>
        <translation>Unit type %1; %2; %3.</translation>
    </message>
    <message>
        <source>все устройства сервера (пока %1)</source>
        <translation>every unit on the server&apos;s list (%1 so far)</translation>
    </message>
    <message>
        <source>устройств: %1</source>
        <translation>units: %1</translation>
    </message>
    <message>
        <source>Волны: %1.</source>
        <translation>Waves: %1.</translation>
    </message>
    <message>
        <source>Правило остановки: %1.</source>
        <translation>Stop rule: %1.</translation>
    </message>
    <message>
        <source>Состояние: %1.</source>
        <translation>State: %1.</translation>
    </message>
    <message>
        <source>%1 — %2</source>
        <translation>%1 — %2</translation>
    </message>
    <message>
        <source>Ошибок нет</source>
        <translation>No failures</translation>
    </message>
    <message>
        <source>Отменить кампанию «%1»? Задания, которые ещё не начаты, будут отменены; идущие остановятся на следующем шаге. Отмену нельзя вернуть.</source>
        <translation>Cancel the campaign &quot;%1&quot;? Jobs not started yet are cancelled; running ones stop at their next step. A cancel cannot be undone.</translation>
    </message>
    <message>
        <source>Не выполнено: %1</source>
        <translation>Not done: %1</translation>
    </message>
    <message>
        <source>История не прочитана: %1</source>
        <translation>The history was not read: %1</translation>
    </message>
    <message>
        <source>%1 (%2): ждёт; устройств: %3</source>
        <translation>%1 (%2): waiting; units: %3</translation>
    </message>
    <message>
        <source>прошивка %1</source>
        <translation>firmware %1</translation>
    </message>
    <message>
        <source>шаблон настроек %1</source>
        <translation>settings template %1</translation>
    </message>
    <message>
        <source>изменение настроек %1</source>
        <translation>settings patch %1</translation>
    </message>
    <message>
        <source>CAN: последняя версия</source>
        <translation>CAN: the latest version</translation>
    </message>
    <message>
        <source>CAN: версия %1</source>
        <translation>CAN: version %1</translation>
    </message>
    <message>
        <source>проверок: %1</source>
        <translation>checks: %1</translation>
    </message>
    <message>
        <source>только опознание</source>
        <translation>identification only</translation>
    </message>
    <message>
        <source>приостановлена правилом остановки (%1): ошибок %2 из %3 завершённых в волне %4</source>
        <translation>paused by the stop rule (%1): %2 failed of %3 ended in wave %4</translation>
    </message>
    <message>
        <source>приостановлена оператором</source>
        <translation>paused by the operator</translation>
    </message>
    <message>
        <source>отменена оператором</source>
        <translation>cancelled by the operator</translation>
    </message>
    <message>
        <source>срок кампании истёк</source>
        <translation>the campaign&apos;s expiry has passed</translation>
    </message>
</context>
<context>
    <name>Fleet_history_dialog</name>
    <message>
        <source>идёт</source>
        <translation>running</translation>
    </message>
    <message>
        <source>все шаги пройдены</source>
        <translation>every step passed</translation>
    </message>
    <message>
        <source>шаг не пройден</source>
        <translation>a step failed</translation>
    </message>
    <message>
        <source>остановлена работником</source>
        <translation>stopped by its worker</translation>
    </message>
    <message>
        <source>брошена: работник перестал продлевать аренду</source>
        <translation>abandoned: its worker stopped renewing the lease</translation>
    </message>
    <message>
        <source>История устройства %1 в кампании %2</source>
        <translation>History of unit %1 in campaign %2</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Цель кампании</source>
        <translation>Campaign target</translation>
    </message>
    <message>
        <source>Устройство на сервере</source>
        <translation>Unit on the server</translation>
    </message>
    <message>
        <source>IMEI</source>
        <translation>IMEI</translation>
    </message>
    <message>
        <source>Состояние</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Причина</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>Попыток</source>
        <translation>Attempts</translation>
    </message>
    <message>
        <source>Попыток ещё не было: устройство не появлялось в списке сервера в открытой волне.</source>
        <translation>No attempt yet: the unit has not been on the server&apos;s list while its wave was open.</translation>
    </message>
    <message>
        <source>Попытка %1</source>
        <translation>Attempt %1</translation>
    </message>
    <message>
        <source>Работник</source>
        <translation>Worker</translation>
    </message>
    <message>
        <source>Начало</source>
        <translation>Started</translation>
    </message>
    <message>
        <source>Конец</source>
        <translation>Finished</translation>
    </message>
    <message>
        <source>Итог</source>
        <translation>Outcome</translation>
    </message>
    <message>
        <source>Шаг</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>ожидает</source>
        <translation>pending</translation>
    </message>
    <message>
        <source>готово</source>
        <translation>done</translation>
    </message>
    <message>
        <source>ошибка</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>истекло</source>
        <translation>expired</translation>
    </message>
    <message>
        <source>отменено</source>
        <translation>cancelled</translation>
    </message>
    <message>
        <source>пропущено</source>
        <translation>skipped</translation>
    </message>
</context>
<context>
    <name>Fleet_worker</name>
    <message>
        <source>список устройств сервера %1:%2 не получен</source>
        <translation>the unit list of server %1:%2 was not received</translation>
    </message>
    <message>
        <source>прошивка кампании «%1» не записана во временный файл: %2</source>
        <translation>the firmware of campaign &quot;%1&quot; was not written to a temporary file: %2</translation>
    </message>
    <message>
        <source>кампания не прочитана из хранилища</source>
        <translation>the campaign was not read from the store</translation>
    </message>
    <message>
        <source>устройство %1 сообщило IMEI %2, а не %3; на устройство ничего не записано</source>
        <translation>unit %1 reported IMEI %2, not %3; nothing was written to the unit</translation>
    </message>
    <message>
        <source>хранилище недоступно: итог задания сохранится позже</source>
        <translation>the store cannot be reached: the job&apos;s end is kept and stored later</translation>
    </message>
</context>
<context>
    <name>LabelPrinter</name>
    <message>
        <source>:/labels/RG-24.png</source>
        <translation>:/labels/RG-24.png</translation>
    </message>
    <message>
        <source>:/labels/RG-23.png</source>
        <translation>:/labels/RG-23.png</translation>
    </message>
    <message>
        <source>:/labels/RG-22.png</source>
        <translation>:/labels/RG-22.png</translation>
    </message>
    <message>
        <source>:/labels/RG-21.png</source>
        <translation>:/labels/RG-21.png</translation>
    </message>
    <message>
        <source>:/labels/RG-25.png</source>
        <translation>:/labels/RG-25.png</translation>
    </message>
    <message>
        <source>:/labels/RG-31.png</source>
        <translation>:/labels/RG-31.png</translation>
    </message>
    <message>
        <source>:/labels/RG-32.png</source>
        <translation>:/labels/RG-32.png</translation>
    </message>
    <message>
        <source>:/labels/NIRAK-E3.png</source>
        <translation>:/labels/NIRAK-E3.png</translation>
    </message>
    <message>
        <source>Январь</source>
        <translation>January</translation>
    </message>
    <message>
        <source>Февраль</source>
        <translation>February</translation>
    </message>
    <message>
        <source>Март</source>
        <translation>March</translation>
    </message>
    <message>
        <source>Апрель</source>
        <translation>April</translation>
    </message>
    <message>
        <source>Май</source>
        <translation>May</translation>
    </message>
    <message>
        <source>Июнь</source>
        <translation>June</translation>
    </message>
    <message>
        <source>Июль</source>
        <translation>July</translation>
    </message>
    <message>
        <source>Август</source>
        <translation>August</translation>
    </message>
    <message>
        <source>Сентябрь</source>
        <translation>September</translation>
    </message>
    <message>
        <source>Октябрь</source>
        <translation>October</translation>
    </message>
    <message>
        <source>Ноябрь</source>
        <translation>November</translation>
    </message>
    <message>
        <source>Декабрь</source>
        <translation>December</translation>
    </message>
    <message>
        <source>Выпущено: %1 %2
Сделано в России</source>
        <translation>Produced: %1 %2
Made in Russia</translation>
    </message>
    <message>
        <source>IMEI: %1</source>
        <translation>IMEI: %1</translation>
    </message>
    <message>
        <source>Текст &quot;%1&quot; не удаётся закодировать в QR-код, этикетка не напечатана</source>
        <translation>The text &quot;%1&quot; cannot be encoded as a QR code; no label was printed</translation>
    </message>
    <message>
        <source>Принтер &quot;%1&quot; недоступен, этикетка не напечатана</source>
        <translation>Printer &quot;%1&quot; is not available; no label was printed</translation>
    </message>
    <message>
        <source>Не удалось записать PDF-файл &quot;%1&quot;</source>
        <translation>Cannot write the PDF file &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Принтер &quot;%1&quot; не принял задание, этикетка не напечатана</source>
        <translation>Printer &quot;%1&quot; did not accept the job; no label was printed</translation>
    </message>
</context>
<context>
    <name>Label_controller</name>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Не заданы настройки принтера для печати больших этикеток</source>
        <translation>No printer settings for printing large labels</translation>
    </message>
    <message>
        <source>Этикетка отправлена на принтер &quot;%1&quot;</source>
        <translation>Label sent to printer &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>Language_controller</name>
    <message>
        <source>:/icons/Zorv_logo.png</source>
        <translation>:/icons/Zorv_logo_en.png</translation>
    </message>
    <message>
        <source>Язык</source>
        <translation>Language</translation>
    </message>
</context>
<context>
    <name>Live_snapshot</name>
    <message>
        <source>Система</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Навигация</source>
        <translation>Navigation</translation>
    </message>
    <message>
        <source>Входы/выходы</source>
        <translation>Inputs/outputs</translation>
    </message>
    <message>
        <source>Сеть</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>CAN числовые</source>
        <translation>CAN numeric</translation>
    </message>
    <message>
        <source>CAN приборы</source>
        <translation>CAN instruments</translation>
    </message>
    <message>
        <source>CAN охрана</source>
        <translation>CAN security</translation>
    </message>
    <message>
        <source>CAN спецтехника</source>
        <translation>CAN special machinery</translation>
    </message>
    <message>
        <source>Блок расширения</source>
        <translation>Extension board</translation>
    </message>
    <message>
        <source>Радиометки</source>
        <translation>NRF beacons</translation>
    </message>
    <message>
        <source>Группа %1</source>
        <translation>Group %1</translation>
    </message>
</context>
<context>
    <name>Log_controller</name>
    <message>
        <source>Укажите место сохранения</source>
        <translation>Choose save directory</translation>
    </message>
    <message>
        <source>Файлы LOG (*.log)</source>
        <translation>LOG files (*.log)</translation>
    </message>
    <message>
        <source>Не удается записать файл</source>
        <translation>Can&apos;t write file</translation>
    </message>
    <message>
        <source>Не удается открыть файл, возможно он открыт в другом приложении</source>
        <translation>Can&apos;t open file, may be it busy</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Конфигуратор</source>
        <translation>Configurator</translation>
    </message>
    <message>
        <source>Состояние</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Диагностика</source>
        <translation>Diagnostics</translation>
    </message>
    <message>
        <source>Обновление</source>
        <translation>FW update</translation>
    </message>
    <message>
        <source>Загрузить</source>
        <translation>Get settings</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save settings</translation>
    </message>
    <message>
        <source>Соединиться</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Система</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Навигация</source>
        <translation>Navigation</translation>
    </message>
    <message>
        <source>Входы/выходы</source>
        <translation>Inputs/outputs</translation>
    </message>
    <message>
        <source>Сеть</source>
        <translation>GSM network</translation>
    </message>
    <message>
        <source>Загрузить настройки из файла</source>
        <translation>Download settings from file</translation>
    </message>
    <message>
        <source>Сохранить настройки в файл</source>
        <translation>Save settings to file</translation>
    </message>
    <message>
        <source>Соединение</source>
        <translation>Server connection</translation>
    </message>
    <message>
        <source>Передача</source>
        <translation>Data transmission</translation>
    </message>
    <message>
        <source>Трек</source>
        <translation>Track</translation>
    </message>
    <message>
        <source>Энергосбережение</source>
        <translation>Power saving</translation>
    </message>
    <message>
        <source>Безопасность</source>
        <translation>Security</translation>
    </message>
    <message>
        <source>Геозоны</source>
        <translation>Geofencing</translation>
    </message>
    <message>
        <source>Сценарии</source>
        <translation>Scenarios</translation>
    </message>
    <message>
        <source>Считать LOG</source>
        <translation>Read LOG</translation>
    </message>
    <message>
        <source>Сохранить в файл</source>
        <translation>Save to file</translation>
    </message>
    <message>
        <source>Очистить окно</source>
        <translation>Clear window</translation>
    </message>
    <message>
        <source>Настройки принтера</source>
        <translation>Printer settings</translation>
    </message>
    <message>
        <source>Этикетка</source>
        <translation>Label</translation>
    </message>
    <message>
        <source>CAN числовые</source>
        <translation>CAN numeric</translation>
    </message>
    <message>
        <source>CAN приборы</source>
        <translation>CAN instruments</translation>
    </message>
    <message>
        <source>CAN охрана</source>
        <translation>CAN security</translation>
    </message>
    <message>
        <source>CAN спецтехника</source>
        <translation>CAN machinery</translation>
    </message>
    <message>
        <source>Блок расширения</source>
        <translation>I/O extension unit</translation>
    </message>
    <message>
        <source>Радиометки</source>
        <translation>NRF beacons</translation>
    </message>
    <message>
        <source>Тип устройства:</source>
        <translation>Unit type:</translation>
    </message>
    <message>
        <source>Серийный номер устройства:</source>
        <translation>Unit serial number:</translation>
    </message>
    <message>
        <source>Версия прошивки:</source>
        <translation>Firmware version:</translation>
    </message>
    <message>
        <source>Версия прошивки модема:</source>
        <translation>Modem firmware version:</translation>
    </message>
    <message>
        <source>Версия прошивки GPS приемника:</source>
        <translation>GPS receiver firmware version:</translation>
    </message>
    <message>
        <source>ICCID SIM-карты:</source>
        <translation>SIM card ICCID:</translation>
    </message>
    <message>
        <source>Текущее время:</source>
        <translation>Current time:</translation>
    </message>
    <message>
        <source>Время с последней перезагрузки:</source>
        <translation>Time since last restart:</translation>
    </message>
    <message>
        <source>сек.</source>
        <translation>s</translation>
    </message>
    <message>
        <source>Количество записей в черных ящиках:</source>
        <translation>Records in black boxes:</translation>
    </message>
    <message>
        <source>Сервер </source>
        <translation>Server </translation>
    </message>
    <message>
        <source>шт.</source>
        <translation>pcs.</translation>
    </message>
    <message>
        <source>Состояние соединений:</source>
        <translation>Server connections:</translation>
    </message>
    <message>
        <source>на связи</source>
        <translation>online</translation>
    </message>
    <message>
        <source>нет соединения</source>
        <translation>no connection</translation>
    </message>
    <message>
        <source>Управление блоком:</source>
        <translation>Unit control:</translation>
    </message>
    <message>
        <source>Рестарт блока</source>
        <translation>Restart unit</translation>
    </message>
    <message>
        <source>Очистка черного ящика</source>
        <translation>Clear black box</translation>
    </message>
    <message>
        <source>Сброс к заводским настройкам</source>
        <translation>Reset to factory settings</translation>
    </message>
    <message>
        <source>Управление фотокамерой:</source>
        <translation>Camera control:</translation>
    </message>
    <message>
        <source>Сделать фото</source>
        <translation>Take photo</translation>
    </message>
    <message>
        <source>Управление по CAN-шине:</source>
        <translation>CAN bus control:</translation>
    </message>
    <message>
        <source>Моргнуть поворотниками</source>
        <translation>Flash turn signals</translation>
    </message>
    <message>
        <source>Открыть двери</source>
        <translation>Open doors</translation>
    </message>
    <message>
        <source>Закрыть двери</source>
        <translation>Close doors</translation>
    </message>
    <message>
        <source>Открыть дверь водителя</source>
        <translation>Open driver&apos;s door</translation>
    </message>
    <message>
        <source>Широта:</source>
        <translation>Latitude:</translation>
    </message>
    <message>
        <source>Долгота:</source>
        <translation>Longitude:</translation>
    </message>
    <message>
        <source>Скорость:</source>
        <translation>Speed:</translation>
    </message>
    <message>
        <source>Курс:</source>
        <translation>Course:</translation>
    </message>
    <message>
        <source>град.</source>
        <translation>deg.</translation>
    </message>
    <message>
        <source>Высота:</source>
        <translation>Altitude:</translation>
    </message>
    <message>
        <source>м.</source>
        <translation>m</translation>
    </message>
    <message>
        <source>HDOP:</source>
        <translation>HDOP:</translation>
    </message>
    <message>
        <source>PDOP:</source>
        <translation>PDOP:</translation>
    </message>
    <message>
        <source>VDOP:</source>
        <translation>VDOP:</translation>
    </message>
    <message>
        <source>Видимых спутников GPS:</source>
        <translation>GPS satellites in view:</translation>
    </message>
    <message>
        <source>Видимых спутников ГЛОНАСС:</source>
        <translation>GLONASS satellites in view:</translation>
    </message>
    <message>
        <source>Используемых спутников:</source>
        <translation>Satellites in use:</translation>
    </message>
    <message>
        <source>Одометр GPS:</source>
        <translation>GPS odometer:</translation>
    </message>
    <message>
        <source>км.</source>
        <translation>km</translation>
    </message>
    <message>
        <source>Сбросить</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Датчик движения GPS:</source>
        <translation>GPS motion sensor:</translation>
    </message>
    <message>
        <source>движение</source>
        <translation>moving</translation>
    </message>
    <message>
        <source>стоянка</source>
        <translation>parked</translation>
    </message>
    <message>
        <source>Счетчик поездок:</source>
        <translation>Trip counter:</translation>
    </message>
    <message>
        <source>Датчик глушения GPS:</source>
        <translation>GPS jamming sensor:</translation>
    </message>
    <message>
        <source>глушение</source>
        <translation>jammed</translation>
    </message>
    <message>
        <source>норма</source>
        <translation>normal</translation>
    </message>
    <message>
        <source>Геозоны:</source>
        <translation>Geofences:</translation>
    </message>
    <message>
        <source>Геозона </source>
        <translation>Geofence </translation>
    </message>
    <message>
        <source>внутри</source>
        <translation>inside</translation>
    </message>
    <message>
        <source>снаружи</source>
        <translation>outside</translation>
    </message>
    <message>
        <source>вкл.</source>
        <translation>on</translation>
    </message>
    <message>
        <source>выкл.</source>
        <translation>off</translation>
    </message>
    <message>
        <source>Аналоговый вход </source>
        <translation>Analog input </translation>
    </message>
    <message>
        <source>В</source>
        <translation>V</translation>
    </message>
    <message>
        <source>Цифровой вход </source>
        <translation>Digital input </translation>
    </message>
    <message>
        <source>Импульсный вход </source>
        <translation>Pulse input </translation>
    </message>
    <message>
        <source>имп.</source>
        <translation>pulses</translation>
    </message>
    <message>
        <source>Частотный вход </source>
        <translation>Frequency input </translation>
    </message>
    <message>
        <source>Гц</source>
        <translation>Hz</translation>
    </message>
    <message>
        <source>Частотный выход </source>
        <translation>Frequency output </translation>
    </message>
    <message>
        <source>Датчики уровня топлива:</source>
        <translation>Fuel level sensors:</translation>
    </message>
    <message>
        <source>Датчик уровня топлива </source>
        <translation>Fuel level sensor </translation>
    </message>
    <message>
        <source>польз. код</source>
        <translation>user code</translation>
    </message>
    <message>
        <source>Датчики температуры 1-Wire:</source>
        <translation>1-Wire temperature sensors:</translation>
    </message>
    <message>
        <source>Датчик температуры </source>
        <translation>Temperature sensor </translation>
    </message>
    <message>
        <source>Датчики вскрытия корпуса:</source>
        <translation>Case tamper sensors:</translation>
    </message>
    <message>
        <source>Датчик вскрытия </source>
        <translation>Tamper sensor </translation>
    </message>
    <message>
        <source>вскрытие</source>
        <translation>opened</translation>
    </message>
    <message>
        <source>Зажигание:</source>
        <translation>Ignition:</translation>
    </message>
    <message>
        <source>Ось акселерометра Х:</source>
        <translation>Accelerometer X axis:</translation>
    </message>
    <message>
        <source>Ось акселерометра Y:</source>
        <translation>Accelerometer Y axis:</translation>
    </message>
    <message>
        <source>Ось акселерометра Z:</source>
        <translation>Accelerometer Z axis:</translation>
    </message>
    <message>
        <source>Датчик движения акселерометра:</source>
        <translation>Accelerometer motion sensor:</translation>
    </message>
    <message>
        <source>Датчик температуры внутренний:</source>
        <translation>Internal temperature sensor:</translation>
    </message>
    <message>
        <source>Тревожная кнопка:</source>
        <translation>Alarm button:</translation>
    </message>
    <message>
        <source>тревога</source>
        <translation>alarm</translation>
    </message>
    <message>
        <source>Напряжение бортовой сети:</source>
        <translation>Vehicle supply voltage:</translation>
    </message>
    <message>
        <source>Напряжение встроенного аккумулятора:</source>
        <translation>Internal battery voltage:</translation>
    </message>
    <message>
        <source>Датчик авторизации:</source>
        <translation>Authorization sensor:</translation>
    </message>
    <message>
        <source>пройдена</source>
        <translation>passed</translation>
    </message>
    <message>
        <source>не пройдена</source>
        <translation>not passed</translation>
    </message>
    <message>
        <source>Текущий авторизованный ключ:</source>
        <translation>Current authorized key:</translation>
    </message>
    <message>
        <source>Моточасы:</source>
        <translation>Engine hours:</translation>
    </message>
    <message>
        <source>ч</source>
        <translation>h</translation>
    </message>
    <message>
        <source>Уровень сигнала:</source>
        <translation>Signal level:</translation>
    </message>
    <message>
        <source>Трафик сервер %1:</source>
        <translation>Server %1 traffic:</translation>
    </message>
    <message>
        <source>Отправлено:</source>
        <translation>Sent:</translation>
    </message>
    <message>
        <source>кБ</source>
        <translation>kB</translation>
    </message>
    <message>
        <source>Принято:</source>
        <translation>Received:</translation>
    </message>
    <message>
        <source>Цифровой выход </source>
        <translation>Digital output </translation>
    </message>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Вкл.</source>
        <translation>On</translation>
    </message>
    <message>
        <source>Выкл.</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Введите pin-код</source>
        <translation>Enter PIN</translation>
    </message>
    <message>
        <source>Номер программы CAN:</source>
        <translation>CAN program number:</translation>
    </message>
    <message>
        <source>Интервал времени между кадрами CAN, сек.:</source>
        <translation>Interval between CAN frames, s:</translation>
    </message>
    <message>
        <source>Данные с CAN-шины автомобиля будут выдаваться с этим интервалом</source>
        <translation>Data from the vehicle&apos;s CAN bus will be sent at this interval</translation>
    </message>
    <message>
        <source>Обновить ПО CAN-процессора</source>
        <translation>Update CAN processor firmware</translation>
    </message>
    <message>
        <source>Информация о CAN-процессоре:
</source>
        <translation>CAN processor information:
</translation>
    </message>
    <message>
        <source>Импульстный вход %1</source>
        <translation>Pulse input %1</translation>
    </message>
    <message>
        <source>Если галочка снята, импульсный датчик выключен</source>
        <translation>If unchecked, the pulse sensor is off</translation>
    </message>
    <message>
        <source>Частотный вход %1</source>
        <translation>Frequency input %1</translation>
    </message>
    <message>
        <source>Если галочка снята, частотный вход выключен</source>
        <translation>If unchecked, the frequency input is off</translation>
    </message>
    <message>
        <source>Датчик движения акселерометра</source>
        <translation>Accelerometer motion sensor</translation>
    </message>
    <message>
        <source>Датчик движения GPS</source>
        <translation>GPS motion sensor</translation>
    </message>
    <message>
        <source>Использовать для этого датчика цифровой вход №:</source>
        <translation>Use digital input No.:</translation>
    </message>
    <message>
        <source>Цифровой</source>
        <translation>Digital</translation>
    </message>
    <message>
        <source>Частотный</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>Импульсный</source>
        <translation>Pulse</translation>
    </message>
    <message>
        <source>Аналоговый</source>
        <translation>Analog</translation>
    </message>
    <message>
        <source>Низкий</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>Высокий</source>
        <translation>High</translation>
    </message>
    <message>
        <source>Выключена</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>RS-232</source>
        <translation>RS-232</translation>
    </message>
    <message>
        <source>RS-485</source>
        <translation>RS-485</translation>
    </message>
    <message>
        <source>Тип входа:</source>
        <translation>Input type:</translation>
    </message>
    <message>
        <source>Выберите тип входа</source>
        <translation>Choose the input type</translation>
    </message>
    <message>
        <source>Активный уровень:</source>
        <translation>Active level:</translation>
    </message>
    <message>
        <source>При подаче на вход активного уровня состояние датчика станет равно 1</source>
        <translation>When the active level is applied to the input, the sensor state becomes 1</translation>
    </message>
    <message>
        <source>Мультифункциональный вход %1</source>
        <translation>Multifunction input %1</translation>
    </message>
    <message>
        <source>Частотный выход %1</source>
        <translation>Frequency output %1</translation>
    </message>
    <message>
        <source>Использовать для этого датчика цифровой выход №:</source>
        <translation>Use digital output No.:</translation>
    </message>
    <message>
        <source>Если галочка снята, частотный выход выключен</source>
        <translation>If unchecked, the frequency output is off</translation>
    </message>
    <message>
        <source>Выключен</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Датчик уровня топлива %1</source>
        <translation>Fuel level sensor %1</translation>
    </message>
    <message>
        <source>Тип датчика:</source>
        <translation>Sensor type:</translation>
    </message>
    <message>
        <source>выберите тип подключенного датчика</source>
        <translation>choose the type of the connected sensor</translation>
    </message>
    <message>
        <source>Адрес на шине RS-485:</source>
        <translation>RS-485 bus address:</translation>
    </message>
    <message>
        <source>Настройка используется только для варианта датчика &quot;RS-485&quot;</source>
        <translation>Used only for the &quot;RS-485&quot; sensor type</translation>
    </message>
    <message>
        <source>Внешние датчики температуры</source>
        <translation>External temperature sensors</translation>
    </message>
    <message>
        <source>Датчик температуры %1</source>
        <translation>Temperature sensor %1</translation>
    </message>
    <message>
        <source>Добавить датчики</source>
        <translation>Add sensors</translation>
    </message>
    <message>
        <source>Датчик зажигания</source>
        <translation>Ignition sensor</translation>
    </message>
    <message>
        <source>Если галочка снята, датчик выключен</source>
        <translation>If unchecked, the sensor is off</translation>
    </message>
    <message>
        <source>Использовать для этого датчика показания CAN-шины автомобиля:</source>
        <translation>Use the vehicle&apos;s CAN bus data for this sensor:</translation>
    </message>
    <message>
        <source>Если галочка установлена, для определения подключенного зажигания будут
 использованы даные CAN-шины</source>
        <translation>If checked, the CAN bus data will be used
 to detect the ignition</translation>
    </message>
    <message>
        <source>Время, через которое фиксируется остановка, с:</source>
        <translation>Time after which a stop is recognised, s:</translation>
    </message>
    <message>
        <source>Тревожная кнопка</source>
        <translation>Alarm button</translation>
    </message>
    <message>
        <source>Датчик авторизации</source>
        <translation>Authorization sensor</translation>
    </message>
    <message>
        <source>Сбрасывать авторизацию после остановки через, мин.:</source>
        <translation>Reset authorization after a stop, min:</translation>
    </message>
    <message>
        <source>Сбрасывать авторизацию при выключении зажигания</source>
        <translation>Reset authorization when the ignition is switched off</translation>
    </message>
    <message>
        <source>Датчик моточасов</source>
        <translation>Engine hours sensor</translation>
    </message>
    <message>
        <source>Работать по напряжению бортовой сети</source>
        <translation>Count on vehicle supply voltage</translation>
    </message>
    <message>
        <source>Если галочка снята, датчик работает по зажиганию</source>
        <translation>If unchecked, the sensor counts on ignition</translation>
    </message>
    <message>
        <source>Фотокамера</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>Интерфейс подключения</source>
        <translation>Connection interface</translation>
    </message>
    <message>
        <source>Если выбрано Выключена - камера не используется</source>
        <translation>If Off is chosen, the camera is not used</translation>
    </message>
    <message>
        <source>Тип камеры</source>
        <translation>Camera type</translation>
    </message>
    <message>
        <source>OV528</source>
        <translation>OV528</translation>
    </message>
    <message>
        <source>QQZM</source>
        <translation>QQZM</translation>
    </message>
    <message>
        <source>QQZM 2</source>
        <translation>QQZM 2</translation>
    </message>
    <message>
        <source>Делать снимки через промежуток времени, мин:</source>
        <translation>Take photos periodically, min:</translation>
    </message>
    <message>
        <source>Если галочка снята, снимки по времени делаться не будут</source>
        <translation>If unchecked, no timed photos are taken</translation>
    </message>
    <message>
        <source>Разрешение камеры</source>
        <translation>Camera resolution</translation>
    </message>
    <message>
        <source>Цифровой вход %1</source>
        <translation>Digital input %1</translation>
    </message>
    <message>
        <source>Инвертировать</source>
        <translation>Invert</translation>
    </message>
    <message>
        <source>Если галочка установлена, показания входа инвертируются</source>
        <translation>If checked, the input reading is inverted</translation>
    </message>
    <message>
        <source>Внешняя плата расширения</source>
        <translation>External extension board</translation>
    </message>
    <message>
        <source>Если выбрано Выключена - внешняя плата расширения не используется</source>
        <translation>If Off is chosen, the external extension board is not used</translation>
    </message>
    <message>
        <source>Внешний мультифункциональный вход %1</source>
        <translation>External multifunction input %1</translation>
    </message>
    <message>
        <source>Автомобильные весы Тензо-М</source>
        <translation>Tenzo-M vehicle scales</translation>
    </message>
    <message>
        <source>Если выбрано Выключена - весы не используются</source>
        <translation>If Off is chosen, the scales are not used</translation>
    </message>
    <message>
        <source>Выключены</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Адрес весов на интерфейсе</source>
        <translation>Scales address on the interface</translation>
    </message>
    <message>
        <source>Защитить устройство пин-кодом при использовании USB, Bluetooth, SMS-команд:</source>
        <translation>Protect USB, Bluetooth and SMS commands with the PIN:</translation>
    </message>
    <message>
        <source>Пин-код доступа к устройству:</source>
        <translation>Unit access PIN:</translation>
    </message>
    <message>
        <source>Авторизованные телефоны</source>
        <translation>Authorized phones</translation>
    </message>
    <message>
        <source>Номер телефона %1:</source>
        <translation>Phone number %1:</translation>
    </message>
    <message>
        <source>Авторизованные ключи</source>
        <translation>Authorized keys</translation>
    </message>
    <message>
        <source>Ключ %1</source>
        <translation>Key %1</translation>
    </message>
    <message>
        <source>Добавить ключи</source>
        <translation>Add keys</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Сообщение</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Пин-код состоит из четырех цифр</source>
        <translation>The PIN has four digits</translation>
    </message>
    <message>
        <source>Перезагрузить устройство</source>
        <translation>Restart the device</translation>
    </message>
    <message>
        <source>Очистить черный ящик</source>
        <translation>Clear the black box</translation>
    </message>
    <message>
        <source>Сбросить настройки устройства к заводским</source>
        <translation>Reset the device to factory settings</translation>
    </message>
    <message>
        <source>Сбросить одометр GPS</source>
        <translation>Reset the GPS odometer</translation>
    </message>
    <message>
        <source>Сбросить счетчик поездок</source>
        <translation>Reset the trip counter</translation>
    </message>
    <message>
        <source>Сбросить моточасы</source>
        <translation>Reset the engine hours</translation>
    </message>
    <message>
        <source>Сбросить трафик сервера %1</source>
        <translation>Reset the traffic of server %1</translation>
    </message>
    <message>
        <source>Язык</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Развернуть все</source>
        <translation>Expand all</translation>
    </message>
    <message>
        <source>Свернуть все</source>
        <translation>Collapse all</translation>
    </message>
</context>
<context>
    <name>NRFBeaconsSettingsWidget</name>
    <message>
        <source>Интерфейс подключения считывателя радиометок</source>
        <translation>NRF beacon reader interface</translation>
    </message>
    <message>
        <source>Выключен</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Радиометка %1</source>
        <translation>NRF beacon %1</translation>
    </message>
</context>
<context>
    <name>NRFBeaconsStateWidget</name>
    <message>
        <source>состояние не известно</source>
        <translation>state unknown</translation>
    </message>
    <message>
        <source>Сканер меток: </source>
        <translation>Beacon scanner: </translation>
    </message>
    <message>
        <source>В зоне видимости есть авторизованные метки: </source>
        <translation>Authorized beacons in range: </translation>
    </message>
    <message>
        <source>не в зоне видимости</source>
        <translation>out of range</translation>
    </message>
    <message>
        <source>батарея ок</source>
        <translation>battery OK</translation>
    </message>
    <message>
        <source>Радиометка %1 </source>
        <translation>NRF beacon %1 </translation>
    </message>
    <message>
        <source>на связи</source>
        <translation>online</translation>
    </message>
    <message>
        <source>отключен в настройках</source>
        <translation>disabled in settings</translation>
    </message>
    <message>
        <source>нет связи</source>
        <translation>offline</translation>
    </message>
    <message>
        <source>да</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>нет</source>
        <translation>no</translation>
    </message>
    <message>
        <source>в зоне видимости</source>
        <translation>in range</translation>
    </message>
    <message>
        <source>батарея разряжена</source>
        <translation>battery low</translation>
    </message>
</context>
<context>
    <name>New_settings_controller</name>
    <message>
        <source>Новые настройки…</source>
        <translation>New settings…</translation>
    </message>
    <message>
        <source>Настройки для устройств выбранного типа со значениями по умолчанию, без устройства</source>
        <translation>Settings for units of the chosen type with default values, without a unit</translation>
    </message>
    <message>
        <source>Новые настройки создаются без устройства: сначала отключитесь от него</source>
        <translation>New settings are made without a unit: disconnect from it first</translation>
    </message>
    <message>
        <source>Тип %1</source>
        <translation>Type %1</translation>
    </message>
    <message>
        <source>Новые настройки</source>
        <translation>New settings</translation>
    </message>
    <message>
        <source>Тип устройства:</source>
        <translation>Unit type:</translation>
    </message>
    <message>
        <source>новые настройки, тип %1</source>
        <translation>new settings, type %1</translation>
    </message>
    <message>
        <source>Подключено устройство типа %1, а новые настройки сделаны для устройств типа %2: записать их в это устройство нельзя.
«Оставить новые настройки»: устройство будет отключено, новые настройки останутся на страницах.
«Взять настройки устройства»: новые настройки будут закрыты без сохранения, а настройки устройства будут считаны.</source>
        <translation>A unit of type %1 is connected, but the new settings are for units of type %2: they cannot be written to this unit.
“Keep the new settings”: the unit is disconnected and the new settings stay on the pages.
“Take the unit’s settings”: the new settings are closed without saving and the unit’s settings are read.</translation>
    </message>
    <message>
        <source>Оставить новые настройки</source>
        <translation>Keep the new settings</translation>
    </message>
    <message>
        <source>Взять настройки устройства</source>
        <translation>Take the unit’s settings</translation>
    </message>
    <message>
        <source>Устройство уже хранит эти настройки: записывать нечего.</source>
        <translation>The unit already holds these settings: there is nothing to write.</translation>
    </message>
</context>
<context>
    <name>Production_controller</name>
    <message>
        <source>Производство</source>
        <translation>Production</translation>
    </message>
    <message>
        <source>Показать производство</source>
        <translation>Show production</translation>
    </message>
    <message>
        <source>Выбрать рецепт…</source>
        <translation>Choose recipe…</translation>
    </message>
    <message>
        <source>Старт</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Экспорт CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>Рецепт: %1</source>
        <translation>Recipe: %1</translation>
    </message>
    <message>
        <source>Рецепт не выбран</source>
        <translation>No recipe chosen</translation>
    </message>
    <message>
        <source>Рецепт нельзя сменить, пока идёт работа с устройствами.</source>
        <translation>The recipe cannot be changed while units are running.</translation>
    </message>
    <message>
        <source>Рецепт не принят.</source>
        <translation>The recipe was not accepted.</translation>
    </message>
    <message>
        <source>Хранилище записей %1 недоступно: %2</source>
        <translation>Record store %1 is not available: %2</translation>
    </message>
    <message>
        <source>Рецепт</source>
        <translation>Recipe</translation>
    </message>
    <message>
        <source>Рецепты (*.ini);;Все файлы (*)</source>
        <translation>Recipes (*.ini);;All files (*)</translation>
    </message>
    <message>
        <source>Выберите рецепт: он задаёт прошивку, настройки, проверки и этикетку, а его раздел [station] — слоты.</source>
        <translation>Choose a recipe: it gives the firmware, settings, checks and label, and its [station] section the slots.</translation>
    </message>
    <message>
        <source>Тип устройства: %1</source>
        <translation>Unit type: %1</translation>
    </message>
    <message>
        <source>Прошивка: не меняется</source>
        <translation>Firmware: unchanged</translation>
    </message>
    <message>
        <source>Прошивка: %1 (%2)</source>
        <translation>Firmware: %1 (%2)</translation>
    </message>
    <message>
        <source>Шаблон: нет</source>
        <translation>Template: none</translation>
    </message>
    <message>
        <source>Шаблон: %1</source>
        <translation>Template: %1</translation>
    </message>
    <message>
        <source>Сохраняются: %1</source>
        <translation>Kept: %1</translation>
    </message>
    <message>
        <source>нет</source>
        <translation>none</translation>
    </message>
    <message>
        <source>Проверки: %1</source>
        <translation>Checks: %1</translation>
    </message>
    <message>
        <source>Этикетка: нет</source>
        <translation>Label: none</translation>
    </message>
    <message>
        <source>Этикетка: модель %1, принтер %2</source>
        <translation>Label: model %1, printer %2</translation>
    </message>
    <message>
        <source>Этикетка: модель %1, папка %2</source>
        <translation>Label: model %1, folder %2</translation>
    </message>
    <message>
        <source>Старт: сам при подключении</source>
        <translation>Start: by itself when plugged in</translation>
    </message>
    <message>
        <source>Старт: по кнопке «Старт»</source>
        <translation>Start: on “Start”</translation>
    </message>
    <message>
        <source>Среднее время: %1</source>
        <translation>Average time: %1</translation>
    </message>
    <message>
        <source>В час: %1</source>
        <translation>Per hour: %1</translation>
    </message>
    <message>
        <source>Записи: %1</source>
        <translation>Records: %1</translation>
    </message>
    <message>
        <source>Файлы CSV (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>%1 занято другой станцией</source>
        <translation>%1 is claimed by another station</translation>
    </message>
    <message>
        <source>хранилище записей: %1</source>
        <translation>record store: %1</translation>
    </message>
    <message numerus="yes">
        <source>Сделано сегодня: %n</source>
        <translation>
            <numerusform>Done today: %n</numerusform>
            <numerusform>Done today: %n</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Брак: %n</source>
        <translation>
            <numerusform>Failed: %n</numerusform>
            <numerusform>Failed: %n</numerusform>
        </translation>
    </message>
    <message>
        <source>Файл %1 уже существует. Заменить его?</source>
        <translation>The file %1 already exists. Replace it?</translation>
    </message>
    <message numerus="yes">
        <source>Записей в файле: %n (%1)</source>
        <translation>
            <numerusform>%n record in the file (%1)</numerusform>
            <numerusform>%n records in the file (%1)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Production_tile</name>
    <message>
        <source>Слот %1</source>
        <translation>Slot %1</translation>
    </message>
    <message>
        <source>Повторить</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Старт</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Запись…</source>
        <translation>Record…</translation>
    </message>
    <message>
        <source>Запись, слот %1</source>
        <translation>Record, slot %1</translation>
    </message>
    <message>
        <source>Передача, слот %1</source>
        <translation>Transfer, slot %1</translation>
    </message>
    <message>
        <source>Время, слот %1</source>
        <translation>Time, slot %1</translation>
    </message>
    <message>
        <source>IMEI: —</source>
        <translation>IMEI: —</translation>
    </message>
    <message>
        <source>IMEI: %1</source>
        <translation>IMEI: %1</translation>
    </message>
    <message>
        <source>Извлечено, ждёт следующего устройства</source>
        <translation>Removed, waiting for the next unit</translation>
    </message>
    <message>
        <source>Извлеките устройство</source>
        <translation>Remove the unit</translation>
    </message>
    <message>
        <source>Шаг: %1</source>
        <translation>Step: %1</translation>
    </message>
    <message>
        <source>Запись не сохранена: %1</source>
        <translation>Record not stored: %1</translation>
    </message>
    <message>
        <source>Этикетка: IMEI %1</source>
        <translation>Label: IMEI %1</translation>
    </message>
    <message>
        <source>Ожидание устройства</source>
        <translation>Waiting for a unit</translation>
    </message>
    <message>
        <source>Устройство подключено, ждёт старта</source>
        <translation>Unit connected, waiting for start</translation>
    </message>
    <message>
        <source>Идёт</source>
        <translation>Running</translation>
    </message>
    <message>
        <source>Годен</source>
        <translation>Passed</translation>
    </message>
    <message>
        <source>Брак: %1 — %2</source>
        <translation>Failed: %1 — %2</translation>
    </message>
    <message>
        <source>подключение</source>
        <translation>connect</translation>
    </message>
    <message>
        <source>опознание</source>
        <translation>identify</translation>
    </message>
    <message>
        <source>прошивка</source>
        <translation>firmware</translation>
    </message>
    <message>
        <source>настройки</source>
        <translation>settings</translation>
    </message>
    <message>
        <source>CAN</source>
        <translation>CAN</translation>
    </message>
    <message>
        <source>проверки</source>
        <translation>checks</translation>
    </message>
    <message>
        <source>этикетка</source>
        <translation>label</translation>
    </message>
    <message>
        <source>запись</source>
        <translation>record</translation>
    </message>
</context>
<context>
    <name>Provision_record_dialog</name>
    <message>
        <source>Запись устройства</source>
        <translation>Unit record</translation>
    </message>
    <message>
        <source>Запись устройства %1</source>
        <translation>Record of unit %1</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>совпали</source>
        <translation>match</translation>
    </message>
    <message>
        <source>не совпали</source>
        <translation>differ</translation>
    </message>
    <message>
        <source>Итог</source>
        <translation>Outcome</translation>
    </message>
    <message>
        <source>Годен</source>
        <translation>Passed</translation>
    </message>
    <message>
        <source>Брак</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>Шаг</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>Причина</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>IMEI</source>
        <translation>IMEI</translation>
    </message>
    <message>
        <source>Тип устройства</source>
        <translation>Unit type</translation>
    </message>
    <message>
        <source>Станция</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>Место</source>
        <translation>Target</translation>
    </message>
    <message>
        <source>Начало</source>
        <translation>Started</translation>
    </message>
    <message>
        <source>Конец</source>
        <translation>Finished</translation>
    </message>
    <message>
        <source>Прошивка до</source>
        <translation>Firmware before</translation>
    </message>
    <message>
        <source>Прошивка после</source>
        <translation>Firmware after</translation>
    </message>
    <message>
        <source>SHA-256 настроек</source>
        <translation>Settings SHA-256</translation>
    </message>
    <message>
        <source>Проверка записи</source>
        <translation>Write verified</translation>
    </message>
    <message>
        <source>Оставлены</source>
        <translation>Kept</translation>
    </message>
    <message>
        <source>Версия CAN</source>
        <translation>CAN version</translation>
    </message>
    <message>
        <source>Этикетка</source>
        <translation>Label</translation>
    </message>
    <message>
        <source>Шаги</source>
        <translation>Steps</translation>
    </message>
    <message>
        <source>%1 с</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>✔ успешно</source>
        <translation>✔ ok</translation>
    </message>
    <message>
        <source>✖ ошибка</source>
        <translation>✖ failed</translation>
    </message>
    <message>
        <source>Проверенные значения</source>
        <translation>Values checked</translation>
    </message>
    <message>
        <source>✔ в норме</source>
        <translation>✔ within range</translation>
    </message>
    <message>
        <source>✖ вне нормы</source>
        <translation>✖ out of range</translation>
    </message>
</context>
<context>
    <name>Provision_run</name>
    <message>
        <source>срок прогона (%1 с) истёк: новые шаги не начинаются</source>
        <translation>the run&apos;s deadline (%1 s) has passed: no new step starts</translation>
    </message>
    <message>
        <source>список устройств сервера %1:%2 не получен</source>
        <translation>the unit list of server %1:%2 was not received</translation>
    </message>
    <message>
        <source>хранилище записей: %1</source>
        <translation>record store: %1</translation>
    </message>
    <message>
        <source>%1 уже подготовлено (--again готовит снова)</source>
        <translation>%1 is provisioned already (--again provisions it again)</translation>
    </message>
    <message>
        <source>остановлено до начала</source>
        <translation>stopped before it started</translation>
    </message>
    <message>
        <source>не начато</source>
        <translation>not started</translation>
    </message>
    <message>
        <source>нет в списке сервера</source>
        <translation>not on the server&apos;s list</translation>
    </message>
    <message>
        <source>нет ни одного устройства для подготовки</source>
        <translation>no units to provision</translation>
    </message>
    <message>
        <source>%1: заявка станции %2 просрочена и перенята</source>
        <translation>%1: the claim of station %2 had run out and is taken over</translation>
    </message>
    <message>
        <source>%1 занято станцией %2 (на связи %3 с назад)</source>
        <translation>%1 is held by station %2 (seen %3 s ago)</translation>
    </message>
    <message>
        <source>IMEI %1 уже есть в этом прогоне: %2</source>
        <translation>IMEI %1 is already in this run on %2</translation>
    </message>
    <message>
        <source>IMEI %1</source>
        <translation>IMEI %1</translation>
    </message>
    <message>
        <source>запись не сохранена в хранилище и оставлена в журнале %1 до его возвращения</source>
        <translation>the record is not in the store: it is kept in the journal %1 until the store takes it</translation>
    </message>
    <message>
        <source>запись устройства %1 потеряна: %2</source>
        <translation>the record of %1 is lost: %2</translation>
    </message>
    <message>
        <source>хранилище записей не отвечает (%1): новые устройства не начинаются, повтор через %2 с</source>
        <translation>the record store does not answer (%1): no new unit starts; trying again in %2 s</translation>
    </message>
    <message>
        <source>хранилище записей снова отвечает</source>
        <translation>the record store answers again</translation>
    </message>
    <message numerus="yes">
        <source>хранилище записей не отвечает после %n попыток: %1</source>
        <translation>
            <numerusform>the record store did not answer after %n try: %1</numerusform>
            <numerusform>the record store did not answer after %n tries: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>записей из журнала %1 сохранено в хранилище: %2</source>
        <translation>records from the journal %1 stored: %2</translation>
    </message>
    <message>
        <source>хранилище записей не отвечает</source>
        <translation>the record store does not answer</translation>
    </message>
    <message>
        <source>%1, на связи %2 с назад</source>
        <translation>%1, seen %2 s ago</translation>
    </message>
</context>
<context>
    <name>Recipe_reader</name>
    <message>
        <source>нет такого файла</source>
        <translation>no such file</translation>
    </message>
    <message>
        <source>не обычный файл (папка, устройство или канал)</source>
        <translation>not a regular file (a folder, device or pipe)</translation>
    </message>
    <message>
        <source>не читается</source>
        <translation>cannot be read</translation>
    </message>
    <message>
        <source>слишком велик</source>
        <translation>too large</translation>
    </message>
    <message>
        <source>его папки нет</source>
        <translation>its folder does not exist</translation>
    </message>
    <message>
        <source>не записывается</source>
        <translation>cannot be written</translation>
    </message>
    <message>
        <source>файл настроек пуст</source>
        <translation>the settings file is empty</translation>
    </message>
    <message>
        <source>файл настроек обрезан: в нём нет даже заголовка</source>
        <translation>the settings file is cut short: not even its header is there</translation>
    </message>
    <message>
        <source>файл настроек слишком велик</source>
        <translation>the settings file is too large</translation>
    </message>
    <message>
        <source>это не файл настроек: нет заголовка SETTINGS</source>
        <translation>not a settings file: no SETTINGS header</translation>
    </message>
    <message>
        <source>файл настроек повреждён: запись по смещению %1 обрезана или неверной длины</source>
        <translation>the settings file is damaged: the record at offset %1 is cut short or of a wrong length</translation>
    </message>
    <message>
        <source>в файле настроек нет ни одной настройки</source>
        <translation>the settings file holds no setting</translation>
    </message>
    <message>
        <source>файл настроек повреждён или подписан другим ключом</source>
        <translation>the settings file is damaged or signed with another key</translation>
    </message>
    <message>
        <source>подпись файла настроек нельзя проверить: в настройках программы не задан signing/key</source>
        <translation>the settings file&apos;s signature cannot be checked: signing/key is not set in the program settings</translation>
    </message>
    <message>
        <source>нет такой папки: %1</source>
        <translation>no such folder: %1</translation>
    </message>
    <message>
        <source>строка %1 текста настроек: не текст UTF-8</source>
        <translation>line %1 of the settings text: not UTF-8 text</translation>
    </message>
    <message>
        <source>файл настроек повреждён: запись обрезана</source>
        <translation>the settings file is damaged: a record is cut short</translation>
    </message>
    <message>
        <source>в нём настройки устройства типа %1, а не типа %2</source>
        <translation>it holds the settings of unit type %1, not of unit type %2</translation>
    </message>
    <message>
        <source>он не для устройства типа %1: настроек в нём, которых у этого типа нет или которые у него другого размера: %2 (%3)</source>
        <translation>it is not for unit type %1: %2 of its settings this unit type lacks or has at another size (%3)</translation>
    </message>
    <message>
        <source>строка %1 текста настроек: %2</source>
        <translation>line %1 of the settings text: %2</translation>
    </message>
    <message>
        <source>текст настроек для устройства типа %1, а не типа %2</source>
        <translation>the settings text is for unit type %1, not for unit type %2</translation>
    </message>
    <message>
        <source>ни файл настроек, ни настройки в виде текста (который начинается с «unit-type N»)</source>
        <translation>neither a settings file nor settings as text (which begin with &quot;unit-type N&quot;)</translation>
    </message>
    <message>
        <source>%1 больше %2 байт: столько загрузка прошивки не передаст</source>
        <translation>%1 is larger than %2 bytes, more than an upload can describe</translation>
    </message>
    <message>
        <source>%1 пуст</source>
        <translation>%1 is empty</translation>
    </message>
    <message>
        <source>нет такого файла: %1</source>
        <translation>no such file: %1</translation>
    </message>
    <message>
        <source>%1 — не обычный файл (папка, устройство или канал)</source>
        <translation>%1 is not a regular file (a folder, device or pipe)</translation>
    </message>
    <message>
        <source>%1 не читается</source>
        <translation>%1 cannot be read</translation>
    </message>
    <message>
        <source>%1 слишком велик</source>
        <translation>%1 is too large</translation>
    </message>
    <message>
        <source>больше %1 МиБ: это не рецепт</source>
        <translation>larger than %1 MiB: not a recipe</translation>
    </message>
    <message>
        <source>больше %1 МиБ: это не файл кампании</source>
        <translation>larger than %1 MiB: not a campaign file</translation>
    </message>
    <message>
        <source>%1: нулевой байт: это не текст</source>
        <translation>%1: a zero byte: not text</translation>
    </message>
    <message>
        <source>%1: не текст UTF-8</source>
        <translation>%1: not UTF-8 text</translation>
    </message>
    <message>
        <source>в его строках без комментариев и пустых строк %1 байт, больше %2 байт (1 МиБ), допустимых для рецепта</source>
        <translation>its lines hold %1 bytes besides comments and blank lines, more than the %2 bytes (1 MiB) a recipe may hold</translation>
    </message>
    <message>
        <source>в его строках без комментариев и пустых строк %1 байт, больше %2 байт (1 МиБ), допустимых для файла кампании</source>
        <translation>its lines hold %1 bytes besides comments and blank lines, more than the %2 bytes (1 MiB) a campaign file may hold</translation>
    </message>
    <message>
        <source>неизвестный раздел (известны: %1)</source>
        <translation>unknown section (known: %1)</translation>
    </message>
    <message>
        <source>задан дважды (впервые в строке %1)</source>
        <translation>given twice (first on line %1)</translation>
    </message>
    <message>
        <source>строка не вида [раздел] и не вида ключ = значение: %1</source>
        <translation>not a [section] nor a key = value line: %1</translation>
    </message>
    <message>
        <source>вне всякого раздела</source>
        <translation>outside any section</translation>
    </message>
    <message>
        <source>неизвестный ключ (известны: %1)</source>
        <translation>unknown key (known: %1)</translation>
    </message>
    <message>
        <source>нет значения</source>
        <translation>no value</translation>
    </message>
    <message>
        <source>%1, а не «%2»</source>
        <translation>%1, not &quot;%2&quot;</translation>
    </message>
    <message>
        <source>не задан: рецепт всегда называет тип устройства, для которого написан</source>
        <translation>missing: every recipe names the unit type it is for</translation>
    </message>
    <message>
        <source>неизвестный тип устройства «%1» (известны: %2)</source>
        <translation>unknown unit type &quot;%1&quot; (known: %2)</translation>
    </message>
    <message>
        <source>не задан: вместе с файлом задаётся версия, которую устройство должно сообщить после обновления</source>
        <translation>missing: the version the unit must report after the update goes with the file</translation>
    </message>
    <message>
        <source>задан без file: обновлять не на что</source>
        <translation>given without file: there is nothing to update to</translation>
    </message>
    <message>
        <source>задан без template и patch: не записывается ничего, что могло бы заменить эти настройки</source>
        <translation>given without template or patch: nothing is written that could replace these settings</translation>
    </message>
    <message>
        <source>patch — это настройки в виде текста, который начинается с «unit-type N» и называет только изменяемые настройки</source>
        <translation>a patch is settings as text, which begins with &quot;unit-type N&quot; and names only the settings to change</translation>
    </message>
    <message>
        <source>«%1»</source>
        <translation>&quot;%1&quot;</translation>
    </message>
    <message>
        <source>принимает ID или ID/SUBID через запятую, а не %1</source>
        <translation>takes ID or ID/SUBID, separated by commas, not %1</translation>
    </message>
    <message>
        <source>у устройства типа %1 нет таких настроек: %2</source>
        <translation>unit type %1 has no such setting: %2</translation>
    </message>
    <message>
        <source>принимает none, latest или номер версии от 0 до %1</source>
        <translation>takes none, latest or a version number from 0 to %1</translation>
    </message>
    <message>
        <source>у устройства типа %1 нет CAN-процессора: обновлять нечего (none пропускает этот шаг)</source>
        <translation>unit type %1 has no CAN processor: there is nothing to update (none leaves the step out)</translation>
    </message>
    <message>
        <source>учётная запись CAN-LOG в настройках программы не задана (%1 в %2)</source>
        <translation>the CAN-LOG account of the program settings is not set (%1 in %2)</translation>
    </message>
    <message>
        <source>нет такого параметра состояния</source>
        <translation>no such live parameter</translation>
    </message>
    <message>
        <source>параметр состояния %1 — число: принимает MIN..MAX или число с десятичной точкой, а не «%2»</source>
        <translation>live parameter %1 is a number: takes MIN..MAX or a number, with a decimal point, not &quot;%2&quot;</translation>
    </message>
    <message>
        <source>MIN..MAX — это два числа, а не «%1»</source>
        <translation>MIN..MAX takes two numbers, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>MIN больше MAX в «%1»</source>
        <translation>MIN is greater than MAX in &quot;%1&quot;</translation>
    </message>
    <message>
        <source>задайте folder или printer, но не оба</source>
        <translation>give folder or printer, not both</translation>
    </message>
    <message>
        <source>нужен folder = ПАПКА или printer = ИМЯ</source>
        <translation>needs folder = FOLDER or printer = NAME</translation>
    </message>
    <message>
        <source>%1 — не папка</source>
        <translation>%1 is not a folder</translation>
    </message>
    <message>
        <source>не задан: модель этикетки для печати</source>
        <translation>missing: the label model to print</translation>
    </message>
    <message>
        <source>неизвестная модель этикетки «%1» (известны: %2)</source>
        <translation>unknown label model &quot;%1&quot; (known: %2)</translation>
    </message>
    <message>
        <source>принимает число устройств от 1 до %1</source>
        <translation>takes a number of units from 1 to %1</translation>
    </message>
    <message>
        <source>принимает число от 0 до %1</source>
        <translation>takes a number from 0 to %1</translation>
    </message>
    <message>
        <source>принимает целое число секунд больше 0</source>
        <translation>takes a whole number of seconds greater than 0</translation>
    </message>
    <message>
        <source>принимает целое число секунд от 1 до %1</source>
        <translation>takes a whole number of seconds from 1 to %1</translation>
    </message>
    <message>
        <source>не адрес вида postgresql://[USER@]HOST[:PORT]/DATABASE</source>
        <translation>not a postgresql://[USER@]HOST[:PORT]/DATABASE address</translation>
    </message>
    <message>
        <source>принимает адрес postgresql:// или путь к файлу</source>
        <translation>takes a postgresql:// address or a file path</translation>
    </message>
    <message>
        <source>задайте serial или relay, но не оба</source>
        <translation>give serial or relay, not both</translation>
    </message>
    <message>
        <source>задан без relay</source>
        <translation>given without relay</translation>
    </message>
    <message>
        <source>принимает true или false, а не «%1»</source>
        <translation>takes true or false, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>пустой порт в списке</source>
        <translation>an empty port in the list</translation>
    </message>
    <message>
        <source>%1 назван дважды</source>
        <translation>%1 is named twice</translation>
    </message>
    <message>
        <source>принимает HOST:PORT (порт от 1 до 65535), а не «%1»</source>
        <translation>takes HOST:PORT (port 1 to 65535), not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>принимает all или номера устройств на сервере через запятую</source>
        <translation>takes all, or unit ids separated by commas</translation>
    </message>
    <message>
        <source>длиннее %1 символов, которые сообщает устройство</source>
        <translation>longer than the %1 characters a unit reports</translation>
    </message>
</context>
<context>
    <name>Report_dialog</name>
    <message>
        <source>Копировать</source>
        <translation>Copy</translation>
    </message>
</context>
<context>
    <name>ServerSettingsWidget</name>
    <message>
        <source>Протокол обмена данными с сервером</source>
        <translation>Data exchange protocol</translation>
    </message>
    <message>
        <source>Описание</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Выключен</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Адрес сервера:</source>
        <translation>Server address:</translation>
    </message>
    <message>
        <source>IP-адрес и порт через двоеточие, например 192.168.1.10:20332,
или имя сервера и порт через двоеточие, например monitoring.example.com:20332</source>
        <translation>IP address and port separated by a colon, e.g. 192.168.1.10:20332,
or host name and port separated by a colon, e.g. monitoring.example.com:20332</translation>
    </message>
    <message>
        <source>Выходить на связь с периодом, мин.</source>
        <translation>Connect periodically, min.</translation>
    </message>
    <message>
        <source>Если галочка установлена, устройство будет связываться
с сервером с заданным периодом в секундах, если снята,
соединение будет поддерживаться постоянно</source>
        <translation>When checked, the unit connects to the server
with the given period; when unchecked,
the connection is kept permanently</translation>
    </message>
    <message>
        <source>Идентификатор терминала на сервере</source>
        <translation>Terminal ID on the server</translation>
    </message>
    <message>
        <source>Данный идентификатор использутся в протоколах EGTS, NDTP и WIALON COMBINE (если не 0)</source>
        <translation>This ID is used by the EGTS, NDTP and WIALON COMBINE protocols (if not 0)</translation>
    </message>
    <message>
        <source>Использовать PIN для этого сервера:</source>
        <translation>Use a PIN for this server:</translation>
    </message>
    <message>
        <source>Настройки сервера %1</source>
        <translation>Server %1 settings</translation>
    </message>
    <message>
        <source>PIN-код сервера</source>
        <translation>Server PIN</translation>
    </message>
</context>
<context>
    <name>Settings_compare_dialog</name>
    <message>
        <source>Выбрать все</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>Сравнение с устройством</source>
        <translation>Comparison with the unit</translation>
    </message>
    <message>
        <source>Различия настроек</source>
        <translation>Settings differences</translation>
    </message>
    <message>
        <source>Записать выбранные</source>
        <translation>Write selected</translation>
    </message>
    <message>
        <source>Загрузить файл в редактор</source>
        <translation>Load the file into the editor</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Страница</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>Настройка</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>В устройстве</source>
        <translation>On the unit</translation>
    </message>
    <message>
        <source>В файле</source>
        <translation>In the file</translation>
    </message>
    <message>
        <source>Нет на страницах</source>
        <translation>Not on any page</translation>
    </message>
    <message>
        <source>Вкл.</source>
        <translation>On</translation>
    </message>
    <message>
        <source>Выкл.</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Нет условия</source>
        <translation>No condition</translation>
    </message>
    <message>
        <source>; и </source>
        <translation>; and </translation>
    </message>
    <message>
        <source>Столбец «В устройстве»: настройки, считанные с устройства в %1.</source>
        <translation>Column “On the unit”: the settings read from the unit at %1.</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message numerus="yes">
        <source>Файл изменит в устройстве настроек: %n. Отметьте те, которые нужно записать: остальные настройки устройства останутся как есть.</source>
        <translation>
            <numerusform>The file would change %n setting of the unit. Tick the ones to write: the unit keeps all its other settings as they are.</numerusform>
            <numerusform>The file would change %n settings of the unit. Tick the ones to write: the unit keeps all its other settings as they are.</numerusform>
        </translation>
    </message>
    <message>
        <source>Новые настройки и устройство</source>
        <translation>New settings and the unit</translation>
    </message>
    <message numerus="yes">
        <source>Подключено устройство типа %1. Новые настройки отличаются от его настроек: %n. Отметьте строки, которые нужно взять из новых настроек, или возьмите все с одной стороны. Пока вы не выберете, ничего не записывается; «Отмена» оставляет на страницах новые настройки, не записывая их.</source>
        <translation>
            <numerusform>A unit of type %1 is connected. The new settings differ from its settings in %n setting. Tick the rows to take from the new settings, or take all of one side. Nothing is written until you choose; “Cancel” keeps the new settings on the pages without writing them.</numerusform>
            <numerusform>A unit of type %1 is connected. The new settings differ from its settings in %n settings. Tick the rows to take from the new settings, or take all of one side. Nothing is written until you choose; “Cancel” keeps the new settings on the pages without writing them.</numerusform>
        </translation>
    </message>
    <message>
        <source>В новых настройках</source>
        <translation>In the new settings</translation>
    </message>
    <message>
        <source>Записать все новые настройки</source>
        <translation>Write all the new settings</translation>
    </message>
    <message>
        <source>Оставить настройки устройства</source>
        <translation>Keep the unit’s settings</translation>
    </message>
</context>
<context>
    <name>Settings_files_controller</name>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Не задан ключ подписи настроек (signing/key в настройках программы)</source>
        <translation>The settings signing key is not set (signing/key in the program settings)</translation>
    </message>
    <message>
        <source>Укажите место сохранения</source>
        <translation>Choose save directory</translation>
    </message>
    <message>
        <source>Файлы настроек (*.zsf)</source>
        <translation>Settings files (*.zsf)</translation>
    </message>
    <message>
        <source>Настройки сохранены в файл %1</source>
        <translation>Settings saved to %1</translation>
    </message>
    <message>
        <source>Не удается записать файл</source>
        <translation>Can&apos;t write file</translation>
    </message>
    <message>
        <source>Не удается открыть файл</source>
        <translation>Can&apos;t open file</translation>
    </message>
    <message>
        <source>Файл настроек</source>
        <translation>Settings file</translation>
    </message>
    <message>
        <source>Файл %1 уже существует. Заменить его?</source>
        <translation>The file %1 already exists. Replace it?</translation>
    </message>
    <message>
        <source>Выберите файл настроек</source>
        <translation>Choose settings file</translation>
    </message>
    <message>
        <source>Загрузить настройки из него?</source>
        <translation>Load the settings from it?</translation>
    </message>
    <message>
        <source>Значения вне допустимых пределов заменены ближайшими допустимыми: %1</source>
        <translation>Out-of-range values replaced by the nearest allowed ones: %1</translation>
    </message>
    <message>
        <source>Проверка настроек</source>
        <translation>Settings verification</translation>
    </message>
    <message>
        <source>Устройство не приняло эти настройки (передано и хранится в устройстве):</source>
        <translation>The unit did not take these settings (sent, and what it holds):</translation>
    </message>
</context>
<context>
    <name>Settings_history</name>
    <message>
        <source>Считаны с устройства</source>
        <translation>Read from the unit</translation>
    </message>
    <message>
        <source>Записаны и проверены</source>
        <translation>Written and verified</translation>
    </message>
    <message>
        <source>Записаны, устройство приняло не все</source>
        <translation>Written; the unit did not take all</translation>
    </message>
    <message>
        <source>Записаны без проверки</source>
        <translation>Written, not verified</translation>
    </message>
    <message>
        <source>Перед обновлением ПО</source>
        <translation>Before the firmware update</translation>
    </message>
    <message>
        <source>После обновления ПО</source>
        <translation>After the firmware update</translation>
    </message>
    <message>
        <source>История настроек не сохранена: не задан ключ подписи</source>
        <translation>Settings history not kept: no signing key is set</translation>
    </message>
    <message>
        <source>История настроек не сохранена: IMEI устройства не считан или не из цифр</source>
        <translation>Settings history not kept: the unit&apos;s IMEI is not read or not digits</translation>
    </message>
    <message>
        <source>История настроек не сохранена: не удается записать %1</source>
        <translation>Settings history not kept: cannot write %1</translation>
    </message>
</context>
<context>
    <name>Settings_history_controller</name>
    <message>
        <source>История</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Подключите устройство: сравнивать запись не с чем</source>
        <translation>Connect a unit: there is nothing to compare the entry with</translation>
    </message>
    <message>
        <source>Сравнение записей</source>
        <translation>Comparing entries</translation>
    </message>
    <message>
        <source>Записи от %1 и от %2 не различаются</source>
        <translation>The entries of %1 and %2 do not differ</translation>
    </message>
    <message>
        <source>Запись «Истории» от %1 (%2): устройство IMEI %3, тип %4.</source>
        <translation>History entry of %1 (%2): unit IMEI %3, type %4.</translation>
    </message>
    <message>
        <source>Это настройки другого устройства: IMEI %1, тип %2. Подключено устройство IMEI %3, тип %4.
Записать выбранные настройки в подключенное устройство?</source>
        <translation>These are the settings of another unit: IMEI %1, type %2. The unit connected is IMEI %3, type %4.
Write the chosen settings to the unit connected?</translation>
    </message>
    <message>
        <source>не считан</source>
        <translation>not read</translation>
    </message>
    <message numerus="yes">
        <source>Различающихся настроек: %n. Слева запись от %1 (%2), справа от %3 (%4).</source>
        <translation>
            <numerusform>%n setting differs. Left: the entry of %1 (%2); right: the entry of %3 (%4).</numerusform>
            <numerusform>%n settings differ. Left: the entry of %1 (%2); right: the entry of %3 (%4).</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Settings_history_dialog</name>
    <message>
        <source>Сравнить с устройством</source>
        <translation>Compare with unit</translation>
    </message>
    <message>
        <source>Сравнить две записи</source>
        <translation>Compare two entries</translation>
    </message>
    <message>
        <source>История</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Устройство (IMEI):</source>
        <translation>Unit (IMEI):</translation>
    </message>
    <message>
        <source>Устройство (IMEI)</source>
        <translation>Unit (IMEI)</translation>
    </message>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Что произошло</source>
        <translation>What happened</translation>
    </message>
    <message>
        <source>Сохраненные настройки</source>
        <translation>Kept settings</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Укажите IMEI устройства.</source>
        <translation>Enter the unit&apos;s IMEI.</translation>
    </message>
    <message>
        <source>Сохраненных настроек устройства %1 нет.</source>
        <translation>No settings of unit %1 are kept.</translation>
    </message>
    <message numerus="yes">
        <source>Сохраненных настроек устройства %1: %n. Выберите одну запись, чтобы сравнить ее с устройством, или две, чтобы сравнить их между собой.</source>
        <translation>
            <numerusform>Unit %1 has %n entry kept. Select one entry to compare it with the unit, or two to compare them with each other.</numerusform>
            <numerusform>Unit %1 has %n entries kept. Select one entry to compare it with the unit, or two to compare them with each other.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Settings_review</name>
    <message>
        <source>Сравнить с устройством</source>
        <translation>Compare with unit</translation>
    </message>
    <message>
        <source>Экспорт в текст</source>
        <translation>Export as text</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Сравнение с устройством</source>
        <translation>Comparison with the unit</translation>
    </message>
    <message>
        <source>Файл не изменит ни одной настройки устройства</source>
        <translation>The file would not change any setting of the unit</translation>
    </message>
    <message>
        <source>Экспорт настроек в текст</source>
        <translation>Export settings as text</translation>
    </message>
    <message>
        <source>Текстовые файлы (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>Подключите устройство: сравнивать файл не с чем</source>
        <translation>Connect a unit: there is nothing to compare the file with</translation>
    </message>
    <message>
        <source>Настройки не удается записать текстом: файл не создан</source>
        <translation>The settings cannot be written as text: no file was created</translation>
    </message>
    <message>
        <source>Настройки сохранены в текстовый файл %1</source>
        <translation>Settings saved as text to %1</translation>
    </message>
    <message numerus="yes">
        <source>Незаписанных в устройство изменений на страницах: %n.
Сравнение начинается с настроек, которые хранит устройство, и эти изменения будут отброшены. Отбросить их?
Чтобы сохранить их, нажмите «Нет», затем «Сохранить» или «Сохранить настройки в файл».</source>
        <translation>
            <numerusform>%n change on the pages is not written to the unit.
Comparing starts from the settings the unit holds, and these changes will be dropped. Drop them?
To keep them, answer “No”, then “Save” or “Save settings to file”.</numerusform>
            <numerusform>%n changes on the pages are not written to the unit.
Comparing starts from the settings the unit holds, and these changes will be dropped. Drop them?
To keep them, answer “No”, then “Save” or “Save settings to file”.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Settings_search_controller</name>
    <message>
        <source>Поиск настроек (Ctrl+F)</source>
        <translation>Search settings (Ctrl+F)</translation>
    </message>
    <message>
        <source>Поиск настроек</source>
        <translation>Search settings</translation>
    </message>
    <message>
        <source>Найденные настройки</source>
        <translation>Settings found</translation>
    </message>
    <message>
        <source>Настройка</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>Значение</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>выкл</source>
        <translation>off</translation>
    </message>
    <message>
        <source>вкл</source>
        <translation>on</translation>
    </message>
    <message>
        <source>Ничего не найдено</source>
        <translation>Nothing found</translation>
    </message>
    <message>
        <source>Очистить поиск</source>
        <translation>Clear the search</translation>
    </message>
    <message numerus="yes">
        <source>… ещё %n, уточните запрос</source>
        <translation>
            <numerusform>… %n more, narrow the search</numerusform>
            <numerusform>… %n more, narrow the search</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Settings_verification</name>
    <message>
        <source>нет</source>
        <translation>nothing</translation>
    </message>
    <message>
        <source>%1: передано %2, в устройстве %3</source>
        <translation>%1: sent %2, on the unit %3</translation>
    </message>
</context>
<context>
    <name>State_freshness_label</name>
    <message>
        <source>обновлено %1 с назад</source>
        <translation>updated %1 s ago</translation>
    </message>
</context>
<context>
    <name>Status_history_view</name>
    <message>
        <source>Последние сообщения</source>
        <translation>Recent messages</translation>
    </message>
</context>
<context>
    <name>Status_line</name>
    <message>
        <source>Последние сообщения:</source>
        <translation>Recent messages:</translation>
    </message>
    <message>
        <source>Ход передачи</source>
        <translation>Transfer progress</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>%1 %, осталось %2</source>
        <translation>%1 %, %2 left</translation>
    </message>
</context>
<context>
    <name>Store_location</name>
    <message>
        <source>sslmode принимает %1 или %2, а не «%3»</source>
        <translation>sslmode takes %1 or %2, not &quot;%3&quot;</translation>
    </message>
    <message>
        <source>connect_timeout принимает целое число секунд (0-9999), а не «%1»</source>
        <translation>connect_timeout takes a whole number of seconds (0-9999), not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>адрес PostgreSQL принимает после «?» только sslmode=РЕЖИМ и connect_timeout=СЕКУНДЫ, а не «%1»</source>
        <translation>the PostgreSQL address takes only sslmode=MODE and connect_timeout=SECONDS after &apos;?&apos;, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>адрес PostgreSQL не вида postgresql://user:password@host:port/database</source>
        <translation>the PostgreSQL address is not of the form postgresql://user:password@host:port/database</translation>
    </message>
    <message>
        <source>хранилище — это путь к файлу SQLite или адрес postgresql://; другие адреса не поддерживаются</source>
        <translation>a store is a SQLite file path or a postgresql:// address; other addresses are not supported</translation>
    </message>
</context>
<context>
    <name>Support_bundle</name>
    <message>
        <source>Настройка</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>Программа, устройство, версии, время</source>
        <translation>Program, unit, versions, time</translation>
    </message>
    <message>
        <source>Настройки в виде текста</source>
        <translation>Settings as text</translation>
    </message>
    <message>
        <source>Отличия настроек от последней записи «Истории»</source>
        <translation>Settings against the latest settings history entry</translation>
    </message>
    <message>
        <source>Текущие значения одной страницы состояния</source>
        <translation>Live values of one state page</translation>
    </message>
    <message>
        <source>LOG устройства</source>
        <translation>The unit&apos;s LOG</translation>
    </message>
    <message>
        <source>Последние сообщения строки состояния</source>
        <translation>Recent status texts</translation>
    </message>
    <message>
        <source>Настройки программы</source>
        <translation>Program settings</translation>
    </message>
    <message>
        <source>Список файлов и скрытых значений</source>
        <translation>List of the files and the masked values</translation>
    </message>
    <message>
        <source>скрыто полностью</source>
        <translation>hidden whole</translation>
    </message>
    <message>
        <source>видны 2 последних знака</source>
        <translation>last 2 characters shown</translation>
    </message>
</context>
<context>
    <name>Support_bundle_controller</name>
    <message numerus="yes">
        <source>текущие значения: не считаны за %n с</source>
        <translation>
            <numerusform>live values: not read within %n s</numerusform>
            <numerusform>live values: not read within %n s</numerusform>
        </translation>
    </message>
    <message>
        <source>текущие значения: связь с устройством потеряна</source>
        <translation>live values: the link to the unit was lost</translation>
    </message>
    <message>
        <source>Справка</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Отчёт для поддержки…</source>
        <translation>Support bundle…</translation>
    </message>
    <message>
        <source>Отчёт для поддержки: чтение текущих значений, страница %1 из %2</source>
        <translation>Support bundle: reading live values, page %1 of %2</translation>
    </message>
    <message>
        <source>текущие значения, группа %1: %2</source>
        <translation>live values, group %1: %2</translation>
    </message>
    <message>
        <source>Сохранить отчёт для поддержки</source>
        <translation>Save the support bundle</translation>
    </message>
    <message>
        <source>Архивы ZIP (*.zip)</source>
        <translation>ZIP archives (*.zip)</translation>
    </message>
    <message>
        <source>Файл существует</source>
        <translation>File exists</translation>
    </message>
    <message>
        <source>Файл %1 уже существует. Заменить его?</source>
        <translation>File %1 already exists. Replace it?</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Отчёт для поддержки сохранён в файл %1</source>
        <translation>Support bundle saved to %1</translation>
    </message>
    <message>
        <source>Отчёт для поддержки: чтение текущих значений всех страниц</source>
        <translation>Support bundle: reading the live values of every page</translation>
    </message>
    <message>
        <source>Отчёт для поддержки: текущие значения всех страниц считаны</source>
        <translation>Support bundle: the live values of every page read</translation>
    </message>
    <message>
        <source>Отчёт для поддержки: не считаны %1</source>
        <translation>Support bundle: not read: %1</translation>
    </message>
</context>
<context>
    <name>Support_bundle_dialog</name>
    <message>
        <source>Файл</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Размер</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Что в нём</source>
        <translation>What it holds</translation>
    </message>
    <message>
        <source>Значение</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Как скрыто</source>
        <translation>How it is masked</translation>
    </message>
    <message>
        <source>Отчёт для поддержки</source>
        <translation>Support bundle</translation>
    </message>
    <message>
        <source>Отчёт соберёт в один ZIP-архив то, что нужно поддержке. PIN-коды, пароли, номера телефонов и ключи в нём скрыты.</source>
        <translation>The bundle puts what support needs into one ZIP archive. PINs, passwords, phone numbers and keys are masked in it.</translation>
    </message>
    <message>
        <source>Файлы отчёта:</source>
        <translation>Files of the bundle:</translation>
    </message>
    <message numerus="yes">
        <source>%n байт</source>
        <translation>
            <numerusform>%n byte</numerusform>
            <numerusform>%n bytes</numerusform>
        </translation>
    </message>
    <message>
        <source>Скрытые значения:</source>
        <translation>Masked values:</translation>
    </message>
    <message>
        <source>пусто, скрывать нечего</source>
        <translation>empty, nothing to mask</translation>
    </message>
    <message>
        <source>Настройки программы: %1</source>
        <translation>Program settings: %1</translation>
    </message>
    <message>
        <source>Не вошло в отчёт: %1.</source>
        <translation>Not in the bundle: %1.</translation>
    </message>
    <message>
        <source>Сохранить…</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Theme_controller</name>
    <message>
        <source>Вид</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Контрастная тема</source>
        <translation>High-contrast theme</translation>
    </message>
</context>
<context>
    <name>Transfer_guard</name>
    <message>
        <source>Попытка передачи пустых настроек</source>
        <translation>Settings is empty</translation>
    </message>
    <message>
        <source>Файл прошивки слишком велик: больше %1 байт</source>
        <translation>Firmware file too large: more than %1 bytes</translation>
    </message>
    <message>
        <source>Файл прошивки пуст: %1</source>
        <translation>Firmware file is empty: %1</translation>
    </message>
    <message>
        <source>Файл не найден: %1</source>
        <translation>File not found: %1</translation>
    </message>
    <message>
        <source>%1 не является обычным файлом (папка, устройство или канал): он не используется</source>
        <translation>%1 is not a regular file (folder, device or pipe): it is not used</translation>
    </message>
    <message>
        <source>Не удается прочитать файл: %1</source>
        <translation>Can&apos;t read file: %1</translation>
    </message>
    <message>
        <source>Файл слишком велик: %1</source>
        <translation>File too large: %1</translation>
    </message>
    <message>
        <source>Папка не существует: %1</source>
        <translation>Folder does not exist: %1</translation>
    </message>
    <message>
        <source>Не удается записать файл: %1</source>
        <translation>Can&apos;t write file: %1</translation>
    </message>
    <message>
        <source>Файл настроек пуст</source>
        <translation>Settings file is empty</translation>
    </message>
    <message>
        <source>Файл настроек обрезан: в нем нет даже заголовка</source>
        <translation>Settings file is cut short: it has no header</translation>
    </message>
    <message>
        <source>Файл настроек слишком велик</source>
        <translation>Settings file too large</translation>
    </message>
    <message>
        <source>Это не файл настроек: нет заголовка SETTINGS</source>
        <translation>Not a settings file: no SETTINGS header</translation>
    </message>
    <message>
        <source>Файл настроек поврежден: запись на смещении %1 обрезана или неверной длины</source>
        <translation>Settings file damaged: the record at offset %1 is cut short or of a wrong length</translation>
    </message>
    <message>
        <source>В файле настроек нет ни одной настройки</source>
        <translation>The settings file holds no settings</translation>
    </message>
    <message>
        <source>Файл настроек поврежден или подписан другим ключом</source>
        <translation>Settings file damaged or signed with another key</translation>
    </message>
    <message>
        <source>Подпись файла настроек нельзя проверить: не задан ключ подписи (signing/key)</source>
        <translation>The settings file&apos;s signature cannot be checked: no signature key (signing/key)</translation>
    </message>
    <message>
        <source>Попытка сохранения пустых настроек</source>
        <translation>Settings is empty: nothing to save</translation>
    </message>
    <message>
        <source>У этого устройства нет CAN-процессора</source>
        <translation>This device has no CAN mcu</translation>
    </message>
    <message>
        <source>Информация о CAN-процессоре не считана с устройства: обновление ПО CAN-процессора невозможно</source>
        <translation>The CAN mcu information has not been read from the device: the CAN mcu firmware cannot be updated</translation>
    </message>
    <message>
        <source>Русский</source>
        <comment>the language of the texts</comment>
        <translation>English</translation>
    </message>
    <message>
        <source>Настройки не переданы: неверные значения: %1</source>
        <translation>Settings not written: invalid values: %1</translation>
    </message>
    <message>
        <source>Настройки не сохранены: неверные значения: %1</source>
        <translation>Settings not saved: invalid values: %1</translation>
    </message>
    <message numerus="yes">
        <source>Настройки не переданы: часть настроек этого типа устройства (%n) не считана с устройства и не загружена из файла</source>
        <translation>
            <numerusform>Settings not uploaded: %n setting of this unit type was neither read from the unit nor loaded from a file</numerusform>
            <numerusform>Settings not uploaded: %n settings of this unit type were neither read from the unit nor loaded from a file</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Настройки не сохранены: часть настроек этого типа устройства (%n) не считана с устройства и не загружена из файла</source>
        <translation>
            <numerusform>Settings not saved: %n setting of this unit type was neither read from the unit nor loaded from a file</numerusform>
            <numerusform>Settings not saved: %n settings of this unit type were neither read from the unit nor loaded from a file</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TranslationSettingsWidget</name>
    <message>
        <source>Наименование датчика</source>
        <translation>Sensor name</translation>
    </message>
    <message>
        <source>Передача с треком</source>
        <translation>Send with track</translation>
    </message>
    <message>
        <source>Передача с периодом</source>
        <translation>Send periodically</translation>
    </message>
    <message>
        <source>Передача при изменении</source>
        <translation>Send on change</translation>
    </message>
    <message>
        <source>Системные датчики</source>
        <translation>System sensors</translation>
    </message>
    <message>
        <source>Навигационные датчики</source>
        <translation>Navigation sensors</translation>
    </message>
    <message>
        <source>Входы/выходы</source>
        <translation>Inputs/outputs</translation>
    </message>
    <message>
        <source>Датчики сотовой сети</source>
        <translation>Cellular network sensors</translation>
    </message>
    <message>
        <source>Датчики CAN-шины</source>
        <translation>CAN bus sensors</translation>
    </message>
    <message>
        <source>Датчики Радиометок</source>
        <translation>NRF beacon sensors</translation>
    </message>
    <message>
        <source>Датчики весов Тензо-М</source>
        <translation>Tenzo-M scales sensors</translation>
    </message>
    <message>
        <source>Если галочка установлена, показания датчика будут передаваться с каждой новой точкой трека</source>
        <translation>When checked, the sensor value is sent with every new track point</translation>
    </message>
    <message>
        <source>Если галочка установлена, показания датчика будут передаваться с фиксированным периодом, в секундах</source>
        <translation>When checked, the sensor value is sent with a fixed period, in seconds</translation>
    </message>
    <message>
        <source>Если галочка установлена, показания датчика будут передаваться при изменении более чем на указанную величину</source>
        <translation>When checked, the sensor value is sent when it changes by more than the given amount</translation>
    </message>
</context>
<context>
    <name>Unit_actions_controller</name>
    <message>
        <source>Загрузка невозможна</source>
        <translation>Update impossible</translation>
    </message>
    <message>
        <source>Для загрузки ПО необходимо подключить устройство</source>
        <translation>For FW update, please, connect the device</translation>
    </message>
    <message>
        <source>Выберите файл прошивки</source>
        <translation>Choose firmware file</translation>
    </message>
    <message>
        <source>Файлы прошивок Zorv (*.zbf)</source>
        <translation>Zorv firmware files (*.zbf)</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Добавление невозможно</source>
        <translation>Operation impossible</translation>
    </message>
    <message>
        <source>Для добавления ключей необходимо подключить устройство</source>
        <translation>Device must be connected</translation>
    </message>
    <message>
        <source>Для добавления датчиков необходимо подключить устройство</source>
        <translation>Device must be connected</translation>
    </message>
    <message>
        <source>Режим добавления ключей</source>
        <translation>Dallas keys add mode is active</translation>
    </message>
    <message>
        <source>Включен режим добавления. Подключите новые ключи к устройству по одному, затем нажмите ок. Ключи будут добавлены автоматически.</source>
        <translation>Adding mode is on. Connect the new keys to the unit one at a time, then press OK. The keys will be added automatically.</translation>
    </message>
    <message>
        <source>Режим добавления датчиков</source>
        <translation>Temperature sensor add mode</translation>
    </message>
    <message>
        <source>Включен режим добавления. Подключите новые датчики к устройству, затем нажмите ок. Датчики будут добавлены автоматически.</source>
        <translation>Adding mode is on. Connect the new sensors to the unit, then press OK. The sensors will be added automatically.</translation>
    </message>
    <message numerus="yes">
        <source>Загрузить прошивку %1 (размер в байтах: %n)</source>
        <translation>
            <numerusform>Upload the firmware %1 (%n byte)</numerusform>
            <numerusform>Upload the firmware %1 (%n bytes)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Unit_provisioning</name>
    <message>
        <source>остановлено до начала шага</source>
        <translation>stopped before the step</translation>
    </message>
    <message>
        <source>тип устройства %1, а рецепт для типа %2; на устройство ничего не записано</source>
        <translation>unit type %1, but the recipe is for type %2; nothing was written to the unit</translation>
    </message>
    <message>
        <source>устройство не сообщило IMEI</source>
        <translation>the unit gave no IMEI</translation>
    </message>
    <message>
        <source>остановлено в ожидании устройства после обновления прошивки</source>
        <translation>stopped while waiting for the unit after the firmware update</translation>
    </message>
    <message>
        <source>после обновления устройство сообщает версию «%1», а не «%2»</source>
        <translation>after the update the unit reports version &quot;%1&quot;, not &quot;%2&quot;</translation>
    </message>
    <message>
        <source>не задан ключ подписи (signing/key): настройки не записаны</source>
        <translation>no signing key (signing/key): the settings were not written</translation>
    </message>
    <message>
        <source>устройство не приняло настройки: %1</source>
        <translation>the unit did not take the settings: %1</translation>
    </message>
    <message>
        <source>%1 = %2, ожидалось %3</source>
        <translation>%1 = %2, expected %3</translation>
    </message>
    <message>
        <source>(не прочитано)</source>
        <translation>(not read)</translation>
    </message>
    <message>
        <source>не удалось создать папку этикеток %1</source>
        <translation>cannot create the label folder %1</translation>
    </message>
    <message>
        <source>%1 существует и не является обычным файлом</source>
        <translation>%1 exists and is not a regular file</translation>
    </message>
    <message>
        <source>этикетка не записана в %1: %2</source>
        <translation>the label was not written to %1: %2</translation>
    </message>
    <message>
        <source>остановлено во время шага, на устройство на нём ничего не записано</source>
        <translation>stopped during the step; nothing was written to the unit in it</translation>
    </message>
    <message>
        <source>шаг не завершился за %1 с</source>
        <translation>the step did not end within %1 s</translation>
    </message>
    <message>
        <source>остановлено после передачи ПО CAN-процессору: его обновление не отслежено</source>
        <translation>stopped after the firmware went to the CAN processor: its update was not followed</translation>
    </message>
    <message>
        <source>остановлено во время обновления ПО CAN-процессора</source>
        <translation>stopped while the CAN processor&apos;s firmware was being updated</translation>
    </message>
    <message>
        <source>информация о CAN-процессоре не прочитана за %1 с</source>
        <translation>the CAN processor&apos;s information was not read within %1 s</translation>
    </message>
    <message>
        <source>ПО CAN-процессора не получено с сервера CAN-LOG за отведённое время</source>
        <translation>the CAN processor&apos;s firmware did not come from the CAN-LOG server in the time allowed</translation>
    </message>
    <message>
        <source>ПО CAN-процессора не передано на устройство за %1 с</source>
        <translation>the CAN processor&apos;s firmware was not uploaded to the unit within %1 s</translation>
    </message>
    <message>
        <source>CAN-процессор не сообщает о ходе обновления</source>
        <translation>the CAN processor reports no progress</translation>
    </message>
    <message>
        <source>CAN-процессор не завершил обновление за %1 мин</source>
        <translation>the CAN processor did not finish its update within %1 min</translation>
    </message>
    <message>
        <source>прошивка не обновилась: устройство сообщает прежнюю версию «%1»</source>
        <translation>the firmware was not updated: the unit reports the version it had, “%1”</translation>
    </message>
    <message>
        <source>устройство вернулось после обновления прошивки, но его версия не считана (%1)</source>
        <translation>the unit came back after the firmware update, but its version was not read (%1)</translation>
    </message>
</context>
<context>
    <name>Unit_session</name>
    <message>
        <source>Устройства %1 нет в списке сервера</source>
        <translation>Unit %1 is not on the server&apos;s list</translation>
    </message>
</context>
<context>
    <name>Unread_settings_notice</name>
    <message>
        <source>Сначала считайте настройки устройства: «Соединиться», затем «Загрузить» в панели слева; или откройте файл настроек кнопкой «Загрузить настройки из файла».</source>
        <translation>First read the unit’s settings: “Connect”, then “Get settings” in the left panel; or open a settings file with “Download settings from file”.</translation>
    </message>
    <message>
        <source>Настройки устройства еще не считаны: на страницах значения по умолчанию, а не настройки устройства.</source>
        <translation>The unit’s settings have not been read yet: the pages show default values, not the unit’s settings.</translation>
    </message>
    <message>
        <source>Новые настройки для устройств типа %1: значения по умолчанию, не считанные с устройства; ни к какому устройству они не относятся. Сохраните их в файл или подключите устройство: его настройки будут сравнены с ними, и ничего не запишется, пока вы не выберете.</source>
        <translation>New settings for units of type %1: default values, not read from a unit; they belong to no unit. Save them to a file, or connect a unit: its settings are compared with them, and nothing is written until you choose.</translation>
    </message>
    <message>
        <source>Новые настройки для устройств типа %1: значения по умолчанию, не считанные с устройства и не записанные в подключенное устройство. «Сохранить» запишет их в него целиком; «Загрузить» заменит их его настройками.</source>
        <translation>New settings for units of type %1: default values, not read from a unit and not written to the connected unit. “Save settings” writes them to it whole; “Get settings” replaces them with its settings.</translation>
    </message>
</context>
<context>
    <name>Unwritten_edits_question</name>
    <message>
        <source>Незаписанные изменения</source>
        <translation>Unwritten changes</translation>
    </message>
    <message>
        <source>Записать их перед тем, как продолжить?</source>
        <translation>Write them before going on?</translation>
    </message>
    <message>
        <source>Продолжить без них?</source>
        <translation>Go on without them?</translation>
    </message>
    <message>
        <source>Записать</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Не записывать</source>
        <translation>Don&apos;t write</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message numerus="yes">
        <source>Изменено настроек: %n. Изменения не записаны в устройство.</source>
        <translation>
            <numerusform>%n setting changed and not written to the unit.</numerusform>
            <numerusform>%n settings changed and not written to the unit.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>connection_page</name>
    <message>
        <source>Настройки SIM-карты %1</source>
        <translation>SIM card %1 settings</translation>
    </message>
    <message>
        <source>Имя пользователя:</source>
        <translation>User name:</translation>
    </message>
    <message>
        <source>Пароль:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>Настройки серверов мониторинга</source>
        <translation>Monitoring servers</translation>
    </message>
    <message>
        <source>Настройки сети</source>
        <translation>Network settings</translation>
    </message>
    <message>
        <source>Код запроса баланса SIM:</source>
        <translation>SIM balance request code:</translation>
    </message>
</context>
<context>
    <name>connection_window</name>
    <message>
        <source>Выбор соединения</source>
        <translation>Connection details</translation>
    </message>
    <message>
        <source>Соединиться через USB</source>
        <translation>Connect through USB</translation>
    </message>
    <message>
        <source>Соединиться по TCP</source>
        <translation>Connect through TCP</translation>
    </message>
    <message>
        <source>Адрес:</source>
        <translation>IP-address:</translation>
    </message>
    <message>
        <source>Порт:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Соединиться</source>
        <translation>Connect</translation>
    </message>
</context>
<context>
    <name>geozone_page</name>
    <message>
        <source>Наименование геозоны</source>
        <translation>Geozone</translation>
    </message>
    <message>
        <source>Широта</source>
        <translation>Latitude</translation>
    </message>
    <message>
        <source>Долгота</source>
        <translation>Longitude</translation>
    </message>
    <message>
        <source>Радиус, м.</source>
        <translation>Radius, m</translation>
    </message>
    <message>
        <source>Геозона %1:</source>
        <translation>Geozone %1:</translation>
    </message>
</context>
<context>
    <name>power_saving_page</name>
    <message>
        <source>Засыпать после выключения зажигания через, мин:</source>
        <translation>Sleep after ignition off, min:</translation>
    </message>
    <message>
        <source>Засыпать после остановки через, мин:</source>
        <translation>Sleep after stop, min:</translation>
    </message>
    <message>
        <source>Засыпать после пробуждения через, мин:</source>
        <translation>Sleep after wake-up, min:</translation>
    </message>
    <message>
        <source>Засыпать при выполнении всех выбранных условий</source>
        <translation>Sleep only when all chosen conditions hold</translation>
    </message>
    <message>
        <source>Если галочка установлена, то устройство перейдет в спящий режим
только при одновременном выполнении всех выбранных выше условий.
Если галочка сброшена, то срабатывание любого из условий приведет к
переходу в спящий режим</source>
        <translation>When checked, the unit goes to sleep
only when all the conditions chosen above hold at once.
When unchecked, any one of the conditions
puts it to sleep</translation>
    </message>
    <message>
        <source>Просыпаться по включению зажигания</source>
        <translation>Wake up on ignition</translation>
    </message>
    <message>
        <source>Если галочка установлена, то устройство проснется при включени зажигания</source>
        <translation>When checked, the unit wakes up when the ignition is switched on</translation>
    </message>
    <message>
        <source>Просыпаться по движению</source>
        <translation>Wake up on movement</translation>
    </message>
    <message>
        <source>Если галочка установлена, то устройство проснется при наличии движения</source>
        <translation>When checked, the unit wakes up when it moves</translation>
    </message>
    <message>
        <source>Просыпаться по времени, мин:</source>
        <translation>Wake up after, min:</translation>
    </message>
    <message>
        <source>Если галочка установлена, то устройство проснется через заданное количество
минут после перехода в спящий режим, даже если отсутствует движение и зажигание выключено</source>
        <translation>When checked, the unit wakes up the given number of
minutes after going to sleep, even without movement and with the ignition off</translation>
    </message>
    <message>
        <source>Просыпаться по активности на CAN-шине</source>
        <translation>Wake up on CAN bus activity</translation>
    </message>
    <message>
        <source>Если галочка установлена, то устройство проснется при наличии активности на CAN-шине автомобиля</source>
        <translation>When checked, the unit wakes up when the vehicle CAN bus is active</translation>
    </message>
</context>
<context>
    <name>scenario_action_cell</name>
    <message>
        <source>Звонок на авторизованный номер</source>
        <translation>Call an authorised number</translation>
    </message>
    <message>
        <source>Включить цифровой выход:</source>
        <translation>Switch on digital output:</translation>
    </message>
    <message>
        <source>Выключить цифровой выход:</source>
        <translation>Switch off digital output:</translation>
    </message>
    <message>
        <source>Включить внешний цифровой выход:</source>
        <translation>Switch on external digital output:</translation>
    </message>
    <message>
        <source>Выключить внешний цифровой выход:</source>
        <translation>Switch off external digital output:</translation>
    </message>
    <message>
        <source>Сделать фото</source>
        <translation>Take photo</translation>
    </message>
    <message>
        <source>Данная функция поддерживается только на моделях 13 и 32</source>
        <translation>This function is supported on models 13 and 32 only</translation>
    </message>
    <message>
        <source>Вспышка поворотников</source>
        <translation>Flash turn signals</translation>
    </message>
    <message>
        <source>Открыть двери</source>
        <translation>Open doors</translation>
    </message>
    <message>
        <source>Закрыть двери</source>
        <translation>Close doors</translation>
    </message>
    <message>
        <source>На время, с:</source>
        <translation>Duration, s:</translation>
    </message>
    <message>
        <source>Не отправлять</source>
        <translation>Do not send</translation>
    </message>
    <message>
        <source>Отправить СМС на номер</source>
        <translation>Send SMS to number</translation>
    </message>
    <message>
        <source>Отправка СМС на один из авторизованных телефонных номеров</source>
        <translation>Sends an SMS to one of the authorised phone numbers</translation>
    </message>
    <message>
        <source>Текст СМС:</source>
        <translation>SMS text:</translation>
    </message>
    <message>
        <source>Сценарий %1: %2</source>
        <translation>Scenario %1: %2</translation>
    </message>
</context>
<context>
    <name>scenario_page</name>
    <message>
        <source>&lt;b&gt;№&lt;/b&gt;</source>
        <translation>&lt;b&gt;No.&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Условие&lt;/b&gt;</source>
        <translation>&lt;b&gt;Condition&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Действие&lt;/b&gt;</source>
        <translation>&lt;b&gt;Action&lt;/b&gt;</translation>
    </message>
</context>
<context>
    <name>scenario_widget</name>
    <message>
        <source>Датчик %1</source>
        <translation>Sensor %1</translation>
    </message>
    <message>
        <source>%1: Показания</source>
        <translation>%1: Reading</translation>
    </message>
    <message>
        <source>%1: Значение</source>
        <translation>%1: Value</translation>
    </message>
    <message>
        <source>И</source>
        <translation>And</translation>
    </message>
    <message>
        <source>Датчик 1:</source>
        <translation>Sensor 1:</translation>
    </message>
    <message>
        <source>Датчик 2:</source>
        <translation>Sensor 2:</translation>
    </message>
    <message>
        <source>Показания:</source>
        <translation>Reading:</translation>
    </message>
    <message>
        <source>Сценарий %1: %2</source>
        <translation>Scenario %1: %2</translation>
    </message>
    <message>
        <source>Стали меньше</source>
        <translation>Became less</translation>
    </message>
    <message>
        <source>Стали больше</source>
        <translation>Became greater</translation>
    </message>
    <message>
        <source>Изменились</source>
        <translation>Changed</translation>
    </message>
    <message>
        <source>Стали равны</source>
        <translation>Became equal</translation>
    </message>
    <message>
        <source>%1 (не поддерживается)</source>
        <translation>%1 (not supported)</translation>
    </message>
    <message>
        <source>Параметр %1 (не поддерживается)</source>
        <translation>Parameter %1 (not supported)</translation>
    </message>
    <message>
        <source>Условие %1</source>
        <translation>Condition %1</translation>
    </message>
    <message>
        <source>Условие</source>
        <translation>Condition</translation>
    </message>
</context>
<context>
    <name>select_device_dialog</name>
    <message>
        <source>Выберите устройство</source>
        <translation>Device selection</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>track_page</name>
    <message>
        <source>Записывать трек по времени, сек:</source>
        <translation>Record track by time, s:</translation>
    </message>
    <message>
        <source>Если галочка установлена, то точки трека будут
записываться через заданный промежутокк времени</source>
        <translation>When checked, track points are
recorded at the given time interval</translation>
    </message>
    <message>
        <source>Записывать трек по расстоянию, м:</source>
        <translation>Record track by distance, m:</translation>
    </message>
    <message>
        <source>Если галочка установлена, то точки трека будут
записываться при прохождении заданного расстояния</source>
        <translation>When checked, track points are
recorded after the given distance</translation>
    </message>
    <message>
        <source>Записывать трек по курсу, град:</source>
        <translation>Record track by course, deg:</translation>
    </message>
    <message>
        <source>Если галочка установлена, то точки трека будут
записываться при изменении курса на заданную величину</source>
        <translation>When checked, track points are
recorded when the course changes by the given angle</translation>
    </message>
    <message>
        <source>Фильтровать трек при остановках</source>
        <translation>Filter track at stops</translation>
    </message>
    <message>
        <source>Если галочка установлена, то на остановках
выбросы трека будут игнорироваться</source>
        <translation>When checked, track outliers
at stops are ignored</translation>
    </message>
    <message>
        <source>Фильтровать трек по HDOP:</source>
        <translation>Filter track by HDOP:</translation>
    </message>
    <message>
        <source>Если галочка установлена, то при превышени HDOP
заданного значения трек записываться не будет</source>
        <translation>When checked, no track is recorded
while HDOP exceeds the given value</translation>
    </message>
    <message>
        <source>Использовать инерциальную навигацию</source>
        <translation>Use inertial navigation</translation>
    </message>
    <message>
        <source>Если галочка установлена, то блок будет пытаться достроить трек даже при отсутствии спутников</source>
        <translation>When checked, the unit tries to continue the track even without satellites</translation>
    </message>
    <message>
        <source>Сбрасывать одометр на стоянках</source>
        <translation>Reset odometer at stops</translation>
    </message>
    <message>
        <source>Если галочка установлена, то при фиксации остановки
встроенный одометр будет сброшен</source>
        <translation>When checked, the built-in odometer
is reset when a stop is detected</translation>
    </message>
    <message>
        <source>Считать пробег только при включенном зажигании</source>
        <translation>Count mileage only with ignition on</translation>
    </message>
    <message>
        <source>Если галочка установлена, то показания встроенного одометра будут увеличиваться только при подключенном зажигании</source>
        <translation>When checked, the built-in odometer counts only while the ignition is on</translation>
    </message>
    <message>
        <source>Запоминать последние координаты</source>
        <translation>Keep last coordinates</translation>
    </message>
    <message>
        <source>Если галочка установлена, то при невозможности решения навигационной задачи будет использоваться последняя валидная координата</source>
        <translation>When checked, the last valid position is used when no navigation solution is available</translation>
    </message>
</context>
<context>
    <name>usb_handler</name>
    <message>
        <source>Устройство отключено</source>
        <translation>Device disconnected</translation>
    </message>
    <message>
        <source>Поиск устройства</source>
        <translation>Searhing device</translation>
    </message>
    <message>
        <source>Устройство найдено, авторизация</source>
        <translation>Device found, authorization</translation>
    </message>
    <message>
        <source>Ошибка авторизации</source>
        <translation>Authorization error</translation>
    </message>
    <message>
        <source>Устройство не отвечает</source>
        <translation>No answer from device</translation>
    </message>
    <message>
        <source>Устройство подключено</source>
        <translation>Device connected</translation>
    </message>
    <message>
        <source>Устройство не найдено</source>
        <translation>Device not found</translation>
    </message>
    <message>
        <source>Устройство занято другим конфигуратором</source>
        <translation>Device is busy by another configurator</translation>
    </message>
    <message>
        <source>Ошибка подключения</source>
        <translation>Connection error</translation>
    </message>
    <message>
        <source>Введен неверный пин-код</source>
        <translation>Incorrect PIN</translation>
    </message>
    <message>
        <source>Загрузка настроек</source>
        <translation>Downloading settings</translation>
    </message>
    <message>
        <source>Настройки загружены</source>
        <translation>Settings downloaded</translation>
    </message>
    <message>
        <source>Загрузка настроек отменена</source>
        <translation>Settings downloading cancelled</translation>
    </message>
    <message>
        <source>Передача настроек</source>
        <translation>Uploading settings</translation>
    </message>
    <message>
        <source>Не задан ключ подписи (signing/key): настройки не переданы</source>
        <translation>The signing key (signing/key) is not set: settings not uploaded</translation>
    </message>
    <message>
        <source>Настройки переданы</source>
        <translation>Settings uploaded</translation>
    </message>
    <message>
        <source>Передача настроек отменена</source>
        <translation>Settings uploading cancelled</translation>
    </message>
    <message>
        <source>Ошибка передачи настроек</source>
        <translation>Settings uploading error</translation>
    </message>
    <message>
        <source>Прошивка успешно загружена - устройство отключено</source>
        <translation>Firmware transferred, device disconnected</translation>
    </message>
    <message>
        <source>Передача прошивки отменена</source>
        <translation>Fermware uploading cancelled</translation>
    </message>
    <message>
        <source>Ошибка загрузки прошивки</source>
        <translation>Firmware uploading error</translation>
    </message>
    <message>
        <source>Файл не найден</source>
        <translation>File not found</translation>
    </message>
    <message>
        <source>Ошибка открытия файла</source>
        <translation>File opening error</translation>
    </message>
    <message>
        <source>Загрузка LOG-файла</source>
        <translation>Downloading LOG</translation>
    </message>
    <message>
        <source>LOG файл успешно загружен</source>
        <translation>LOG file downloaded</translation>
    </message>
    <message>
        <source>Загрузка LOG-файла отменена</source>
        <translation>LOG file downloading cancelled</translation>
    </message>
    <message>
        <source>Ошибка загрузки LOG-файла</source>
        <translation>LOG file downloading error</translation>
    </message>
    <message>
        <source>Отправлена команда на перезагрузку устройства - устройство отключено</source>
        <translation>Reset command sent, device disconnected</translation>
    </message>
    <message>
        <source>Отправлена команда на очистку черного ящика - устройство отключено</source>
        <translation>Black box clean command sent, device disconnected</translation>
    </message>
    <message>
        <source>Отправлена команда на сброс к заводским настройкам - устройство отключено</source>
        <translation>Factory reset command sent, device disconnected</translation>
    </message>
    <message>
        <source>Отправлена команда &quot;Сделать фото&quot;</source>
        <translation>Make photo command sent</translation>
    </message>
    <message>
        <source>Ошибка выполнения команды &quot;Сделать фото&quot;</source>
        <translation>Make photo command error</translation>
    </message>
    <message>
        <source>Отправлена команда &quot;Открыть двери&quot;</source>
        <translation>Open doors command sent</translation>
    </message>
    <message>
        <source>Ошибка выполнения команды &quot;Открыть двери&quot;</source>
        <translation>Open doors command error</translation>
    </message>
    <message>
        <source>Отправлена команда &quot;Закрыть двери&quot;</source>
        <translation>Close doors command sent</translation>
    </message>
    <message>
        <source>Ошибка выполнения команды &quot;Закрыть двери&quot;</source>
        <translation>Close doors command error</translation>
    </message>
    <message>
        <source>Отправлена команда &quot;Открыть дверь водителя&quot;</source>
        <translation>Open driver&apos;s door command sent</translation>
    </message>
    <message>
        <source>Ошибка выполнения команды &quot;Открыть дверь водителя&quot;</source>
        <translation>Open driver&apos;s door command error</translation>
    </message>
    <message>
        <source>ПО CAN-процессора передано на устройство</source>
        <translation>CAN mcu firmware uploaded to device</translation>
    </message>
    <message>
        <source>Передача ПО отменена</source>
        <translation>Firmware uploading cancelled</translation>
    </message>
    <message>
        <source>Ошибка передачи ПО на устройство</source>
        <translation>Firmware uploading error</translation>
    </message>
    <message>
        <source>Не задан ключ подписи (signing/key): ПО CAN-процессора не передано</source>
        <translation>The signing key (signing/key) is not set: CAN mcu firmware not uploaded</translation>
    </message>
    <message>
        <source>Ошибка получения информации о CAN процессоре</source>
        <translation>CAN-mcu info downloading error</translation>
    </message>
    <message>
        <source>Чтение параметра </source>
        <translation>Read parameter </translation>
    </message>
    <message>
        <source>Передача параметра </source>
        <translation>Upload parameter </translation>
    </message>
    <message>
        <source>Отправка команды</source>
        <translation>Sending command</translation>
    </message>
    <message>
        <source>Невозможно соединиться с сервером</source>
        <translation>Can&apos;t connect to server</translation>
    </message>
    <message>
        <source>Не удалось прочитать тип устройства</source>
        <translation>Unit type could not be read</translation>
    </message>
    <message>
        <source>Неизвестный тип устройства: %1</source>
        <translation>Unknown unit type: %1</translation>
    </message>
    <message>
        <source>Порт %1 не найден</source>
        <translation>Port %1 not found</translation>
    </message>
    <message>
        <source>Порт %1 занят другой программой</source>
        <translation>Port %1 is busy with another program</translation>
    </message>
    <message>
        <source>Нет доступа к порту %1</source>
        <translation>No access to port %1</translation>
    </message>
    <message>
        <source>Нет доступа к порту %1: добавьте пользователя в группу %2</source>
        <translation>No access to port %1: add the user to the group %2</translation>
    </message>
    <message>
        <source>%1 не является последовательным портом</source>
        <translation>%1 is not a serial port</translation>
    </message>
    <message>
        <source>Пин-код не задан</source>
        <translation>No PIN given</translation>
    </message>
    <message>
        <source>Сервер не прислал список устройств</source>
        <translation>The server sent no unit list</translation>
    </message>
    <message>
        <source> (порт задан настройкой link/serial_port)</source>
        <translation> (port set by link/serial_port)</translation>
    </message>
    <message>
        <source>Устройство не найдено на USB: нет порта с USB-идентификаторами 0483:5740 (другой порт можно задать настройкой link/serial_port)</source>
        <translation>No unit found on USB: no port with USB ids 0483:5740 (another port can be set with link/serial_port)</translation>
    </message>
    <message>
        <source>Передача фрагмента </source>
        <translation>Uploading chunk </translation>
    </message>
    <message>
        <source> из </source>
        <translation> from </translation>
    </message>
    <message>
        <source>Проверка настроек</source>
        <translation>Verifying settings</translation>
    </message>
    <message>
        <source>Настройки переданы и проверены</source>
        <translation>Settings written and verified</translation>
    </message>
    <message>
        <source>Проверка настроек отменена</source>
        <translation>Settings verification cancelled</translation>
    </message>
    <message>
        <source>Настройки переданы, но не проверены: ошибка чтения настроек</source>
        <translation>Settings uploaded but not verified: settings reading error</translation>
    </message>
    <message>
        <source>Устройство отклонило чтение параметров %1 (код ответа %2)</source>
        <translation>The unit refused to read parameters %1 (result code %2)</translation>
    </message>
    <message>
        <source>Ошибка загрузки настроек</source>
        <translation>Settings downloading error</translation>
    </message>
    <message>
        <source>Команда &quot;Сделать фото&quot; не отправлена: у устройства нет фотокамеры</source>
        <translation>Take photo command not sent: the device has no camera</translation>
    </message>
    <message>
        <source>Отправлена команда &quot;Моргнуть поворотниками&quot;</source>
        <translation>Flash turn signals command sent</translation>
    </message>
    <message>
        <source>Ошибка выполнения команды &quot;Моргнуть поворотниками&quot;</source>
        <translation>Flash turn signals command error</translation>
    </message>
    <message>
        <source>Команда &quot;Моргнуть поворотниками&quot; не отправлена: у устройства нет CAN-шины</source>
        <translation>Flash turn signals command not sent: the device has no CAN bus</translation>
    </message>
    <message>
        <source>Команда &quot;Открыть двери&quot; не отправлена: у устройства нет CAN-шины</source>
        <translation>Open doors command not sent: the device has no CAN bus</translation>
    </message>
    <message>
        <source>Команда &quot;Закрыть двери&quot; не отправлена: у устройства нет CAN-шины</source>
        <translation>Close doors command not sent: the device has no CAN bus</translation>
    </message>
    <message>
        <source>Команда &quot;Открыть дверь водителя&quot; не отправлена: у устройства нет CAN-шины</source>
        <translation>Open driver&apos;s door command not sent: the device has no CAN bus</translation>
    </message>
    <message>
        <source>Запрос выполнен</source>
        <translation>Request done</translation>
    </message>
    <message>
        <source>Устройство отклонило запрос</source>
        <translation>The unit refused the request</translation>
    </message>
    <message>
        <source>Ответ устройства повреждён</source>
        <translation>The unit&apos;s reply is damaged</translation>
    </message>
    <message>
        <source>Связь с устройством потеряна</source>
        <translation>The link to the unit was lost</translation>
    </message>
    <message>
        <source>Запрос отменён</source>
        <translation>Request cancelled</translation>
    </message>
    <message>
        <source>Устройство не подключено</source>
        <translation>The unit is not connected</translation>
    </message>
    <message>
        <source>У устройства нет оборудования для этого запроса</source>
        <translation>The unit lacks the hardware for this request</translation>
    </message>
    <message>
        <source>Ошибка передачи данных</source>
        <translation>Data transfer error</translation>
    </message>
    <message>
        <source>Ошибка выполнения запроса</source>
        <translation>The request failed</translation>
    </message>
    <message>
        <source>Устройство не вернулось после обновления прошивки</source>
        <translation>The unit did not come back after the firmware update</translation>
    </message>
    <message>
        <source>Настройки переданы, но не проверены: связь с устройством потеряна до проверки</source>
        <translation>Settings uploaded but not verified: the link to the unit was lost before the read-back</translation>
    </message>
    <message numerus="yes">
        <source>Устройство приняло не все настройки (не принято: %n)</source>
        <translation>
            <numerusform>The unit did not take every setting (not taken: %n)</numerusform>
            <numerusform>The unit did not take every setting (not taken: %n)</numerusform>
        </translation>
    </message>
    <message>
        <source>Невозможно соединиться с сервером %1:%2</source>
        <translation>Cannot connect to the server %1:%2</translation>
    </message>
</context>
</TS>
