// Exchanges per second of the worker against a bare loop, both through the relay stand-in to a
// simulated unit (type 41) that answers at once, in the same run and over the same kind of
// socket: a 1 MiB FIRMWARE upload and repeated BASE downloads. The bare loop sends the same
// frames, built beforehand, and waits for each reply; the worker builds, checks and reports as
// it does for a technician. Prints the figures; never fails on a time.
#include "bench_output.h"
#include "device_message.h"
#include "simulator_process.h"
#include "tdevicetoconnect.h"
#include "thread_cpu_time.h"
#include "usb_handler.h"
#include "worker_on_thread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace dm = device_message;

namespace
{

constexpr int firmware_size = 1 << 20;
constexpr int base_rounds = 60;
const int passes =
    qEnvironmentVariableIsSet("BENCH_PASSES") ? qEnvironmentVariableIntValue("BENCH_PASSES") : 5;
constexpr int loop_interval_ms = 5; // the worker's pass timer
constexpr int wait_ms = 60000;
// Two units of the same type: the relay lets one configurator hold a unit at a time.
const QByteArray worker_unit = "1001";
const QByteArray bare_unit = "1002";

QByteArray firmware_bytes()
{
    QByteArray bytes(firmware_size, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31 + 7);
    return bytes;
}

TDeviceToConfigInfo listed_unit(const QByteArray &id)
{
    TDeviceToConfigInfo unit;
    std::memcpy(unit.id_text, id.constData(), size_t(id.size()));
    return unit;
}

int fail(const char *what)
{
    std::fprintf(stderr, "bench_link_transfer: %s\n", what);
    return 1;
}

struct Rate {
    int exchanges = 0;
    qint64 nanoseconds = 0;
    qint64 cpu_nanoseconds = 0; // user and system time of the thread doing the exchanges
    double per_second() const { return nanoseconds ? exchanges * 1e9 / double(nanoseconds) : 0; }
    double cpu_us_per_exchange() const
    {
        return exchanges ? cpu_nanoseconds / 1000.0 / exchanges : 0;
    }
};

// The bare loop: one socket, one frame out, one whole frame back, nothing else.
class Bare_client
{
public:
    bool open(uint16_t port)
    {
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!socket.waitForConnected(wait_ms))
            return false;
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return !exchange(dm::connect_request(listed_unit(bare_unit))).isEmpty() &&
               !exchange(dm::pin(QStringLiteral("1234"))).isEmpty();
    }

    QByteArray exchange(const QByteArray &frame)
    {
        socket.write(frame);
        socket.flush();
        for (;;) {
            const int length = dm::announced_length(buffer);
            if (length >= 0 && buffer.size() >= length) {
                const QByteArray reply = buffer.left(length);
                buffer.remove(0, length);
                return reply;
            }
            if (!socket.waitForReadyRead(wait_ms))
                return {};
            buffer.append(socket.readAll());
        }
    }

    Rate run(const QList<QByteArray> &frames, int rounds)
    {
        const qint64 cpu_before = thread_cpu_nanoseconds();
        QElapsedTimer clock;
        clock.start();
        for (int round = 0; round < rounds; ++round)
            for (const QByteArray &frame : frames)
                exchange(frame);
        return {frames.size() * rounds, clock.nsecsElapsed(),
                thread_cpu_nanoseconds() - cpu_before};
    }

private:
    QTcpSocket socket;
    QByteArray buffer;
};

QList<QByteArray> firmware_frames(const QByteArray &firmware)
{
    const int count = firmware.size() / dm::upload_chunk_size + 1;
    QList<QByteArray> frames;
    for (int i = 1; i <= count; ++i) {
        const QByteArray data =
            firmware.mid((i - 1) * dm::upload_chunk_size, dm::upload_chunk_size);
        if (data.isEmpty())
            break;
        frames.append(dm::upload_chunk("FIRMWARE", uint16_t(i), uint16_t(count), data));
    }
    return frames;
}

// The requests of one BASE download of a file of `total` bytes, in the worker's order.
QList<QByteArray> base_frames(uint32_t total)
{
    QList<QByteArray> frames{dm::download_request("BASE", 0, dm::download_chunk_size)};
    uint32_t received = dm::download_chunk_size;
    uint16_t size = dm::download_chunk_size;
    while (received <= total) {
        const uint32_t offset = total - received;
        frames.append(dm::download_request("BASE", offset, size));
        if (size > offset && offset != 0) {
            size = uint16_t(offset);
            received = total;
        } else {
            received += size;
        }
    }
    return frames;
}

