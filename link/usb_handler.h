#pragma once

#include "device_port.h"
#include "link_timing.h"
#include "outcome.h"
#include "settings_verification.h"
#include "status_kind.h"
#include "tcan_boot_inf.h"
#include "tdevicetoconfiginfo.h"
#include "tdevicetoconnect.h"
#include "transaction_result.h"
#include "transfer_result.h"
#include "tserveraddress.h"
#include "unit_command_kind.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class Device_config;
class Device_exchange;
class File_transfer;
class QTimer;

// The worker: the only object that drives the device link. It lives on its own thread and
// serves the requests raised on it one pass of main_loop() at a time, in the order of
// Pending_request; every service is a blocking transaction or chunked transfer with bounded
// waits. A pass runs when a request is raised (the setter posts a wake-up to the worker
// thread), soon after a pass that left requests it can serve next, and otherwise after an idle
// bound: with nothing to do the thread sleeps in its event loop, where the port's own
// notifications are still handled.
//
// Threads: main_loop(), the transactions and update_server_param run on the worker thread.
// Every other slot may run on any thread (the GUI calls the flag setters directly so that a
// disconnect or interrupt request reaches a transfer in progress): they only store an atomic
// flag or number (a request is one bit of its table entry), and a slot that hands over data
// stores it under a lock before raising its flag with release ordering. Whoever clears a
// request's bit (the pass that serves it, a link's end, or a setter that finds no unit) ends
// it, so each ends once. Copies into and out of the configuration record happen under its
// lock, never across a wait on the link.
class usb_handler : public QObject
{
    Q_OBJECT
public:
    explicit usb_handler(QObject *parent = nullptr);
    // `make_port` makes the port the worker drives; empty: the program's serial/relay port.
    usb_handler(Device_config &record, const Link_timing &timing,
                const Device_port::Maker &make_port = {}, QObject *parent = nullptr);
    ~usb_handler() override;

    // Worker thread: the transactions and transfers every request is made of.
    void read_parameter_group(int g);
    // Reads these catalogue entries, in this order, as a group read does.
    void read_parameters(const std::vector<int> &indices);
    Transaction_result read_setting(uint16_t id, uint16_t subid, uint16_t uuid);
    Transaction_result write_setting(uint16_t id, uint16_t subid, uint16_t uuid);
    Transaction_result send_command(uint8_t code, const uint8_t *data = nullptr, uint8_t D = 0);
    Transfer_result upload_file(const QByteArray &name, const QByteArray &data);
    Transfer_result download_file(const QByteArray &name, QByteArray &out);
    bool authorise_pin();
    // The serial port the next USB connection opens instead of the program setting's or the
    // USB id search's; empty: those.
    void set_serial_port(const QString &name);

    // Requests waiting for the worker. A pass serves them in this order, and the arguments of
    // one kind (which output, counter or command: the bits of its entry) from the lowest up.
    enum class Pending_request : uint8_t {
        state_group, // the state page's group, once per tick of the window's timer
        read_settings,
        write_settings,
        key_learning_start,
        key_learning_stop,
        sensor_learning_start,
        sensor_learning_stop,
        firmware,
        log,
        counter_reset,        // argument: odometer, trip, engine hours, traffic 1-4
        link_closing_command, // argument: restart, black box, factory settings
        link_keeping_command, // argument: photo, turn signals, doors, doors, driver's door
        can_firmware,
        can_info,
        output_on, // argument: the output's number - 1
        output_off,
        ext_output_on,
        ext_output_off,
        imei,
        identity, // the firmware version and the IMEI only: what a provisioning run needs
        count
    };

    // Any thread. A request raised while no unit is connected or being connected ends at once
    // with not_connected; one still pending when the link ends, with link_lost.
    void raise_request(Pending_request kind, int argument = 0);
    bool is_pending(Pending_request kind) const;
    bool is_connected() const { return connected.load(std::memory_order_acquire); }
    bool irq_pending() const { return irq_flag.load(std::memory_order_acquire); }
    bool can_info_pending() const { return is_pending(Pending_request::can_info); }
    bool disconnect_pending() const { return disconnect_requested.load(std::memory_order_acquire); }
    // Parameters of the last group read whose reply failed a check, and the first one's id.
    int failed_reads() const { return failed_read_count.load(std::memory_order_acquire); }
    uint16_t first_failed_id() const { return first_failed_read_id.load(std::memory_order_acquire); }
    // The value size the unit's reply named for it (0: unknown, the reply was not read so far).
    uint8_t first_failed_size() const { return first_failed_read_size.load(std::memory_order_acquire); }
    // Passes of main_loop() run so far (a test's measure of idle wake-ups).
    int pass_count() const { return passes.load(std::memory_order_acquire); }

public slots:
    void main_loop();

