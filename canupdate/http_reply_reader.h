#pragma once

#include <QByteArray>

#include <functional>

// Reads HTTP/1.1 replies with chunked bodies from a byte stream: the header block, then one
// chunk at a time. Bytes come from `fill`, which appends what has arrived (waiting within its
// own bounds) and returns false when nothing more will come in time. Bytes read ahead stay for
// the next reply on the same connection.
class Http_reply_reader
{
public:
    using Fill = std::function<bool(QByteArray &pending)>;

    enum Status { READ_FAILED = -1, BAD_HEADER = -2, CHUNK_TOO_LARGE = -3 };

    explicit Http_reply_reader(Fill fill, int buffer_size = 1 << 20);

    // 0 when the header ends with an empty line, says "HTTP/1.1 200 OK" and chunked transfer
    // encoding; READ_FAILED (time-out, read error, header as large as the buffer) or BAD_HEADER.
    int read_http_header();
    // The chunk's size (0: end of the body) with its data in `data`; READ_FAILED or
    // CHUNK_TOO_LARGE (size + 3 above the buffer).
    int read_chunk(QByteArray &data);

private:
    // Up to and including the next CR LF; false when it does not come or the buffer fills.
    bool read_line(QByteArray &line);
    bool take(int count, QByteArray &out);
    void drop_consumed();

    Fill fill;
    int buffer_size;
    QByteArray pending;
    int position = 0; // start of the unread bytes in `pending`
};