// The worker on its own thread, its settings downloads timed from their status texts.
class Worker_run : public Worker_on_thread
{
public:
    Worker_run() : Worker_on_thread(wait_ms)
    {
        // Only a request's start and end matter here: the texts of every exchange and chunk
        // go by untouched, so that watching costs the worker next to nothing.
        connect(
            worker, &usb_handler::status_message, this,
            [this](const QString &text, Status_kind kind) {
                if (kind != Status_kind::started && kind != Status_kind::outcome)
                    return;
                time_download(text);
                note(text);
            },
            Qt::DirectConnection);
        // Sent once a settings download is over, its request cleared (unit type 41 has CAN).
        connect(
            worker, &usb_handler::can_info, this,
            [this] { note(QStringLiteral("CAN information")); }, Qt::DirectConnection);
        start();
    }

    bool connect_to(uint16_t port) { return reach_relay(port) && reconnect(); }

    bool reconnect()
    {
        TDeviceToConnect target;
        target.device = listed_unit(worker_unit);
        target.via_server = 1;
        if (!connect_unit(target, QStringLiteral("1234"), usb_handler::tr("Устройство подключено")))
            return false;
        record.set_unit_capabilities(41);
        return true;
    }

    // Time spent inside settings downloads, from their first status text to their last:
    // what the link does, without the wait for the next pass of the request loop.
    qint64 take_download_time()
    {
        std::lock_guard<std::mutex> lock(timing);
        const qint64 total = download_time;
        download_time = 0;
        return total;
    }

private:
    void time_download(const QString &text)
    {
        std::lock_guard<std::mutex> lock(timing);
        if (text == download_start)
            download_clock.start();
        else if (text == download_end)
            download_time += download_clock.nsecsElapsed();
    }

    std::mutex timing;
    const QString download_start = usb_handler::tr("Загрузка настроек");
    const QString download_end = usb_handler::tr("Настройки загружены");
    QElapsedTimer download_clock;
    qint64 download_time = 0;
};

int requests_of(Simulator_process &sim)
{
    return sim.query(QStringLiteral("@1001 count request")).toInt();
}

Rate worker_firmware(Worker_run &run, Simulator_process &sim, const QString &path)
{
    const int before = requests_of(sim);
    const qint64 cpu_before = run.worker_cpu_nanoseconds();
    QElapsedTimer clock;
    clock.start();
    run.expect(usb_handler::tr("Прошивка успешно загружена - устройство отключено"));
    run.worker->update_firmware(path);
    run.wait();
    const qint64 elapsed = clock.nsecsElapsed();
    return {requests_of(sim) - before, elapsed, run.worker_cpu_nanoseconds() - cpu_before};
}

struct Base_rates {
    Rate bare;
    Rate in_transfer; // the worker's download requests, from its first status text to its last
    Rate end_to_end;  // every exchange of the worker, including the wait for its next pass and
                      // the CAN information it reads after each download
};

// Bare loop and worker take turns download by download, so that both see the same load. Each
// worker download starts from an idle wait for its next pass; the bare loop pauses as long
// before each of its downloads, so that both start from the same idle state.
Base_rates base_downloads(Bare_client &bare, const QList<QByteArray> &requests, Worker_run &run,
                          Simulator_process &sim)
{
    Base_rates rates;
    const int before = requests_of(sim);
    run.take_download_time();
    for (int round = 0; round < base_rounds; ++round) {
        QThread::msleep(loop_interval_ms);
        rates.bare.nanoseconds += bare.run(requests, 1).nanoseconds;
        QElapsedTimer clock;
        clock.start();
        run.expect(QStringLiteral("CAN information"));
        run.worker->on_download_settings();
        run.wait();
        rates.end_to_end.nanoseconds += clock.nsecsElapsed();
    }
    rates.bare.exchanges = requests.size() * base_rounds;
    rates.in_transfer = {requests.size() * base_rounds, run.take_download_time()};
    rates.end_to_end.exchanges = requests_of(sim) - before;
    return rates;
}