    void start_connection(TDeviceToConnect _dev);
    void stop_connection();
    void update_server_param(TServerAddress addr);
    void on_device_pin(QString pin);
    void update_firmware(QString selected_filename);
    void upload_can_fw_to_device(QByteArray filedata);
    void on_device_lost();
    void set_current_language(uint8_t lang);
    void on_current_state_tab_changed(int index);
    // Whether a settings upload is read back and compared (initially the program setting).
    void set_verify_after_write(bool on);

    void on_start_update_state();
    void on_stop_update_state();
    void on_regular_timer();
    void on_download_settings();
    void on_upload_settings();
    void on_download_log();
    void on_start_add_keys();
    void on_stop_add_keys();
    void on_start_add_temp();
    void on_stop_add_temp();
    void on_reset_odo();
    void on_reset_tripcounter();
    void on_reset_traffic1();
    void on_reset_traffic2();
    void on_reset_traffic3();
    void on_reset_traffic4();
    void on_reset_motohours();
    void download_can_info();
    void on_reset_device();
    void on_tofactory();
    void on_clean_bb();
    void on_take_photo();
    void on_blinker_flash();
    void on_open_doors();
    void on_close_doors();
    void on_open_driverdoor();
    void on_irq();
    void reset_irq();
    void on_get_imei_command();
    void on_identity_request();

    void on_set_digital_output_1();
    void on_set_digital_output_2();
    void on_reset_digital_output_1();
    void on_reset_digital_output_2();
    void on_set_ext_digital_output_1();
    void on_set_ext_digital_output_2();
    void on_set_ext_digital_output_3();
    void on_set_ext_digital_output_4();
    void on_set_ext_digital_output_5();
    void on_set_ext_digital_output_6();
    void on_set_ext_digital_output_7();
    void on_set_ext_digital_output_8();
    void on_set_ext_digital_output_9();
    void on_set_ext_digital_output_10();
    void on_set_ext_digital_output_11();
    void on_set_ext_digital_output_12();
    void on_set_ext_digital_output_13();
    void on_set_ext_digital_output_14();
    void on_set_ext_digital_output_15();
    void on_reset_ext_digital_output_1();
    void on_reset_ext_digital_output_2();
    void on_reset_ext_digital_output_3();
    void on_reset_ext_digital_output_4();
    void on_reset_ext_digital_output_5();
    void on_reset_ext_digital_output_6();
    void on_reset_ext_digital_output_7();
    void on_reset_ext_digital_output_8();
    void on_reset_ext_digital_output_9();
    void on_reset_ext_digital_output_10();
    void on_reset_ext_digital_output_11();
    void on_reset_ext_digital_output_12();
    void on_reset_ext_digital_output_13();
    void on_reset_ext_digital_output_14();
    void on_reset_ext_digital_output_15();

signals:
    void device_connected();
    void device_disconnected(bool lost);
    void status_message(QString message, Status_kind kind);
    void bar_percentage(int percent, Progress_kind kind);
    void pin_request();
    void state_updated();
    // Catalogue entry `index` was just read from the unit (its value is in storage).
    void parameter_received(int index);
    // The state page's group was read to its end (neither interrupted nor cut by a lost link).
    void state_group_refreshed(int group);
    void settings_updated();
    // The unit's whole settings were just read into the record; comes before settings_updated,
    // while no page has shown them yet.
    void unit_settings_read();
    // What was last read of the unit's settings no longer holds: a write to them begins.
    void unit_settings_changing();
    // The unit took this settings record stream (whether it holds it is the read-back's word).
    void settings_written(QByteArray stream);
    void log_data(QByteArray data);
    void device_list(QList<TDeviceToConfigInfo> list);
    void can_info(TCan_boot_inf info);
    void can_upd_fail();
    void device_type_received();
    // A settings upload was read back and compared with what was sent.
    void settings_verified(Settings_verification result);
    // Every request ends here exactly once: served, refused, raised while no unit was connected
    // (not_connected) or dropped with the link (link_lost). A request raised again while it is
    // still pending is the same request.
    void request_finished(Outcome outcome);

private:
    using Flag = std::atomic<bool>;
    // One bit per argument of a pending request; 0 when none is pending.
    using Pending_bits = std::atomic<uint32_t>;

