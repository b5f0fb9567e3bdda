// QR symbol encoder on any input. Byte 0 picks the level (bits 0-1), the mask (bits 2-5: 0-7
// fixed, 8-15 automatic), auto_extend (bit 6) and zero-terminated input (bit 7); byte 1 picks
// the version (modulo 41). Every symbol must be well formed and, under libqrencode's choice of
// mask, identical to what libqrencode makes of the same segments at the same version.

#include "qrsymbolencoder.h"

#include <qrencode.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool in_alphanumeric_set(uint8_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
           std::strchr(" $%*+-./:", c) != nullptr;
}

int mask_of(const QRcode &q)
{
    static const int xy[15][2] = {{0, 8}, {1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {7, 8}, {8, 8},
                                  {8, 7}, {8, 5}, {8, 4}, {8, 3}, {8, 2}, {8, 1}, {8, 0}};
    int bits = 0;
    for (const auto &p : xy)
        bits = (bits << 1) | (q.data[p[1] * q.width + p[0]] & 1);
    return ((bits ^ 0x5412) >> 10) & 7;
}

QrSymbolEncoder encoder;
QrSymbolEncoder again;
uint8_t terminated[QrSymbolEncoder::max_input_length + 2];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int level = data[0] & 3;
    const int mask = (data[0] >> 2) & 15;
    const int requested_mask = mask < 8 ? mask : -1;
    const bool auto_extend = (data[0] & 0x40) != 0;
    const int requested_version = data[1] % 41;
    // The input always gets a zero byte after it, so that a zero-terminated reading stops.
    int length = int(size - 2 > size_t(QrSymbolEncoder::max_input_length + 1)
                         ? QrSymbolEncoder::max_input_length + 1
                         : size - 2);
    std::memcpy(terminated, data + 2, size_t(length));
    terminated[length] = 0;
    const uint8_t *input = terminated;
    int passed_length = length;
    if ((data[0] & 0x80) || length == 0) { // the encoder finds the length itself
        length = int(std::strlen(reinterpret_cast<const char *>(terminated)));
        passed_length = 0;
    }

    const bool ok =
        encoder.encode(level, requested_version, auto_extend, requested_mask, input, passed_length);
    if (length == 0 || length > QrSymbolEncoder::max_input_length) {
        check(!ok);
        return 0;
    }
    if (!ok) {
        // A fixed version that is too small may be all that failed.
        if (requested_version != 0 && !auto_extend &&
            again.encode(level, requested_version, true, 0, input, length))
            check(again.version > requested_version);
        return 0;
    }

    const QrSymbolEncoder &e = encoder;
    check(e.version >= 1 && e.version <= 40);
    check(requested_version == 0 || e.version >= requested_version);
    check(auto_extend || requested_version == 0 || e.version == requested_version);
    check(e.symbol_size == 4 * e.version + 17);
    check(e.mask >= 0 && e.mask <= 7);
    check(requested_mask < 0 || e.mask == requested_mask);
    for (int x = 0; x < e.symbol_size; ++x)
        for (int y = 0; y < e.symbol_size; ++y)
            check(e.modules[x][y] <= 1);

    // The segments cover the input, each with bytes its mode can carry.
    int offset = 0;
    for (int i = 0; i < e.segment_count; ++i) {
        const auto &s = e.segments[i];
        check(s.length > 0 && offset + s.length <= length);
        for (int k = offset; k < offset + s.length; ++k) {
            if (s.mode == QrSymbolEncoder::mode_numeric)
                check(input[k] >= '0' && input[k] <= '9');
            else if (s.mode == QrSymbolEncoder::mode_alphanumeric)
                check(in_alphanumeric_set(input[k]));
        }
        if (s.mode == QrSymbolEncoder::mode_kanji)
            check(s.length % 2 == 0);
        offset += s.length;
    }
    check(offset == length);

    // libqrencode, given the same segments and version, under its own mask choice.
    static const QRecLevel levels[4] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
    static const QRencodeMode modes[4] = {QR_MODE_NUM, QR_MODE_AN, QR_MODE_8, QR_MODE_KANJI};
    QRinput *qin = QRinput_new2(e.version, levels[level]);
    check(qin != nullptr);
    offset = 0;
    for (int i = 0; i < e.segment_count; ++i) {
        check(QRinput_append(qin, modes[e.segments[i].mode], e.segments[i].length,
                             input + offset) == 0);
        offset += e.segments[i].length;
    }
    QRcode *q = QRcode_encodeInput(qin);
    check(q != nullptr && q->version == e.version && q->width == e.symbol_size);
    check(again.encode(level, e.version, false, mask_of(*q), input, length));
    for (int y = 0; y < q->width; ++y)
        for (int x = 0; x < q->width; ++x)
            check(again.dark(x, y) == ((q->data[y * q->width + x] & 1) != 0));
    QRcode_free(q);
    QRinput_free(qin);
    return 0;
}
