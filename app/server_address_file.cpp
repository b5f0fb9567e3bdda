/*
 * Converts the remembered server address and port to and from a small binary record, and reads or
 * writes that record in a file. load() hands a bounded read to parse(), and store() writes what
 * serialize() makes.
 */
#include "server_address_file.h"

#include <QDataStream>
#include <QFile>

namespace
{

constexpr quint32 null_text_length = 0xFFFFFFFFu;

} // namespace

server_address_file::Contents server_address_file::parse(const QByteArray &bytes)
{
    Contents contents;
    QDataStream in(bytes);
    quint32 length = 0;
    in >> length;
    if (in.status() != QDataStream::Ok)
        return contents;
    if (length != null_text_length) {
        // UTF-16 units take two bytes, so an odd length cannot be right; the upper bound is 2 *
        // 255 = 510 bytes.
        if (length % 2 != 0 || length > quint32(2 * max_address_length))
            return contents; // damaged: no address, and the port's position is unknown
        QByteArray utf16(int(length), '\0');
        if (in.readRawData(utf16.data(), int(length)) != int(length))
            return contents;
        contents.address.resize(int(length / 2));
        // Joins each high byte with the low byte after it: 0x04 and 0x10 give the unit 0x0410.
        for (int i = 0; i < contents.address.size(); ++i)
            contents.address[i] = QChar(ushort(uchar(utf16[2 * i]) << 8 | uchar(utf16[2 * i + 1])));
    }
    qint16 port = 0;
    in >> port;
    if (in.status() == QDataStream::Ok)
        contents.port = uint16_t(port); // stored signed; the bit pattern is the port
    return contents;
}

QByteArray server_address_file::serialize(const QString &address, uint16_t port)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Ports above 32767 become negative here and parse() turns them back: 40000 is stored as
    // -25536.
    out << address << qint16(port);
    return bytes;
}

server_address_file::Contents server_address_file::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return {};
    return parse(file.read(max_record_size));
}

bool server_address_file::store(const QString &path, const QString &address, uint16_t port)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    // Cutting the address to 255 units keeps the record within the 516 bytes that load() reads.
    const QByteArray record = serialize(address.left(max_address_length), port);
    return file.write(record) == record.size() && file.flush();
}
