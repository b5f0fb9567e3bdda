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
        <translation>Scenaries</translation>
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
        <source>Соединение не установлено</source>
        <translation>No connection</translation>
    </message>
    <message>
        <source>Конфигуратор </source>
        <translation>Configurator </translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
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
        <source>Включен режм добавления. Подключите новые ключи к устройству по одному, затем нажмите ок. Ключи будут добавлены автоматически.</source>
        <translation>Adding mode is on. Connect the new keys to the unit one at a time, then press OK. The keys will be added automatically.</translation>
    </message>
    <message>
        <source>Режим добавления датчиков</source>
        <translation>Temperature sensor add mode</translation>
    </message>
    <message>
        <source>Включен режм добавления. Подключите новые датчики к устройству, затем нажмите ок. Датчики будут добавлены автоматически.</source>
        <translation>Adding mode is on. Connect the new sensors to the unit, then press OK. The sensors will be added automatically.</translation>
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
        <source>Не удается записать файл</source>
        <translation>Can&apos;t write file</translation>
    </message>
    <message>
        <source>Не удается открыть файл</source>
        <translation>Can&apos;t open file</translation>
    </message>
    <message>
        <source>Выберите файл настроек</source>
        <translation>Choose settings file</translation>
    </message>
    <message>
        <source>Файлы LOG (*.log)</source>
        <translation>LOG files (*.log)</translation>
    </message>
    <message>
        <source>Не удается открыть файл, возможно он открыт в другом приложении</source>
        <translation>Can&apos;t open file, may be it busy</translation>
    </message>
    <message>
        <source>Отключиться</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Потеряно соединение с устройством, проверьте подключение</source>
        <translation>Device connection lost, please check connection</translation>
    </message>
    <message>
        <source>Устройство отключено</source>
        <translation>Device disconnected</translation>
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
        <source>Входы</source>
        <translation>Inputs</translation>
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
        <source>:/icons/Zorv_logo.png</source>
        <translation>:/icons/Zorv_logo_en.png</translation>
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
        <source>Импульсные вход </source>
        <translation>Pulse input </translation>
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
        <source>Файл настроек</source>
        <translation>Settings file</translation>
    </message>
    <message>
        <source>Загрузить настройки из него?</source>
        <translation>Load the settings from it?</translation>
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
    <name>Transfer_guard</name>
    <message>
        <source>Попытка передачи пустых настроек</source>
        <translation>Settings is empty</translation>
    </message>
    <message>
        <source>Настройки не переданы: %1 настроек этого типа устройства не считаны с устройства и не загружены из файла</source>
        <translation>Settings not uploaded: %1 settings of this unit type were neither read from the unit nor loaded from a file</translation>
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
        <translation>Can't read file: %1</translation>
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
        <translation>Can't write file: %1</translation>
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
        <translation>The settings file's signature cannot be checked: no signature key (signing/key)</translation>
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
        <source>Ошибка загрузк настроек</source>
        <translation>Settings downloading error</translation>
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
        <source>Отправлена команда &quot;Моргнуть габаритами&quot;</source>
        <translation>Blinker flash command sent</translation>
    </message>
    <message>
        <source>Ошибка выполнения команды &quot;Моргнуть габаритами&quot;</source>
        <translation>Blinker flash command error</translation>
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
        <translation>Close door command error</translation>
    </message>
    <message>
        <source>Отправлена команда &quot;Открыть дверь водителя&quot;</source>
        <translation>Open drivers door command sent</translation>
    </message>
    <message>
        <source>Ошибка выполнения команды &quot;Открыть дверь водителя&quot;</source>
        <translation>Open drivers door command error</translation>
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
        <translation>Upload parameter</translation>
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
        <source>Устройство не найдено на USB (порт с USB-идентификаторами 0483:5740 не найден)</source>
        <translation>No unit found on USB (no port with USB ids 0483:5740)</translation>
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
        <source>Файл не найден</source>
        <translation>File not found</translation>
    </message>
    <message>
        <source>Ошибка открытия файла</source>
        <translation>File opening error</translation>
    </message>
</context>
</TS>
