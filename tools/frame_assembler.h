#pragma once

#include <QByteArray>
#include <QList>

// Cuts a byte stream into frames. Bytes arrive in any pieces (a serial line delivers a frame
// in several reads, TCP may put two packets in one segment); a frame is handed out once its
// last byte is in. A frame whose CRC does not match is dropped whole and counted.
class Frame_assembler
{
public:
    QList<QByteArray> feed(const QByteArray &bytes);
    void clear() { buffer.clear(); }
    bool has_partial() const { return !buffer.isEmpty(); }
    int dropped_frames() const { return dropped; }

private:
    QByteArray buffer;
    int dropped = 0;
};
