#include "qrsymbolencoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

// ---- Tables of the standard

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

// ---- GF(256) with the field polynomial x^8 + x^4 + x^3 + x^2 + 1 (0x11D)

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

constexpr uint8_t gf_mul(uint8_t a, uint8_t b)
{
    return (a == 0 || b == 0) ? 0 : gf.exp[gf.log[a] + gf.log[b]];
}

constexpr int max_ecc_per_block = 30;

// Generator polynomials (x - a^0)(x - a^1)...(x - a^(n-1)) for every n, as the logarithms of
// their coefficients from x^(n-1) down to x^0; the leading 1 of x^n is implied.
struct generator_logs {
    uint8_t log[max_ecc_per_block + 1][max_ecc_per_block];
    bool no_zero_coefficient;
};

constexpr generator_logs make_generator_logs()
{
    generator_logs logs{};
    logs.no_zero_coefficient = true;
    for (int n = 1; n <= max_ecc_per_block; ++n) {
        uint8_t g[max_ecc_per_block] = {};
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
        for (int j = 0; j < n; ++j) {
            logs.log[n][j] = gf.log[g[j]];
            logs.no_zero_coefficient = logs.no_zero_coefficient && g[j] != 0;
        }
    }
    return logs;
}
constexpr generator_logs generators = make_generator_logs();
static_assert(generators.no_zero_coefficient, "every coefficient has a logarithm");

// Remainder of data(x) * x^n divided by the generator: the block's error correction codewords.
void reed_solomon(const uint8_t *data, int len, int n, uint8_t *out)
{
    const uint8_t *g_log = generators.log[n];
    std::memset(out, 0, size_t(n));
    for (int i = 0; i < len; ++i) {
        const uint8_t factor = data[i] ^ out[0];
        std::memmove(out, out + 1, size_t(n - 1));
        out[n - 1] = 0;
        if (factor == 0)
            continue;
        const int factor_log = gf.log[factor];
        for (int j = 0; j < n; ++j)
            out[j] ^= gf.exp[g_log[j] + factor_log]; // exp holds two periods: no reduction
    }
}

// ---- Input classes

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

// ---- Mask patterns and the symbol's lines as bit sets

// True where mask `pattern` inverts the data module in column x, row y.
constexpr bool mask_inverts(int pattern, int x, int y)
{
    switch (pattern) {
    case 0:
        return (x + y) % 2 == 0;
    case 1:
        return y % 2 == 0;
    case 2:
        return x % 3 == 0;
    case 3:
        return (x + y) % 3 == 0;
    case 4:
        return (y / 2 + x / 3) % 2 == 0;
    case 5:
        return (x * y) % 2 + (x * y) % 3 == 0;
    case 6:
        return ((x * y) % 2 + (x * y) % 3) % 2 == 0;
    default:
        return ((x + y) % 2 + (x * y) % 3) % 2 == 0;
    }
}

// A row or column is a bit set: module k is bit k + line_pad. The padding bits on either side
// stay light, which is how the penalty rules read modules outside the symbol.
constexpr int line_pad = 4;
constexpr int line_words = QrSymbolEncoder::line_words;
static_assert(QrSymbolEncoder::max_symbol_size + 2 * line_pad <= 64 * line_words,
              "a padded line fits its words");

constexpr void set_bit(uint64_t *line, int module)
{
    const int bit = module + line_pad;
    line[bit / 64] |= uint64_t(1) << (bit % 64);
}

// The modules each mask inverts, per row and per column. Every pattern repeats every 12 rows
// and every 6 columns.
struct mask_lines {
    uint64_t rows[8][12][line_words];
    uint64_t columns[8][6][line_words];
};

