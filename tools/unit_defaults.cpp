/*
 * Builds the starting contents of a simulated unit as raw bytes: live values by parameter id,
 * setting values by slot, and a log. live_values first gives each catalogue id a zero-filled value
 * of its size, and the set_ helpers then write over the start of some of them, so the zero fill
 * has to come first. setting answers for one slot at a time; its special values are as wide as the
 * slots Unit_profile lists, so a size changed there must be changed here too. Nothing is kept
 * between calls.
 */
#include "unit_defaults.h"

#include "sim_frame.h"
#include "unit_catalogue.h"

#include <QTextCodec>

#include <cstring>

namespace
{

uint32_t serial_number(const Unit_profile &profile, int number)
{
    // Type 36 with number 2 gives 3601202. Types cannot collide while number stays from 0 to
    // 99999.
    return uint32_t(profile.unit_type()) * 100000u + 1200u + uint32_t(number);
}

void set(std::map<uint16_t, QByteArray> &values, uint16_t id, const QByteArray &bytes)
{
    QByteArray &slot = values[id];
    // Overwrites only the first bytes, so a short text keeps the slot's size and its zero tail: 12
    // characters in a 36-byte slot leave 24 zeros. Longer bytes would make the slot grow, and an
    // id not yet in the map starts from an empty slot.
    slot.replace(0, bytes.size(), bytes);
}

// number % 10 keeps id 8 at 19 characters, so one zero still ends its 20-byte slot. Numbers 3 and
// 13 therefore share that value, while ids 5 and 6 still differ.
void set_identity(std::map<uint16_t, QByteArray> &values, const Unit_profile &profile, int number)
{
    const QByteArray type_text = QByteArray::number(profile.unit_type());
    set(values, 1, QByteArray(1, char(profile.unit_type())));
    set(values, 2, "v4.17.2 type " + type_text + " (2024-03-12)");
    set(values, 3, "GSM 14.18.03");
    set(values, 4, "GNSS 3.01.5");
    set(values, 5, Unit_defaults::imei(profile, number));
    set(values, 6, Unit_defaults::u32(serial_number(profile, number)));
    set(values, 7, Unit_defaults::u16(4096));
    set(values, 8, "897019923012345678" + QByteArray::number(number % 10));
    set(values, 11, QByteArray(1, 1));
    set(values, 12, QByteArray(1, 1));
    set(values, 13, Unit_defaults::u32(152));
    set(values, 17, QByteArray(1, 1));
}

void set_navigation(std::map<uint16_t, QByteArray> &values)
{
    const std::pair<uint16_t, float> reals[] = {
        {101, 55.7558f}, {102, 37.6173f}, {103, 0.0f}, {104, 0.0f},     {105, 156.0f},
        {106, 0.9f},     {107, 1.4f},     {108, 1.1f}, {113, 12345.6f},
    };
    for (const auto &value : reals)
        set(values, value.first, Unit_defaults::real(value.second));
    const std::pair<uint16_t, uint8_t> bytes[] = {{109, 9}, {110, 7}, {111, 16}, {112, 14}};
    for (const auto &value : bytes)
        set(values, value.first, QByteArray(1, char(value.second)));
    set(values, 115, Unit_defaults::u32(27));
}

// Where a count is tested, only the first input of that kind gets a value; the rest keep the zeros
// from live_values.
void set_inputs(std::map<uint16_t, QByteArray> &values, const Unit_capabilities &caps)
{
    if (caps.analog_input_count > 0)
        set(values, 1001, Unit_defaults::real(12.1f));
    if (caps.digital_input_count > 0)
        set(values, 1041, QByteArray(1, 1));
    if (caps.fuel_sensor_count > 0)
        set(values, 1141, Unit_defaults::real(45.5f));
    set(values, 1241, QByteArray(1, 1));
    if (caps.has_accelerometer) {
        set(values, 1243, Unit_defaults::real(0.01f));
        set(values, 1244, Unit_defaults::real(-0.02f));
        set(values, 1245, Unit_defaults::real(0.98f));
    }
    set(values, 1250, Unit_defaults::real(31.5f));
    set(values, 1252, Unit_defaults::real(13.8f));
    if (caps.has_battery_voltage) {
        set(values, 1253, Unit_defaults::real(4.1f));
        set(values, 1255, QByteArray(1, 87));
    }
    if (caps.has_engine_hours)
        set(values, 1258, Unit_defaults::real(1532.25f));
}

void set_network(std::map<uint16_t, QByteArray> &values)
{
    set(values, 2001, Unit_defaults::u16(250));
    set(values, 2002, Unit_defaults::u16(1));
    set(values, 2003, Unit_defaults::u32(7702));
    set(values, 2004, Unit_defaults::u32(20651));
    set(values, 2005, QByteArray(1, 21));
    set(values, 2008, Unit_defaults::u32(1024));
    set(values, 2012, Unit_defaults::u32(96));
}

void set_can(std::map<uint16_t, QByteArray> &values, const Unit_profile &profile, int number)
{
    set(values, 2101, Unit_defaults::u32(83211));
    set(values, 2103, Unit_defaults::real(154321.5f));
    set(values, 2105, Unit_defaults::real(2310.4f));
    set(values, 2107, QByteArray(1, 64));
    set(values, 2108, Unit_defaults::u16(38));
    set(values, 2109, Unit_defaults::u16(850));
    set(values, 2110, Unit_defaults::real(88.0f));
    // CAN processor information: date bytes (printed as hex: 14.03.24), hardware version,
    // option byte, software version, serial number, validity.
    QByteArray info(36, 0);
    const char version[] = {0x24, 0x03, 0x14, 3, 0x0A, 0x1F};
    // The length is passed because version has no terminating zero. Both replace calls swap equal
    // lengths, so info stays 36 bytes long.
    info.replace(8, 6, QByteArray(version, 6));
    QByteArray serial;
    Sim_frame::append_le32(serial, serial_number(profile, number));
    Sim_frame::append_le32(serial, 0x00C0FFEEu);
    info.replace(14, 8, serial);
    info[22] = 1;
    set(values, 2998, info);
}

QByteArray server_setting(int server)
{
    if (server != 0)
        return QByteArray(35, 0);
    // 32 + 2 + 1 bytes make 35, the size of a 3001 slot and of the zero fill above.
    QByteArray value = Unit_defaults::text("demo.example:20332", 32);
    value += Unit_defaults::u16(0); // keep the connection
    value += char(1);               // protocol
    return value;
}

QByteArray sim_access(int sim)
{
    if (sim != 0)
        return QByteArray(62, 0);
    // 30 + 32 bytes make the 62 of a 3002 slot.
    return Unit_defaults::text("internet", 30) + QByteArray(32, 0);
}

QByteArray power_saving()
{
    // The pieces add up to the 9 bytes of slot 3201. The char casts matter: a bare 0 would also
    // match the const char * overload of +=.
    QByteArray value;
    value += char(10);
    value += char(5);
    value += Unit_defaults::u16(60);
    value += char(0);
    value += char(1);
    value += char(1);
    value += Unit_defaults::u16(0);
    return value;
}

QByteArray track_recording()
{
    return Unit_defaults::u16(30) + Unit_defaults::u16(200) + QByteArray(1, 10);
}

uint8_t one_wire_crc(const QByteArray &bytes)
{
    uint8_t crc = 0;
    for (char byte : bytes) {
        uint8_t in = uint8_t(byte);
        for (int bit = 0; bit < 8; ++bit) {
            // Works from the lowest bit up; when crc and input differ in that bit, the shifted crc
            // is mixed with 0x8C. The single byte 0x01 gives 0x5E.
            const bool mix = (crc ^ in) & 1u;
            crc = uint8_t(crc >> 1);
            if (mix)
                crc ^= 0x8C;
            in = uint8_t(in >> 1);
        }
    }
    return crc;
}

} // namespace

