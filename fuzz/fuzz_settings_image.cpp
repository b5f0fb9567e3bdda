// Settings files are whatever the user picks: checking one must never go out of bounds, and
// an image that passes the structural checks must apply without a record running past its end.
#include "device_config.h"
#include "settings_image.h"

#include <cstddef>
#include <cstdint>

namespace {

const Signing_key demo_key = {0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};

bool well_formed(settings_image::Verdict verdict)
{
    using settings_image::Verdict;
    return verdict == Verdict::ok || verdict == Verdict::bad_signature ||
           verdict == Verdict::no_key;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Device_config record;
    static const bool typed = (record.set_unit_capabilities(41), true);
    (void)typed;
    const QByteArray image(reinterpret_cast<const char *>(data), int(size));
    const settings_image::Check check = settings_image::check(image, demo_key);
    if (well_formed(settings_image::check(image, std::nullopt).verdict) !=
        well_formed(check.verdict))
        __builtin_trap(); // the key decides the signature only, never the structure
    if (!well_formed(check.verdict)) {
        settings_image::apply(record, image); // still bounded, whatever it holds
        return 0;
    }
    for (const Rejected_record &rejected : settings_image::apply(record, image))
        if (rejected.truncated)
            __builtin_trap();
    // Whatever was applied, the record's own image passes every check.
    if (settings_image::check(settings_image::build(record, demo_key), demo_key).verdict !=
        settings_image::Verdict::ok)
        __builtin_trap();
    return 0;
}
