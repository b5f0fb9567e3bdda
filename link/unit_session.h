#pragma once

#include "device_port.h"
#include "link_timing.h"
#include "outcome.h"
#include "settings_verification.h"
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

// One unit as every front end reaches it, and the only way to the worker: the worker on its own
// thread with the port it is given, the one connection sequence (transport, PIN, unit type,
// capabilities applied to the record) and the requests, each ending in exactly one
// finished(Outcome). Everything the worker reports comes out of here on the owner's thread, in
// the order the worker said it. Lives on its owner's thread (the window's or the command
// line's main thread); nothing here blocks except wait_for() and close_and_wait(), and every
// wait of theirs has a bound.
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

    // `make_port` makes the port the worker drives (a test's port stand-in); empty: the
    // program's serial/relay port.
    explicit Unit_session(Device_config &record, const Link_timing &timing = Link_timing(),
                          const Device_port::Maker &make_port = {}, QObject *parent = nullptr);
    ~Unit_session() override; // closes the link and stops the worker thread (bounded)

    void set_pin(const QString &pin);
    void set_pin_asker(Pin_asker asker);
    void set_language(uint8_t language); // 0 Russian, 1 English: the unit's own texts
    // Whether a settings upload is read back and compared (initially the program setting).
    void set_verify_after_write(bool on);

    // The name of the worker's thread as the system lists it (debuggers, top -H, benchmarks).
    static constexpr char worker_thread_name[] = "unit link";

    // Any thread.
    bool is_open() const;
    // The record the session reads into and writes from.
    Device_config &record() const { return unit_record; }
    // The parameters whose replies failed their check in the group read whose outcome came
    // last (a state poll or the IMEI read): how many, the first one's id, and the value size
    // its reply named (0: unknown).
    struct Failed_reads {
        int count = 0;
        uint16_t first_id = 0;
        uint8_t first_size = 0;
    };
    Failed_reads failed_reads() const { return failed_reads_of_last_group; }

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
    // Polling of the chosen group goes on from the next tick (a tick missed meanwhile reads at
    // once); choose_state_group() changes the group without a read of its own.
    void start_polling();
    void choose_state_group(int group);
    void read_can_info();
    void upload_can_firmware(const QByteArray &firmware);
    void read_imei();
    // The firmware version and the IMEI, nothing else (Request_kind::identity).
    void read_identity();
    // Ends the link (no outcome: disconnected() tells).
    void close();
    // Ends whatever the worker holds, also a relay server's connection a unit list left open
    // while no unit is; disconnected(false) follows either way.
    void stop();

    // Any thread, at once: a state read or a LOG download under way stops at its next step;
    // the flag stays until one has stopped, or clear_interrupt().
    void interrupt();
    void clear_interrupt();
    bool interrupt_pending() const;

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
    // Every signal comes on the owner's thread, in the order the worker said it: what belongs
    // to a request comes before its outcome.
    void finished(Outcome outcome);
    void status(QString text, Status_kind kind);
    void progress(int percent, Progress_kind kind);
    void unit_list(QList<TDeviceToConfigInfo> units);
    void log_data(QByteArray piece); // the LOG comes from its end towards its start
    void can_info(TCan_boot_inf info);
    // The link is up and the unit took the PIN; its type follows (unit_type_received).
    void connected();
    void disconnected(bool lost);
    // An attempt to reach the unit starts (again after each PIN given), at `target`.
    void connecting(TDeviceToConnect target);
    // The unit type was read after connecting (the record takes its capabilities with the
    // connection's outcome).
    void unit_type_received();
    // New live values are in the record: after each parameter over the relay, after each group.
    void state_updated();
    // Catalogue entry `index` was just read (its value is in the record).
    void parameter_received(int index);
    // The polled group was read to its end (neither interrupted nor cut by a lost link).
    void state_group_refreshed(int group);
    // Settings were read into the record (all of them, or a key or sensor list).
    void settings_updated();
    // The unit's whole settings as just read, before any page has shown them: `stream` is the
    // record's, taken as the read ended.
    void unit_settings_read(QByteArray stream);
    // What was last read of the unit's settings no longer holds: a write to them begins.
    void unit_settings_changing();
    // The unit took this settings record stream (whether it holds it is the read-back's word).
    void settings_written(QByteArray stream);
    // A settings upload was read back and compared with what was sent.
    void settings_verified(Settings_verification result);
    // A CAN processor firmware upload did not happen or failed.
    void can_upload_failed();

private:
    void wire_worker();
    void wire_reports();
    void wire_settings_reports();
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

    Device_config &unit_record;
    std::unique_ptr<QThread> worker_thread;
    usb_handler *worker = nullptr;
    Pin_asker pin_asker;

    // The open() under way: its target, and the relay connection once resolved.
    std::optional<Target> opening;
    std::optional<TDeviceToConnect> resolved;
    QList<TDeviceToConfigInfo> last_list;
    std::deque<Outcome> untaken; // outcomes no wait_for has taken yet (the last few)
    Failed_reads failed_reads_of_last_group;

    // Work handed to the worker thread, run between two of its passes.
    Work_queue *to_worker = nullptr;
    // What the worker's signals hand to this object's thread, in their order.
    Work_queue *from_worker = nullptr;
};