std::map<uint16_t, QByteArray> Unit_defaults::live_values(const Unit_profile &profile, int number)
{
    // The catalogue loop does not ask the profile, so a type without CAN still gets the CAN ids,
    // holding zeros. emplace leaves outputs that are already present alone.
    std::map<uint16_t, QByteArray> values;
    for (const Catalogue_entry &entry : Unit_catalogue::entries())
        values[entry.id] = QByteArray(entry.size, 0);
    // Outputs beyond those the catalogue lists (type 45 has four) still switch.
    for (uint16_t id = 1061; id <= 1079; ++id)
        if (profile.is_output(id))
            values.emplace(id, QByteArray(1, 0));
    set_identity(values, profile, number);
    set_navigation(values);
    set_inputs(values, profile.capabilities());
    set_network(values);
    if (profile.capabilities().has_can)
        set_can(values, profile, number);
    return values;
}

QByteArray Unit_defaults::setting(const Setting_slot &slot, const QString &pin, int number)
{
    switch (slot.id) {
    case 3001:
        return server_setting(slot.subid);
    case 3002:
        return sim_access(slot.subid);
    case 3003:
        return slot.subid == 0 ? text("*100#", 8) : QByteArray(8, 0);
    case 3005:
        return slot.subid == 0 ? u32(700000u + uint32_t(number)) : QByteArray(4, 0);
    case 3006:
        return QByteArray(1, 1);
    case 3101:
        return track_recording();
    case 3102:
        return QByteArray(1, 1);
    case 3201:
        return power_saving();
    case 3251:
        // At most four characters of the PIN are kept, as text leaves the fifth byte zero.
        return text(pin.toLatin1(), 5);
    case 3253:
        return slot.subid == 0 ? text("+79000000001", 13) : QByteArray(13, 0);
    case 3359:
        return u16(60);
    case 3360:
        return u16(120);
    case 3370:
        // The length is needed because the literal starts with a zero byte, which would otherwise
        // end it at once.
        return QByteArray("\0\0\1", 3);
    case 5037:
        return QByteArray(1, 1); // scales address: 1..159 on the interface
    default:
        // Every slot without a special value, such as those of 3004, is zeros of its own size.
        return QByteArray(slot.size, 0);
    }
}

