// Bytes from a relay server arrive in any cut: the receive path must dispatch what is whole and
// never read past what arrived. The first byte picks how the rest is cut into segments.
#include "cconfiguratorhandlerport.h"

#include <QtGlobal>

#include <algorithm>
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
    CConfiguratorHandlerPort port;
    const size_t segment = size_t(data[0] % 64) + 1;
    for (size_t offset = 1; offset < size; offset += segment) {
        const size_t length = std::min(segment, size - offset);
        port.processTcpBytes(
            QByteArray(reinterpret_cast<const char *>(data + offset), int(length)));
    }
    // Whatever is still whole in the buffer is dispatched too.
    for (int i = 0; i < 1000 && port.processTcpBytes({}); ++i) {
    }
    port.readAll();
    port.deviceList();
    return 0;
}
