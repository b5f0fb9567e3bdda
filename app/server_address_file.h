#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The relay server address the connection window remembers, kept in "settings.cfg" in the
// working directory as a data-stream record: u32 big-endian byte length of the UTF-16
// address (0xFFFFFFFF: null), the UTF-16BE code units, then the port as 16-bit big-endian.
// Bytes after the port are ignored.
class server_address_file
{
public:
    struct Contents {
        QString address;
        uint16_t port = 0;
    };

    // Longer addresses are refused on reading (and not accepted by the editor), so that a
    // damaged length field can never make us allocate or read much.
    static constexpr int max_address_length = 255;
    static constexpr int max_record_size = 4 + 2 * max_address_length + 2;

    // What a damaged or short record yields: the address only when it is complete and
    // within bounds, the port only when its two bytes follow.
    static Contents parse(const QByteArray &bytes);
    static QByteArray serialize(const QString &address, uint16_t port);

    // Opens the file for reading and writing (so a missing file is created empty) and reads
    // at most max_record_size bytes. An unopenable or empty file yields an empty address and 0.
    static Contents load(const QString &path);
    // Writes the record from the start of the file without cutting it: a shorter record leaves
    // the old tail behind it, which readers ignore. False when the file cannot be written.
    static bool store(const QString &path, const QString &address, uint16_t port);
};