QByteArray Unit_defaults::log_text(int size, int number)
{
    static const char *const events[] = {
        "Включение питания",
        "Найдена сеть GSM",
        "Подключение к серверу 1",
        "Координаты определены",
        "Зажигание включено",
        "Начало движения",
        "Остановка",
        "Передано точек: 12",
        "Зажигание выключено",
        "Переход в режим сна",
    };
    QTextCodec *codec = QTextCodec::codecForName("Windows-1251");
    QByteArray log;
    for (int line = 0; log.size() < size; ++line) {
        const int seconds = line * 17 + number;
        const QString stamp = QStringLiteral("2024-03-12 %1:%2:%3 ")
                                  .arg(8 + seconds / 3600, 2, 10, QLatin1Char('0'))
                                  .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                  .arg(seconds % 60, 2, 10, QLatin1Char('0'));
        // The events are decoded as UTF-8, so this source must stay in that encoding.
        log += codec->fromUnicode(stamp + QString::fromUtf8(events[line % 10]) +
                                  QStringLiteral("\r\n"));
    }
    // The loop overshoots, so the last line may be cut short, but no character is split because
    // Windows-1251 uses one byte for each.
    log.truncate(size);
    return log;
}

QByteArray Unit_defaults::one_wire_id(uint8_t family, uint64_t serial)
{
    QByteArray id(1, char(family));
    // Takes the low 48 bits, lowest byte first: 0x0102 gives 02 01 and four zeros. Higher bits are
    // dropped.
    for (int byte = 0; byte < 6; ++byte)
        id += char((serial >> (8 * byte)) & 0xFF);
    // The CRC covers the seven bytes so far and becomes the eighth.
    id += char(one_wire_crc(id));
    return id;
}

// Keep number below 10000: type 36 with 10000 would give the same digits as type 37 with 0.
QByteArray Unit_defaults::imei(const Unit_profile &profile, int number)
{
    // 14 digits, then the Luhn check digit.
    QByteArray digits =
        "86000000" +
        QByteArray::number(profile.unit_type() * 10000 + number).rightJustified(6, '0');
    // The last digit is doubled first, since the check digit will stand to its right. Type 36 with
    // number 1 gives 86000000360001, sum 19 and check digit 1.
    int sum = 0;
    for (int i = 0; i < digits.size(); ++i) {
        int digit = digits.at(digits.size() - 1 - i) - '0';
        if (i % 2 == 0)
            digit = digit * 2 > 9 ? digit * 2 - 9 : digit * 2;
        sum += digit;
    }
    // The outer % 10 turns 10 into 0 when the sum is a multiple of ten.
    return digits + char('0' + (10 - sum % 10) % 10);
}

QByteArray Unit_defaults::real(float value)
{
    uint32_t bits = 0;
    // Copies the bit pattern instead of converting the value: 1.0f becomes 0x3F800000, not 1.
    std::memcpy(&bits, &value, sizeof bits);
    return u32(bits);
}

QByteArray Unit_defaults::u32(uint32_t value)
{
    QByteArray bytes;
    Sim_frame::append_le32(bytes, value);
    return bytes;
}

QByteArray Unit_defaults::u16(uint16_t value)
{
    QByteArray bytes;
    Sim_frame::append_le16(bytes, value);
    return bytes;
}

QByteArray Unit_defaults::text(const QByteArray &text, int size)
{
    // Cutting to size - 1 leaves room for at least one ending zero; size must be 1 or more.
    QByteArray bytes = text.left(size - 1);
    bytes.append(QByteArray(size - bytes.size(), 0));
    return bytes;
}