constexpr mask_lines make_mask_lines()
{
    mask_lines m{};
    for (int pattern = 0; pattern < 8; ++pattern) {
        for (int k = 0; k < QrSymbolEncoder::max_symbol_size; ++k) {
            for (int y = 0; y < 12; ++y)
                if (mask_inverts(pattern, k, y))
                    set_bit(m.rows[pattern][y], k);
            for (int x = 0; x < 6; ++x)
                if (mask_inverts(pattern, x, k))
                    set_bit(m.columns[pattern][x], k);
        }
    }
    return m;
}
constexpr mask_lines mask_bits = make_mask_lines();

// The first W words of a line, as one value for bitwise arithmetic. A symbol of n modules
// needs the fewest words that hold n + 2 * line_pad bits.
template <int W> struct wide {
    uint64_t w[W];
};

template <int W> wide<W> load(const uint64_t *line)
{
    wide<W> r;
    for (int i = 0; i < W; ++i)
        r.w[i] = line[i];
    return r;
}

template <int W> wide<W> operator&(const wide<W> &a, const wide<W> &b)
{
    wide<W> r;
    for (int i = 0; i < W; ++i)
        r.w[i] = a.w[i] & b.w[i];
    return r;
}

template <int W> wide<W> operator|(const wide<W> &a, const wide<W> &b)
{
    wide<W> r;
    for (int i = 0; i < W; ++i)
        r.w[i] = a.w[i] | b.w[i];
    return r;
}

// Modules alike: bits where a and b are equal.
template <int W> wide<W> alike(const wide<W> &a, const wide<W> &b)
{
    wide<W> r;
    for (int i = 0; i < W; ++i)
        r.w[i] = ~(a.w[i] ^ b.w[i]);
    return r;
}

template <int W> wide<W> operator~(const wide<W> &a)
{
    wide<W> r;
    for (int i = 0; i < W; ++i)
        r.w[i] = ~a.w[i];
    return r;
}

// Bit p of the result is bit p + S of a: the module S places further along the line.
template <int S, int W> wide<W> ahead(const wide<W> &a)
{
    static_assert(S > 0 && S < 64, "shift within a word");
    wide<W> r;
    for (int i = 0; i < W; ++i)
        r.w[i] = (a.w[i] >> S) | (i + 1 < W ? a.w[i + 1] << (64 - S) : 0);
    return r;
}

inline int popcount(uint64_t v)
{
#if defined(__POPCNT__)
    return __builtin_popcountll(v);
#else
    v -= (v >> 1) & 0x5555555555555555u;
    v = (v & 0x3333333333333333u) + ((v >> 2) & 0x3333333333333333u);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return int((v * 0x0101010101010101u) >> 56);
#endif
}

template <int W> int popcount(const wide<W> &a)
{
    int n = 0;
    for (int i = 0; i < W; ++i)
        n += popcount(a.w[i]);
    return n;
}

template <int W> bool any(const wide<W> &a)
{
    uint64_t r = 0;
    for (int i = 0; i < W; ++i)
        r |= a.w[i];
    return r != 0;
}

// Bits first..last set.
template <int W> wide<W> bit_range(int first, int last)
{
    wide<W> r;
    for (int i = 0; i < W; ++i) {
        const int low = std::max(first - 64 * i, 0);
        const int high = std::min(last - 64 * i, 63);
        r.w[i] = low > high ? 0 : (~uint64_t(0) >> (63 - high)) & (~uint64_t(0) << low);
    }
    return r;
}

// Where a rule may start in a line of n modules, as bits.
template <int W> struct rule_starts {
    explicit rule_starts(int n)
        : five(bit_range<W>(line_pad, n - 1 + line_pad - 4)), finder(bit_range<W>(0, n - 7)),
          block(bit_range<W>(line_pad, n - 2 + line_pad))
    {
    }
    wide<W> five;   // bit k + line_pad: modules k .. k + 4 inside the symbol
    wide<W> finder; // bit j: the pattern at modules j .. j + 6, reading j - 4 .. j + 10
    wide<W> block;  // bit k + line_pad: modules k and k + 1 inside the symbol
};

