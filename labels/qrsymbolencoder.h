#pragma once

#include <cstdint>

// Encodes a byte string as a QR Code model 2 symbol (ISO/IEC 18004): versions 1 to 40, error
// correction levels L, M, Q and H, with numeric, alphanumeric, 8-bit byte and Kanji (Shift JIS)
// segments. The result is the module matrix only; drawing it is the caller's business.
//
// All storage lives inside the object (about 75 KB): encode() allocates nothing and keeps no
// state between calls. One object serves one thread at a time.
class QrSymbolEncoder
{
public:
    static constexpr int max_version = 40;
    static constexpr int max_symbol_size = 4 * max_version + 17; // 177 modules per side
    static constexpr int max_data_codewords = 2956;              // version 40-L
    static constexpr int max_all_codewords = 3706;               // version 40, any level
    static constexpr int max_data_bits = max_data_codewords * 8; // 23648
    // Longer input is refused before segmentation, so that even one segment per input byte fits
    // `segments`. This also refuses digits and capital letters that version 40 could still hold.
    static constexpr int max_input_length = max_data_codewords;

    // Segment modes.
    static constexpr uint8_t mode_numeric = 0;
    static constexpr uint8_t mode_alphanumeric = 1;
    static constexpr uint8_t mode_8bit = 2;
    static constexpr uint8_t mode_kanji = 3;

    struct segment {
        uint8_t mode;    // mode_numeric .. mode_kanji
        uint16_t length; // input bytes covered; a Kanji character counts 2
    };

    // ec_level: 0 L, 1 M, 2 Q, 3 H. requested_version: 0 chooses the smallest that fits, 1..40
    // asks for that one. auto_extend: when the requested version is too small, take the smallest
    // that fits instead of failing. requested_mask: -1 chooses by penalty, 0..7 forces that
    // pattern. length <= 0: data is zero-terminated. The caller keeps the level, version and
    // mask in range; they are not checked.
    // Returns false for empty input, input longer than max_input_length, input that fits no
    // version at this level, or a fixed version too small without auto_extend.
    bool encode(int ec_level, int requested_version, bool auto_extend, int requested_mask,
                const uint8_t *data, int length);
    bool encode(int ec_level, int requested_version, bool auto_extend, int requested_mask,
                const char *data, int length = 0)
    {
        return encode(ec_level, requested_version, auto_extend, requested_mask,
                      reinterpret_cast<const uint8_t *>(data), length);
    }

    // True for a dark module; x is the column (0 at the left), y the row (0 at the top).
    bool dark(int x, int y) const { return modules[x][y] != 0; }

    // Results, meaningful after encode() returned true.
    int level = 0;       // 0..3 as passed
    int version = 0;     // 1..40
    int mask = 0;        // 0..7, the pattern applied
    int symbol_size = 0; // 4 * version + 17
    // Entry [x][y]: 1 dark, 0 light; only x, y < symbol_size are meaningful. While the matrix is
    // built each entry carries the flags below instead.
    uint8_t modules[max_symbol_size][max_symbol_size] = {};
    int data_bits = 0;                               // bits of the segment stream, before padding
    uint8_t data_codewords[max_data_codewords] = {}; // segment stream, terminator and pad codewords
    int segment_count = 0;
    segment segments[max_input_length] = {};       // the mode segmentation of the input
    uint8_t all_codewords[max_all_codewords] = {}; // interleaved data and error correction

    // Module flags while the matrix is built: function patterns and the data bits before
    // masking. Masking and format information are worked out on bit sets of the rows and columns.
    static constexpr uint8_t flag_function = 0x20;
    static constexpr uint8_t flag_function_dark = 0x10;
    static constexpr uint8_t flag_data_dark = 0x02; // data bit before masking

    // 64-bit words of one row or column as a bit set, with four light modules on either side.
    static constexpr int line_words = 3;

private:
    bool build_stream(int group, const uint8_t *data, int length);
    void classify(const uint8_t *data, int length);
    void join_numeric_alphanumeric(int group);
    void join_short_segments(int group);
    bool write_segments(int group, const uint8_t *data);
    bool put_bits(uint32_t value, int count);
    void erase_segment(int index);

    void finish_codewords();
    void place_function_patterns();
    void place_codewords();
    void build_unmasked_lines();
    void mask_symbol(int pattern);
    int least_penalty_mask();
    void write_modules();
    int total_codewords = 0;
    // The symbol before masking, which modules a mask may invert, and the symbol under one mask.
    uint64_t unmasked_rows[max_symbol_size][line_words] = {};
    uint64_t unmasked_columns[max_symbol_size][line_words] = {};
    uint64_t data_rows[max_symbol_size][line_words] = {};
    uint64_t data_columns[max_symbol_size][line_words] = {};
    uint64_t masked_rows[max_symbol_size][line_words] = {};
    uint64_t masked_columns[max_symbol_size][line_words] = {};
};