double print(const char *what, const Rate &bare, const Rate &worker)
{
    const double ratio =
        bare.per_second() > 0 ? 100.0 * worker.per_second() / bare.per_second() : 0.0;
    std::printf("  %-38s bare %5d exchanges %7.0f/s   worker %5d exchanges %7.0f/s   %6.1f%%", what,
                bare.exchanges, bare.per_second(), worker.exchanges, worker.per_second(), ratio);
    if (bare.cpu_nanoseconds && worker.cpu_nanoseconds)
        std::printf("   CPU per exchange: bare %.1f us, worker %.1f us", bare.cpu_us_per_exchange(),
                    worker.cpu_us_per_exchange());
    std::printf("\n");
    return ratio;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    print_figures_only_unless_verbose();
    Simulator_process sim(wait_ms);
    if (!sim.start_relay(
            {QStringLiteral("1001:Worker:41:1234"), QStringLiteral("1002:Bare:41:1234")})) {
        std::fprintf(stderr, "unit-simulator: %s\n", qPrintable(sim.error_string()));
        return 1;
    }
    const QByteArray firmware = firmware_bytes();
    QTemporaryFile file;
    if (!file.open() || file.write(firmware) != firmware.size() || !file.flush())
        return fail("cannot write the firmware file");

    Bare_client bare;
    if (!bare.open(sim.relay_port()))
        return fail("the bare loop cannot reach its unit");
    const QByteArray probe = bare.exchange(base_frames(0).first());
    const uint32_t base_size = probe.size() >= 17 ? dm::read_u32(probe.constData() + 13) : 0;
    const QList<QByteArray> firmware_requests = firmware_frames(firmware);
    const QList<QByteArray> base_requests = base_frames(base_size);
    std::printf("1 MiB FIRMWARE: %d chunks; BASE of unit type 41: %u bytes, %d requests x %d\n",
                firmware_requests.size(), base_size, base_requests.size(), base_rounds);

    Worker_run run;
    if (!run.connect_to(sim.relay_port()))
        return fail("the worker cannot connect");
    // The machine is shared: several passes, taking turns; per configuration of the link's
    // diagnostics, the best of each side and the median of the per-pass ratios are reported.
    struct Figures {
        QList<double> firmware_ratios, base_ratios, base_end_to_end_ratios;
        Rate bare_firmware, worker_firmware, bare_base, worker_base;
    };
    Figures figures[2]; // diagnostics formatted (and discarded), diagnostics switched off
    const char *configurations[2] = {"link diagnostics on (formatted, then discarded)",
                                     "link diagnostics off (QT_LOGGING_RULES)"};
    auto keep_best = [](Rate &best, const Rate &rate) {
        if (best.nanoseconds == 0 || rate.per_second() > best.per_second())
            best = rate;
    };
    for (int pass = 1; pass <= passes; ++pass) {
        for (int config = 0; config < 2; ++config) {
            QLoggingCategory::setFilterRules(
                config ? QStringLiteral("configurator.link.debug=false") : QString());
            Figures &f = figures[config];
            std::printf("pass %d, %s\n", pass, configurations[config]);
            Rate bare_firmware, worker_upload;
            if (pass % 2) {
                bare_firmware = bare.run(firmware_requests, 1);
                worker_upload = worker_firmware(run, sim, file.fileName());
            } else {
                worker_upload = worker_firmware(run, sim, file.fileName());
                bare_firmware = bare.run(firmware_requests, 1);
            }
            f.firmware_ratios << print("FIRMWARE upload, 1 MiB", bare_firmware, worker_upload);
            keep_best(f.bare_firmware, bare_firmware);
            keep_best(f.worker_firmware, worker_upload);
            if (!run.reconnect())
                return fail("the worker cannot connect again");
            const Base_rates base = base_downloads(bare, base_requests, run, sim);
            f.base_ratios << print("BASE download, type 41", base.bare, base.in_transfer);
            f.base_end_to_end_ratios
                << print("BASE download + pass wait + CAN info", base.bare, base.end_to_end);
            keep_best(f.bare_base, base.bare);
            keep_best(f.worker_base, base.in_transfer);
        }
    }
    for (int config = 0; config < 2; ++config) {
        const Figures &f = figures[config];
        std::printf("best of %d passes, %s\n", passes, configurations[config]);
        print("FIRMWARE upload, 1 MiB", f.bare_firmware, f.worker_firmware);
        print("BASE download, type 41", f.bare_base, f.worker_base);
        std::printf("  median worker/bare: FIRMWARE %.1f%%, BASE %.1f%% (%.1f%% counting the wait "
                    "for the next pass of the request loop)\n",
                    median(f.firmware_ratios), median(f.base_ratios),
                    median(f.base_end_to_end_ratios));
    }
    return 0;
}