// Runs and finder-like patterns of one line. `dark` is the line, `same` has bit p set where
// bits p and p + 1 of it are alike.
template <int W>
int line_penalty(const wide<W> &dark, const wide<W> &same, const rule_starts<W> &starts)
{
    // A run of 5 + m alike modules holds 1 + m windows of five and adds 3 + m: one per window
    // and 2 more at the last one.
    const wide<W> five = same & ahead<1>(same) & ahead<2>(same) & ahead<3>(same) & starts.five;
    int total = popcount(five) + 2 * popcount(five & ~ahead<1>(five));

    // Bit j reads modules j - 4 .. j + 10 as bits j .. j + 14: dark, light, dark, dark, dark,
    // light, dark at j .. j + 6, light at j - 1 and j + 7, and three light modules before or
    // after those.
    const wide<W> light = ~dark;
    const wide<W> three_light = light & ahead<1>(light) & ahead<2>(light);
    const wide<W> found = ahead<3>(light) & ahead<4>(dark) & ahead<5>(light) & ahead<6>(dark) &
                          ahead<7>(dark) & ahead<8>(dark) & ahead<9>(light) & ahead<10>(dark) &
                          ahead<11>(light) & (three_light | ahead<12>(three_light)) & starts.finder;
    if (any(found))
        total += 40 * popcount(found);
    return total;
}

// The penalty of a masked symbol of n modules, from its rows and columns as bit sets.
template <int W>
int symbol_penalty(const uint64_t (*rows)[line_words], const uint64_t (*columns)[line_words], int n)
{
    const rule_starts<W> starts(n);
    int total = 0;
    int dark_modules = 0;
    wide<W> above{};
    wide<W> above_same{};
    for (int y = 0; y < n; ++y) {
        const wide<W> row = load<W>(rows[y]);
        const wide<W> same = alike(row, ahead<1>(row));
        total += line_penalty(row, same, starts);
        // 2 x 2 blocks: alike across the two rows and along both.
        if (y > 0)
            total += 3 * popcount(alike(row, above) & same & above_same & starts.block);
        dark_modules += popcount(row);
        above = row;
        above_same = same;
    }
    for (int x = 0; x < n; ++x) {
        const wide<W> column = load<W>(columns[x]);
        total += line_penalty(column, alike(column, ahead<1>(column)), starts);
    }
    const int light_percent = 100 * (n * n - dark_modules) / (n * n);
    return total + 10 * (std::abs(50 - light_percent) / 5);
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

} // namespace

// ---- encode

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
    build_unmasked_lines();
    if (mask < 0)
        mask = least_penalty_mask();
    mask_symbol(mask);
    write_modules();
    return true;
}

// ---- Segmentation and the data bit stream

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

void QrSymbolEncoder::finish_codewords()
{
    const int capacity = data_capacity(version, level);
    // Terminator: up to four zero bits; the stream's bytes past data_bits are already zero.
    const int room = 8 * capacity - data_bits;
    int used_bits = data_bits + (room < 4 ? room : 4);
    for (int i = (used_bits + 7) / 8, k = 0; i < capacity; ++i, ++k)
        data_codewords[i] = (k % 2 == 0) ? 0xEC : 0x11;

    // Blocks: the first `short_blocks` hold `short_len` data codewords, the rest one more.
    total_codewords = total_codewords_of[version];
    const int blocks = ecc_blocks[level][version];
    const int ecc_len = ecc_per_block[level][version];
    const int short_blocks = blocks - total_codewords % blocks;
    const int short_len = total_codewords / blocks - ecc_len;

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
        reed_solomon(block, len, ecc_len, ecc);
        for (int k = 0; k < ecc_len; ++k)
            all_codewords[capacity + k * blocks + b] = ecc[k];
        block += len;
    }
}

// ---- The module matrix

