#pragma once

#include <cstddef>

// A fixed-width Windows-1251 text converted at compile time from a UTF-8 literal, so that
// tables can be written readably in the source and still hold the unit's code page.
// Only ASCII, Cyrillic (including Ё/ё) and the guillemets occur in our tables; anything
// else would stop the build.
template <size_t Capacity> struct Cp1251_text {
    char bytes[Capacity] = {};

    constexpr Cp1251_text() = default;

    template <size_t N> constexpr Cp1251_text(const char (&utf8)[N])
    {
        static_assert(N <= Capacity * 2, "text too long for its field");
        size_t out = 0;
        for (size_t in = 0; in + 1 < N && utf8[in] != '\0';) {
            const unsigned char lead = static_cast<unsigned char>(utf8[in]);
            if (lead < 0x80) {
                bytes[out++] = char(lead);
                in += 1;
                continue;
            }
            const unsigned code =
                (lead & 0x1Fu) << 6 | (static_cast<unsigned char>(utf8[in + 1]) & 0x3Fu);
            bytes[out++] = char(to_cp1251(code));
            in += 2;
        }
        if (out >= Capacity)
            throw "text too long for its field"; // not a constant expression: fails the build
    }

    constexpr const char *c_str() const { return bytes; }

private:
    static constexpr unsigned to_cp1251(unsigned code_point)
    {
        if (code_point >= 0x410 && code_point <= 0x44F)
            return code_point - 0x410 + 0xC0;
        switch (code_point) {
        case 0x401: return 0xA8; // Ё
        case 0x451: return 0xB8; // ё
        case 0xAB: return 0xAB;  // «
        case 0xBB: return 0xBB;  // »
        }
        throw "character outside Windows-1251 table"; // fails the build
    }
};