    bool link_usable() const;
    bool accepts_requests() const;
    void lose_link();
    void disconnect_tail(bool lost);
    void status(const QString &text, Status_kind kind = Status_kind::outcome);
    // Ends a request: its status text (unless the request never had one) and its outcome.
    void finish(const Outcome &outcome, bool with_status = true);
    Outcome outcome_of(Pending_request kind, int argument) const;
    void mark_pending(Pending_request kind, int argument);
    int take_request(Pending_request kind);
    void request(std::atomic<bool> &flag);
    void wake();
    void schedule_next_pass(bool soon);

    void serve_disconnect();
    void drop_unit_requests(Outcome_result why = Outcome_result::link_lost);
    void run_connection_sequence();
    bool connect_unit();
    bool report_find_result(uint8_t result);
    QString serial_problem_text() const;
    Outcome_result authorise();
    bool accept_unit_type();
    void note_failed_read(uint16_t id, uint8_t named_size);
    void store_parameter(int index, const QByteArray &value);
    void forget_read_values();
    void report_refused_group(int first, int last, uint8_t code);
    Outcome_result group_read_result() const;
    void serve_connected_requests();
    bool serve(Pending_request kind, int argument);
    void serve_imei_request();
    void serve_identity_request();
    void serve_state_tick();
    void serve_settings_download();
    void serve_settings_upload();
    Outcome upload_settings();
    Outcome unverified_write() const;
    Outcome verify_upload(const QByteArray &sent_stream, qint64 write_us);
    void serve_acquisition(Pending_request kind);
    Outcome_result switch_acquisition(uint16_t mode_setting, uint8_t value);
    void read_acquired_list(uint16_t list_setting, uint8_t count);
    void serve_firmware();
    bool read_firmware_file(QByteArray &bytes, Outcome &outcome);
    void serve_log();
    void serve_counter_reset(int counter);
    void serve_link_closing_command(int index);
    void serve_link_keeping_command(int index);
    bool unit_has_hardware_for(Unit_command_kind command) const;
    bool serve_can_firmware();
    // Reports a CAN firmware upload that did not happen or failed; always false.
    bool can_firmware_failed(Outcome outcome);
    bool serve_can_info();
    bool record_has_can() const;
    void serve_output(Pending_request kind, int index);
    Outcome_result write_result(Transaction_result transaction) const;
    void report_rejected_records(const QByteArray &stream);
    QString parameter_name(int index) const;

    // Requests and modes, shared with the GUI thread.
    std::array<Pending_bits, size_t(Pending_request::count)> pending{};
    Flag connected{false};
    Flag connecting{false}; // a connection sequence is under way: requests wait for it
    Flag update_state_enabled{false};
    Flag tick_missed{false}; // the window's timer ticked while no state read could follow
    Flag connect_requested{false};
    Flag disconnect_requested{false};
    Flag irq_flag{false};
    Flag verify_after_write{true};
    std::atomic<uint8_t> language{0};
    std::atomic<int32_t> state_group{0};
    std::atomic<int> failed_read_count{0};
    std::atomic<uint16_t> first_failed_read_id{0};
    std::atomic<uint8_t> first_failed_read_size{0};

    // Data handed over with a flag; guarded by handoff_mutex.
    mutable std::mutex handoff_mutex;
    QString firmware_file;
    QString pin;
    QByteArray can_firmware;
    TDeviceToConnect target;

    // Worker thread only.
    Device_config &record;
    Link_timing timing;
    Device_port *port = nullptr; // a child: it lives on the worker thread too
    QTimer *loop_timer = nullptr; // the next pass when no request wakes the worker earlier
    std::unique_ptr<Device_exchange> exchange;
    File_transfer *transfer = nullptr;
    bool via_server = false;     // the open link goes through the relay server
    bool group_refused = false;  // every read of the last group came back refused
    bool group_complete = false; // the last group was read to its last entry
    uint8_t last_unit_type = 0;  // of the unit connected last; 0 before the first
    bool in_pass = false;
    bool pass_again = false; // a pass was due during this one, or this one left work behind

    // Set while a wake-up is posted to the worker thread and its pass has not begun.
    std::atomic<bool> wake_posted{false};
    std::atomic<int> passes{0};
};
