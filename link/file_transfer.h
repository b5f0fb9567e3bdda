#pragma once

#include "link_timing.h"
#include "transfer_result.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>

class Device_exchange;

// Moves a named file between configurator and unit in chunks, one request and reply per chunk.
// Uploads go forward in 485-byte chunks; downloads go backwards from the end of the file in
// 488-byte chunks after a size probe. Either stops between two chunks when a disconnect is
// requested; a LOG download also on an interrupt request.
class File_transfer : public QObject
{
    Q_OBJECT
public:
    File_transfer(Device_exchange &unit_exchange, const Link_timing &link_timing,
                  const std::atomic<bool> &stop_flag, std::atomic<bool> &interrupt_flag,
                  QObject *parent = nullptr);

    Transfer_result upload_file(const QByteArray &name, const QByteArray &data);
    Transfer_result download_file(const QByteArray &name, QByteArray &out);

signals:
    void bar_percentage(int percent);
    void status_message(QString message);
    // One chunk of a LOG download, in the order received: last part of the file first.
    void log_data(QByteArray data);

private:
    Transfer_result upload_chunk(const QByteArray &name, uint16_t number, uint16_t count,
                     const QByteArray &data, const QString &status_text);
    bool cancelled_download(bool is_log);
    Transfer_result end(Transfer_result result);

    Device_exchange &exchange;
    const Link_timing &timing;
    const std::atomic<bool> &disconnect_requested;
    std::atomic<bool> &irq_flag;
};
