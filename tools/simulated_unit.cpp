/*
 * Imitates a device behind the relay: handle checks a frame, dispatches it by message type and
 * builds the answer from the unit's own state. Values live in two maps, live for ids below
 * first_setting_id and settings for the rest. Requests, uploads and downloads need a correct PIN
 * first, and reset_link ends that authorisation together with a partial upload. Uploaded chunks
 * collect in upload until finish_upload applies the file, while downloads are generated from the
 * settings or the log. Fault_plan can alter results after the normal work is done, so a forced
 * error does not mean that nothing changed.
 */
#include "simulated_unit.h"

#include "sim_frame.h"
#include "tea_mac.h"
#include "unit_catalogue.h"
#include "unit_defaults.h"

#include <QDateTime>

#include <algorithm>

namespace
{

// Message types of the device link.
constexpr uint8_t type_request = 1, type_reply = 2, type_upload_chunk = 3, type_upload_reply = 4,
                  type_pin = 5, type_pin_reply = 6, type_download_request = 8,
                  type_download_reply = 9;
constexpr uint8_t command_restart = 1, command_write = 2, command_read = 3,
                  command_factory_reset = 5, command_clear_black_box = 6;

// Upload chunk results: any value other than 1..4 accepts the chunk.
constexpr uint8_t chunk_accepted = 0, upload_refused = 1, signature_error = 2, file_name_error = 3,
                  sequence_error = 4;
// Download results: any value other than 1..4 means data follows.
constexpr uint8_t data_follows = 0, download_busy = 1, out_of_data = 2, memory_error = 3;

// Bytes 0 to 7 hold the name. An upload chunk has its length at 10, number at 12 and count at 14;
// a download has a 32-bit offset at 10 and its size at 14.
constexpr int file_header_size = 16;
constexpr int full_upload_chunk = 485;
constexpr int largest_upload = 4 * 1024 * 1024;
constexpr int largest_download_chunk = 2048;
// Ids from here on are settings with a subid; lower ids are live values, reachable with subid 0.
constexpr uint16_t first_setting_id = 3001;
constexpr uint16_t key_list = 3254, sensor_list = 3356;
constexpr uint16_t key_acquisition = 3369, sensor_acquisition = 3368, access_pin = 3251;
constexpr uint16_t can_info = 2998, can_progress = 2999;
constexpr uint16_t firmware_text = 2; // the version the unit reports

// A name of the full 8 bytes, such as SETTINGS, has no terminating zero.
QByteArray file_name(const QByteArray &header)
{
    const QByteArray field = header.left(8);
    const int end = field.indexOf('\0');
    return end < 0 ? field : field.left(end);
}

QByteArray signed_header(const QByteArray &name)
{
    return name + QByteArray(file_header_size - name.size(), 0);
}

bool is_pin_text(const QByteArray &text)
{
    return text.size() == 4 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

Simulated_unit::Simulated_unit(const Unit_options &unit_options)
    : unit_profile(unit_options.unit_type), options(unit_options), current_pin(unit_options.pin),
      can_step(unit_options.can_step), log_size(unit_options.log_size)
{
    // The factory settings are built from current_pin, which the initialiser list has already set.
    live = Unit_defaults::live_values(unit_profile, options.number);
    restore_factory_settings();
    uptime.start();
}

Unit_answer Simulated_unit::handle(const QByteArray &frame, Fault_plan &faults)
{
    // Kept even when the frame is rejected below, whereas requests counts frames with a correct
    // length and CRC, including those of unknown type.
    last_frame = frame;
    if (Sim_frame::announced_length(frame) != frame.size() || !Sim_frame::crc_ok(frame))
        return {};
    ++requests;
    const QByteArray payload = Sim_frame::payload(frame);
    switch (Sim_frame::type(frame)) {
    case type_pin:
        return pin_reply(payload, faults);
    case type_request:
        return request_reply(payload, faults);
    case type_upload_chunk:
        return upload_reply(payload, faults);
    case type_download_request:
        return download_reply(payload, faults);
    default:
        return {};
    }
}

// Settings and live values survive; the next link has to send the PIN again and start uploads from
// chunk 1.
void Simulated_unit::reset_link()
{
    is_authorised = false;
    upload = {};
}

Unit_answer Simulated_unit::pin_reply(const QByteArray &payload, Fault_plan &faults)
{
    // Taken before the comparison, so the fault is used up whether or not the PIN is right.
    const bool refused = faults.take(Fault::reject_pin, answer_pin).has_value();
    // A wrong PIN also withdraws an authorisation given earlier on this link.
    is_authorised = payload == current_pin.toUtf8() && !refused;
    return {answer_pin, Sim_frame::build(type_pin_reply, QByteArray(1, is_authorised ? 1 : 0))};
}

Unit_answer Simulated_unit::request_reply(const QByteArray &payload, Fault_plan &faults)
{
    // Without the 4-byte uuid there is nothing to echo, so no reply is built. With 4 or 5 bytes
    // the reply is malformed.
    if (payload.size() < 4)
        return {};
    const uint32_t uuid = Sim_frame::le32(payload, 0);
    const uint8_t code = payload.size() > 4 ? uint8_t(payload.at(4)) : 0;
    const Answer_kind kind = code == command_read    ? answer_read
                             : code == command_write ? answer_write
                                                     : answer_command;
    // The layout is uuid (4), code (1), data length (1), data.
    const QByteArray data = payload.mid(6);
    uint8_t result = success;
    QByteArray reply_data;
    // The size test comes first because at(5) needs 6 bytes. A malformed request is reported as
    // such even before the PIN was accepted.
    if (payload.size() < 6 || data.size() != uint8_t(payload.at(5)))
        result = malformed;
    else if (!is_authorised)
        result = not_authorised;
    else if (code == command_read)
        reply_data = read(data, &result, faults);
    else if (code == command_write)
        result = write(data);
    else
        result = command(code);
    return {kind, reply(kind, uuid, result, reply_data, faults)};
}

// The faults touch the uuid and the result byte alone; data already read stays in the reply even
// when an error is forced.
QByteArray Simulated_unit::reply(Answer_kind kind, uint32_t uuid, uint8_t result,
                                 const QByteArray &data, Fault_plan &faults)
{
    if (faults.take(Fault::uuid, kind))
        uuid += 1;
    if (const auto forced = faults.take(Fault::result, kind))
        result = uint8_t(*forced);
    QByteArray payload;
    Sim_frame::append_le32(payload, uuid);
    payload.append(char(result));
    payload.append(char(0));
    payload.append(data);
    return Sim_frame::build(type_reply, payload);
}

// Takes id and subid, 2 bytes each, and returns id, a size byte and the value. An empty value
// stands for an unknown id.
QByteArray Simulated_unit::read(const QByteArray &data, uint8_t *result, Fault_plan &faults)
{
    if (data.size() != 4) {
        *result = malformed;
        return {};
    }
    const uint16_t id = Sim_frame::le16(data, 0);
    const uint16_t subid = Sim_frame::le16(data, 2);
    QByteArray value;
    if (id >= first_setting_id)
        value = this->value(id, subid);
    else if (subid == 0)
        value = live_value(id);
    if (value.isEmpty()) {
        *result = unknown_id;
        return {};
    }
    const uint16_t reply_id = faults.take(Fault::id, answer_read) ? uint16_t(id + 1) : id;
    // The zero is added before the size byte is written, so a 4-byte value goes out consistently
    // as 5 bytes.
    if (faults.take(Fault::size, answer_read))
        value.append('\0');
    QByteArray out;
    Sim_frame::append_le16(out, reply_id);
    out.append(char(value.size()));
    out.append(value);
    return out;
}

// Refreshes values that change by themselves before returning them. Reading can_progress is also
// what moves a CAN update forward.
QByteArray Simulated_unit::live_value(uint16_t id)
{
    const auto it = live.find(id);
    if (it == live.end())
        return {};
    // Whole seconds since the last start on top of 18000: after 90 seconds it reads 18090.
    if (id == 9)
        it->second = Unit_defaults::u32(uint32_t(18000 + uptime.elapsed() / 1000));
    else if (id == 10)
        it->second = Unit_defaults::u32(uint32_t(QDateTime::currentSecsSinceEpoch()));
    else if (id == can_progress)
        advance_can_update();
    return it->second;
}

uint8_t Simulated_unit::write(const QByteArray &data)
{
    // The layout is id (2), subid (2), size (1), bytes. The first test protects at(4); the second
    // demands exactly the announced size, so 4 value bytes make 9 in all.
    if (data.size() < 5 || data.size() != 5 + uint8_t(data.at(4)))
        return malformed;
    const uint16_t id = Sim_frame::le16(data, 0);
    const uint16_t subid = Sim_frame::le16(data, 2);
    const QByteArray bytes = data.mid(5);
    if (id < first_setting_id)
        return write_live_value(id, subid, bytes);
    const auto it = settings.find({id, subid});
    if (it == settings.end())
        return unknown_id;
    // A setting keeps its size for good; shorter or longer values are refused, not padded or cut.
    if (it->second.size() != bytes.size())
        return wrong_size;
    store_setting(id, subid, bytes);
    return success;
}

// The order of the checks decides the error: a value that is not writable is refused before its
// size is looked at.
uint8_t Simulated_unit::write_live_value(uint16_t id, uint16_t subid, const QByteArray &bytes)
{
    const auto it = live.find(id);
    if (it == live.end())
        return unknown_id;
    if (!unit_profile.live_value_writable(id) || subid != 0)
        return value_refused;
    if (bytes.size() != it->second.size())
        return wrong_size;
    // Outputs take 0 or 1. The first byte is read after the size check has matched it to the
    // stored value.
    if (unit_profile.is_output(id) && uint8_t(bytes.at(0)) > 1)
        return value_refused;
    it->second = bytes;
    return success;
}

uint8_t Simulated_unit::command(uint8_t code)
{
    switch (code) {
    case command_restart:
        // After a restart or a factory reset the PIN must be sent again before further requests.
        is_authorised = false;
        uptime.restart();
        break;
    case command_factory_reset:
        restore_factory_settings();
        is_authorised = false;
        break;
    case command_clear_black_box:
        for (uint16_t id = 13; id <= 16; ++id)
            live[id] = QByteArray(4, 0);
        break;
    case 8:  // photo
    case 9:  // side lights
    case 10: // close doors
    case 11: // open doors
    case 12: // open driver's door
        break;
    default:
        // Returns before the counter, so command_count covers accepted commands alone.
        return unknown_command;
    }
    ++commands[code];
    return success;
}

int Simulated_unit::command_count(int code) const
{
    const auto it = commands.find(code);
    return it == commands.end() ? 0 : it->second;
}

// The answer echoes the first 12 header bytes, then result, chunk number and a zero: 12 + 1 + 2 +
// 1 = 16 bytes. Short payloads are padded with zeros.
Unit_answer Simulated_unit::upload_reply(const QByteArray &payload, Fault_plan &faults)
{
    uint8_t result = upload_refused;
    if (payload.size() >= file_header_size && is_authorised)
        result = take_chunk(payload);
    // The chunk has already been processed, so a file it completed stays applied. The partial
    // upload is dropped whatever value is forced, and the next upload must start at chunk 1.
    if (const auto forced = faults.take(Fault::upload, answer_upload)) {
        result = uint8_t(*forced);
        upload = {};
    }
    QByteArray reply = payload.left(12).leftJustified(12, '\0');
    reply.append(char(result));
    reply.append(payload.mid(12, 2).leftJustified(2, '\0'));
    reply.append(char(0));
    return {answer_upload, Sim_frame::build(type_upload_reply, reply)};
}

// Adds one chunk to the upload in progress. Chunks must arrive in order with the same name and
// count; a break in the order discards what was collected.
uint8_t Simulated_unit::take_chunk(const QByteArray &payload)
{
    const QByteArray name = file_name(payload);
    const int length = Sim_frame::le16(payload, 10);
    const int number = Sim_frame::le16(payload, 12);
    const int count = Sim_frame::le16(payload, 14);
    const QByteArray data = payload.mid(file_header_size);
    // A wrong length leaves the collected data alone, so the same chunk can be sent again.
    if (data.size() != length)
        return upload_refused;
    const bool known = name == "SETTINGS" || name == "FIRMWARE" ||
                       (name == "CANPRO" && unit_profile.capabilities().has_can);
    if (!known)
        return file_name_error;
    if (name == "SETTINGS" && refusing_settings) {
        upload = {};
        return upload_refused;
    }
    // Chunk 1 replaces any unfinished upload. The check below then applies to it as well, so a
    // count of 0 is a sequence error.
    if (number == 1)
        upload = {name, count, 1, {}};
    if (number == 0 || number > count || name != upload.name || count != upload.count ||
        number != upload.next) {
        upload = {};
        return sequence_error;
    }
    if (upload.data.size() + data.size() > largest_upload) {
        upload = {};
        return upload_refused;
    }
    upload.data += data;
    upload.next = number + 1;
    // Here the result of the signature check reaches the sender; the early attempt below ignores
    // it.
    if (number == count)
        return finish_upload(true);
    // A file whose size is a multiple of the chunk size ends one chunk early: the announced
    // last chunk would be empty and is never sent. Take the file now; a later last chunk
    // still replaces it.
    if (number == count - 1 && length == full_upload_chunk)
        finish_upload(false);
    return chunk_accepted;
}

// Applies the collected file. When not certain, the data is kept and a failed check stays silent:
// of 1000 bytes in 3 chunks, chunk 2 is full, so 970 bytes are tried and fail the signature, and
// chunk 3 completes the file. A 970-byte file announced as 3 chunks passes at chunk 2.
uint8_t Simulated_unit::finish_upload(bool certain)
{
    // Name, data and the taken flag are copied first because the reset below clears them.
    const QByteArray name = upload.name;
    const QByteArray data = upload.data;
    const bool taken_already = upload.taken;
    if (certain)
        upload = {};
    // Firmware is stored without a signature check; take_restart reports the restart afterwards.
    if (name == "FIRMWARE") {
        last_firmware = data;
        restart_due = true;
        return chunk_accepted;
    }
    const uint8_t checked = check_signed(data, signed_header(name));
    if (checked != chunk_accepted)
        return certain ? checked : chunk_accepted;
    if (name == "SETTINGS") {
        apply_settings_file(data);
        // A file taken early and then again with its last chunk counts once.
        if (!taken_already)
            ++settings_uploads;
        if (!certain)
            upload.taken = true;
    } else {
        // Drops the 8-byte tag and the 16-byte header. The progress list is copied, so each update
        // plays it from the start.
        last_can_firmware = data.mid(8 + file_header_size);
        can_updating = true;
        can_percent = 0;
        can_progress_left = can_progress_list;
        live[can_progress] = Unit_defaults::real(0.0f);
    }
    return chunk_accepted;
}

// A signed file is an 8-byte tag, a 16-byte header and the content, with the tag covering
// everything after itself. Without a key, no signed file is accepted.
uint8_t Simulated_unit::check_signed(const QByteArray &file, const QByteArray &header) const
{
    if (!options.signing_key || file.size() < 8 + file_header_size)
        return signature_error;
    // The header inside the file must match the upload's name, zeros included, so a settings file
    // cannot pass as CANPRO.
    if (file.mid(8, file_header_size) != header)
        return file_name_error;
    mac_context mac;
    mac_init(mac, options.signing_key->data());
    const auto *bytes = reinterpret_cast<const uint8_t *>(file.constData());
    // mac_absorb is given a 16-bit length, hence the blocks: a 100000-byte file goes in as 65535
    // and 34457 bytes.
    for (int at = 8; at < file.size(); at += 0xFFFF)
        mac_absorb(mac, bytes + at, uint16_t(std::min(0xFFFF, file.size() - at)));
    mac_finish(mac);
    uint8_t tag[8];
    mac_tag(mac, tag);
    return file.left(8) == QByteArray(reinterpret_cast<const char *>(tag), 8) ? chunk_accepted
                                                                              : signature_error;
}

// Walks records of id, subid and length, 2 bytes each, followed by the value; settings_stream
// writes the same layout.
void Simulated_unit::apply_settings_file(const QByteArray &file)
{
    const QByteArray stream = file.mid(8 + file_header_size);
    for (int at = 0; at + 6 <= stream.size();) {
        const uint16_t id = Sim_frame::le16(stream, at);
        const uint16_t subid = Sim_frame::le16(stream, at + 2);
        const int length = Sim_frame::le16(stream, at + 4);
        // A record cut off by the end stops the walk; settings stored before it remain.
        if (at + 6 + length > stream.size())
            break;
        // Unknown, wrongly sized and ignored settings are skipped without an error, and the upload
        // still counts as accepted.
        const auto it = settings.find({id, subid});
        if (it != settings.end() && it->second.size() == length &&
            !dropped_settings.count({id, subid}))
            store_setting(id, subid, stream.mid(at + 6, length));
        at += 6 + length;
    }
}

// Affects settings files alone: write requests and set_value still store the setting. Returns
// false for a setting the unit does not have.
bool Simulated_unit::ignore_setting(uint16_t id, uint16_t subid)
{
    if (!settings.count({id, subid}))
        return false;
    dropped_settings.insert({id, subid});
    return true;
}

Unit_answer Simulated_unit::download_reply(const QByteArray &payload, Fault_plan &faults)
{
    // Padded to 16 bytes so that the fields can be read from a short payload, which is answered
    // with an error below.
    QByteArray header = payload.left(file_header_size).leftJustified(file_header_size, '\0');
    bool known = false;
    const QByteArray content = file(file_name(header), &known);
    const uint32_t offset = Sim_frame::le32(header, 10);
    const int size = Sim_frame::le16(header, 14);
    uint8_t result = data_follows;
    QByteArray data;
    // The first failing check decides the result. An offset equal to the file size is allowed and
    // gives zeros; with 1000 bytes of content, offset 900 and size 200 give 100 bytes and 100
    // zeros.
    if (!is_authorised)
        result = download_busy;
    else if (payload.size() != file_header_size)
        result = memory_error;
    else if (!known || offset > uint32_t(content.size()))
        result = out_of_data;
    else if (size > largest_download_chunk)
        result = memory_error;
    else // the tail past the end of the file reads as zeros, so every reply has the size asked
        data = content.mid(int(offset), size).leftJustified(size, '\0');
    if (const auto forced = faults.take(Fault::download, answer_download)) {
        result = uint8_t(*forced);
        // The size fault is asked for only when there is data to shorten, so an error or an empty
        // reply does not use it up.
        data.clear();
    } else if (!data.isEmpty() && faults.take(Fault::size, answer_download)) {
        data.chop(1);
    }
    // The reply reuses the request's header: the offset becomes the total file size and the
    // requested size becomes the number of bytes that follow.
    Sim_frame::put_le32(header, 10, uint32_t(content.size()));
    Sim_frame::put_le16(header, 14, uint16_t(data.size()));
    return {answer_download, Sim_frame::build(type_download_reply, header + char(result) + data)};
}

QByteArray Simulated_unit::file(const QByteArray &name, bool *known) const
{
    *known = name == "BASE" || name == "LOG";
    if (name == "BASE")
        return settings_stream();
    if (name == "LOG")
        return log_text();
    return {};
}

QByteArray Simulated_unit::settings_stream() const
{
    QByteArray stream;
    for (const Setting_slot &slot : unit_profile.settings()) {
        Sim_frame::append_le16(stream, slot.id);
        Sim_frame::append_le16(stream, slot.subid);
        Sim_frame::append_le16(stream, slot.size);
        stream.append(settings.at({slot.id, slot.subid}));
    }
    return stream;
}

QByteArray Simulated_unit::log_text() const
{
    if (log_cache.size() != log_size + added_log.size()) // every download chunk asks: build it once
        log_cache = Unit_defaults::log_text(log_size, options.number) + added_log;
    return log_cache;
}

// Returns the stored bytes as they are; unlike live_value it neither refreshes the clock values
// nor advances a CAN update.
QByteArray Simulated_unit::value(uint16_t id, uint16_t subid) const
{
    if (id < first_setting_id) {
        const auto it = live.find(id);
        return it == live.end() || subid != 0 ? QByteArray() : it->second;
    }
    const auto it = settings.find({id, subid});
    return it == settings.end() ? QByteArray() : it->second;
}

// Changes a value from outside the link, without PIN or writability checks. The size must still
// match.
bool Simulated_unit::set_value(uint16_t id, uint16_t subid, const QByteArray &bytes, QString *why)
{
    const QByteArray current = value(id, subid);
    if (current.isEmpty()) {
        *why = QStringLiteral("the unit has no value %1/%2").arg(id).arg(subid);
        return false;
    }
    if (current.size() != bytes.size()) {
        *why = QStringLiteral("value %1 takes %2 bytes").arg(id).arg(current.size());
        return false;
    }
    if (id < first_setting_id)
        live[id] = bytes;
    else
        store_setting(id, subid, bytes);
    return true;
}

// Takes any text as the PIN, while store_setting accepts four digits only. The setting is written
// too, so both agree.
void Simulated_unit::set_pin(const QString &pin)
{
    current_pin = pin;
    settings[{access_pin, 0}] = Unit_defaults::text(pin.toLatin1(), 5);
}

// Write requests, settings files and set_value all store through here, so learning mode and the
// PIN follow the setting whichever way it arrives.
void Simulated_unit::store_setting(uint16_t id, uint16_t subid, const QByteArray &bytes)
{
    settings[{id, subid}] = bytes;
    if (id == key_acquisition || id == sensor_acquisition)
        set_acquisition(id == key_acquisition, bytes.at(0) == 1);
    // The unit's PIN is its access PIN setting; a value it could never be reached with again
    // (not four digits) is stored but does not replace the PIN.
    const QByteArray pin_text = bytes.left(bytes.indexOf('\0'));
    if (id == access_pin && is_pin_text(pin_text))
        current_pin = QString::fromLatin1(pin_text);
}

void Simulated_unit::set_acquisition(bool keys, bool on)
{
    bool &learning = keys ? learning_keys : learning_sensors;
    // Automatic learning happens on the change from off to on; writing 1 again while learning adds
    // nothing.
    const bool starts = on && !learning;
    learning = on;
    if (!starts || !options.auto_learn)
        return;
    QString ignored;
    // Keys and sensors share the counter, so ids stay distinct: unit number 7 gives 7001, then
    // 7002.
    const uint64_t serial = uint64_t(options.number) * 1000u + uint64_t(++learned);
    if (keys)
        learn(key_list, unit_profile.capabilities().key_count,
              Unit_defaults::one_wire_id(0x01, 0x00A1B2C30000u + serial), &ignored);
    else
        learn(sensor_list, unit_profile.capabilities().temp_sensor_count,
              Unit_defaults::one_wire_id(0x28, 0x00D4E5F60000u + serial), &ignored);
}

bool Simulated_unit::present_key(const QByteArray &rom_id, QString *why)
{
    if (!learning_keys) {
        *why = QStringLiteral("not learning keys");
        return false;
    }
    return learn(key_list, unit_profile.capabilities().key_count, rom_id, why);
}

bool Simulated_unit::present_sensor(const QByteArray &rom_id, QString *why)
{
    if (!learning_sensors) {
        *why = QStringLiteral("not learning sensors");
        return false;
    }
    return learn(sensor_list, unit_profile.capabilities().temp_sensor_count, rom_id, why);
}

// Puts the id into the first slot holding zeros. The search continues past a free slot to find a
// duplicate, which succeeds without a change. The settings must contain subids 0 to count - 1,
// since at() throws otherwise.
bool Simulated_unit::learn(uint16_t list_id, uint8_t count, const QByteArray &rom_id, QString *why)
{
    if (rom_id.size() != 8) {
        *why = QStringLiteral("a 1-Wire id has 8 bytes");
        return false;
    }
    int free_slot = -1;
    for (uint16_t slot = 0; slot < count; ++slot) {
        const QByteArray &held = settings.at({list_id, slot});
        if (held == rom_id)
            return true;
        if (free_slot < 0 && held == QByteArray(8, 0))
            free_slot = slot;
    }
    if (free_slot < 0) {
        *why = QStringLiteral("the list is full");
        return false;
    }
    settings[{list_id, uint16_t(free_slot)}] = rom_id;
    // Slot 2 becomes live value 1183 and starts at 23.5.
    if (list_id == sensor_list) // a learned sensor starts reporting a temperature
        live[uint16_t(1181 + free_slot)] = Unit_defaults::real(21.5f + float(free_slot));
    return true;
}

// Clearing the list makes later updates use the step; one already running keeps its own copy of
// the list.
void Simulated_unit::set_can_step(double percent)
{
    can_step = percent;
    can_progress_list.clear();
}

void Simulated_unit::set_can_progress(const QVector<double> &percentages)
{
    can_progress_list = percentages;
    can_updating = false; // an update under way stops where it is
}

// Runs once per read of can_progress. Without a list, a step of 30 gives 30, 60, 90, 100. With a
// list, the last entry is repeated, so 10, 50 stays at 50 and the update does not end.
void Simulated_unit::advance_can_update()
{
    if (!can_updating)
        return;
    if (can_progress_left.isEmpty())
        can_percent = std::min(100.0, can_percent + can_step);
    else
        can_percent = can_progress_left.size() > 1 ? can_progress_left.takeFirst()
                                                   : can_progress_left.constFirst();
    live[can_progress] = Unit_defaults::real(float(can_percent));
    if (can_percent >= 100.0) {
        can_updating = false;
        // Needs at least 14 bytes in can_info. This happens once per update, as can_updating is
        // already off.
        QByteArray &info = live[can_info];
        info[13] = char(info.at(13) + 1); // the new software version
    }
}

// The current PIN is passed on, so a factory reset does not change it. Writing the map directly
// avoids the side effects of store_setting; learning is switched off explicitly.
void Simulated_unit::restore_factory_settings()
{
    for (const Setting_slot &slot : unit_profile.settings())
        settings[{slot.id, slot.subid}] = Unit_defaults::setting(slot, current_pin, options.number);
    learning_keys = learning_sensors = false;
}

// Reading clears the flag, so one firmware upload leads to one reported restart.
bool Simulated_unit::take_restart()
{
    const bool due = restart_due;
    restart_due = false;
    return due;
}

// Brings the unit back after an update: the link state is cleared and the listed id and subid
// pairs return to their defaults, while other settings keep their values. An empty firmware text
// leaves the reported version unchanged.
void Simulated_unit::return_from_update(const QByteArray &firmware,
                                        const std::vector<std::pair<uint16_t, uint16_t>> &reset)
{
    reset_link();
    upload = {};
    if (const Catalogue_entry *entry = Unit_catalogue::find(firmware_text);
        entry && !firmware.isEmpty())
        live[firmware_text] = Unit_defaults::text(firmware, entry->size);
    for (const Setting_slot &slot : unit_profile.settings())
        if (std::find(reset.begin(), reset.end(), std::make_pair(slot.id, slot.subid)) !=
            reset.end())
            settings[{slot.id, slot.subid}] =
                Unit_defaults::setting(slot, current_pin, options.number);
}
