#include "qrsymbolencoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

// ---- Tables of the standard -------------------------------------------------------------------

// clang-format off
// Codewords per symbol (data and error correction), by version; index 0 unused.
constexpr int total_codewords_of[41] = {
    0,    26,   44,   70,   100,  134,  172,  196,  242,  292,  346,  404,  466,  532,
    581,  655,  733,  815,  901,  991,  1085, 1156, 1258, 1364, 1474, 1588, 1706, 1828,
    1921, 2051, 2185, 2323, 2465, 2611, 2761, 2876, 3034, 3196, 3362, 3532, 3706};

// Error correction codewords per block, by level (L, M, Q, H) and version.
constexpr int8_t ecc_per_block[4][41] = {
    {-1, 7,  10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {-1, 13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30}};

// Error correction blocks, by level (L, M, Q, H) and version. Where the codewords do not divide
// evenly, the later blocks hold one data codeword more than the earlier ones.
constexpr int8_t ecc_blocks[4][41] = {
    {-1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 6, 6, 6, 6, 7, 8,
     8, 9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {-1, 1, 1, 1, 2, 2, 4, 4, 4, 5, 5, 5, 8, 9, 9, 10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {-1, 1, 1, 2, 2, 4, 4, 6, 6, 8, 8, 8, 10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {-1, 1, 1, 2, 4, 4, 4, 5, 6, 8, 8, 11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81}};

// Row/column coordinates of the alignment pattern centres, by version (0 ends a list).
constexpr uint8_t alignment_positions[41][7] = {
    {},
    {},
    {6, 18},
    {6, 22},
    {6, 26},
    {6, 30},
    {6, 34},
    {6, 22, 38},
    {6, 24, 42},
    {6, 26, 46},
    {6, 28, 50},
    {6, 30, 54},
    {6, 32, 58},
    {6, 34, 62},
    {6, 26, 46, 66},
    {6, 26, 48, 70},
    {6, 26, 50, 74},
    {6, 30, 54, 78},
    {6, 30, 56, 82},
    {6, 30, 58, 86},
    {6, 34, 62, 90},
    {6, 28, 50, 72, 94},
    {6, 26, 50, 74, 98},
    {6, 30, 54, 78, 102},
    {6, 28, 54, 80, 106},
    {6, 32, 58, 84, 110},
    {6, 30, 58, 86, 114},
    {6, 34, 62, 90, 118},
    {6, 26, 50, 74, 98, 122},
    {6, 30, 54, 78, 102, 126},
    {6, 26, 52, 78, 104, 130},
    {6, 30, 56, 82, 108, 134},
    {6, 34, 60, 86, 112, 138},
    {6, 30, 58, 86, 114, 142},
    {6, 34, 62, 90, 118, 146},
    {6, 30, 54, 78, 102, 126, 150},
    {6, 24, 50, 76, 102, 128, 154},
    {6, 28, 54, 80, 106, 132, 158},
    {6, 32, 58, 84, 110, 136, 162},
    {6, 26, 54, 82, 110, 138, 166},
    {6, 30, 58, 86, 114, 142, 170}};

// Character-count indicator widths, by mode and version group (1-9, 10-26, 27-40).
constexpr int count_width[4][3] = {{10, 12, 14}, {9, 11, 13}, {8, 16, 16}, {8, 10, 12}};
constexpr int group_first_version[3] = {1, 10, 27};
constexpr int group_last_version[3] = {9, 26, 40};
// clang-format on

constexpr int data_capacity(int version, int level)
{
    return total_codewords_of[version] - ecc_per_block[level][version] * ecc_blocks[level][version];
}

// Number of modules left for codewords and remainder bits, counted from the symbol's geometry;
// checks the codeword table above at compile time.
constexpr int raw_data_modules(int v)
{
    int n = (16 * v + 128) * v + 64;
    if (v >= 2) {
        const int align = v / 7 + 2;
        n -= (25 * align - 10) * align - 55;
        if (v >= 7)
            n -= 36;
    }
    return n;
}

constexpr bool tables_consistent()
{
    for (int v = 1; v <= 40; ++v) {
        if (total_codewords_of[v] != raw_data_modules(v) / 8)
            return false;
        for (int l = 0; l < 4; ++l) {
            const int blocks = ecc_blocks[l][v];
            // Every block, short or long, keeps at least one data codeword.
            if (blocks <= 0 || total_codewords_of[v] / blocks <= ecc_per_block[l][v])
                return false;
        }
        int count = 0;
        while (count < 7 && alignment_positions[v][count] != 0)
            ++count;
        if (v >= 2 && (count != v / 7 + 2 || alignment_positions[v][count - 1] != 4 * v + 10))
            return false;
    }
    return data_capacity(40, 0) == QrSymbolEncoder::max_data_codewords &&
           total_codewords_of[40] == QrSymbolEncoder::max_all_codewords &&
           data_capacity(1, 1) == 16;
}
static_assert(tables_consistent(), "QR tables disagree with the symbol geometry");

// ---- GF(256) with the field polynomial x^8 + x^4 + x^3 + x^2 + 1 (0x11D) -----------------------

struct galois_field {
    uint8_t exp[512];
    uint8_t log[256];
};

constexpr galois_field make_field()
{
    galois_field f{};
    int x = 1;
    for (int i = 0; i < 255; ++i) {
        f.exp[i] = uint8_t(x);
        f.exp[i + 255] = uint8_t(x);
        f.log[x] = uint8_t(i);
        x <<= 1;
        if (x & 0x100)
            x ^= 0x11D;
    }
    f.exp[510] = f.exp[0];
    f.exp[511] = f.exp[1];
    return f;
}
constexpr galois_field gf = make_field();

inline uint8_t gf_mul(uint8_t a, uint8_t b)
{
    return (a == 0 || b == 0) ? 0 : gf.exp[gf.log[a] + gf.log[b]];
}

constexpr int max_ecc_per_block = 30;

// Generator polynomial (x - a^0)(x - a^1)...(x - a^(n-1)), coefficients from x^(n-1) down to
// x^0; the leading 1 of x^n is implied.
void make_generator(int n, uint8_t g[max_ecc_per_block])
{
    std::memset(g, 0, max_ecc_per_block);
    g[n - 1] = 1; // the polynomial 1, aligned to the low end
    uint8_t root = 1;
    for (int i = 0; i < n; ++i) {
        // Multiply by (x + root): shift up one degree and add root times the old value.
        for (int j = 0; j < n; ++j) {
            g[j] = gf_mul(g[j], root);
            if (j + 1 < n)
                g[j] ^= g[j + 1];
        }
        root = gf_mul(root, 2);
    }
}

// Remainder of data(x) * x^n divided by the generator: the block's error correction codewords.
void reed_solomon(const uint8_t *data, int len, const uint8_t *g, int n, uint8_t *out)
{
    std::memset(out, 0, size_t(n));
    for (int i = 0; i < len; ++i) {
        const uint8_t factor = data[i] ^ out[0];
        std::memmove(out, out + 1, size_t(n - 1));
        out[n - 1] = 0;
        for (int j = 0; j < n; ++j)
            out[j] ^= gf_mul(g[j], factor);
    }
}

// ---- Input classes ------------------------------------------------------------------------------

// Value in the 45-character alphanumeric set, or -1.
int alphanumeric_value(uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    switch (c) {
    case ' ':
        return 36;
    case '$':
        return 37;
    case '%':
        return 38;
    case '*':
        return 39;
    case '+':
        return 40;
    case '-':
        return 41;
    case '.':
        return 42;
    case '/':
        return 43;
    case ':':
        return 44;
    default:
        return -1;
    }
}

// Shift JIS double-byte character in the ranges 0x8140-0x9FFC and 0xE040-0xEBBF.
bool is_kanji_pair(uint8_t first, uint8_t second)
{
    if (second < 0x40)
        return false;
    if (first >= 0x81 && first <= 0x9F)
        return !(first == 0x9F && second > 0xFC);
    if (first >= 0xE0 && first <= 0xEB)
        return !(first == 0xEB && second > 0xBF);
    return false;
}

// Length in bits of one segment of `length` input bytes in the given version group.
int segment_bits(int mode, int length, int group)
{
    int bits = 4 + count_width[mode][group];
    switch (mode) {
    case QrSymbolEncoder::mode_numeric:
        bits += 10 * (length / 3) + (length % 3 == 1 ? 4 : length % 3 == 2 ? 7 : 0);
        break;
    case QrSymbolEncoder::mode_alphanumeric:
        bits += 11 * (length / 2) + 6 * (length % 2);
        break;
    case QrSymbolEncoder::mode_8bit:
        bits += 8 * length;
        break;
    default:
        bits += 13 * (length / 2);
        break;
    }
    return bits;
}

int segment_bits(const QrSymbolEncoder::segment &s, int group)
{
    return segment_bits(s.mode, s.length, group);
}

// Sets the masked value of every data module: its data bit, inverted where `inverts(x, y)`
// holds (x the column, y the row).
template <typename Inverts>
void mask_data_modules(uint8_t (*modules)[QrSymbolEncoder::max_symbol_size], int n, Inverts inverts)
{
    for (int x = 0; x < n; ++x) {
        uint8_t *column = modules[x];
        for (int y = 0; y < n; ++y) {
            const uint8_t m = column[y];
            if (m & QrSymbolEncoder::flag_function)
                continue;
            const int value = ((m & QrSymbolEncoder::flag_data_dark) != 0) != inverts(x, y);
            column[y] = uint8_t((m & ~QrSymbolEncoder::flag_data_masked) | value);
        }
    }
}

// Penalty terms 1 and 3 of one row or column: runs of five or more modules of one colour, and
// finder-like patterns. The window holds the last 15 modules, the newest in bit 0; modules
// outside the symbol read light. At position k it covers the candidate pattern j = k - 10:
// bits 12-14 are j-4..j-2, bit 11 is j-1, bits 4-10 the pattern j..j+6, bit 3 is j+7 and bits
// 0-2 are j+8..j+10.
inline bool finder_like(uint32_t window)
{
    return (window & 0x0FF8) == 0x05D0 && ((window & 0x7000) == 0 || (window & 0x0007) == 0);
}

// dark(k) is 1 for a dark module k of the line, else 0.
template <typename Dark> int line_penalty(int n, Dark dark)
{
    int total = 0;
    uint32_t window = 0;
    int previous_five = 0;
    for (int k = 0; k < n; ++k) {
        window = ((window << 1) | dark(k)) & 0x7FFF;
        // Runs without branching on the data: a run of 5 + m modules ends 1 + m windows of five
        // equal modules; the first of them adds 2 more, 3 + m in all.
        const uint32_t last_five = window & 0x1F;
        const int five = int(k >= 4) & (int(last_five == 0) | int(last_five == 0x1F));
        total += five + 2 * (five & ~previous_five);
        previous_five = five;
        if (k >= 10 && finder_like(window))
            total += 40;
    }
    for (int k = n; k < n + 4; ++k) { // patterns ending within ten modules of the far edge
        window = (window << 1) & 0x7FFF;
        if (k >= 10 && finder_like(window))
            total += 40;
    }
    return total;
}

// 15-bit format information: level bits (L 01, M 00, Q 11, H 10) and mask, BCH(15,5), masked.
int format_bits(int level, int pattern)
{
    static constexpr int level_bits[4] = {1, 0, 3, 2};
    const int data = (level_bits[level] << 3) | pattern;
    int rem = data << 10;
    for (int bit = 14; bit >= 10; --bit)
        if (rem & (1 << bit))
            rem ^= 0x537 << (bit - 10);
    return ((data << 10) | rem) ^ 0x5412;
}

// 18-bit version information: the version and its BCH(18,6) code with generator 0x1F25.
int version_bits(int version)
{
    int rem = version << 12;
    for (int bit = 17; bit >= 12; --bit)
        if (rem & (1 << bit))
            rem ^= 0x1F25 << (bit - 12);
    return (version << 12) | rem;
}

constexpr uint8_t dark_flags =
    QrSymbolEncoder::flag_function_dark | QrSymbolEncoder::flag_data_masked;

} // namespace

// ---- encode
// ---------------------------------------------------------------------------------------

bool QrSymbolEncoder::encode(int ec_level, int requested_version, bool auto_extend,
                             int requested_mask, const uint8_t *data, int length)
{
    level = ec_level;
    mask = requested_mask;
    if (length <= 0)
        length = data ? int(std::strlen(reinterpret_cast<const char *>(data))) : 0;
    if (length == 0 || length > max_input_length)
        return false;

    // Version: the smallest that fits, searched group by group from the requested one's group.
    int found = 0;
    const int first_group = requested_version <= 9 ? 0 : requested_version <= 26 ? 1 : 2;
    for (int group = first_group; group < 3 && found == 0; ++group) {
        if (!build_stream(group, data, length))
            continue;
        const int bytes = (data_bits + 7) / 8;
        for (int v = group_first_version[group]; v <= group_last_version[group]; ++v) {
            if (data_capacity(v, level) >= bytes) {
                found = v;
                break;
            }
        }
    }
    if (found == 0)
        return false;
    if (requested_version == 0 || found > requested_version) {
        if (requested_version != 0 && !auto_extend)
            return false;
        version = found;
    } else {
        version = requested_version; // same group as `found`, so the stream's count widths hold
    }

    finish_codewords();

    symbol_size = 4 * version + 17;
    place_function_patterns();
    place_codewords();
    if (mask < 0) {
        int best = 0;
        int best_penalty = 0;
        for (int pattern = 0; pattern < 8; ++pattern) {
            apply_mask(pattern);
            place_format_information(pattern);
            const int p = penalty();
            if (pattern == 0 || p < best_penalty) {
                best = pattern;
                best_penalty = p;
            }
        }
        mask = best;
    }
    apply_mask(mask);
    place_format_information(mask);
    for (int x = 0; x < symbol_size; ++x)
        for (int y = 0; y < symbol_size; ++y)
            modules[x][y] = (modules[x][y] & dark_flags) ? 1 : 0;
    return true;
}

// ---- Segmentation and the data bit stream
// ---------------------------------------------------------

bool QrSymbolEncoder::build_stream(int group, const uint8_t *data, int length)
{
    classify(data, length);
    join_numeric_alphanumeric(group);
    join_short_segments(group);
    return write_segments(group, data);
}

void QrSymbolEncoder::classify(const uint8_t *data, int length)
{
    segment_count = 0;
    for (int i = 0; i < length;) {
        uint8_t mode;
        int used = 1;
        if (i + 1 < length && is_kanji_pair(data[i], data[i + 1])) {
            mode = mode_kanji;
            used = 2;
        } else if (data[i] >= '0' && data[i] <= '9') {
            mode = mode_numeric;
        } else if (alphanumeric_value(data[i]) >= 0) {
            mode = mode_alphanumeric;
        } else {
            mode = mode_8bit;
        }
        if (segment_count > 0 && segments[segment_count - 1].mode == mode)
            segments[segment_count - 1].length =
                uint16_t(segments[segment_count - 1].length + used);
        else
            segments[segment_count++] = segment{mode, uint16_t(used)};
        i += used;
    }
}

void QrSymbolEncoder::erase_segment(int index)
{
    std::memmove(&segments[index], &segments[index + 1],
                 sizeof(segment) * size_t(segment_count - index - 1));
    --segment_count;
}

// Neighbouring numeric and alphanumeric segments: joined into one alphanumeric segment when that
// is shorter, unless moving one of them into an adjacent 8-bit segment is shorter still.
void QrSymbolEncoder::join_numeric_alphanumeric(int group)
{
    int i = 0;
    while (i < segment_count - 1) {
        segment &a = segments[i];
        segment &b = segments[i + 1];
        const bool mixed = (a.mode == mode_numeric && b.mode == mode_alphanumeric) ||
                           (a.mode == mode_alphanumeric && b.mode == mode_numeric);
        const int joined = segment_bits(mode_alphanumeric, a.length + b.length, group);
        if (!mixed || joined >= segment_bits(a, group) + segment_bits(b, group)) {
            ++i;
            continue;
        }
        bool front = false;
        bool back = false;
        int front_bits = 0;
        int back_bits = 0;
        if (i >= 1 && segments[i - 1].mode == mode_8bit) {
            const int prev = segments[i - 1].length;
            front_bits = segment_bits(mode_8bit, prev + a.length, group) + segment_bits(b, group);
            front = front_bits <= joined + segment_bits(mode_8bit, prev, group);
        }
        if (i + 2 < segment_count && segments[i + 2].mode == mode_8bit) {
            const int next = segments[i + 2].length;
            back_bits = segment_bits(a, group) + segment_bits(mode_8bit, b.length + next, group);
            back = back_bits <= joined + segment_bits(mode_8bit, next, group);
        }
        if (front && (!back || front_bits < back_bits)) {
            segments[i - 1].length = uint16_t(segments[i - 1].length + a.length);
            erase_segment(i);
        } else if (back) {
            b.mode = mode_8bit;
            b.length = uint16_t(b.length + segments[i + 2].length);
            erase_segment(i + 2);
        } else {
            if (i + 2 < segment_count && segments[i + 2].mode == mode_alphanumeric) {
                b.length = uint16_t(b.length + segments[i + 2].length);
                erase_segment(i + 2);
            }
            a.mode = mode_alphanumeric;
            a.length = uint16_t(a.length + b.length);
            erase_segment(i + 1);
            if (i >= 1 && segments[i - 1].mode == mode_alphanumeric) {
                segments[i - 1].length = uint16_t(segments[i - 1].length + segments[i].length);
                erase_segment(i);
            }
        }
        // Look at the same position again: its neighbours have changed.
    }
}

// Two neighbouring segments that together are shorter as 8-bit bytes (counting the headers saved
// by joining adjacent 8-bit segments) become one 8-bit segment with those neighbours.
void QrSymbolEncoder::join_short_segments(int group)
{
    const int header_8bit = 4 + count_width[mode_8bit][group];
    int i = 0;
    while (i < segment_count - 1) {
        const bool before = i >= 1 && segments[i - 1].mode == mode_8bit;
        const bool after = i + 2 < segment_count && segments[i + 2].mode == mode_8bit;
        const int separate =
            segment_bits(segments[i], group) + segment_bits(segments[i + 1], group);
        int joined = segment_bits(mode_8bit, segments[i].length + segments[i + 1].length, group);
        if (before)
            joined -= header_8bit;
        if (after)
            joined -= header_8bit;
        if (separate <= joined) {
            ++i;
            continue;
        }
        const int first = before ? i - 1 : i;
        const int last = after ? i + 2 : i + 1;
        int length = 0;
        for (int k = first; k <= last; ++k)
            length += segments[k].length;
        segments[first] = segment{mode_8bit, uint16_t(length)};
        for (int k = first + 1; k <= last; ++k)
            erase_segment(first + 1);
        i = first > 0 ? first - 1 : 0;
    }
}

bool QrSymbolEncoder::put_bits(uint32_t value, int count)
{
    if (data_bits + count > max_data_bits)
        return false;
    for (int bit = count - 1; bit >= 0; --bit) {
        if ((value >> bit) & 1)
            data_codewords[data_bits >> 3] |= uint8_t(0x80 >> (data_bits & 7));
        ++data_bits;
    }
    return true;
}

bool QrSymbolEncoder::write_segments(int group, const uint8_t *data)
{
    static constexpr uint32_t indicator[4] = {0x1, 0x2, 0x4, 0x8};
    std::memset(data_codewords, 0, sizeof data_codewords);
    data_bits = 0;
    const uint8_t *p = data;
    for (int s = 0; s < segment_count; ++s) {
        const int mode = segments[s].mode;
        const int length = segments[s].length;
        const int characters = mode == mode_kanji ? length / 2 : length;
        // A count wider than the field only happens in a group too small for the input; the
        // version search then rejects this group anyway.
        if (!put_bits(indicator[mode], 4) ||
            !put_bits(uint32_t(characters), count_width[mode][group]))
            return false;
        bool ok = true;
        switch (mode) {
        case mode_numeric:
            for (int i = 0; i < length && ok; i += 3) {
                const int n = length - i < 3 ? length - i : 3;
                uint32_t value = 0;
                for (int k = 0; k < n; ++k)
                    value = value * 10 + uint32_t(p[i + k] - '0');
                ok = put_bits(value, n == 3 ? 10 : n == 2 ? 7 : 4);
            }
            break;
        case mode_alphanumeric:
            for (int i = 0; i < length && ok; i += 2) {
                if (i + 1 < length)
                    ok = put_bits(
                        uint32_t(alphanumeric_value(p[i]) * 45 + alphanumeric_value(p[i + 1])), 11);
                else
                    ok = put_bits(uint32_t(alphanumeric_value(p[i])), 6);
            }
            break;
        case mode_8bit:
            for (int i = 0; i < length && ok; ++i)
                ok = put_bits(p[i], 8);
            break;
        default:
            for (int i = 0; i < length && ok; i += 2) {
                uint32_t value = uint32_t(p[i]) << 8 | p[i + 1];
                value -= value <= 0x9FFC ? 0x8140 : 0xC140;
                ok = put_bits((value >> 8) * 0xC0 + (value & 0xFF), 13);
            }
            break;
        }
        if (!ok)
            return false;
        p += length;
    }
    return true;
}

// ---- Codewords
// --------------------------------------------------------------------------------------

void QrSymbolEncoder::finish_codewords()
{
    const int capacity = data_capacity(version, level);
    // Terminator: up to four zero bits; the stream's bytes past data_bits are already zero.
    const int room = 8 * capacity - data_bits;
    int used_bits = data_bits + (room < 4 ? room : 4);
    for (int i = (used_bits + 7) / 8, k = 0; i < capacity; ++i, ++k)
        data_codewords[i] = (k % 2 == 0) ? 0xEC : 0x11;

    // Blocks: the first `short_blocks` hold `short_len` data codewords, the rest one more.
    total_codewords_ = total_codewords_of[version];
    const int blocks = ecc_blocks[level][version];
    const int ecc_len = ecc_per_block[level][version];
    const int short_blocks = blocks - total_codewords_ % blocks;
    const int short_len = total_codewords_ / blocks - ecc_len;

    uint8_t generator[max_ecc_per_block];
    make_generator(ecc_len, generator);
    uint8_t ecc[max_ecc_per_block];
    const uint8_t *block = data_codewords;
    for (int b = 0; b < blocks; ++b) {
        const int len = short_len + (b < short_blocks ? 0 : 1);
        // Data codeword k of block b goes to column k of the interleaved sequence; the extra
        // codeword of a long block comes after every block's first short_len ones.
        for (int k = 0; k < short_len; ++k)
            all_codewords[k * blocks + b] = block[k];
        if (len > short_len)
            all_codewords[short_len * blocks + (b - short_blocks)] = block[short_len];
        reed_solomon(block, len, generator, ecc_len, ecc);
        for (int k = 0; k < ecc_len; ++k)
            all_codewords[capacity + k * blocks + b] = ecc[k];
        block += len;
    }
}

// ---- The module matrix --------------------------------------------------------------------------

void QrSymbolEncoder::place_function_patterns()
{
    const int n = symbol_size;
    std::memset(modules, 0, sizeof modules);
    auto set = [this](int x, int y, bool is_dark) {
        modules[x][y] = uint8_t(flag_function | (is_dark ? flag_function_dark : 0));
    };

    // Timing patterns: row 6 and column 6, dark on even positions.
    for (int i = 0; i < n; ++i) {
        set(i, 6, i % 2 == 0);
        set(6, i, i % 2 == 0);
    }
    // Finder patterns with their light separators, in three corners.
    const int corners[3][2] = {{0, 0}, {n - 7, 0}, {0, n - 7}};
    for (const auto &c : corners) {
        for (int dy = -1; dy <= 7; ++dy) {
            for (int dx = -1; dx <= 7; ++dx) {
                const int x = c[0] + dx;
                const int y = c[1] + dy;
                if (x < 0 || y < 0 || x >= n || y >= n)
                    continue;
                const bool ring = dx == 0 || dx == 6 || dy == 0 || dy == 6;
                const bool core = dx >= 2 && dx <= 4 && dy >= 2 && dy <= 4;
                const bool inside = dx >= 0 && dx <= 6 && dy >= 0 && dy <= 6;
                set(x, y, inside && (ring || core));
            }
        }
    }
    // Alignment patterns at every pair of centre coordinates except over the finders.
    const uint8_t *pos = alignment_positions[version];
    int count = 0;
    while (count < 7 && pos[count] != 0)
        ++count;
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            if ((i == 0 && j == 0) || (i == 0 && j == count - 1) || (i == count - 1 && j == 0))
                continue;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    set(pos[i] + dx, pos[j] + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
        }
    }
    // Format information areas (filled per mask later) and the dark module.
    for (int i = 0; i < 9; ++i) {
        if (i != 6) {
            set(8, i, false);
            set(i, 8, false);
        }
    }
    for (int i = 0; i < 8; ++i) {
        set(n - 1 - i, 8, false);
        set(8, n - 1 - i, false);
    }
    set(8, n - 8, true);
    // Version information, versions 7 and up: two 6 x 3 blocks.
    if (version >= 7) {
        const int bits = version_bits(version);
        for (int i = 0; i < 18; ++i) {
            const bool bit = (bits >> i) & 1;
            set(n - 11 + i % 3, i / 3, bit);
            set(i / 3, n - 11 + i % 3, bit);
        }
    }
}

void QrSymbolEncoder::place_codewords()
{
    const int n = symbol_size;
    const int total_bits = total_codewords_ * 8;
    int bit = 0;
    // Two-module columns from the right edge, alternately upward and downward, skipping the
    // vertical timing column; remainder modules stay light.
    for (int right = n - 1; right >= 1; right -= 2) {
        if (right == 6)
            right = 5;
        const bool upward = ((right + 1) & 2) == 0;
        for (int step = 0; step < n; ++step) {
            const int y = upward ? n - 1 - step : step;
            for (int k = 0; k < 2; ++k) {
                const int x = right - k;
                if (modules[x][y] & flag_function)
                    continue;
                if (bit < total_bits && ((all_codewords[bit >> 3] >> (7 - (bit & 7))) & 1))
                    modules[x][y] = flag_data_dark;
                ++bit;
            }
        }
    }
}

void QrSymbolEncoder::apply_mask(int pattern)
{
    switch (pattern) {
    case 0:
        return mask_data_modules(modules, symbol_size,
                                 [](int x, int y) { return (x + y) % 2 == 0; });
    case 1:
        return mask_data_modules(modules, symbol_size, [](int, int y) { return y % 2 == 0; });
    case 2:
        return mask_data_modules(modules, symbol_size, [](int x, int) { return x % 3 == 0; });
    case 3:
        return mask_data_modules(modules, symbol_size,
                                 [](int x, int y) { return (x + y) % 3 == 0; });
    case 4:
        return mask_data_modules(modules, symbol_size,
                                 [](int x, int y) { return (y / 2 + x / 3) % 2 == 0; });
    case 5:
        return mask_data_modules(modules, symbol_size,
                                 [](int x, int y) { return (x * y) % 2 + (x * y) % 3 == 0; });
    case 6:
        return mask_data_modules(modules, symbol_size,
                                 [](int x, int y) { return ((x * y) % 2 + (x * y) % 3) % 2 == 0; });
    default:
        return mask_data_modules(modules, symbol_size,
                                 [](int x, int y) { return ((x + y) % 2 + (x * y) % 3) % 2 == 0; });
    }
}

void QrSymbolEncoder::place_format_information(int pattern)
{
    const int n = symbol_size;
    const int bits = format_bits(level, pattern);
    auto put = [this, bits](int x, int y, int bit) {
        uint8_t &m = modules[x][y];
        m = uint8_t((m & ~flag_function_dark) | (((bits >> bit) & 1) ? flag_function_dark : 0));
    };
    // Bit 0 is the least significant. Copy beside the top-left finder...
    for (int i = 0; i <= 5; ++i)
        put(8, i, i);
    put(8, 7, 6);
    put(8, 8, 7);
    put(7, 8, 8);
    for (int i = 9; i < 15; ++i)
        put(14 - i, 8, i);
    // ...and split between the top-right and bottom-left finders.
    for (int i = 0; i < 8; ++i)
        put(n - 1 - i, 8, i);
    for (int i = 8; i < 15; ++i)
        put(8, n - 15 + i, i);
}

// Penalty of the symbol as it stands (function patterns, masked data, format information):
// runs of five or more, 2 x 2 blocks, finder-like 1:1:3:1:1 patterns and dark/light balance.
int QrSymbolEncoder::penalty()
{
    const int n = symbol_size;
    // A 0/1 copy of the matrix by row, so that rows are contiguous as columns are.
    int dark_count = 0;
    for (int x = 0; x < n; ++x) {
        for (int y = 0; y < n; ++y) {
            const uint8_t d = (modules[x][y] & dark_flags) ? 1 : 0;
            by_row_[y][x] = d;
            dark_count += d;
        }
    }

    int total = 0;
    for (int a = 0; a < n; ++a) {
        const uint8_t *column = modules[a];
        const uint8_t *row = by_row_[a];
        total += line_penalty(n, [column](int k) { return (column[k] & dark_flags) ? 1u : 0u; });
        total += line_penalty(n, [row](int k) { return uint32_t(row[k]); });
    }

    // 2 x 2 blocks of one colour.
    for (int y = 0; y + 1 < n; ++y) {
        const uint8_t *top = by_row_[y];
        const uint8_t *bottom = by_row_[y + 1];
        for (int x = 0; x + 1 < n; ++x) {
            const int sum = top[x] + top[x + 1] + bottom[x] + bottom[x + 1];
            if (sum == 0 || sum == 4)
                total += 3;
        }
    }

    const int percent = 100 * (n * n - dark_count) / (n * n); // light share
    total += 10 * (std::abs(50 - percent) / 5);
    return total;
}
