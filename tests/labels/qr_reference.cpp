/*
 * Reads finished QR symbols back module by module through dark(column, row) and works out what
 * they say and what they cost. The format and version readers collect bits from fixed places,
 * highest bit first, so the two copies of the same information can be compared as plain numbers.
 * The penalty functions scan the symbol by columns and then by rows through at(), or count its
 * modules. Nothing is changed in the symbol, and no state is kept between calls.
 */
#include "qr_reference.h"

#include <cstdlib>
#include <vector>

namespace
{

// Module `i` of row or column `line`; modules outside the symbol read light.
bool at(const QrSymbolEncoder &s, bool rows, int line, int i)
{
    // Reading light beyond the edge lets the pattern checks look past either end of a line without
    // bounds tests of their own.
    if (i < 0 || i >= s.symbol_size)
        return false;
    return rows ? s.dark(i, line) : s.dark(line, i);
}

} // namespace

// The places skip column 6 and row 6, which belong to the timing patterns.
int format_bits_top_left(const QrSymbolEncoder &s)
{
    // Bits 14..9 run along row 8 from column 0 to 5, then (7, 8), (8, 8), (8, 7), and bits 5..0
    // run up column 8 from row 5 to row 0.
    static const int xy[15][2] = {{0, 8}, {1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {7, 8}, {8, 8},
                                  {8, 7}, {8, 5}, {8, 4}, {8, 3}, {8, 2}, {8, 1}, {8, 0}};
    int bits = 0;
    for (const auto &p : xy)
        bits = (bits << 1) | (s.dark(p[0], p[1]) ? 1 : 0);
    return bits;
}

// Seven modules and then eight give the same bit order as format_bits_top_left(), so equal copies
// give equal numbers.
int format_bits_split(const QrSymbolEncoder &s)
{
    // Bits 14..8 run down column 8 from row n-1 to n-7 (below the dark module); bits 7..0 run
    // along row 8 from column n-8 to n-1.
    const int n = s.symbol_size;
    int bits = 0;
    for (int y = n - 1; y >= n - 7; --y)
        bits = (bits << 1) | (s.dark(8, y) ? 1 : 0);
    for (int x = n - 8; x < n; ++x)
        bits = (bits << 1) | (s.dark(x, 8) ? 1 : 0);
    return bits;
}

// Only symbols of 45 modules a side (version 7) and larger carry this block. Bit 17 is read from
// column 5, row n - 9, and bit 0 from column 0, row n - 11.
int version_bits_bottom_left(const QrSymbolEncoder &s)
{
    // Bit i sits in column i / 3, row n - 11 + i % 3.
    const int n = s.symbol_size;
    int bits = 0;
    for (int i = 17; i >= 0; --i)
        bits = (bits << 1) | (s.dark(i / 3, n - 11 + i % 3) ? 1 : 0);
    return bits;
}

// The same block mirrored across the diagonal: column and row change places.
int version_bits_top_right(const QrSymbolEncoder &s)
{
    const int n = s.symbol_size;
    int bits = 0;
    for (int i = 17; i >= 0; --i)
        bits = (bits << 1) | (s.dark(n - 11 + i % 3, i / 3) ? 1 : 0);
    return bits;
}

penalty_terms penalty_of(const QrSymbolEncoder &s)
{
    const int n = s.symbol_size;
    penalty_terms p;
    static const bool pattern[7] = {true, false, true, true, true, false, true};
    for (int rows = 0; rows < 2; ++rows) {
        for (int line = 0; line < n; ++line) {
            // Runs.
            int run = 1;
            // Going one step past the last module closes a run that reaches the edge. A run of 7
            // adds 3 + 2 = 5.
            for (int i = 1; i <= n; ++i) {
                if (i < n && at(s, rows, line, i) == at(s, rows, line, i - 1)) {
                    ++run;
                    continue;
                }
                if (run >= 5)
                    p.runs += 3 + (run - 5);
                run = 1;
            }
            // Finder-like patterns.
            for (int j = 0; j + 7 <= n; ++j) {
                bool match = true;
                for (int k = 0; k < 7 && match; ++k)
                    match = at(s, rows, line, j + k) == pattern[k];
                if (!match || at(s, rows, line, j - 1) || at(s, rows, line, j + 7))
                    continue;
                const bool light_before = !at(s, rows, line, j - 2) && !at(s, rows, line, j - 3) &&
                                          !at(s, rows, line, j - 4);
                const bool light_after = !at(s, rows, line, j + 8) && !at(s, rows, line, j + 9) &&
                                         !at(s, rows, line, j + 10);
                // One side is enough, and light on both sides still adds 40 only once. At j = 0
                // the side before lies wholly outside the symbol and counts as light.
                if (light_before || light_after)
                    p.finder += 40;
            }
        }
    }
    int light = 0;
    for (int x = 0; x < n; ++x) {
        for (int y = 0; y < n; ++y) {
            light += s.dark(x, y) ? 0 : 1;
            // Squares overlap: a one-colour area of 3 x 2 modules holds two of them and adds 6.
            if (x + 1 < n && y + 1 < n && s.dark(x, y) == s.dark(x + 1, y) &&
                s.dark(x, y) == s.dark(x, y + 1) && s.dark(x, y) == s.dark(x + 1, y + 1))
                p.blocks += 3;
        }
    }
    // Both divisions drop the fraction. With 250 light modules of 441 the share is 56, 6 away from
    // 50, which makes one full step and adds 10.
    p.balance = 10 * (std::abs(50 - 100 * light / (n * n)) / 5);
    return p;
}

int finder_penalty_any_scale(const QrSymbolEncoder &s)
{
    const int n = s.symbol_size;
    int total = 0;
    for (int rows = 0; rows < 2; ++rows) {
        for (int line = 0; line < n; ++line) {
            // Run lengths, starting with a light run (of length 0 when the line starts dark).
            std::vector<int> runs;
            bool colour = false;
            int run = 0;
            for (int i = 0; i < n; ++i) {
                if (at(s, rows, line, i) == colour) {
                    ++run;
                } else {
                    // A line that starts dark pushes a 0 here first, which keeps light runs at
                    // even and dark runs at odd indices.
                    runs.push_back(run);
                    colour = !colour;
                    run = 1;
                }
            }
            runs.push_back(run);
            // Dark runs have odd indices. Light runs at either end touch the edge.
            const int count = int(runs.size());
            // c is the wide middle run. Starting at 3 leaves room for the dark run two places
            // before it.
            for (int c = 3; c + 2 < count; c += 2) {
                const int f = runs[c] / 3;
                if (runs[c] % 3 != 0 || runs[c - 2] != f || runs[c - 1] != f || runs[c + 1] != f ||
                    runs[c + 2] != f)
                    continue;
                const bool before = c - 3 == 0 || runs[c - 3] >= 4 * f;
                // No run at c + 3, or the last one there, means the edge is reached. Runs 0, 1, 1,
                // 3, 1, 1, 4 match at c = 3 with f = 1.
                const bool after = c + 3 >= count - 1 || runs[c + 3] >= 4 * f;
                if (before || after)
                    total += 40;
            }
        }
    }
    return total;
}

int balance_penalty_rounded(const QrSymbolEncoder &s)
{
    const int n = s.symbol_size;
    int dark = 0;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            dark += s.dark(x, y) ? 1 : 0;
    // With 241 dark modules of 441 (54.6 %) this gives 48641 / 441 = 110, then 55, and so a
    // penalty of 10; cutting the share to 54 would give 0.
    const int percent = (200 * dark + n * n) / (n * n) / 2; // round(100 * dark / modules)
    return 10 * (std::abs(percent - 50) / 5);
}
