#pragma once

#include "can_firmware_entry.h"
#include "canlog_service.h"
#include "canlog_timing.h"
#include "tcan_boot_inf.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>
#include <optional>

class QTcpSocket;
class Http_reply_reader;

// The CAN-LOG web service client: logs in with the service account, answers the service's
// challenge, asks which firmware the CAN processor can have and downloads it. HTTP/1.1 over one
// TCP connection, five GET requests, chunked replies only.
//
// fetch_can_firmware() blocks the thread that calls it until the exchange ends; every wait is
// bounded and the whole exchange has an overall limit (Canlog_timing). cancel() may be called
// from any thread, also before the exchange starts, and ends it within a fraction of a second
// with CANCELLED; a cancelled loader stays cancelled.
class Can_loader : public QObject
{
    Q_OBJECT
public:
    enum Result {
        DOWNLOADED = 1,
        AUTH_FAILED = 2,       // wrong challenge length, or a file shorter than 2048 bytes
        NO_SESSION = 3,        // the login reply carried no session
        CONNECTION_ERROR = 4,  // connection, transfer or protocol error
        NO_UPDATES = 5,        // no firmware offered for this processor
        REQUEST_TOO_LARGE = 6, // a request did not fit the request buffer
        CANCELLED = 7,         // the firmware choice, or the whole exchange, was cancelled
    };
    // Why an exchange ended the way it did, where the result alone does not say it.
    enum class Detail { none, credentials_too_long, file_too_large, time_limit, not_configured };

    static constexpr int login_field_size = 200;    // NUL-terminated
    static constexpr int password_field_size = 100; // NUL-terminated
    static constexpr int min_file_size = 2048;
    // The largest firmware one CANPRO upload can carry: 65535 chunks of 485 bytes, of which
    // the last is never full, less the 8-byte signature and 16-byte header in front.
    static constexpr int max_file_size = 65535 * 485 - 1 - 24;

    // Returns the index of the chosen name, or nothing when the choice is cancelled.
    using Chooser = std::function<std::optional<int>(const QStringList &names)>;

    explicit Can_loader(const Canlog_service &service, const Canlog_timing &timing = {},
                        QObject *parent = nullptr);
    ~Can_loader() override;

    void set_credentials(const QString &login, const QString &password);
    // Used when fetch_can_firmware is asked to choose; without one the choice is cancelled.
    void set_chooser(Chooser chooser) { choose_firmware = std::move(chooser); }

    // On DOWNLOADED `out` holds the firmware file. With `choose` false the processor's current
    // software version is asked for; with `choose` true the chooser picks from the list.
    int fetch_can_firmware(const TCan_boot_inf &info, QByteArray &out, bool choose);
    void cancel() { cancel_requested.store(true, std::memory_order_release); }
    Detail detail() const { return last_detail; }
    // The entries of the last firmware list received.
    QVector<Can_firmware_entry> firmware_list() const { return last_list; }

    static QVector<Can_firmware_entry> parse_firmware_list(const QByteArray &reply);

signals:
    // Before each request (1 to 5), and as the firmware file arrives (request 5).
    void request_started(int number);
    void file_progress(qint64 bytes);

private:
    struct Exchange;

    int run(Exchange &exchange, const TCan_boot_inf &info, QByteArray &out, bool choose);
    int fetch_file(Exchange &exchange, QByteArray &out);
    bool connect_socket(Exchange &exchange);
    bool send(Exchange &exchange, const QByteArray &request);
    // The text of a reply with a short body; nothing after a failure (the result is in `result`).
    std::optional<QByteArray> short_reply(Exchange &exchange, int &result);
    bool fill(Exchange &exchange, QByteArray &pending);
    // Waits in short slices for `ready`, at most `wait_ms` and within the overall limit.
    bool wait_for(Exchange &exchange, int wait_ms, const std::function<bool(int)> &ready);
    bool stopped(Exchange &exchange);
    uint8_t chosen_soft(const TCan_boot_inf &info, bool choose, bool &cancelled);

    Canlog_service service;
    Canlog_timing timing;
    QByteArray login;    // at most login_field_size - 1 bytes
    QByteArray password; // at most password_field_size - 1 bytes; never logged
    bool credentials_too_long = false;
    Chooser choose_firmware;
    std::atomic<bool> cancel_requested{false};
    Detail last_detail = Detail::none;
    QVector<Can_firmware_entry> last_list;
};
