#pragma once

#include <QByteArray>

// Collects the pieces of one device message as they arrive from a byte stream (the serial
// port hands over whatever has arrived, often part of a frame) until its length field is
// satisfied. Bytes beyond the frame are not part of it and are dropped.
class Frame_assembler
{
public:
    void append(const QByteArray &bytes);
    void clear() { received.clear(); }

    bool empty() const { return received.isEmpty(); }
    bool complete() const;
    // The complete frame, or the bytes received so far.
    QByteArray frame() const;

private:
    QByteArray received;
};
