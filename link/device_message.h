#pragma once

#include "little_endian.h"
#include "tdevicetoconfiginfo.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// The frame of every device message and relay packet: 16-bit payload length L, a type byte,
// the payload, and the CRC-32 of everything before it. All numbers are little-endian.
namespace device_message
{

constexpr int header_size = 3;
constexpr int crc_size = 4;
constexpr int overhead = header_size + crc_size;
constexpr int max_payload = 0xFFFF;

enum Message_type : uint8_t {
    TYPE_REQUEST = 1, // read, write or command
    TYPE_REPLY = 2,   // reply to TYPE_REQUEST
    TYPE_UPLOAD_CHUNK = 3,
    TYPE_UPLOAD_REPLY = 4,
    TYPE_PIN = 5,
    TYPE_DOWNLOAD_REQUEST = 8,
    TYPE_DOWNLOAD_REPLY = 9,
    // The relay server's own packets.
    TYPE_RELAY_PING = 10,
    TYPE_RELAY_PING_REPLY = 11,
    TYPE_RELAY_LIST_REQUEST = 12,
    TYPE_RELAY_LIST = 13,
    TYPE_RELAY_CONNECT = 14,
    TYPE_RELAY_CONNECT_RESULT = 15,
    TYPE_RELAY_LINK_CLOSED = 16,
};

enum Command_code : uint8_t {
    CMD_RESTART = 1,
    CMD_WRITE = 2,
    CMD_READ = 3,
    CMD_FACTORY_RESET = 5,
    CMD_CLEAN_BLACK_BOX = 6,
    CMD_TAKE_PHOTO = 8,
    CMD_FLASH_LIGHTS = 9,
    CMD_CLOSE_DOORS = 10,
    CMD_OPEN_DOORS = 11,
    CMD_OPEN_DRIVER_DOOR = 12,
};

// Commands are tied to their reply by this request UUID.
constexpr uint32_t command_uuid = 1;
// Upload chunks carry at most this many data bytes; downloads ask for this many.
constexpr int upload_chunk_size = 485;
constexpr int download_chunk_size = 488;
constexpr int file_header_size = 16;

QByteArray build(uint8_t type, const QByteArray &payload);

QByteArray pin(const QString &pin_text);
QByteArray request(uint32_t uuid, uint8_t command, const QByteArray &data);
QByteArray read_request(uint32_t uuid, uint16_t id, uint16_t subid);
QByteArray write_request(uint32_t uuid, uint16_t id, uint16_t subid, const QByteArray &value);
QByteArray command(uint8_t code);
// `name` is cut to 8 bytes and zero-padded.
QByteArray upload_chunk(const QByteArray &name, uint16_t number, uint16_t count,
                        const QByteArray &data);
QByteArray download_request(const QByteArray &name, uint32_t offset, uint16_t size);

QByteArray ping_reply();
QByteArray list_request();
QByteArray connect_request(const TDeviceToConfigInfo &unit);
QByteArray link_closed();

// Total length L + 7 announced by the header at the front of `bytes`, or -1 while fewer than
// three bytes are there.
int announced_length(const QByteArray &bytes);
// True when the first announced_length() bytes are present and their CRC-32 matches.
bool crc_matches(const QByteArray &bytes);

// Frame numbers are the unit's little-endian ones.
using little_endian::append_u16;
using little_endian::append_u32;
using little_endian::read_u16;
using little_endian::read_u32;

} // namespace device_message
