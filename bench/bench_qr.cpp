// QrSymbolEncoder against libqrencode and Nayuki's qrcodegen (C) on the same texts and levels,
// all choosing version and mask automatically: the label's IMEI, a URL, 1000 and 2953 bytes
// that are one 8-bit segment. libqrencode splits the text into modes with its own rules and
// allocates per call; qrcodegen puts the whole text in one mode and works in buffers given by
// the caller, as our encoder works in its fixed storage. The mask0 runs show what the mask
// search costs.

#include "qrsymbolencoder.h"

#include <benchmark/benchmark.h>
#include <qrcodegen.h>
#include <qrencode.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

std::string repeated(const char *unit, size_t length)
{
    std::string out;
    while (out.size() < length)
        out += unit;
    out.resize(length);
    return out;
}

struct sample {
    const char *name;
    int level;
    std::string text;
};

const sample samples[] = {
    {"imei_M", 1, "356938035643809"},
    {"url_Q", 2, "https://example.com/unit/356938035643809"},
    {"text1000_L", 0, repeated("The quick brown fox jumps over 13 lazy dogs. ", 1000)},
    {"bytes2953_L", 0, repeated("abcdefghijklmnopqrstuvwxyz", 2953)},
};

const QRecLevel qrencode_levels[4] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};

void ours(benchmark::State &state, const sample &s, int mask)
{
    auto e = std::make_unique<QrSymbolEncoder>();
    for (auto _ : state) {
        const bool ok = e->encode(s.level, 0, true, mask, s.text.data(), int(s.text.size()));
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(e->modules[0][0]);
    }
    state.counters["version"] = e->version;
}

void qrencode(benchmark::State &state, const sample &s)
{
    int version = 0;
    for (auto _ : state) {
        QRcode *q = QRcode_encodeString(s.text.c_str(), 0, qrencode_levels[s.level], QR_MODE_8, 1);
        benchmark::DoNotOptimize(q->data[0]);
        version = q->version;
        QRcode_free(q);
    }
    state.counters["version"] = version;
}

const qrcodegen_Ecc qrcodegen_levels[4] = {qrcodegen_Ecc_LOW, qrcodegen_Ecc_MEDIUM,
                                           qrcodegen_Ecc_QUARTILE, qrcodegen_Ecc_HIGH};

void qrcodegen(benchmark::State &state, const sample &s)
{
    // Buffers for the largest symbol, allocated once as a caller of the library would.
    std::vector<uint8_t> temp(qrcodegen_BUFFER_LEN_MAX), symbol(qrcodegen_BUFFER_LEN_MAX);
    for (auto _ : state) {
        const bool ok = qrcodegen_encodeText(s.text.c_str(), temp.data(), symbol.data(),
                                             qrcodegen_levels[s.level], qrcodegen_VERSION_MIN,
                                             qrcodegen_VERSION_MAX, qrcodegen_Mask_AUTO, false);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(symbol[1]);
    }
    state.counters["version"] = (qrcodegen_getSize(symbol.data()) - 17) / 4;
}

const int registered = [] {
    for (const sample &s : samples) {
        benchmark::RegisterBenchmark((std::string("QrSymbolEncoder/") + s.name).c_str(), ours, s,
                                     -1);
        benchmark::RegisterBenchmark((std::string("QrSymbolEncoder_mask0/") + s.name).c_str(), ours,
                                     s, 0);
        benchmark::RegisterBenchmark((std::string("libqrencode/") + s.name).c_str(), qrencode, s);
        benchmark::RegisterBenchmark((std::string("qrcodegen/") + s.name).c_str(), qrcodegen, s);
    }
    return 0;
}();

} // namespace

BENCHMARK_MAIN();
