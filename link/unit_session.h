#pragma once

#include "link_timing.h"
#include "outcome.h"
#include "status_kind.h"
#include "tcan_boot_inf.h"
#include "tdevicetoconfiginfo.h"
#include "tdevicetoconnect.h"
#include "tserveraddress.h"
#include "unit_command_kind.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Device_config;
class QDeadlineTimer;
class QThread;
class usb_handler;
class Work_queue;

// One unit as both front ends reach it: the worker on its own thread, the one connection
// sequence (transport, PIN, unit type, capabilities applied to the record) and the requests,
// each ending in exactly one finished(Outcome). Lives on its owner's thread (the window's or
// the command line's main thread); nothing here blocks except wait_for() and close_and_wait(),
// and every wait of theirs has a bound.
class Unit_session : public QObject
{
    Q_OBJECT
public:
    // Where the unit is. The port choice travels with the target, never through the program
    // settings.
    struct Target {
        enum class Via : uint8_t { usb_search, serial_port, relay };
        Via via = Via::usb_search;
        QString serial_port;  // serial_port: the port's name or path
        TServerAddress relay; // relay: the server
        QString unit_id;      // relay: an id of the server's unit list
        // relay: the unit as a list just fetched from the server gave it; the list is not
        // asked for again.
        std::optional<TDeviceToConfigInfo> listed_unit;

        static Target usb();
        static Target serial(const QString &port);
        static Target relay_unit(const TServerAddress &server, const QString &unit_id);
        static Target listed_relay_unit(const TServerAddress &server,
                                        const TDeviceToConfigInfo &unit);
    };
    enum class Counter : uint8_t {
        odometer,
        trip,
        motohours,
        traffic_1,
        traffic_2,
        traffic_3,
        traffic_4,
    };
    // Asked on the owner's thread when the unit refused the PIN or none is set (`why` says
    // which): the PIN to try next, or an empty text to give up.
    using Pin_asker = std::function<QString(Outcome_result why)>;

    explicit Unit_session(Device_config &record, const Link_timing &timing = Link_timing(),
                          QObject *parent = nullptr);
    ~Unit_session() override; // closes the link and stops the worker thread (bounded)

    void set_pin(const QString &pin);
    void set_pin_asker(Pin_asker asker);
    void set_language(uint8_t language); // 0 Russian, 1 English: the unit's own texts
    // Whether a settings upload is read back and compared (initially the program setting).
    void set_verify_after_write(bool on);

    // Any thread.
    bool is_open() const;
    // The record the session reads into and writes from.
    Device_config &record() const { return record_; }
    // The worker itself, for what few callers need: its other signals.
    usb_handler &worker() { return *worker_; }
    // The parameters whose replies failed their check in the group read whose outcome came
    // last (a state poll or the IMEI read): how many, the first one's id, and the value size
    // its reply named (0: unknown).
    struct Failed_reads {
        int count = 0;
        uint16_t first_id = 0;
        uint8_t first_size = 0;
    };
    Failed_reads failed_reads() const { return failed_reads_; }

    // Requests. Each ends in exactly one finished() of its kind.
    void open(const Target &target); // Request_kind::connect
    void fetch_unit_list(const TServerAddress &server);
    void read_settings();
    void write_settings();
    void upload_firmware(const QString &path);
    void download_log();
    void send_command(Unit_command_kind command);
    // Outputs 1-2 of the unit, 101-115 of its extension.
    void switch_output(int output, bool on);
    void reset_counter(Counter counter);
    void learn_keys(bool start);
    void learn_sensors(bool start);
    // Reads `group` now and on every state_tick() after it, until stop_polling(); each read
    // is a request of its own.
    void poll_state(int group);
    void state_tick();
    void stop_polling();
    void read_can_info();
    void upload_can_firmware(const QByteArray &firmware);
    void read_imei();
    // The firmware version and the IMEI, nothing else (Request_kind::identity).
    void read_identity();
    // Ends the link (no outcome: disconnected() tells).
    void close();

    // Blocking helpers for the command line. wait_for returns the first outcome of `kind` not
    // yet taken by a wait; a not_connected one when the link is gone and the worker owes the
    // request nothing; a no_reply one once `timeout_ms` has passed. Events of the owner's
    // thread keep running meanwhile.
    Outcome wait_for(Request_kind kind, int timeout_ms);
    // The bound a caller without its own gives a request of `kind`.
    static int default_bound_ms(Request_kind kind);
    // Ends the link and returns once the worker has closed it, or after `timeout_ms`.
    void close_and_wait(int timeout_ms = 5000);

signals:
    void finished(Outcome outcome);
    // Emitted on the worker's thread as the worker says them: an owner that shows them
    // (widgets) connects with the default connection, which queues them.
    void status(QString text, Status_kind kind);
    void progress(int percent, Progress_kind kind);
    // Emitted on the owner's thread, each before the outcome of the request it belongs to.
    void unit_list(QList<TDeviceToConfigInfo> units);
    void log_data(QByteArray piece); // the LOG comes from its end towards its start
    void can_info(TCan_boot_inf info);
    void disconnected(bool lost);
    // An attempt to reach the unit starts (again after each PIN given), at `target`.
    void connecting(TDeviceToConnect target);

private:
    void wire_worker();
    void post(std::function<void()> work);
    // Runs `work` on this object's thread after what the worker emitted before it.
    void deliver_later(std::function<void()> work);
    bool run_on_worker(const std::function<void()> &work, int timeout_ms);
    void take_outcome(const Outcome &outcome);
    void take_list_while_opening(const Outcome &outcome);
    void take_connect_outcome(Outcome outcome);
    void start_connection(const TDeviceToConnect &target);
    void end_opening(const Outcome &outcome);
    void apply_unit_capabilities();
    std::optional<Outcome> take_untaken(Request_kind kind);
    Outcome owed_after_link_end(Request_kind kind, const QDeadlineTimer &deadline);
    void raise(void (usb_handler::*request)());

    Device_config &record_;
    std::unique_ptr<QThread> thread_;
    usb_handler *worker_ = nullptr;
    Pin_asker pin_asker_;

    // The open() under way: its target, and the relay connection once resolved.
    std::optional<Target> opening_;
    std::optional<TDeviceToConnect> resolved_;
    QList<TDeviceToConfigInfo> last_list_;
    std::deque<Outcome> untaken_;
    Failed_reads failed_reads_; // outcomes no wait_for has taken yet (the last few)

    // Work handed to the worker thread, run between two of its passes.
    Work_queue *to_worker_ = nullptr;
    // What the worker's signals hand to this object's thread, in their order.
    Work_queue *from_worker_ = nullptr;
};
