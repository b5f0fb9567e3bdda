#pragma once

#include "fault_plan.h"
#include "signing_key.h"
#include "unit_profile.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QVector>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

struct Unit_options {
    uint8_t unit_type = 36;
    QString pin;                                   // four characters
    std::optional<Signing_key::Words> signing_key; // none: every signed upload is refused
    int number = 0;                                // tells apart units hosted together
    int log_size = 4096;                           // bytes of LOG text
    double can_step = 12.5;                        // CAN update percent added per progress read
    bool auto_learn = false; // an acquisition mode finds one new key or sensor by itself
};

struct Unit_answer {
    Answer_kind kind = answer_read;
    QByteArray frame; // empty: the unit stays silent
};

// One tracking unit as its configurator sees it: answers device messages one at a time, keeps
// its settings and live values, checks the PIN and the signature of uploads, learns keys and
// sensors, serves its BASE and LOG. No I/O: transports hand it complete frames.
class Simulated_unit
{
public:
    // Result codes of read, write and command replies.
    enum Result : uint8_t {
        success = 1,
        unknown_id = 2,
        wrong_size = 3,
        value_refused = 4,
        malformed = 5,
        unknown_command = 6,
        not_authorised = 7,
    };

    explicit Simulated_unit(const Unit_options &options);

    Unit_answer handle(const QByteArray &frame, Fault_plan &faults);
    // The link to the unit ended or a new one starts: it waits for the PIN again.
    void reset_link();

    const Unit_profile &profile() const { return unit_profile; }
    bool authorised() const { return is_authorised; }
    QString pin() const { return current_pin; }
    void set_pin(const QString &pin);
    // Value of a live parameter (subid 0) or a setting; empty when the unit has none.
    QByteArray value(uint16_t id, uint16_t subid) const;
    bool set_value(uint16_t id, uint16_t subid, const QByteArray &bytes, QString *why);
    bool present_key(const QByteArray &rom_id, QString *why);
    bool present_sensor(const QByteArray &rom_id, QString *why);
    void set_log_size(int bytes) { log_size = bytes; }
    // A line the LOG ends with from now on (Windows-1251 bytes, without its line break).
    void add_log_line(const QByteArray &line) { added_log += line + "\r\n"; }
    // Every read of the CAN update percentage after a CANPRO upload adds `percent` (which
    // drops a list of percentages given before).
    void set_can_step(double percent);
    // After the next CANPRO upload the reads of the percentage report these in turn; the last
    // one stays (a processor that stops short of 100 stands still there). An update under way
    // stops where it is.
    void set_can_progress(const QVector<double> &percentages);
    // A SETTINGS upload leaves this setting as it was, and still reports success (a unit that
    // silently drops a setting). false: the unit has no such setting.
    bool ignore_setting(uint16_t id, uint16_t subid);
    void take_every_setting() { dropped_settings.clear(); }
    // Every SETTINGS upload is refused at its first chunk (result 1), and nothing is taken.
    void set_refuse_settings(bool refuse) { refusing_settings = refuse; }
    bool refuses_settings() const { return refusing_settings; }
    // SETTINGS uploads taken whole (their settings applied).
    int settings_taken() const { return settings_uploads; }
    int command_count(int code) const;
    int request_count() const { return requests; }
    QByteArray last_request() const { return last_frame; }
    QByteArray firmware() const { return last_firmware; }
    QByteArray can_firmware() const { return last_can_firmware; }
    QByteArray settings_stream() const;
    const Unit_options &unit_options() const { return options; }

    // True once after a FIRMWARE upload was taken: the unit restarts to run it.
    bool take_restart();
    // The unit is back from an update: it reports `firmware` (live parameter 2; empty: as
    // before) and holds `reset` settings at their defaults again.
    void return_from_update(const QByteArray &firmware,
                            const std::vector<std::pair<uint16_t, uint16_t>> &reset);
    QByteArray log_text() const;

private:
    struct Upload {
        QByteArray name;
        int count = 0;
        int next = 0;
        QByteArray data;
        bool taken = false; // a SETTINGS file already applied one chunk early
    };

    Unit_answer pin_reply(const QByteArray &payload, Fault_plan &faults);
    Unit_answer request_reply(const QByteArray &payload, Fault_plan &faults);
    QByteArray read(const QByteArray &data, uint8_t *result, Fault_plan &faults);
    uint8_t write(const QByteArray &data);
    uint8_t command(uint8_t code);
    QByteArray reply(Answer_kind kind, uint32_t uuid, uint8_t result, const QByteArray &data,
                     Fault_plan &faults);
    Unit_answer upload_reply(const QByteArray &payload, Fault_plan &faults);
    uint8_t take_chunk(const QByteArray &payload);
    uint8_t finish_upload(bool certain);
    uint8_t check_signed(const QByteArray &file, const QByteArray &header) const;
    void apply_settings_file(const QByteArray &file);
    Unit_answer download_reply(const QByteArray &payload, Fault_plan &faults);
    QByteArray file(const QByteArray &name, bool *known) const;

    QByteArray live_value(uint16_t id);
    uint8_t write_live_value(uint16_t id, uint16_t subid, const QByteArray &bytes);
    void store_setting(uint16_t id, uint16_t subid, const QByteArray &bytes);
    void set_acquisition(bool keys, bool on);
    bool learn(uint16_t list_id, uint8_t count, const QByteArray &rom_id, QString *why);
    void advance_can_update();
    void restore_factory_settings();

    Unit_profile unit_profile;
    Unit_options options;
    QString current_pin;
    bool is_authorised = false;
    std::map<uint16_t, QByteArray> live;
    std::map<std::pair<uint16_t, uint16_t>, QByteArray> settings;
    std::set<std::pair<uint16_t, uint16_t>> dropped_settings;
    bool refusing_settings = false;
    int settings_uploads = 0;
    Upload upload;
    QByteArray last_firmware;
    bool restart_due = false;
    QByteArray last_can_firmware;
    bool learning_keys = false;
    bool learning_sensors = false;
    int learned = 0;
    bool can_updating = false;
    double can_percent = 0;
    double can_step;
    QVector<double> can_progress_list; // for the next update
    QVector<double> can_progress_left; // of the update under way
    int log_size;
    mutable QByteArray log_cache;
    QByteArray added_log; // after the generated LOG
    int requests = 0;
    QByteArray last_frame;
    std::map<int, int> commands;
    QElapsedTimer uptime;
};
