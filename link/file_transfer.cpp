#include "file_transfer.h"

#include "device_exchange.h"
#include "device_message.h"
#include "link_log.h"
#include "reply_checks.h"

#include <QCoreApplication>
#include <QDebug>
#include <QVector>

namespace
{

constexpr int chunk_size = device_message::upload_chunk_size;
constexpr uint16_t request_size = device_message::download_chunk_size;
constexpr int max_chunk_count = 0xFFFF; // the chunk count field is 16 bits wide

// The literals are marked for extraction under the "usb_handler" context, so the lookup has to
// name it too; the class's own tr() would search a different context.
QString usb_handler_tr(const char *text)
{
    return QCoreApplication::translate("usb_handler", text);
}

// The share of a file that has moved, never above 100: 100 only once all of it has.
int percent(uint64_t part, uint64_t whole)
{
    // Integer division rounds down, so 999 of 1000 gives 99; a whole of 0 gives 100 and avoids
    // dividing by zero.
    return whole && part < whole ? int(part * 100 / whole) : 100;
}

QByteArray in_file_order(const QVector<QByteArray> &blocks_from_end)
{
    // A 1000-byte file arrives as bytes 512-999, 24-511 and 0-23, so walking the list backwards
    // restores the order.
    QByteArray file;
    for (auto block = blocks_from_end.crbegin(); block != blocks_from_end.crend(); ++block)
        file.append(*block);
    return file;
}

} // namespace

File_transfer::File_transfer(Device_exchange &unit_exchange, const Link_timing &link_timing,
                             const std::atomic<bool> &stop_flag, std::atomic<bool> &interrupt_flag,
                             QObject *parent)
    : QObject(parent), exchange(unit_exchange), timing(link_timing),
      disconnect_requested(stop_flag), irq_flag(interrupt_flag)
{
}

Transfer_result File_transfer::end(Transfer_result result)
{
    emit bar_percentage(0);
    return result;
}

Transfer_result File_transfer::upload_file(const QByteArray &name, const QByteArray &data)
{
    const int count = data.size() / chunk_size + 1;
    if (count > max_chunk_count) {
        qCDebug(link_log) << "File too large to upload" << data.size();
        return end(Transfer_result::failed);
    }
    const int last = data.size() % chunk_size;
    int offset = 0;
    // Translated once per file, not once per chunk: "Передача фрагмента <n> из <count>".
    const QString text_before =
        usb_handler_tr(QT_TRANSLATE_NOOP("usb_handler", "Передача фрагмента "));
    const QString text_after =
        usb_handler_tr(QT_TRANSLATE_NOOP("usb_handler", " из ")) + QString::number(count);
    for (int i = 1; i <= count; ++i) {
        if (disconnect_requested.load(std::memory_order_acquire)) {
            qCDebug(link_log) << "Uploading cancelled by disconnection command";
            return end(Transfer_result::cancelled);
        }
        const int n = i == count ? last : chunk_size;
        if (n == 0)
            return end(Transfer_result::done); // a size of a multiple of 485 is complete
        const Transfer_result result = upload_chunk(name, uint16_t(i), uint16_t(count), data.mid(offset, n),
                                        text_before + QString::number(i) + text_after);
        if (result != Transfer_result::done)
            return end(result);
        offset += n;
        // Counted once the unit has taken the chunk, so that 100 means the whole file is there.
        emit bar_percentage(percent(uint64_t(offset), uint64_t(data.size())));
    }
    return end(Transfer_result::done);
}

Transfer_result File_transfer::upload_chunk(const QByteArray &name, uint16_t number, uint16_t count,
                                const QByteArray &data, const QString &status_text)
{
    qCDebug(link_log) << "Send chunk" << number;
    emit status_message(status_text);
    const Device_exchange::Reply reply = exchange.transact(
        device_message::upload_chunk(name, number, count, data), timing.reply_ms);
    if (reply.status != Device_exchange::Status::ok || !reply_checks::upload_accepted(reply.frame))
        return Transfer_result::failed;
    qCDebug(link_log) << "Chunk successfully sent" << number;
    return Transfer_result::done;
}

bool File_transfer::cancelled_download(bool is_log)
{
    if (is_log && irq_flag.exchange(false, std::memory_order_acq_rel)) {
        qCDebug(link_log) << "Cancelled";
        return true;
    }
    if (disconnect_requested.load(std::memory_order_acquire)) {
        qCDebug(link_log) << "Downloading cancelled by disconnection command";
        return true;
    }
    return false;
}

Transfer_result File_transfer::download_file(const QByteArray &name, QByteArray &out)
{
    out.clear();
    const bool is_log = name.contains("LOG");
    QVector<QByteArray> blocks_from_end;
    uint64_t received = 0; // counted from the end: the next request lies at total - received
    uint64_t total = 1024; // the real size comes with the first reply
    uint64_t kept = 0;     // bytes of the file in hand, what the progress counts
    uint16_t size = request_size;
    do {
        qCDebug(link_log) << "Send request" << qint64(total - received);
        if (cancelled_download(is_log))
            return end(Transfer_result::cancelled);
        const bool probe = received == 0;
        const uint32_t offset = probe ? 0 : uint32_t(total - received);
        const Device_exchange::Reply reply = exchange.transact(
            device_message::download_request(name, offset, size), timing.download_reply_ms);
        if (reply.status != Device_exchange::Status::ok)
            return end(Transfer_result::failed);
        const reply_checks::Download_chunk chunk =
            reply_checks::download_chunk(reply.frame, size, probe);
        if (!chunk.ok)
            return end(Transfer_result::failed);
        if (probe) {
            total = chunk.total;
            if (total < request_size) { // the probe already carried the whole file
                out = chunk.data;
                if (is_log && !out.isEmpty())
                    emit log_data(out);
                emit bar_percentage(100);
                return end(Transfer_result::done);
            }
        } else {
            blocks_from_end.append(chunk.data);
            kept += uint64_t(chunk.data.size());
            emit bar_percentage(percent(kept, total));
            if (is_log)
                emit log_data(chunk.data);
        }
        if (size > offset && offset != 0) {
            size = uint16_t(offset); // the head of the file is left
            received = total;
        } else {
            received += size;
        }
        qCDebug(link_log) << "Chunk successfully received" << qint64(total - received);
    } while (received <= total);
    out = in_file_order(blocks_from_end);
    return end(Transfer_result::done);
}
