#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The key the unit checks signed uploads with: four 32-bit words written as 8 hexadecimal
// digits each, separated by blanks ("01234567 89ABCDEF FEDCBA98 76543210").
class Signing_key
{
public:
    using Words = std::array<uint32_t, 4>;

    static std::optional<Words> parse(const QString &text);
    // The key of the program settings file (CONFIGURATOR_SETTINGS, key signing/key), so the
    // units check with the same key the configurator signs with.
    static std::optional<Words> from_program_settings();
    static QString settings_path();
};