void QrSymbolEncoder::place_function_patterns()
{
    const int n = symbol_size;
    for (int x = 0; x < n; ++x) // only this symbol's part: a small one is a fraction of the array
        std::memset(modules[x], 0, size_t(n));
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
    const int total_bits = total_codewords * 8;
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

// The symbol before masking as rows and columns of bits, and the data modules that a mask
// inverts; format information areas are light until a mask is chosen.
void QrSymbolEncoder::build_unmasked_lines()
{
    const int n = symbol_size;
    const size_t used = sizeof(uint64_t) * line_words * size_t(n);
    std::memset(unmasked_rows, 0, used);
    std::memset(data_rows, 0, used);
    // Without branches, as the data bits are as good as random; a column's words are kept in
    // registers while it is read.
    for (int x = 0; x < n; ++x) {
        const int x_bit = x + line_pad;
        const uint8_t *column = modules[x];
        uint64_t dark_words[line_words] = {};
        uint64_t data_words[line_words] = {};
        for (int y = 0; y < n; ++y) {
            const uint64_t dark = (column[y] & (flag_function_dark | flag_data_dark)) != 0;
            const uint64_t data = (column[y] & flag_function) == 0;
            const int y_bit = y + line_pad;
            dark_words[y_bit / 64] |= dark << (y_bit % 64);
            data_words[y_bit / 64] |= data << (y_bit % 64);
            unmasked_rows[y][x_bit / 64] |= dark << (x_bit % 64);
            data_rows[y][x_bit / 64] |= data << (x_bit % 64);
        }
        std::memcpy(unmasked_columns[x], dark_words, sizeof dark_words);
        std::memcpy(data_columns[x], data_words, sizeof data_words);
    }
}

// The symbol under mask `pattern`, with its format information, into masked_rows and
// masked_columns.
void QrSymbolEncoder::mask_symbol(int pattern)
{
    const int n = symbol_size;
    for (int y = 0; y < n; ++y) {
        const uint64_t *inverts = mask_bits.rows[pattern][y % 12];
        for (int w = 0; w < line_words; ++w)
            masked_rows[y][w] = unmasked_rows[y][w] ^ (inverts[w] & data_rows[y][w]);
    }
    for (int x = 0; x < n; ++x) {
        const uint64_t *inverts = mask_bits.columns[pattern][x % 6];
        for (int w = 0; w < line_words; ++w)
            masked_columns[x][w] = unmasked_columns[x][w] ^ (inverts[w] & data_columns[x][w]);
    }

    const int bits = format_bits(level, pattern);
    auto put = [this, bits](int x, int y, int bit) {
        if ((bits >> bit) & 1) {
            set_bit(masked_rows[y], x);
            set_bit(masked_columns[x], y);
        }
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

// Each mask in turn with its format information, scored over the whole symbol: runs of five or
// more, 2 x 2 blocks, finder-like 1:1:3:1:1 patterns and dark/light balance. The lowest
// penalty wins, the lower mask number on a tie.
int QrSymbolEncoder::least_penalty_mask()
{
    const int n = symbol_size;
    // Rows and columns are scanned in as few 64-bit words as hold them.
    auto penalty = n + 2 * line_pad <= 64    ? symbol_penalty<1>
                   : n + 2 * line_pad <= 128 ? symbol_penalty<2>
                                             : symbol_penalty<3>;
    int best = 0;
    int best_penalty = 0;
    for (int pattern = 0; pattern < 8; ++pattern) {
        mask_symbol(pattern);
        const int p = penalty(masked_rows, masked_columns, n);
        if (pattern == 0 || p < best_penalty) {
            best = pattern;
            best_penalty = p;
        }
    }
    return best;
}

// The final matrix, 1 dark and 0 light, from the masked columns.
void QrSymbolEncoder::write_modules()
{
    const int n = symbol_size;
    for (int x = 0; x < n; ++x) {
        const uint64_t *column = masked_columns[x];
        for (int y = 0; y < n; ++y) {
            const int bit = y + line_pad;
            modules[x][y] = uint8_t((column[bit / 64] >> (bit % 64)) & 1);
        }
    }
}
