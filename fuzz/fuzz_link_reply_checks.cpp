// A unit's reply can be any bytes: every check must fail cleanly on them and never read a
// field beyond what arrived. The first byte picks the expected sizes, the rest is the reply.
#include "frame_assembler.h"
#include "reply_checks.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace
{

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    qInstallMessageHandler(quiet);
    const uint16_t expected_size = uint16_t(data[0] % 64);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));

    Frame_assembler assembler;
    for (int i = 0; i < bytes.size(); i += 7)
        assembler.append(bytes.mid(i, 7));
    const QByteArray frame = assembler.frame();

    reply_checks::pin_accepted(frame);
    if (reply_checks::common(frame, 3))
        reply_checks::read_value(frame, 3, expected_size, reply_checks::Value_kind::setting);
    reply_checks::upload_accepted(frame);
    reply_checks::download_chunk(frame, 488, true);
    reply_checks::download_chunk(frame, uint16_t(expected_size * 8), false);
    return 0;
}
