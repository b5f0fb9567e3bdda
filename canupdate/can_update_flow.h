#pragma once

#include "can_firmware_choice.h"
#include "can_loader.h"
#include "canlog_timing.h"
#include "tcan_boot_inf.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <thread>

class Program_settings;
class Work_queue;

// Fetches the CAN processor's firmware from the CAN-LOG service on a thread of its own, so the
// thread that started it keeps running its events and can cancel it. The exchange itself is
// the loader's, byte for byte. Use it from one thread (the one that created it).
class Can_update_flow : public QObject
{
    Q_OBJECT
public:
    explicit Can_update_flow(QObject *parent = nullptr);
    ~Can_update_flow() override; // cancels a running exchange and waits for it

    // Starts fetching the firmware `choice` names for `info`, with the service and account of
    // `settings`. False when an exchange is already running.
    bool start(const TCan_boot_inf &info, const Program_settings &settings,
               const Canlog_timing &timing = {}, const Can_firmware_choice &choice = {});
    bool running() const { return exchange.joinable(); }
    // Ends a running exchange with CANCELLED (reported through finished()).
    void cancel();

    // The status text of a result (translated), with a clearer one where the detail says more.
    static QString result_text(Can_loader::Result result,
                               Can_loader::Detail detail = Can_loader::Detail::none);
    // What the exchange is doing: request 1 to 5, and the bytes of the file so far.
    static QString request_text(int number);
    static QString file_text(qint64 bytes);
    static int progress_percent(int request, qint64 file_bytes);

signals:
    // A request has started (`file_bytes` 0), or request 5's file has grown to `file_bytes`.
    void progress(int request, qint64 file_bytes);
    // On Can_loader::DOWNLOADED `firmware` holds the file; `offered` names the service's list
    // as far as it was read ("X3-10-32").
    void finished(Can_loader::Result result, Can_loader::Detail detail, QByteArray firmware,
                  QStringList offered);

private:
    void on_thread_finished();

    // A thread of the standard library: its end, which join() waits for, is an order the
    // thread sanitizer sees (Debian's Qt is not instrumented).
    std::thread exchange;
    std::unique_ptr<Can_loader> loader;
    // What the exchange's thread reports, run on this object's thread in its order.
    Work_queue *from_exchange = nullptr;
    // Written on the exchange's thread, read here once it has ended.
    std::mutex result_mutex;
    Can_loader::Result result = Can_loader::CONNECTION_ERROR;
    Can_loader::Detail detail = Can_loader::Detail::none;
    QByteArray firmware;
    QStringList offered;
};
