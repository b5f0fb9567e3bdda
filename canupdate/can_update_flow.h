#pragma once

#include "can_loader.h"
#include "canlog_timing.h"
#include "tcan_boot_inf.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

class Program_settings;
class QThread;

// Fetches the CAN processor's firmware from the CAN-LOG service on a thread of its own, so the
// window that started it keeps painting and can cancel it. The exchange itself is the
// loader's, byte for byte. Use it from one thread (the one that created it).
class Can_update_flow : public QObject
{
    Q_OBJECT
public:
    explicit Can_update_flow(QObject *parent = nullptr);
    ~Can_update_flow() override; // cancels a running exchange and waits for it

    // Starts fetching the firmware for `info` with the service and account of `settings`: the
    // processor's own software version, or `version` of the service's list. False when an
    // exchange is already running.
    bool start(const TCan_boot_inf &info, const Program_settings &settings,
               const Canlog_timing &timing = {}, std::optional<int> version = std::nullopt);
    bool running() const { return thread != nullptr; }
    // Ends a running exchange with CANCELLED (reported through finished()).
    void cancel();

    // The status text of a result (translated), with a clearer one where the detail says more.
    static QString result_text(int result, Can_loader::Detail detail = Can_loader::Detail::none);
    // What the exchange is doing: request 1 to 5, and the bytes of the file so far.
    static QString request_text(int number);
    static QString file_text(qint64 bytes);

signals:
    void progress(QString text, int percent);
    // On Can_loader::DOWNLOADED `firmware` holds the file.
    void finished(int result, QByteArray firmware, QString text);

private:
    void on_thread_finished();

    QThread *thread = nullptr;
    std::unique_ptr<Can_loader> loader;
    // Written on the exchange's thread, read here once it has ended.
    std::mutex result_mutex;
    int result = 0;
    Can_loader::Detail detail = Can_loader::Detail::none;
    QByteArray firmware;
};
