// Settings record streams come from units and files: any bytes must be applied safely.
// The first byte picks the unit type, the rest is the stream.
#include "device_config.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const uint8_t unit_types[] = {36, 37, 38, 39, 40, 41, 42, 45};
    if (size == 0)
        return 0;
    static Device_config record;
    record.set_unit_capabilities(unit_types[data[0] % sizeof unit_types]);
    const QByteArray stream(reinterpret_cast<const char *>(data + 1), int(size - 1));
    record.apply_settings_stream(stream);
    record.build_settings_stream();
    return 0;
}
