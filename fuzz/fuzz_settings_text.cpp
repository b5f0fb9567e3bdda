// Settings as text are whatever the user typed: reading a text must never go out of bounds,
// and a text that is taken must give a stream that reads back as the same text's stream.
// The same bytes as a settings stream must turn into text without harm.
#include "settings_catalogue.h"
#include "settings_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Settings_catalogue &catalogue = Settings_catalogue::embedded();
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));

    const settings_text::Parsed parsed =
        settings_text::to_stream(QString::fromUtf8(bytes), catalogue);
    if (parsed.error_line == 0) {
        const std::optional<QString> text = settings_text::from_stream(parsed.stream, 0, catalogue);
        if (!text || settings_text::to_stream(*text, catalogue).stream != parsed.stream)
            std::abort();
    }
    if (const std::optional<QString> text = settings_text::from_stream(bytes, 1, catalogue)) {
        const settings_text::Parsed again = settings_text::to_stream(*text, catalogue);
        if (again.error_line == 0 && again.stream != bytes)
            std::abort(); // a text taken back must be the very stream
    }
    return 0;
}
