// Settings files are whatever the user picks: reading one must never go out of bounds.
#include "device_config.h"
#include "settings_image.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Device_config record;
    static const bool typed = (record.set_unit_capabilities(41), true);
    (void)typed;
    const QByteArray image(reinterpret_cast<const char *>(data), int(size));
    settings_image::apply(record, image);
    return 0;
}
