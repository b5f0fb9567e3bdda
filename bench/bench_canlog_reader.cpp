// The CAN-LOG reply reader taking a whole firmware reply apart: the largest file one unit
// upload carries (31 784 450 bytes), in chunks of 512 bytes and 4 KiB, arriving in 64 KiB
// pieces as a socket hands them over. The time should grow with the bytes, not with their
// square: read bytes are dropped in halves, not one chunk at a time.

#include "can_loader.h"
#include "http_reply_reader.h"

#include <QLoggingCategory>

#include <benchmark/benchmark.h>

namespace
{

QByteArray chunked_reply(int file_size, int chunk_size)
{
    QByteArray reply = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    reply.reserve(file_size + file_size / chunk_size * 12 + 64);
    const QByteArray data(chunk_size, 'x');
    for (int offset = 0; offset < file_size; offset += chunk_size) {
        const int n = std::min(chunk_size, file_size - offset);
        reply += QByteArray::number(n, 16) + "\r\n" + data.left(n) + "\r\n";
    }
    return reply + "0\r\n\r\n";
}

void read_firmware_reply(benchmark::State &state)
{
    QLoggingCategory::setFilterRules(QStringLiteral("configurator.canlog.debug=false"));
    const int chunk_size = int(state.range(0));
    const QByteArray reply = chunked_reply(Can_loader::max_file_size, chunk_size);
    constexpr int piece = 64 * 1024;
    for (auto _ : state) {
        int offset = 0;
        Http_reply_reader reader([&](QByteArray &pending) {
            if (offset >= reply.size())
                return false;
            pending += reply.mid(offset, piece);
            offset += piece;
            return true;
        });
        qint64 received = 0;
        QByteArray data;
        if (reader.read_http_header() != 0)
            state.SkipWithError("header");
        while (reader.read_chunk(data) > 0)
            received += data.size();
        benchmark::DoNotOptimize(received);
    }
    state.SetBytesProcessed(state.iterations() * reply.size());
}

} // namespace

BENCHMARK(read_firmware_reply)->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
