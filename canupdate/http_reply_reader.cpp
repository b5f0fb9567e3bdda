/*
 * Cuts header blocks and chunks out of a growing buffer. The byte source appends to `pending`,
 * `position` marks how far it has been consumed, and drop_consumed() gives the space back at the
 * start of a header or chunk read. A caller reads the header first and then chunks until one has
 * size 0.
 */
#include "http_reply_reader.h"

#include "canlog_log.h"

#include <algorithm>

namespace
{

const QByteArray end_of_header("\r\n\r\n");
const QByteArray status_ok("HTTP/1.1 200 OK\r\n");
const QByteArray chunked("Transfer-Encoding: chunked\r\n");
const QByteArray chunked_lower("transfer-encoding: chunked\r\n");

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The hexadecimal number at the start of a chunk size line, or -1 when it exceeds `limit`.
qint64 chunk_size(const QByteArray &line, qint64 limit)
{
    // Parsing stops at the first character that is no hex digit, so "1A;x" gives 1 * 16 + 10 = 26.
    qint64 size = 0;
    for (char c : line) {
        const int digit = hex_digit(c);
        if (digit < 0)
            break;
        size = size * 16 + digit;
        // Checking after each digit keeps `size` far from overflow, however many digits the line
        // has.
        if (size > limit)
            return -1;
    }
    return size;
}

} // namespace

Http_reply_reader::Http_reply_reader(Fill byte_source, int buffer_bytes)
    : fill(std::move(byte_source)), buffer_size(buffer_bytes)
{
}

// Drops read bytes once they are at least half the buffer, so that a long body costs linear
// time however small its chunks.
void Http_reply_reader::drop_consumed()
{
    // With 1000 bytes pending, 600 consumed ones are removed, while 400 wait for a later call.
    if (position == 0 || position * 2 < pending.size())
        return;
    pending.remove(0, position);
    position = 0;
}

int Http_reply_reader::read_http_header()
{
    drop_consumed();
    int scanned = position;
    int end = -1;
    while ((end = pending.indexOf(end_of_header, scanned)) < 0) {
        // The end mark may be split between two fills, so the next search starts three bytes
        // before the end: after 100 bytes it resumes at 97.
        scanned = std::max(position, pending.size() - (end_of_header.size() - 1));
        if (pending.size() - position >= buffer_size || !fill(pending))
            return READ_FAILED;
    }
    const int header_size = end + end_of_header.size() - position;
    // One fill can bring more than was missing, so the limit is checked again on the header
    // actually found.
    if (header_size >= buffer_size)
        return READ_FAILED;
    const QByteArray header = pending.mid(position, header_size);
    position += header_size;
    if (!header.contains(status_ok)) {
        qCDebug(canlog_log, "not find HTTP/1.1 200 OK");
        return BAD_HEADER;
    }
    if (!header.contains(chunked) && !header.contains(chunked_lower)) {
        qCDebug(canlog_log, "we not support not chunked transfer-encoding");
        return BAD_HEADER;
    }
    return 0;
}

bool Http_reply_reader::read_line(QByteArray &line)
{
    int scanned = position;
    int end = -1;
    while ((end = pending.indexOf("\r\n", scanned)) < 0) {
        // Steps back one byte, because the CR may have arrived without its LF.
        scanned = std::max(position, pending.size() - 1);
        if (pending.size() - position >= buffer_size || !fill(pending))
            return false;
    }
    if (end + 2 - position > buffer_size)
        return false;
    line = pending.mid(position, end + 2 - position);
    position = end + 2;
    return true;
}

bool Http_reply_reader::take(int count, QByteArray &out)
{
    while (pending.size() - position < count)
        if (!fill(pending))
            return false;
    out = pending.mid(position, count);
    position += count;
    return true;
}

int Http_reply_reader::read_chunk(QByteArray &data)
{
    drop_consumed();
    data.clear();
    QByteArray line;
    if (!read_line(line))
        return READ_FAILED;
    const qint64 size = chunk_size(line, buffer_size);
    // With the default buffer of 1048576 bytes the largest accepted chunk has 1048573.
    if (size < 0 || size + 3 > buffer_size)
        return CHUNK_TOO_LARGE;
    QByteArray with_crlf;
    // The CR LF behind the data is consumed with it; for the chunk of size 0 this is the empty
    // line that closes the body.
    if (!take(int(size) + 2, with_crlf))
        return READ_FAILED;
    data = with_crlf.left(int(size));
    qCDebug(canlog_log, "got chunk: %u bytes", unsigned(size));
    return int(size);
}
