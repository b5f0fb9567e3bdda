#pragma once

#include "canlog_service.h"
#include "tcan_boot_inf.h"

#include <QByteArray>

#include <cstdint>

// The five GET requests of the CAN-LOG exchange, byte for byte: request line, then the fixed
// header block. Query values go in as they are (no percent-encoding); the event texts are
// already encoded.
class Canlog_request
{
public:
    // A request must be shorter than this; a longer one is never sent.
    static constexpr int buffer_size = 1 << 20;

    // `login` is the account's login in the local 8-bit encoding.
    Canlog_request(const Canlog_service &service, const QByteArray &login,
                   const TCan_boot_inf &info);

    QByteArray challenge_request() const;                              // 1
    QByteArray login_request(const QByteArray &auth) const;            // 2
    QByteArray firmware_date_request(const QByteArray &session) const; // 3
    QByteArray firmware_list_request(const QByteArray &session) const; // 4
    QByteArray firmware_file_request(const QByteArray &session, uint8_t soft,
                                     uint8_t mode) const; // 5

    static bool fits(const QByteArray &request) { return request.size() < buffer_size; }

    // All 36 information bytes as upper-case hex digits.
    static QByteArray c5(const TCan_boot_inf &info);
    // SHA-1 of login, challenge and password, in lower-case hex.
    static QByteArray auth(const QByteArray &login, const QByteArray &challenge,
                           const QByteArray &password);
    // A byte as two upper-case hex digits ("%02hhX").
    static QByteArray hex_byte(uint8_t value);

private:
    QByteArray finish(const QByteArray &path_and_query) const;

    QByteArray header_block;
    QByteArray login;
    QByteArray info_hex;
    QByteArray device_id; // the serial number in decimal
    uint8_t hardware = 0;
    uint8_t option = 0;
};
