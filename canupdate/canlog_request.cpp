/*
 * Builds the GET requests as finished byte strings. The constructor turns the service settings and
 * the processor's information into a header block and query texts once; the request methods then
 * join these with their own query and hand the result to finish(). Session ids and the auth value
 * come in as arguments, so nothing in the object changes from one request to the next.
 */
#include "canlog_request.h"

#include <QCryptographicHash>

namespace
{

const char crlf[] = "\r\n";

// The block begins with the blank and protocol version that end the request line, so it has to
// follow the query directly.
QByteArray header_block_for(const Canlog_service &service)
{
    QByteArray block;
    block += " HTTP/1.1";
    block += crlf;
    block += "Host: " + service.host.toLocal8Bit() + crlf;
    block += "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64; rv:40.0) Gecko/20100101 "
             "Firefox/40.0";
    block += crlf;
    block += "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
    block += crlf;
    block += "Accept-Language: ru-RU,ru;q=0.8,en-US;q=0.5,en;q=0.3";
    block += crlf;
    // Asks for an uncompressed body: Http_reply_reader undoes the chunking and nothing else.
    block += "Accept-Encoding: identity";
    block += crlf;
    block += "Cookie: mailplan=" + service.cookie_mailplan.toLocal8Bit() +
             "; PHPSESSID=" + service.cookie_phpsessid.toLocal8Bit() + crlf;
    block += "Connection: keep-alive";
    block += crlf;
    // This second CR LF in a row is the empty line that ends the header; without it the server
    // would wait for more header lines.
    block += crlf;
    return block;
}

const uint8_t *bytes_of(const TCan_boot_inf &info)
{
    return reinterpret_cast<const uint8_t *>(&info);
}

// "%3.3hhu": at least three decimal digits.
QByteArray three_digits(uint8_t value)
{
    // Padding does not cut: 7 gives "007" and 255 stays "255".
    return QByteArray::number(value).rightJustified(3, '0');
}

} // namespace

Canlog_request::Canlog_request(const Canlog_service &service, const QByteArray &account_login,
                               const TCan_boot_inf &info)
    : header_block(header_block_for(service)), login(account_login), info_hex(c5(info)),
      device_id(QByteArray::number(qulonglong(info.serial))), hardware(info.hw_version),
      option(info.option)
{
}

QByteArray Canlog_request::finish(const QByteArray &path_and_query) const
{
    return "GET /" + path_and_query + header_block;
}

QByteArray Canlog_request::challenge_request() const
{
    return finish("authorization.php?login=" + login + "&c5=" + info_hex + "&login2=" + login +
                  "&event=Log&device_id=" + device_id);
}

QByteArray Canlog_request::login_request(const QByteArray &auth_value) const
{
    return finish("authorization.php?login=" + login + "&auth=" + auth_value + "&c5=" + info_hex +
                  "&login2=" + login + "&event=Logowanie&device_id=" + device_id);
}

QByteArray Canlog_request::firmware_date_request(const QByteArray &session) const
{
    return finish("getfirmwaredate.php?id=" + session + "&serial=" + device_id + "&c5=" + info_hex +
                  "&login=" + login + "&login2=" + login +
                  "&event=Sprawdzam%20dost%C4%99pne%20aktualizacje&device_id=" + device_id);
}

QByteArray Canlog_request::firmware_list_request(const QByteArray &session) const
{
    // The two numbers differ in base: a hardware of 10 goes out as "hdw=010", an option of 10 as
    // "opt=0A".
    return finish(
        "getuserdata.php?id=" + session + "&serial=" + device_id +
        "&hdw=" + three_digits(hardware) + "&opt=" + hex_byte(option) + "&c5=" + info_hex +
        "&login2=" + login +
        "&event=Pobranie%20typ%C3%B3w%20mo%C5%BCliwych%20aktualizacji&device_id=" + device_id);
}

QByteArray Canlog_request::firmware_file_request(const QByteArray &session, uint8_t soft,
                                                 uint8_t mode) const
{
    // `soft` is written in hex and `mode` in decimal, so soft 18 with mode 1 gives
    // "soft=12&mode=1".
    return finish("getupgradefile.php?id=" + session + "&deviceid=" + device_id +
                  "&soft=" + hex_byte(soft) + "&mode=" + QByteArray::number(mode) +
                  "&c5=" + info_hex + "&login2=" + login +
                  "&event=Pobranie%20pliku%20aktualizacji&device_id=" + device_id);
}

QByteArray Canlog_request::c5(const TCan_boot_inf &info)
{
    // The explicit length keeps zero bytes inside the structure from ending the text early. The
    // digits follow the structure's layout in memory, so a changed field order or padding changes
    // what the service receives.
    return QByteArray(reinterpret_cast<const char *>(bytes_of(info)), sizeof info)
        .toHex()
        .toUpper();
}

QByteArray Canlog_request::auth(const QByteArray &account_login, const QByteArray &challenge,
                                const QByteArray &password)
{
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    // The digest runs over the three values joined without a separator, so their order is part of
    // the result.
    sha1.addData(account_login);
    sha1.addData(challenge);
    sha1.addData(password);
    return sha1.result().toHex();
}

QByteArray Canlog_request::hex_byte(uint8_t value)
{
    return QByteArray::number(value, 16).rightJustified(2, '0').toUpper();
}
