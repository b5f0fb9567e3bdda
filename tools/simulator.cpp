#include "simulator.h"

#include "crc32.h"
#include "pty_slot.h"
#include "relay_server.h"
#include "unit_catalogue.h"
#include "unit_defaults.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextCodec>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace
{

// An empty value gives a bare "ok", so a command whose result happens to be empty answers like one
// that has no result.
QString ok(const QString &value = QString())
{
    return value.isEmpty() ? QStringLiteral("ok") : QStringLiteral("ok ") + value;
}

QString error(const QString &why)
{
    return QStringLiteral("error ") + why;
}

bool parse_hex(const QString &text, QByteArray *bytes)
{
    // The pattern comes first because QByteArray::fromHex skips characters that are not hex digits
    // instead of failing. Only whole pairs pass: "0A1F" gives two bytes, "0A1" is refused.
    static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
    if (!hex.match(text).hasMatch())
        return false;
    *bytes = QByteArray::fromHex(text.toLatin1());
    return true;
}

// Decimal, or hexadecimal after "0x".
bool parse_uint(const QString &text, qulonglong high, qulonglong *value)
{
    bool ok = false;
    // The prefix is cut off before the conversion, so "0x1F" gives 31, while a lone "0x" leaves
    // nothing to convert and fails.
    const bool hex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    *value = hex ? text.mid(2).toULongLong(&ok, 16) : text.toULongLong(&ok, 10);
    // The value has already been written when this is false, so callers must check the result
    // before using it.
    return ok && *value <= high;
}

bool parse_u16(const QString &text, uint16_t *value)
{
    qulonglong number = 0;
    if (!parse_uint(text, 0xFFFF, &number))
        return false;
    *value = uint16_t(number);
    return true;
}

// A live value typed as the catalogue types it: numbers in decimal (or 0x hex), floats,
// text, raw bytes in hex.
bool encode_value(const Catalogue_entry &entry, const QString &text, QByteArray *bytes)
{
    qulonglong number = 0;
    switch (entry.type) {
    case Value_type::u8:
    case Value_type::bit:
        // A bit shares the one-byte encoding of u8 but takes only 0 and 1: "2" fits a u8 entry and
        // fails for a bit.
        if (!parse_uint(text, entry.type == Value_type::bit ? 1 : 0xFF, &number))
            return false;
        *bytes = QByteArray(1, char(number));
        return true;
    case Value_type::u16:
        if (!parse_uint(text, 0xFFFF, &number))
            return false;
        *bytes = Unit_defaults::u16(uint16_t(number));
        return true;
    case Value_type::u32:
        if (!parse_uint(text, 0xFFFFFFFFu, &number))
            return false;
        *bytes = Unit_defaults::u32(uint32_t(number));
        return true;
    case Value_type::real: {
        bool ok = false;
        const float real = text.toFloat(&ok);
        *bytes = Unit_defaults::real(real);
        // The bytes are filled in even when the text is not a number; only the return value tells
        // whether they count.
        return ok;
    }
    case Value_type::text:
        // The text has to be at least one byte shorter than its field: an entry of size 16 takes
        // up to 15 characters.
        if (text.toLatin1().size() >= entry.size)
            return false;
        *bytes = Unit_defaults::text(text.toLatin1(), entry.size);
        return true;
    case Value_type::bytes:
        // Raw bytes are neither padded nor cut, so an entry of size 8 needs exactly 16 hex digits.
        return parse_hex(text, bytes) && bytes->size() == entry.size;
    }
    return false;
}

// The size is decimal and the checksum is padded to eight hex digits: 1024 bytes with checksum
// 0x1a2b give "1024 00001a2b".
QString size_and_crc(const QByteArray &bytes)
{
    const uint32_t crc =
        crc32(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    return QStringLiteral("%1 %2").arg(bytes.size()).arg(crc, 8, 16, QLatin1Char('0'));
}

} // namespace

Simulator::Simulator(const Simulator_options &simulator_options, QObject *parent)
    : QObject(parent), options(simulator_options)
{
    int number = 0;
    for (const Unit_argument &argument : options.units) {
        Unit_options unit_options;
        unit_options.unit_type = argument.unit_type;
        unit_options.pin = argument.pin;
        unit_options.signing_key = options.signing_key;
        unit_options.number = ++number;
        unit_options.log_size = options.log_size;
        unit_options.can_step = options.can_step;
        unit_options.auto_learn = options.auto_learn;
        Hosted_unit hosted;
        hosted.id = argument.id;
        hosted.name = argument.name;
        hosted.unit = std::make_unique<Simulated_unit>(unit_options);
        hosted.unit->set_refuse_settings(
            options.refuse_settings.contains(QString::fromUtf8(argument.id)));
        units.push_back(std::move(hosted));
    }
}

Simulator::~Simulator()
{
    // The links refer to the units: they go first.
    delete pty;
    // Left to the QObject base destructor, the links would be deleted only after units and faults
    // are gone. The pointer of the mode not in use is null, which delete accepts.
    delete relay;
}

bool Simulator::start(QString *ready_line, QString *why)
{
    if (options.mode == Simulator_options::Mode::pty) {
        pty = new Pty_slot(units.front(), faults, options.link_path, this);
        if (!pty->plug(why))
            return false;
        *ready_line = QStringLiteral("pty ") + pty->slave_path();
        return true;
    }
    relay = new Relay_server(units, faults, this);
    if (!relay->listen(options.listen_address, options.listen_port, why))
        return false;
    relay->set_ping_interval(options.ping_interval_ms);
    connect(relay, &Relay_server::restarting, this, &Simulator::restart_relay_unit);
    start_sleep_cycles();
    *ready_line =
        QStringLiteral("relay %1:%2").arg(options.listen_address.toString()).arg(relay->port());
    return true;
}

QString Simulator::execute(const QString &line)
{
    QStringList tokens = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (tokens.isEmpty())
        return error(QStringLiteral("empty line"));
    QString why;
    Hosted_unit *unit = select_unit(tokens, &why);
    if (!unit)
        return error(why);
    if (tokens.isEmpty())
        return error(QStringLiteral("no command"));
    const QString command = tokens.first();
    const QStringList args = tokens.mid(1);
    if (command == QLatin1String("fault"))
        return arm_fault(args);
    if (command == QLatin1String("close-after"))
        return close_after(args);
    if (command == QLatin1String("close-after-answers"))
        return close_after_answers(args);
    if (command == QLatin1String("ping"))
        return ping();
    if (command == QLatin1String("units"))
        return list_units();
    if (command == QLatin1String("quit"))
        return ok();

    static const std::map<QString, Unit_command> unit_commands = {
        {QStringLiteral("pin"), &Simulator::set_pin},
        {QStringLiteral("set"), &Simulator::set_raw},
        {QStringLiteral("set-param"), &Simulator::set_param},
        {QStringLiteral("get"), &Simulator::get},
        {QStringLiteral("settings"), &Simulator::settings},
        {QStringLiteral("ignore-setting"), &Simulator::ignore_setting},
        {QStringLiteral("present-key"), &Simulator::present},
        {QStringLiteral("present-sensor"), &Simulator::present},
        {QStringLiteral("log-size"), &Simulator::set_log_size},
        {QStringLiteral("log-line"), &Simulator::add_log_line},
        {QStringLiteral("can-step"), &Simulator::set_can_step},
        {QStringLiteral("can-progress"), &Simulator::set_can_progress},
        {QStringLiteral("online"), &Simulator::set_reachability},
        {QStringLiteral("offline"), &Simulator::set_reachability},
        {QStringLiteral("busy"), &Simulator::set_reachability},
        {QStringLiteral("close"), &Simulator::close_link},
        {QStringLiteral("count"), &Simulator::count},
        {QStringLiteral("firmware"), &Simulator::firmware},
        {QStringLiteral("can-firmware"), &Simulator::firmware},
        {QStringLiteral("authorised"), &Simulator::authorised},
        {QStringLiteral("last-request"), &Simulator::last_request},
        {QStringLiteral("firmware-return"), &Simulator::firmware_return},
        {QStringLiteral("firmware-version"), &Simulator::firmware_version},
        {QStringLiteral("firmware-reset"), &Simulator::firmware_reset},
        {QStringLiteral("unplug"), &Simulator::unplug},
        {QStringLiteral("plug"), &Simulator::plug},
        {QStringLiteral("sleep"), &Simulator::set_sleep},
        {QStringLiteral("wake"), &Simulator::set_sleep},
        {QStringLiteral("refuse-settings"), &Simulator::refuse_settings},
        {QStringLiteral("wakes-in"), &Simulator::wakes_in},
    };
    const auto handler = unit_commands.find(command);
    if (handler == unit_commands.end())
        return error(QStringLiteral("unknown command: %1").arg(command));
    return (this->*handler->second)(*unit, tokens);
}

// "@ID" in front of a command picks the unit; without it the first unit is meant.
Hosted_unit *Simulator::select_unit(QStringList &tokens, QString *why)
{
    if (!tokens.first().startsWith(QLatin1Char('@')))
        return &units.front();
    // The prefix is taken out of the caller's words, so "@1002 get 5" goes on as "get 5". If two
    // units share an id, the earlier one is found.
    const QByteArray id = tokens.takeFirst().mid(1).toUtf8();
    for (Hosted_unit &unit : units)
        if (unit.id == id)
            return &unit;
    *why = QStringLiteral("no unit %1").arg(QString::fromUtf8(id));
    return nullptr;
}

QString Simulator::arm_fault(const QStringList &args)
{
    if (args == QStringList{QStringLiteral("clear")}) {
        faults.clear();
        return ok();
    }
    static const QStringList relay_only = {QStringLiteral("ping"), QStringLiteral("coalesce"),
                                           QStringLiteral("connect")};
    // Checked before arming, so without a relay these faults get an error and the plan stays as it
    // was.
    if (!relay && !args.isEmpty() && relay_only.contains(args.first()))
        return error(QStringLiteral("%1 needs the relay").arg(args.first()));
    QString why;
    return faults.arm(args.join(QLatin1Char(' ')), &why) ? ok() : error(why);
}

QString Simulator::close_after(const QStringList &args)
{
    qulonglong requests = 0;
    // Zero is accepted here, unlike in close_after_answers, and the upper limit keeps the cast to
    // int lossless.
    if (args.size() != 1 || !parse_uint(args.first(), 1000000, &requests))
        return error(QStringLiteral("close-after takes a number of requests"));
    faults.close_after(int(requests));
    return ok();
}

QString Simulator::close_after_answers(const QStringList &args)
{
    qulonglong answers = 0;
    if (args.size() != 1 || !parse_uint(args.first(), 1000000, &answers) || answers == 0)
        return error(QStringLiteral("close-after-answers takes a number of answers, 1 or more"));
    faults.close_after_answers(int(answers));
    return ok();
}

QString Simulator::ping()
{
    if (!relay)
        return error(QStringLiteral("ping needs the relay"));
    relay->ping_all();
    return ok();
}

QString Simulator::list_units() const
{
    // Lists id, name and type of each unit, for example "ok 1001:Demo unit 36 (CAN):36,1002:Demo
    // unit 40:40".
    QStringList listed;
    for (const Hosted_unit &unit : units)
        listed << QStringLiteral("%1:%2:%3")
                      .arg(QString::fromUtf8(unit.id), QString::fromUtf8(unit.name))
                      .arg(unit.unit->profile().unit_type());
    return ok(listed.join(QLatin1Char(',')));
}

QString Simulator::set_pin(Hosted_unit &unit, const QStringList &args)
{
    // The PIN is handled as text, so leading zeros count: "0042" is valid and "42" is not.
    static const QRegularExpression four_digits(QStringLiteral("^[0-9]{4}$"));
    if (args.size() != 2 || !four_digits.match(args.at(1)).hasMatch())
        return error(QStringLiteral("pin takes four decimal digits"));
    unit.unit->set_pin(args.at(1));
    return ok();
}

QString Simulator::set_raw(Hosted_unit &unit, const QStringList &args)
{
    uint16_t id = 0, subid = 0;
    QByteArray bytes;
    // Only the form of the line is checked here. Whether the value suits the unit is left to
    // set_value, whose reason goes into the answer.
    if (args.size() != 4 || !parse_u16(args.at(1), &id) || !parse_u16(args.at(2), &subid) ||
        !parse_hex(args.at(3), &bytes))
        return error(QStringLiteral("set takes ID SUBID HEX"));
    QString why;
    return unit.unit->set_value(id, subid, bytes, &why) ? ok() : error(why);
}

QString Simulator::set_param(Hosted_unit &unit, const QStringList &args)
{
    uint16_t id = 0;
    if (args.size() < 3 || !parse_u16(args.at(1), &id))
        return error(QStringLiteral("set-param takes ID VALUE"));
    const Catalogue_entry *entry = Unit_catalogue::find(id);
    if (!entry)
        return error(QStringLiteral("no live parameter %1").arg(id));
    QByteArray bytes;
    // The words after the id are joined with single spaces, so a text may contain spaces, but
    // several in a row arrive as one. A second word after a number makes the conversion fail.
    if (!encode_value(*entry, args.mid(2).join(QLatin1Char(' ')), &bytes))
        return error(QStringLiteral("value does not fit parameter %1").arg(id));
    QString why;
    return unit.unit->set_value(id, 0, bytes, &why) ? ok() : error(why);
}

QString Simulator::get(Hosted_unit &unit, const QStringList &args)
{
    uint16_t id = 0, subid = 0;
    // A sub-id that is left out is 0, so "get 5" and "get 5 0" ask for the same value.
    if (args.size() < 2 || args.size() > 3 || !parse_u16(args.at(1), &id) ||
        (args.size() == 3 && !parse_u16(args.at(2), &subid)))
        return error(QStringLiteral("get takes ID [SUBID]"));
    const QByteArray value = unit.unit->value(id, subid);
    // An empty result is taken as a missing value; otherwise the answer would be a bare "ok".
    if (value.isEmpty())
        return error(QStringLiteral("the unit has no value %1/%2").arg(id).arg(subid));
    return ok(QString::fromLatin1(value.toHex()));
}

// The unit's whole settings record stream, to compare what a configurator wrote.
QString Simulator::settings(Hosted_unit &unit, const QStringList &args)
{
    if (args.size() != 1)
        return error(QStringLiteral("settings takes no arguments"));
    return ok(QString::fromLatin1(unit.unit->settings_stream().toHex()));
}

// "ignore-setting ID SUBID": SETTINGS uploads leave it as it is; "ignore-setting clear": they
// take every setting again.
QString Simulator::ignore_setting(Hosted_unit &unit, const QStringList &args)
{
    if (args.size() == 2 && args.at(1) == QLatin1String("clear")) {
        unit.unit->take_every_setting();
        return ok();
    }
    uint16_t id = 0, subid = 0;
    if (args.size() != 3 || !parse_u16(args.at(1), &id) || !parse_u16(args.at(2), &subid))
        return error(QStringLiteral("ignore-setting takes ID SUBID, or clear"));
    if (!unit.unit->ignore_setting(id, subid))
        return error(QStringLiteral("the unit has no setting %1/%2").arg(id).arg(subid));
    return ok();
}

QString Simulator::present(Hosted_unit &unit, const QStringList &args)
{
    QByteArray rom_id;
    // parse_hex accepts any number of pairs, so the length of eight bytes needs its own test. The
    // command's name then decides between key and sensor.
    if (args.size() != 2 || !parse_hex(args.at(1), &rom_id) || rom_id.size() != 8)
        return error(QStringLiteral("%1 takes a 1-Wire id of 16 hex digits").arg(args.first()));
    QString why;
    const bool learned = args.first() == QLatin1String("present-key")
                             ? unit.unit->present_key(rom_id, &why)
                             : unit.unit->present_sensor(rom_id, &why);
    return learned ? ok() : error(why);
}

QString Simulator::set_log_size(Hosted_unit &unit, const QStringList &args)
{
    qulonglong size = 0;
    if (args.size() != 2 || !parse_uint(args.at(1), 16 * 1024 * 1024, &size))
        return error(QStringLiteral("log-size takes a number of bytes"));
    unit.unit->set_log_size(int(size));
    return ok();
}

QString Simulator::add_log_line(Hosted_unit &unit, const QStringList &args)
{
    if (args.size() < 2)
        return error(QStringLiteral("log-line takes a TEXT"));
    QTextCodec *codec = QTextCodec::codecForName("Windows-1251");
    unit.unit->add_log_line(codec->fromUnicode(args.mid(1).join(QLatin1Char(' '))));
    return ok();
}

QString Simulator::set_can_step(Hosted_unit &unit, const QStringList &args)
{
    bool number = false;
    // With a wrong number of words the flag stays false, so the next test covers a missing value
    // as well as a bad one. Fractions are allowed: 0.5 passes, 0 does not.
    const double step = args.size() == 2 ? args.at(1).toDouble(&number) : 0;
    if (!number || step <= 0 || step > 100)
        return error(QStringLiteral("can-step takes a percentage"));
    unit.unit->set_can_step(step);
    return ok();
}

QString Simulator::set_can_progress(Hosted_unit &unit, const QStringList &args)
{
    QVector<double> percentages;
    for (const QString &item : args.value(1).split(QLatin1Char(','))) {
        bool number = false;
        const double percent = item.toDouble(&number);
        if (!number || percent < 0 || percent > 100 || args.size() != 2)
            return error(QStringLiteral("can-progress takes percentages separated by commas"));
        percentages.append(percent);
    }
    unit.unit->set_can_progress(percentages);
    return ok();
}

QString Simulator::set_reachability(Hosted_unit &unit, const QStringList &args)
{
    if (!relay)
        return error(QStringLiteral("%1 needs the relay").arg(args.first()));
    // Both flags are rewritten each time, so offline and busy exclude one another and "online"
    // clears both. The away flag is separate: "online" does not bring back an unplugged unit.
    unit.offline = args.first() == QLatin1String("offline");
    unit.busy = args.first() == QLatin1String("busy");
    if (unit.offline) // a unit leaving the server ends the link of whoever held it
        relay->close_link(unit);
    return ok();
}

QString Simulator::close_link(Hosted_unit &unit, const QStringList &)
{
    // Hanging up the pseudo-terminal always answers "ok", while the relay reports an error if
    // there was no link to close.
    if (pty) {
        pty->hang_up();
        return ok();
    }
    return relay->close_link(unit) ? ok() : error(QStringLiteral("no configurator holds the unit"));
}

QString Simulator::count(Hosted_unit &unit, const QStringList &args)
{
    const QString what = args.value(1);
    if (relay && what == QLatin1String("pong"))
        return ok(QString::number(relay->pong_count()));
    if (relay && what == QLatin1String("close"))
        return ok(QString::number(relay->close_count()));
    if (what == QLatin1String("request") && args.size() == 2)
        return ok(QString::number(unit.unit->request_count()));
    if (what == QLatin1String("settings") && args.size() == 2)
        return ok(QString::number(unit.unit->settings_taken()));
    qulonglong code = 0;
    if (what == QLatin1String("command") && args.size() == 3 && parse_uint(args.at(2), 255, &code))
        return ok(QString::number(unit.unit->command_count(int(code))));
    return error(QStringLiteral("count takes request, settings, command CODE, pong or close"));
}

QString Simulator::firmware(Hosted_unit &unit, const QStringList &args)
{
    // Answers with size and checksum instead of the image, which is enough to compare it with the
    // file that was sent.
    return ok(size_and_crc(args.first() == QLatin1String("firmware") ? unit.unit->firmware()
                                                                     : unit.unit->can_firmware()));
}

QString Simulator::authorised(Hosted_unit &unit, const QStringList &)
{
    return ok(unit.unit->authorised() ? QStringLiteral("1") : QStringLiteral("0"));
}

QString Simulator::last_request(Hosted_unit &unit, const QStringList &)
{
    const QByteArray frame = unit.unit->last_request();
    return frame.isEmpty() ? error(QStringLiteral("no request yet"))
                           : ok(QString::fromLatin1(frame.toHex()));
}

// "firmware-return MS|never|stay": when the unit is back after an update, or that it does not
// restart at all.
QString Simulator::firmware_return(Hosted_unit &unit, const QStringList &args)
{
    qulonglong ms = 0;
    const QString when = args.value(1);
    // Both flags follow the new word, so a time cancels an earlier "never" or "stay", and each of
    // those two cancels the other.
    unit.update_return.never = when == QLatin1String("never");
    unit.update_return.stays = when == QLatin1String("stay");
    if (args.size() == 2 && (unit.update_return.never || unit.update_return.stays))
        return ok();
    if (args.size() != 2 || !parse_uint(when, 3600000, &ms))
        return error(QStringLiteral("firmware-return takes milliseconds, never or stay"));
    unit.update_return.after_ms = int(ms);
    return ok();
}

QString Simulator::firmware_version(Hosted_unit &unit, const QStringList &args)
{
    const QByteArray text = args.mid(1).join(QLatin1Char(' ')).toLatin1();
    // The catalogue entry serves only for its size, which the text must stay below. The unit does
    // not change now: the text is kept for its return from an update.
    const Catalogue_entry *entry = Unit_catalogue::find(2);
    if (text.isEmpty() || !entry || text.size() >= entry->size)
        return error(QStringLiteral("firmware-version takes the text the unit reports"));
    unit.update_return.firmware = text;
    return ok();
}

// "firmware-reset ID SUBID" (repeatable): back at its default after an update; "clear": none.
QString Simulator::firmware_reset(Hosted_unit &unit, const QStringList &args)
{
    if (args.size() == 2 && args.at(1) == QLatin1String("clear")) {
        unit.update_return.reset.clear();
        return ok();
    }
    uint16_t id = 0, subid = 0;
    if (args.size() != 3 || !parse_u16(args.at(1), &id) || !parse_u16(args.at(2), &subid))
        return error(QStringLiteral("firmware-reset takes ID SUBID, or clear"));
    if (unit.unit->value(id, subid).isEmpty())
        return error(QStringLiteral("the unit has no setting %1/%2").arg(id).arg(subid));
    // Pairs add up over several lines until "clear" empties the list.
    unit.update_return.reset.emplace_back(id, subid);
    return ok();
}

QString Simulator::unplug(Hosted_unit &unit, const QStringList &)
{
    if (pty)
        pty->unplug();
    else {
        // On the relay the unit stays away until "plug", or its return from an update, clears this
        // flag.
        unit.away = true;
        relay->close_link(unit);
    }
    return ok();
}

// "plug": the unit comes back; "plug IMEI": another unit of the same type, fresh from the
// factory, takes its place.
QString Simulator::plug(Hosted_unit &unit, const QStringList &args)
{
    if (args.size() > 2)
        return error(QStringLiteral("plug takes an IMEI or nothing"));
    if (args.size() == 2) {
        const QByteArray imei = args.at(1).toLatin1();
        if (imei.isEmpty() || imei.size() >= 16)
            return error(QStringLiteral("an IMEI has at most 15 characters"));
        // The link is dropped before the swap, so no configurator stays connected while one unit
        // turns into another.
        if (pty)
            pty->unplug();
        else
            relay->close_link(unit);
        // The Hosted_unit keeps its place, id and name, and only the Simulated_unit inside is
        // replaced, so references to the entry stay valid. The old unit is given up only once the
        // new one has accepted its IMEI.
        auto fresh = std::make_unique<Simulated_unit>(unit.unit->unit_options());
        QString why;
        if (!fresh->set_value(5, 0, Unit_defaults::text(imei, 16), &why))
            return error(why);
        unit.unit = std::move(fresh);
    }
    if (!pty) {
        // Only away is cleared; a unit set offline or busy before stays so.
        unit.away = false;
        return ok();
    }
    QString why;
    // The path is part of the answer because a new pseudo-terminal may get another one.
    return pty->plug(&why) ? ok(pty->slave_path()) : error(why);
}

// A relay unit restarting after its update drops off the list once its answer is out, and
// is back after a while.
void Simulator::restart_relay_unit(Hosted_unit *unit)
{
    constexpr int restart_after_answer_ms = 300;
    if (unit->update_return.stays)
        return;
    // With this as context, Qt drops the pending call if the simulator is destroyed first. For
    // after_ms = 2000 the unit goes away at 300 ms and is back at about 2300 ms.
    QTimer::singleShot(restart_after_answer_ms, this, [this, unit] {
        unit->away = true;
        relay->close_link(*unit);
        // The unit then stays away until a "plug" line brings it back.
        if (unit->update_return.never)
            return;
        QTimer::singleShot(unit->update_return.after_ms, this, [unit] {
            // Version and reset list are read only now, so control lines sent while the unit is
            // away still count. They are applied before away is cleared, so the unit reappears
            // already updated.
            unit->unit->return_from_update(unit->update_return.firmware, unit->update_return.reset);
            unit->away = false;
        });
    });
}

// "sleep": the unit falls asleep and stays so (off the list, its link closed); "wake": it
// follows its cycle again (awake when it has none).
QString Simulator::set_sleep(Hosted_unit &unit, const QStringList &args)
{
    if (!relay)
        return error(QStringLiteral("%1 needs the relay").arg(args.first()));
    if (args.size() != 1)
        return error(QStringLiteral("%1 takes no arguments").arg(args.first()));
    unit.kept_asleep = args.first() == QLatin1String("sleep");
    follow_sleep_cycles();
    return ok();
}

// "refuse-settings": every SETTINGS upload is refused at its first chunk; "refuse-settings
// off": they are taken again.
QString Simulator::refuse_settings(Hosted_unit &unit, const QStringList &args)
{
    if (args.size() > 2 || (args.size() == 2 && args.at(1) != QLatin1String("off")))
        return error(QStringLiteral("refuse-settings takes nothing or off"));
    unit.unit->set_refuse_settings(args.size() == 1);
    return ok();
}

// "wakes-in": milliseconds until the unit is next awake by its cycle (0: awake now), or
// "never" while it is kept asleep.
QString Simulator::wakes_in(Hosted_unit &unit, const QStringList &args)
{
    if (args.size() != 1)
        return error(QStringLiteral("wakes-in takes no arguments"));
    if (unit.kept_asleep)
        return ok(QStringLiteral("never"));
    const double cycle = options.sleep_on_s + options.sleep_off_s;
    if (cycle <= 0 || !asleep_by_cycle(unit))
        return ok(QStringLiteral("0"));
    const double at = std::fmod(double(since_start.elapsed()) / 1000.0 + unit.sleep_phase_s, cycle);
    return ok(QString::number(qint64((cycle - at) * 1000)));
}

// Each unit's phase is drawn once: a unit wakes at an hour of its own, as vehicles do.
void Simulator::start_sleep_cycles()
{
    since_start.start();
    const double cycle = options.sleep_on_s + options.sleep_off_s;
    if (cycle > 0) {
        QRandomGenerator random(options.seed_given ? options.seed
                                                   : QRandomGenerator::global()->generate());
        for (Hosted_unit &unit : units)
            unit.sleep_phase_s = random.bounded(cycle);
        // A tenth of the shorter half: a unit is off the list within that of its time.
        const double shorter = std::min(options.sleep_on_s, options.sleep_off_s);
        sleep_timer.setInterval(std::clamp(int(shorter * 100), 10, 200));
    } else {
        sleep_timer.setInterval(200);
    }
    connect(&sleep_timer, &QTimer::timeout, this, &Simulator::follow_sleep_cycles);
    sleep_timer.start();
    follow_sleep_cycles();
}

bool Simulator::asleep_by_cycle(const Hosted_unit &unit) const
{
    const double cycle = options.sleep_on_s + options.sleep_off_s;
    if (cycle <= 0)
        return false;
    const double at = std::fmod(double(since_start.elapsed()) / 1000.0 + unit.sleep_phase_s, cycle);
    return at >= options.sleep_on_s;
}

void Simulator::follow_sleep_cycles()
{
    if (!relay)
        return;
    for (Hosted_unit &unit : units) {
        const bool asleep = unit.kept_asleep || asleep_by_cycle(unit);
        if (asleep && !unit.asleep)
            relay->close_link(unit); // nothing answers for a sleeping unit
        unit.asleep = asleep;
    }
}
