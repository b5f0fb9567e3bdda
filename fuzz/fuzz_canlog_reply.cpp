// A CAN-LOG reply can be any bytes: the reader must end cleanly on them, hand out exactly the
// bytes each chunk announces and never more than arrived. The first byte picks how the bytes
// arrive and how large the buffer is; the rest is the reply. The body also goes through the
// firmware list parse.
#include "can_loader.h"
#include "http_reply_reader.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    qInstallMessageHandler(quiet);
    const int piece = 1 + (data[0] & 0x0F);
    const int buffer_size = 64 << (data[0] >> 4 & 0x07);
    const QByteArray reply(reinterpret_cast<const char *>(data + 1), int(size - 1));

    int offset = 0;
    Http_reply_reader reader(
        [&](QByteArray &pending) {
            if (offset >= reply.size())
                return false;
            pending += reply.mid(offset, piece);
            offset += piece;
            return true;
        },
        buffer_size);
    if (reader.read_http_header() != 0)
        return 0;
    QByteArray body;
    for (;;) {
        QByteArray chunk;
        const int got = reader.read_chunk(chunk);
        if (got <= 0)
            break;
        if (chunk.size() != got || got + 3 > buffer_size || body.size() + got > reply.size())
            std::abort();
        body += chunk;
    }
    Can_loader::parse_firmware_list(body);
    return 0;
}
